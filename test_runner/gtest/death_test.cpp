/*
 * Judges a death test in the parent and records in the child how the statement was left.
 * DeathTestRun's constructor settles which process this is and keeps the place and count that
 * later name the execution to run_child(). In the parent, check() runs the child, matches its
 * error output against the pattern, and either accepts the result or builds message_. In the
 * child, DeathStatementGuard reports to the runner when the statement begins and when control
 * leaves its scope.
 */
#include "test_runner/gtest/death_test.hpp"

// GCC 12 warns of an uninitialised std::function inside std::regex's own automaton when
// optimising with the sanitizers: a false positive in the library, not in this file.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "test_runner/checks/death_checks.hpp"
#include "test_runner/gtest/simple_regex.hpp"
#include "test_runner/run/death_test.hpp"

#include <regex>

namespace testing::detail {

namespace {

// The status as wait() gives it, which GoogleTest's predicates take apart.
int wait_status(const test_runner::ChildEnd& end) {
#if defined(_WIN32)
    return end.code;
#else
    // A signal number sits in the low bits and an exit code in the second byte, so signal 6 stays
    // 6 and exit code 3 becomes 768.
    return end.signalled ? end.code : (end.code & 0xff) << 8;
#endif
}

// Prefixes each line of the child's output. A final line feed adds no extra line: "a\nb" and
// "a\nb\n" both give two, and empty output gives none.
std::string death_lines(const std::string& error_output) {
    std::string lines;
    std::size_t start = 0;
    while (start < error_output.size()) {
        std::size_t end = error_output.find('\n', start);
        if (end == std::string::npos) {
            end = error_output.size();
        }
        lines += "[  DEATH   ] " + error_output.substr(start, end - start) + "\n";
        start = end + 1;
    }
    return lines;
}

std::string how_it_ended(const test_runner::ChildEnd& end) {
    return end.signalled ? "Terminated by signal " + std::to_string(end.code)
                         : "Exited with exit status " + std::to_string(end.code);
}

} // namespace

DeathTestRun::DeathTestRun(const char* file, int line) {
    const test_runner::death::DeathCheck check(file, static_cast<std::uint32_t>(line));
    in_child_ = !check.evaluates();
    runs_statement_ = check.runs_statement();
    file_ = file;
    line_ = line;
    count_ = check.place().count;
}

DeathStatementGuard::DeathStatementGuard() { test_runner::death::statement_begins(); }

// A return, break or continue skips finished() and threw(), so with neither flag set the scope
// must have been jumped out of.
DeathStatementGuard::~DeathStatementGuard() {
    using test_runner::death::Leaving;
    test_runner::death::statement_left(threw_      ? Leaving::Threw
                                       : finished_ ? Leaving::Finished
                                                   : Leaving::Jumped);
}

// Gets a type-erased predicate from passed(), or a null call from passed_death(). The tests run
// from the most basic failure to the most specific, and the first that applies decides the
// message.
bool DeathTestRun::check(PredicateCall call, const void* predicate, const std::string& pattern,
                         const char* statement_text) {
    using test_runner::death::Reached;
    const test_runner::death::ChildOutcome outcome =
        test_runner::death::run_child({file_, static_cast<std::uint32_t>(line_), count_});
    message_ = std::string("Death test: ") + statement_text + "\n";
    // Without a child that ran there is no status or output to judge, so this comes before
    // everything else.
    if (!outcome.problem.empty()) {
        message_ += "    Result: could not run: " + outcome.problem;
        return false;
    }
    bool matched = false;
    try {
#if defined(_WIN32)
        // GoogleTest has only its simple regular expressions on Windows.
        const auto ecmascript = simple_regex_as_ecmascript(pattern);
        if (!ecmascript) {
            message_ += "    Result: the regular expression is not valid: " + pattern + " (" +
                        ecmascript.error() + ")";
            return false;
        }
        matched = std::regex_search(outcome.error_output, std::regex(*ecmascript));
#else
        matched =
            std::regex_search(outcome.error_output, std::regex(pattern, std::regex::extended));
#endif
    } catch (const std::regex_error& error) {
        // An invalid pattern fails the check even when the child died as asked, since matching
        // happens before the outcome is looked at.
        message_ += "    Result: the regular expression is not valid: " + pattern + " (" +
                    error.what() + ")";
        return false;
    }
    // With no predicate, a signal or a non-zero exit code is enough; exit code 0 is not.
    const bool accepted = call != nullptr ? call(predicate, wait_status(outcome.end))
                                          : (outcome.end.signalled || outcome.end.code != 0);
    switch (outcome.reached) {
    case Reached::Returned:
        message_ += "    Result: failed to die.\n Error msg:\n";
        break;
    case Reached::Left:
        message_ += "    Result: illegal return in test statement.\n Error msg:\n";
        break;
    case Reached::Threw:
        message_ += "    Result: threw an exception.\n Error msg:\n";
        break;
    case Reached::Not:
        message_ += "    Result: the child process ended before it reached the death test:\n"
                    "            " +
                    how_it_ended(outcome.end) + "\n Error msg:\n";
        break;
    case Reached::Died:
        // The status is judged before the text, so a child that got both wrong is reported for its
        // exit code.
        if (!accepted) {
            message_ += "    Result: died but not with expected exit code:\n            " +
                        how_it_ended(outcome.end) + "\nActual msg:\n";
        } else if (!matched) {
            message_ += "    Result: died but not with expected error.\n  Expected: contains "
                        "regular expression \"" +
                        pattern + "\"\nActual msg:\n";
        } else {
            return true;
        }
        break;
    }
    message_ += death_lines(outcome.error_output);
    // The message may end in several line feeds, from its headings or from death_lines(); all are
    // dropped.
    while (!message_.empty() && message_.back() == '\n') {
        message_.pop_back();
    }
    return false;
}

} // namespace testing::detail
