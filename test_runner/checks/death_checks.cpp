/*
 * Turns what happened to a statement run in a child process into a verdict and a readable report.
 * evaluate_death in the header runs the child and applies the predicate, then hands both results
 * to death_failure, which returns nothing on a pass and the whole message otherwise. The
 * description methods word the expected end and child_end_text the actual one, and signal names
 * for both come from signal_name.
 */
#include "test_runner/checks/death_checks.hpp"

// GCC 12 warns of an uninitialised std::function inside std::regex's own automaton when
// optimising with the sanitizers: a false positive in the library, not in this file.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "test_runner/values/quoted.hpp"

#include <csignal>
#include <regex>

namespace test_runner {

namespace {

// An unlisted number gives an empty view, which callers take as a cue to print the number alone.
// The views refer to string literals, so they never dangle.
std::string_view signal_name(int signal_number) {
    switch (signal_number) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGABRT:
        return "SIGABRT";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
#ifndef _WIN32
    // Windows' <csignal> does not define these two, so the cases would not compile there.
    case SIGBUS:
        return "SIGBUS";
    case SIGKILL:
        return "SIGKILL";
#endif
    default:
        return {};
    }
}

} // namespace

std::string exited_with_code::description() const {
    return "an exit with code " + std::to_string(code);
}

#ifndef _WIN32
std::string killed_by_signal::description() const {
    std::string text = "a kill by signal " + std::to_string(signal_number);
    if (const std::string_view name = signal_name(signal_number); !name.empty()) {
        text += " (" + std::string(name) + ")";
    }
    return text;
}
#endif

namespace detail {

std::string any_death::description() const { return "a non-zero exit or a signal"; }

std::string child_end_text(const ChildEnd& end) {
    // The code field is an exit code or a signal number depending on this flag, so the flag has to
    // be tested first.
    if (!end.signalled) {
        return "exited with code " + std::to_string(end.code);
    }
    std::string text = "killed by signal " + std::to_string(end.code);
    if (const std::string_view name = signal_name(end.code); !name.empty()) {
        text += " (" + std::string(name) + ")";
    }
    return text;
}

std::optional<std::string> death_failure(std::string_view statement_text,
                                         const death::ChildOutcome& outcome, bool end_accepted,
                                         std::string_view expected_end, std::string_view pattern,
                                         PatternSyntax syntax) {
    std::string reason;
    bool matched = false;
    if (!outcome.problem.empty()) {
        reason = "the statement could not run in a child process: " + outcome.problem;
    } else {
        // std::regex throws on a malformed pattern; catching it here makes that a failed check
        // with a reason. The pattern is compiled before the child's end is looked at, so a bad one
        // is reported even if the statement merely returned.
        try {
            const std::regex expression(std::string(pattern), syntax == PatternSyntax::Extended
                                                                  ? std::regex::extended
                                                                  : std::regex::ECMAScript);
            matched = std::regex_search(outcome.error_output, expression);
        } catch (const std::regex_error& error) {
            reason = "the pattern is not a valid regular expression: " + std::string(error.what());
        }
        // The empty branch keeps the regex error as the reason. The tests after it run from most
        // to least specific, and the first that applies wins.
        if (!reason.empty()) {
        } else if (outcome.reached == death::Reached::Not) {
            reason = "the child process ended before it reached the check";
        } else if (outcome.reached == death::Reached::Returned) {
            reason = "the statement returned instead of ending the process";
        } else if (outcome.reached == death::Reached::Left) {
            reason = "the statement left the check (return, break or continue) instead of "
                     "ending the process";
        } else if (outcome.reached == death::Reached::Threw) {
            reason = "the statement threw an exception instead of ending the process";
        } else if (!end_accepted) {
            // evaluate_death passes false for every outcome but Died, so this must follow the
            // tests above or it would hide their reasons. With exited_with_code(3) and a child
            // that exits with 1, the report stops here.
            reason = "the process did not end as expected";
        } else if (!matched) {
            reason = "standard error does not match the pattern";
        } else {
            return std::nullopt;
        }
    }
    std::string message = "death assertion `" + std::string(statement_text) + "` failed: " + reason;
    if (outcome.problem.empty()) {
        message += "\n   expected: " + std::string(expected_end);
        // Only a child that died in the statement has an end worth showing; otherwise the reason
        // already tells what happened.
        if (outcome.reached == death::Reached::Died) {
            message += "\n     actual: " + child_end_text(outcome.end);
        }
        message += "\n    pattern: " + quoted(pattern);
        message += "\n     stderr: " + quoted(outcome.error_output);
    }
    return message;
}

} // namespace detail
} // namespace test_runner
