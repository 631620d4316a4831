/*
 * Checks the translation of GoogleTest's simple regular expressions into ECMAScript ones through
 * two tables. Accepted patterns are translated, compiled with std::regex and searched for in a
 * text, so the rows test behaviour and not the translated spelling. Refused patterns must give an
 * error whose whole message matches.
 */
#include "test_runner/gtest/simple_regex.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

using testing::detail::simple_regex_as_ecmascript;

// One search: a pattern in the simple syntax, the text, and whether the pattern must be found in
// it.
struct Search {
    const char* pattern;
    const char* text;
    bool found;
};

// What GoogleTest's simple expressions find, searched anywhere as a death test does.
TEST(SimpleRegex, FindsWhatGoogleTestsSimpleExpressionsFind) {
    // The rows pin where the two syntaxes could differ. "a.c" must match "a\rc" but not "a\nc",
    // while an ECMAScript dot refuses both line ends. "done$" must not match "done\n", so the
    // dollar means the very end of the text.
    const Search cases[] = {
        {"", "anything", true},
        {"bad input", "fatal: bad input\n", true},
        {"\\d+ errors", "found 12 errors", true},
        {"\\d+ errors", "found no errors", false},
        {"^fatal", "fatal: x", true},
        {"^fatal", "not fatal", false},
        {"done$", "all done", true},
        {"done$", "done\n", false},
        {"a.c", "abc", true},
        {"a.c", "a\nc", false},
        {"a.c", "a\rc", true},
        {"\\w+:\\s\\S", "key: value", true},
        {"\\W", "word_9", false},
        {"\\D\\d", "x1", true},
        {"x\\.y", "x.y", true},
        {"x\\.y", "xzy", false},
        {"\\(\\[\\{\\|\\}\\]\\)", "([{|}])", true},
        {"c:\\\\dir/x", "c:\\dir/x", true},
        {"colou?r", "color", true},
        {"ab*c", "ac", true},
        {"ab+c", "ac", false},
        {"\\t\\n", "\t\n", true},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", true},
    };
    for (const Search& c : cases) {
        const auto ecmascript = simple_regex_as_ecmascript(c.pattern);
        // Stops the test before a missing translation is dereferenced below.
        ASSERT_TRUE(ecmascript.has_value()) << c.pattern << ": " << ecmascript.error();
        // regex_search accepts a match anywhere, as "bad input" within "fatal: bad input\n";
        // regex_match would demand the whole text.
        EXPECT_EQ(std::regex_search(c.text, std::regex(*ecmascript)), c.found)
            << c.pattern << " in " << c.text << " as " << *ecmascript;
    }
}

struct Rejection {
    const char* pattern;
    const char* message;
};

TEST(SimpleRegex, RejectsWhatGoogleTestRejectsWithItsWords) {
    // Indexes count from zero and point at the offending character: in "leav(ing|e)" the
    // parenthesis is at 4. For a bad escape such as "\\q" it is the backslash's index, 0. In "a+?"
    // the question mark at 2 is refused because it follows a repeat, not a repeatable token.
    const Rejection cases[] = {
        {"leav(ing|e)",
         "Syntax error at index 4 in simple regular expression \"leav(ing|e)\": '(' is "
         "unsupported."},
        {"[0-9]", "Syntax error at index 0 in simple regular expression \"[0-9]\": '[' is "
                  "unsupported."},
        {"a{2}", "Syntax error at index 1 in simple regular expression \"a{2}\": '{' is "
                 "unsupported."},
        {"a^", "Syntax error at index 1 in simple regular expression \"a^\": '^' can only appear "
               "at the beginning."},
        {"$a", "Syntax error at index 0 in simple regular expression \"$a\": '$' can only appear "
               "at the end."},
        {"*a", "Syntax error at index 0 in simple regular expression \"*a\": '*' can only follow "
               "a repeatable token."},
        {"a+?", "Syntax error at index 2 in simple regular expression \"a+?\": '?' can only "
                "follow a repeatable token."},
        {"^+", "Syntax error at index 1 in simple regular expression \"^+\": '+' can only follow "
               "a repeatable token."},
        {"a\\", "Syntax error at index 1 in simple regular expression \"a\\\": '\\' cannot "
                "appear at the end."},
        {"\\q", "Syntax error at index 0 in simple regular expression \"\\q\": invalid escape "
                "sequence \"\\q\"."},
    };
    for (const Rejection& c : cases) {
        const auto ecmascript = simple_regex_as_ecmascript(c.pattern);
        // The error may be read only when there is no value, so this must be fatal.
        ASSERT_FALSE(ecmascript.has_value()) << c.pattern;
        EXPECT_EQ(ecmascript.error(), c.message);
    }
}

} // namespace
