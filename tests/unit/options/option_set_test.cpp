/*
 * Tests the general option scanner and the layout of its usage text, without the runner's own
 * options. Scanner cases go through one sample set: parse yields either the occurrences found or
 * the first error, and describe turns both into a single string that a table can compare. Other
 * tests query a parse result directly, let it outlive its set, and expect the program to stop on
 * broken definitions or unknown names. Usage cases build small sets and compare rows down to the
 * single space.
 */
#include "test_runner/options/option_set.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_runner::options {
namespace {

// Holds one option of each kind the scanner tells apart: flags with both forms, flags with a long
// form only, values that may appear once, a repeatable value, and Z, which has a short form only.
// The order of the calls matters, because describe prints in set order and the repetition error
// names the first repeated option in that order. Moving exact before quiet would change an
// expected error in the table.
OptionSet sample_set() {
    OptionSet set;
    set.add_flag("h", "help", "Display this message")
        .add_flag("q", "quiet", "One character per case")
        .add_flag("", "exact", "Exact match")
        .add_flag("", "list", "List")
        .add_value("", "color", "Colour", "WHEN")
        .add_value("", "test-threads", "Threads", "N")
        .add_repeatable_value("", "skip", "Skip", "FILTER")
        .add_value("Z", "", "Unstable", "OPT")
        .add_flag("", "include-ignored", "Include ignored");
    return set;
}

// Renders a scan result: every present option in set order (values in command-line order),
// then the free arguments; or the error.
std::string describe(const OptionSet& set, const std::vector<std::string>& args) {
    const auto parsed = set.parse(args);
    if (!parsed) {
        // Errors get a prefix, so a failed scan cannot be mistaken for a successful one in the
        // expected strings.
        return "error: " + parsed.error();
    }
    std::string text;
    for (const OptionSpec& spec : set.specs()) {
        // Gives the long form if there is one and otherwise the short form, as the expected
        // strings show: -h appears as help, -Z as Z.
        const std::string_view name = spec.identity_name();
        if (!parsed->present(name)) {
            continue;
        }
        text += std::string(name);
        // Only value options print brackets, one pair per occurrence. That keeps an empty value
        // visible: "--color=" becomes "color=[]", while a flag prints its bare name.
        if (spec.takes_value) {
            text += '=';
            for (const std::string& value : parsed->all_values(name)) {
                text += "[" + value + "]";
            }
        }
        text += ' ';
    }
    // This part is printed even without free arguments, so an empty command line gives "free:".
    // The brackets make an empty argument visible as "[]".
    text += "free:";
    for (const std::string& arg : parsed->free()) {
        text += "[" + arg + "]";
    }
    return text;
}

struct ScanCase {
    std::vector<std::string> args;
    std::string expected;
};

class Scanning : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Scanning, GivesOccurrencesOrTheFirstError) {
    EXPECT_EQ(describe(sample_set(), GetParam().args), GetParam().expected);
}

