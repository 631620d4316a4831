/*
 * Rewrites a simple regular expression as ECMAScript in one left-to-right pass, stopping at the
 * first error. Escapes are looked up as classes and then as punctuation; other characters are
 * checked for position and support, and those that stand for themselves are escaped for the target
 * syntax. The only state carried between tokens is whether a repetition may come next.
 */
#include "test_runner/gtest/simple_regex.hpp"

namespace testing::detail {

namespace {

constexpr std::string_view punctuation = "^-!\"#$%&'()*+,./:;<=>?@[\\]_`{|}~";

bool is_punctuation(char c) { return c != '\0' && punctuation.find(c) != std::string_view::npos; }

// Classes spelled out in ASCII: ECMAScript's \s and \w follow the locale, and its `.` leaves
// out a carriage return too.
std::string_view escape_class(char c) {
    // An empty result means that the letter names no class, and the caller then tries punctuation.
    // The doubled backslashes put the two characters \n in the output, not a line feed.
    switch (c) {
    case 'd':
        return "[0-9]";
    case 'D':
        return "[^0-9]";
    case 's':
        return "[ \\f\\n\\r\\t\\v]";
    case 'S':
        return "[^ \\f\\n\\r\\t\\v]";
    case 'w':
        return "[A-Za-z0-9_]";
    case 'W':
        return "[^A-Za-z0-9_]";
    case 'f':
        return "\\f";
    case 'n':
        return "\\n";
    case 'r':
        return "\\r";
    case 't':
        return "\\t";
    case 'v':
        return "\\v";
    default:
        return {};
    }
}

// One character that stands for itself.
void append_literal(std::string& out, char c) {
    // Only characters in this list get a backslash, so `\.` stays `\.` while `\-` comes out as a
    // plain `-`.
    if (std::string_view("^$\\.*+?()[]{}|/").find(c) != std::string_view::npos) {
        out += '\\';
    }
    out += c;
}

std::string syntax_error(std::string_view pattern, std::size_t index, std::string_view why) {
    return "Syntax error at index " + std::to_string(index) + " in simple regular expression \"" +
           std::string(pattern) + "\": " + std::string(why);
}

} // namespace

// An empty pattern gives an empty result, not an error.
std::expected<std::string, std::string> simple_regex_as_ecmascript(std::string_view pattern) {
    std::string out;
    // Whether a repetition may follow what came last.
    bool repeatable = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\') {
            if (i + 1 == pattern.size()) {
                return std::unexpected(syntax_error(pattern, i, "'\\' cannot appear at the end."));
            }
            // Moves i onto the escaped character, so the error below uses i - 1 to point at the
            // backslash: index 2 for `ab\q`.
            const char escaped = pattern[++i];
            if (const std::string_view spelled = escape_class(escaped); !spelled.empty()) {
                out += spelled;
            } else if (is_punctuation(escaped)) {
                append_literal(out, escaped);
            } else {
                return std::unexpected(syntax_error(
                    pattern, i - 1, std::string("invalid escape sequence \"\\") + escaped + "\"."));
            }
            repeatable = true;
            continue;
        }
        if (c == '^') {
            if (i > 0) {
                return std::unexpected(
                    syntax_error(pattern, i, "'^' can only appear at the beginning."));
            }
            out += '^';
        } else if (c == '$') {
            if (i + 1 != pattern.size()) {
                return std::unexpected(syntax_error(pattern, i, "'$' can only appear at the end."));
            }
            out += '$';
        } else if (std::string_view("()[]{}|").find(c) != std::string_view::npos) {
            return std::unexpected(
                syntax_error(pattern, i, std::string("'") + c + "' is unsupported."));
        } else if (c == '?' || c == '*' || c == '+') {
            // Fails for a leading `*`, for `^*`, and for a doubled repetition: `a**` is refused at
            // index 2.
            if (!repeatable) {
                return std::unexpected(syntax_error(
                    pattern, i, std::string("'") + c + "' can only follow a repeatable token."));
            }
            out += c;
        } else if (c == '.') {
            out += "[^\\n]";
        } else {
            // Of the characters that append_literal escapes, only '/' gets here; the branches
            // above take the others.
            append_literal(out, c);
        }
        repeatable = c != '^' && c != '$' && c != '?' && c != '*' && c != '+';
    }
    return out;
}

} // namespace testing::detail
