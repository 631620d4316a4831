/*
 * Turns a matcher's name into words, adds any parameters as name and value pairs, and wraps the
 * whole in "not (...)" when negated.
 */
#include "test_runner/gmock/matcher_macros.hpp"

namespace testing::detail {

namespace {
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Each run of [A-Za-z][a-z]* or of digits is a word, in lower case.
std::string words_of(const char* name) {
    std::string words;
    char previous = '\0';
    // previous also takes in skipped characters, so a separator still splits words: "is_even"
    // gives "is even".
    for (const char* p = name; *p != '\0'; previous = *p++) {
        const char c = *p;
        if (!is_lower(c) && !is_upper(c) && !is_digit(c)) {
            continue;
        }
        // A capital opens a word even after another capital, so "HTTPCode" gives "h t t p code". A
        // small letter after a digit opens one too: "a1b" gives "a 1 b".
        const bool starts_word = is_upper(c) ||
                                 (is_lower(c) && !is_lower(previous) && !is_upper(previous)) ||
                                 (is_digit(c) && !is_digit(previous));
        if (starts_word && !words.empty()) {
            words += ' ';
        }
        words += is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return words;
}
} // namespace

// Names and values are paired by index and the loop counts the values, so parameter_names must be
// at least as long as parameter_values.
std::string matcher_description(bool negation, const char* name,
                                const std::vector<const char*>& parameter_names,
                                const std::vector<std::string>& parameter_values) {
    std::string text = words_of(name);
    if (!parameter_values.empty()) {
        text += " (";
        for (std::size_t i = 0; i != parameter_values.size(); ++i) {
            text +=
                (i == 0 ? "" : ", ") + std::string(parameter_names[i]) + ": " + parameter_values[i];
        }
        text += ")";
    }
    // The brackets make the negation cover the parameters as well: "not (is divisible by (n: 7))".
    return negation ? "not (" + text + ")" : text;
}

} // namespace testing::detail