// Some rows show how an argument is split. In "-qZ x", q is a flag, and Z finds nothing left in
// the group and takes the next argument; in "-Zq" the rest of the group is the value. Short
// options know no equals sign, so "-Z=foo" gives "=foo" and "-q=1" fails on '='. A rejected
// attached value is reported under the name as typed ('h' for "--h=x"), but a repetition under the
// option's main name ('help' for "-h -h").
INSTANTIATE_TEST_SUITE_P(
    Table, Scanning,
    ::testing::Values(
        ScanCase{{}, "free:"},
        // free arguments mix with options
        ScanCase{{"foo", "--exact", "bar"}, "exact free:[foo][bar]"},
        ScanCase{{"", "-"}, "free:[][-]"},
        // a double dash ends option processing
        ScanCase{{"--"}, "free:"}, ScanCase{{"--", "--list"}, "free:[--list]"},
        ScanCase{{"-q", "--", "-q", "x", "--"}, "quiet free:[-q][x][--]"},
        // attached values of long options
        ScanCase{{"--list="}, "error: Option 'list' does not take an argument"},
        ScanCase{{"--color="}, "color=[] free:"}, ScanCase{{"--color=a=b"}, "color=[a=b] free:"},
        ScanCase{{"--h=x"}, "error: Option 'h' does not take an argument"},
        ScanCase{{"--colour=red"}, "error: Unrecognized option: 'colour'"},
        // one-character long names are short options
        ScanCase{{"--q"}, "quiet free:"}, ScanCase{{"--Z=unstable"}, "Z=[unstable] free:"},
        ScanCase{{"--Z", "v"}, "Z=[v] free:"},
        ScanCase{{"--Z"}, "error: Argument to option 'Z' missing"},
        // no abbreviations, exact case
        ScanCase{{"--inc"}, "error: Unrecognized option: 'inc'"},
        ScanCase{{"--LIST"}, "error: Unrecognized option: 'LIST'"},
        ScanCase{{"--=x"}, "error: Unrecognized option: ''"},
        ScanCase{{"---x"}, "error: Unrecognized option: '-x'"},
        // short groups
        ScanCase{{"-x"}, "error: Unrecognized option: 'x'"},
        ScanCase{{"-qx"}, "error: Unrecognized option: 'x'"},
        ScanCase{{"-q=1"}, "error: Unrecognized option: '='"},
        ScanCase{{"-\xC3\xA9"}, "error: Unrecognized option: '\xC3\xA9'"},
        ScanCase{{"-hq"}, "help quiet free:"}, ScanCase{{"-Z=foo"}, "Z=[=foo] free:"},
        ScanCase{{"-qZ", "x"}, "quiet Z=[x] free:"}, ScanCase{{"-Zq"}, "Z=[q] free:"},
        ScanCase{{"-Z", "--list"}, "Z=[--list] free:"},
        ScanCase{{"-Z"}, "error: Argument to option 'Z' missing"},
        ScanCase{{"-qZ"}, "error: Argument to option 'Z' missing"},
        // a value option takes the next argument whatever it looks like
        ScanCase{{"--skip", "--exact"}, "skip=[--exact] free:"},
        ScanCase{{"--test-threads", "--"}, "test-threads=[--] free:"},
        ScanCase{{"--color", "--list"}, "color=[--list] free:"},
        ScanCase{{"--test-threads"}, "error: Argument to option 'test-threads' missing"},
        // repetition
        ScanCase{{"--skip", "b", "x", "--skip=a"}, "skip=[b][a] free:[x]"},
        ScanCase{{"--test-threads", "1", "--test-threads", "2"},
                 "error: Option 'test-threads' given more than once"},
        ScanCase{{"-h", "-h"}, "error: Option 'help' given more than once"},
        ScanCase{{"--help", "--help"}, "error: Option 'help' given more than once"},
        ScanCase{{"-q", "--quiet"}, "error: Option 'quiet' given more than once"},
        ScanCase{{"-Za", "-Zb"}, "error: Option 'Z' given more than once"},
        // the first repeated option in set order is reported, whatever the command line says
        ScanCase{{"--exact", "--exact", "-qq"}, "error: Option 'quiet' given more than once"},
        // scanning errors come before the repetition check
        ScanCase{{"--bogus", "-q", "-q"}, "error: Unrecognized option: 'bogus'"},
        ScanCase{{"-q", "-q", "--bogus"}, "error: Unrecognized option: 'bogus'"}));

TEST(ParsedArgs, QueriesTakeEitherFormAndKeepCommandLineOrder) {
    // The set and the argument vector are both temporaries that are gone after this statement, so
    // the queries below work on data that the result holds itself.
    const auto parsed =
        sample_set().parse(std::vector<std::string>{"-q", "--skip", "b", "--skip=a", "-Zv"});
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->present("q"));
    EXPECT_TRUE(parsed->present("quiet"));
    EXPECT_FALSE(parsed->present("h"));
    EXPECT_FALSE(parsed->present("help"));
    EXPECT_EQ(parsed->first_value("quiet"), std::nullopt); // a flag has no value
    // With a repeated option the first occurrence on the command line counts, here "b", although
    // it was given detached and the second one attached.
    EXPECT_EQ(parsed->first_value("skip"), "b");
    EXPECT_EQ(parsed->all_values("skip"), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(parsed->first_value("Z"), "v");
    // An option that is defined but not given answers with nullopt or an empty list. Only a name
    // missing from the set stops the program, as the death tests show.
    EXPECT_EQ(parsed->first_value("color"), std::nullopt);
    EXPECT_TRUE(parsed->all_values("color").empty());
}

