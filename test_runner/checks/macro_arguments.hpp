#pragma once

// Argument checks for the check macros. Their parameters are variadic so that a call with too
// few arguments gets one static_assert that says the arguments as the manual writes them,
// instead of the preprocessor's count of its own hidden parameters. The spelling of each
// argument is recovered from #__VA_ARGS__, split where the preprocessor splits: at commas
// outside parentheses and literals (braces do not protect a comma).

#include <cstddef>
#include <string_view>

namespace test_runner::detail {

constexpr bool is_identifier_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether the quote at `at` opens a character literal rather than being a digit separator
// (1'000): it does after a non-identifier character or after an encoding prefix.
constexpr bool opens_char_literal(std::string_view text, std::size_t at) {
    if (at == 0 || !is_identifier_char(text[at - 1])) {
        return true;
    }
    for (const std::string_view prefix : {"u8", "L", "u", "U"}) {
        if (at >= prefix.size() && text.substr(at - prefix.size(), prefix.size()) == prefix &&
            (at == prefix.size() || !is_identifier_char(text[at - prefix.size() - 1]))) {
            return true;
        }
    }
    return false;
}

// The spelling of argument `index` (from 0) of a stringized argument list, without the
// surrounding spaces; empty when there are fewer arguments.
constexpr std::string_view macro_argument(std::string_view all, std::size_t index) {
    std::size_t depth = 0;
    std::size_t current = 0;
    std::size_t begin = 0;
    for (std::size_t i = 0; i <= all.size(); ++i) {
        if (i == all.size() || (all[i] == ',' && depth == 0)) {
            if (current == index) {
                std::string_view argument = all.substr(begin, i - begin);
                while (!argument.empty() && argument.front() == ' ') {
                    argument.remove_prefix(1);
                }
                while (!argument.empty() && argument.back() == ' ') {
                    argument.remove_suffix(1);
                }
                return argument;
            }
            ++current;
            begin = i + 1;
            continue;
        }
        const char c = all[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')' && depth > 0) {
            --depth;
        } else if (c == '"' || (c == '\'' && opens_char_literal(all, i))) {
            for (++i; i < all.size() && all[i] != c; ++i) {
                if (all[i] == '\\') {
                    ++i;
                }
            }
        }
    }
    return {};
}

// A braced list cannot be a macro argument: its commas split it and, alone, it has no type.
constexpr bool has_braced_argument(std::string_view all) {
    for (std::size_t i = 0;; ++i) {
        const std::string_view argument = macro_argument(all, i);
        if (argument.empty()) {
            return false;
        }
        if (argument.front() == '{') {
            return true;
        }
    }
}

} // namespace test_runner::detail

// clang-format off
// The 64th argument of the list. Behind n arguments of a macro, a tail of 64 names puts the
// tail's (64 - n)th name there: TR_DETAIL_NEEDS_2/3 write tails that name SHORT exactly when
// the macro got fewer arguments than it needs.
#define TR_DETAIL_ARG_64(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16,    \
                         a17, a18, a19, a20, a21, a22, a23, a24, a25, a26, a27, a28, a29, a30,     \
                         a31, a32, a33, a34, a35, a36, a37, a38, a39, a40, a41, a42, a43, a44,     \
                         a45, a46, a47, a48, a49, a50, a51, a52, a53, a54, a55, a56, a57, a58,     \
                         a59, a60, a61, a62, a63, a64, ...)                                        \
    a64
#define TR_DETAIL_PICK(...) TR_DETAIL_ARG_64(__VA_ARGS__)
#define TR_DETAIL_REPEAT_8(x) x, x, x, x, x, x, x, x
#define TR_DETAIL_REPEAT_56(x)                                                                     \
    TR_DETAIL_REPEAT_8(x), TR_DETAIL_REPEAT_8(x), TR_DETAIL_REPEAT_8(x), TR_DETAIL_REPEAT_8(x),    \
        TR_DETAIL_REPEAT_8(x), TR_DETAIL_REPEAT_8(x), TR_DETAIL_REPEAT_8(x)
// FULL when at least two (three) arguments are given, else SHORT. An empty list is one
// empty argument, so the tail's last entry is never picked.
#define TR_DETAIL_NEEDS_2(FULL, SHORT, ...)                                                        \
    TR_DETAIL_PICK(__VA_ARGS__, TR_DETAIL_REPEAT_56(FULL), FULL, FULL, FULL, FULL, FULL, FULL,     \
                   SHORT, SHORT)
#define TR_DETAIL_NEEDS_3(FULL, SHORT, ...)                                                        \
    TR_DETAIL_PICK(__VA_ARGS__, TR_DETAIL_REPEAT_56(FULL), FULL, FULL, FULL, FULL, FULL, SHORT,    \
                   SHORT, SHORT)
// clang-format on
