/*
 * Rewrites the changing parts of a run's output by small rules, each made of a fixed text before,
 * a scanner for the token, a fixed text after and a replacement. The scanners return the length of
 * the token at the start of their text, with 0 for no match, and apply uses that to copy the input
 * with the matches replaced. The public functions differ only in the rules they pass to it. The
 * placeholders do not start with a digit, so normalizing a text twice changes nothing more.
 */
#include "tests/e2e/normalize.hpp"

#include <cstddef>

namespace e2e {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A position at or past the end gives 0, so callers may pass the one after a '.' or ':' unchecked.
std::size_t digits_at(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && is_digit(text[end])) {
        ++end;
    }
    return end - at;
}

// Length of a decimal number at the start of text ("12", "0.013"), 0 when there is none.
std::size_t scan_decimal(std::string_view text) {
    const std::size_t whole = digits_at(text, 0);
    if (whole == 0) {
        return 0;
    }
    if (whole < text.size() && text[whole] == '.') {
        // A point counts only with digits behind it: "0.013" gives 5, "12." gives 2.
        const std::size_t fraction = digits_at(text, whole + 1);
        if (fraction > 0) {
            return whole + 1 + fraction;
        }
    }
    return whole;
}

std::size_t scan_digits(std::string_view text) { return digits_at(text, 0); }

// Length of "test_runner/<path>:<line>:<column>" at the start of text, 0 when there is none.
std::size_t scan_runner_location(std::string_view text) {
    constexpr std::string_view root = "test_runner/";
    if (!text.starts_with(root)) {
        return 0;
    }
    // The path ends at the first colon; a newline or space before one means there is no location
    // here.
    std::size_t at = text.find_first_of(":\n ");
    for (int number = 0; number < 2; ++number) {
        if (at >= text.size() || text[at] != ':') {
            return 0;
        }
        const std::size_t length = digits_at(text, at + 1);
        if (length == 0) {
            return 0;
        }
        // For "test_runner/run/x.cpp:12:5:" this goes from 21 to 24 to 26, leaving the last colon
        // for the rule's after text.
        at += 1 + length;
    }
    return at;
}

struct Rule {
    std::string_view before;
    std::size_t (*scan)(std::string_view);
    std::string_view after;
    std::string_view replacement; // stands for before, the token and after together
};

// Replaces every occurrence of before + token + after, left to right.
std::string apply(std::string_view text, const Rule& rule) {
    std::string result;
    result.reserve(text.size());
    // Input before done is already in the result, while at is where the search goes on.
    std::size_t done = 0;
    std::size_t at = 0;
    while ((at = text.find(rule.before, at)) != std::string_view::npos) {
        const std::size_t token_start = at + rule.before.size();
        const std::size_t token_length = rule.scan(text.substr(token_start));
        const std::size_t after_start = token_start + token_length;
        if (token_length == 0 ||
            text.substr(after_start).substr(0, rule.after.size()) != rule.after) {
            // Nothing is copied on a failed match: done stays, so the skipped text goes out with
            // the next piece.
            ++at;
            continue;
        }
        result.append(text.substr(done, at - done));
        result.append(rule.replacement);
        at = after_start + rule.after.size();
        done = at;
    }
    result.append(text.substr(done));
    return result;
}

constexpr Rule time_rules[] = {
    {"finished in ", scan_decimal, "s", "finished in <T>s"},
    {"interrupted after ", scan_decimal, "s", "interrupted after <T>s"},
    {" <", scan_decimal, "s>", " <T>"},
    {"\"exec_time\": ", scan_decimal, "", "\"exec_time\": <T>"},
    {"time=\"", scan_decimal, "\"", "time=\"<T>\""},
};

constexpr Rule thread_id_rule{"' (", scan_digits, ") panicked at ", "' (<TID>) panicked at "};

constexpr Rule runner_location_rule{"panicked at ", scan_runner_location, ":\n",
                                    "panicked at <RUNNER>:\n"};

} // namespace

std::string normalize_times(std::string_view text) {
    std::string result(text);
    // Each rule works on the result of the one before.
    for (const Rule& rule : time_rules) {
        result = apply(result, rule);
    }
    return result;
}

std::string normalize_thread_ids(std::string_view text) { return apply(text, thread_id_rule); }

std::string normalize_runner_locations(std::string_view text) {
    return apply(text, runner_location_rule);
}

// Runner locations stay as they are; a caller has to normalize those separately.
std::string normalize(std::string_view text) { return normalize_thread_ids(normalize_times(text)); }

} // namespace e2e