TEST(ParsedArgs, OutlivesItsOptionSet) {
    std::optional<ParsedArgs> parsed;
    {
        // The set lives only in this inner block. The query after it fails, or reads freed memory,
        // if the result ever starts to refer to its set instead of keeping the names it needs.
        const OptionSet set = sample_set();
        parsed = *set.parse(std::vector<std::string>{"--color", "never"});
    }
    EXPECT_EQ(parsed->first_value("color"), "never");
}

using OptionSetDeathTest = ::testing::Test;

// Asking for an unknown name is a mistake in the calling program and not in the command line, so
// it ends the process instead of returning "not present". EXPECT_DEATH runs the statement in a
// child process and searches its error output for the given text.
TEST(OptionSetDeathTest, QueryForAnUndefinedNameStopsTheProgram) {
    const auto parsed = sample_set().parse(std::vector<std::string>{});
    ASSERT_TRUE(parsed);
    EXPECT_DEATH((void)parsed->present("colour"), "undefined option 'colour'");
    EXPECT_DEATH((void)parsed->first_value(""), "undefined option ''");
}

// Each definition breaks one rule. The third has neither form, while an empty long form beside a
// short one is allowed, as Z in the sample set shows. The last two repeat just one of the forms,
// and a flag and a value option share the same names.
TEST(OptionSetDeathTest, BrokenDefinitionsStopTheProgram) {
    EXPECT_DEATH(OptionSet().add_flag("ab", "", "x"), "short form of more than one character");
    EXPECT_DEATH(OptionSet().add_flag("", "a", "x"), "long form of fewer than two characters");
    EXPECT_DEATH(OptionSet().add_value("", "", "x", "V"), "option without a name");
    EXPECT_DEATH(OptionSet().add_flag("q", "quiet", "").add_flag("q", "", ""),
                 "short form defined twice 'q'");
    EXPECT_DEATH(OptionSet().add_flag("", "quiet", "").add_value("", "quiet", "", "V"),
                 "long form defined twice 'quiet'");
}

// The short form's length is counted in characters and not in bytes: these two bytes are one
// character and pass, while "ab", also two bytes, is refused in the test above.
TEST(OptionSet, AcceptsAMultiByteShortForm) {
    OptionSet set;
    set.add_flag("\xC3\xA9", "", "accent");
    EXPECT_EQ(describe(set, {"-\xC3\xA9"}), "\xC3\xA9 free:");
}

// --- usage ----------------------------------------------------------------------------------

TEST(Usage, FramesTheRowsWithBriefAndOptionsLine) {
    OptionSet set;
    set.add_flag("", "list", "List");
    EXPECT_EQ(set.usage("Usage: p"), "Usage: p\n\nOptions:\n"
                                     "    --list              List\n");
    // Without rows, the line break that would end the last row is still written, which leaves an
    // empty line after the heading.
    EXPECT_EQ(OptionSet().usage("B"), "B\n\nOptions:\n\n");
}

struct RowCase {
    const char* what;
    // The braces in the table fill short form, long form, help, value hint and takes_value in this
    // order. The last member is false in every row.
    OptionSpec spec;
    std::string expected; // the row without its final line break
};

class UsageRow : public ::testing::TestWithParam<RowCase> {};

