#pragma once

// GoogleTest's own "simple" regular expressions, which it uses where the system has no POSIX
// ones (Windows): a literal character, an escape (\d \D \s \S \w \W \f \n \r \t \v, or \ before
// punctuation for that character), `.` (any character but a line feed), `?`, `*` and `+` after
// one of those, `^` at the start and `$` at the end. Nothing else: no groups, alternatives,
// brackets or counts. The pattern is rewritten as an ECMAScript pattern that matches exactly
// the same texts, so std::regex can search with it.

#include <expected>
#include <string>
#include <string_view>

namespace testing::detail {

// The ECMAScript form of a simple regular expression, or why it is not one, as GoogleTest says
// it ("Syntax error at index 4 in simple regular expression \"a(b\": '(' is unsupported.").
std::expected<std::string, std::string> simple_regex_as_ecmascript(std::string_view pattern);

} // namespace testing::detail