// In a set that holds a short form elsewhere, so options without one get four spaces.
TEST_P(UsageRow, IsLaidOutInColumns) {
    const OptionSpec& spec = GetParam().spec;
    OptionSet set;
    // This row comes first in the usage text and makes the set contain a short form. A table row
    // must not use x itself, since defining a short form twice stops the program.
    set.add_flag("x", "", "other");
    if (spec.takes_value) {
        set.add_value(spec.short_form, spec.long_form, spec.help, spec.hint);
    } else {
        set.add_flag(spec.short_form, spec.long_form, spec.help);
    }
    const std::string prefix = "B\n\nOptions:\n    -x                  other\n";
    const std::string usage = set.usage("B");
    // Has to be fatal: substr throws if the text is shorter than the prefix.
    ASSERT_TRUE(usage.starts_with(prefix)) << usage;
    EXPECT_EQ(usage.substr(prefix.size()), GetParam().expected + "\n") << GetParam().what;
}

// Continuation lines start with these 24 spaces, the column where help text begins.
const std::string col(24, ' ');

// The left part counts with the space that follows a long name. "--abcdefghijkl" takes 8 + 14 + 1
// = 23 characters and gets one more space; one letter more makes 24, and the help moves to the
// next line. Wrapping allows 54 characters: the no-capture text has 47 up to "allow", and "
// printing" would make 56, so it breaks there. Runs of blanks shrink to one, and a word of 60
// characters is not split.
INSTANTIATE_TEST_SUITE_P(
    Table, UsageRow,
    ::testing::Values(
        RowCase{"short and long",
                {"h", "help", "Display this message", "", false, false},
                "    -h, --help          Display this message"},
        RowCase{"short only, value",
                {"Z", "", "Unstable", "unstable-options", true, false},
                "    -Z unstable-options Unstable"},
        RowCase{"long only",
                {"", "ignored", "Run only ignored tests", "", false, false},
                "        --ignored       Run only ignored tests"},
        RowCase{"23 characters are padded by one",
                {"", "abcdefghijkl", "help", "", false, false},
                "        --abcdefghijkl  help"},
        RowCase{"24 characters move the help to the next line",
                {"", "abcdefghijklm", "help", "", false, false},
                "        --abcdefghijklm \n" + col + "help"},
        RowCase{"value hint",
                {"", "logfile", "Write logs", "PATH", true, false},
                "        --logfile PATH  Write logs"},
        RowCase{"long row keeps its trailing space",
                {"", "include-ignored", "Run ignored and not ignored tests", "", false, false},
                "        --include-ignored \n" + col + "Run ignored and not ignored tests"},
        RowCase{"no help text", {"", "bare", "", "", false, false}, "        --bare          "},
        RowCase{"greedy wrap at 54",
                {"", "no-capture",
                 "don't capture stdout/stderr of each task, allow printing directly", "", false,
                 false},
                "        --no-capture    don't capture stdout/stderr of each task, allow\n" + col +
                    "printing directly"},
        RowCase{
            "a row of exactly 54 stays whole",
            {"", "a1", "Threshold values for this option can be configured via", "", false, false},
            "        --a1            Threshold values for this option can be configured "
            "via"},
        RowCase{"lines start rows, blank lines and indentation vanish",
                {"", "color", "  Configure:\n\n    auto   = a;\n\tnever  =  n;  \n\n", "WHEN", true,
                 false},
                "        --color WHEN    Configure:\n" + col + "auto = a;\n" + col + "never = n;"},
        RowCase{"an over-long word stands alone",
                {"", "long-word", "a " + std::string(60, 'w') + " b", "", false, false},
                "        --long-word     a\n" + col + std::string(60, 'w') + "\n" + col + "b"}));

// Long names start at column 4 here instead of 8. The decision is made for the whole set, so
// adding a single short form would move each of these rows.
TEST(Usage, WithoutShortFormsNoRowIsIndentedForThem) {
    OptionSet set;
    set.add_flag("", "list", "List").add_value("", "color", "Colour", "WHEN");
    EXPECT_EQ(set.usage("B"), "B\n\nOptions:\n"
                              "    --list              List\n"
                              "    --color WHEN        Colour\n");
}

} // namespace
} // namespace test_runner::options
