// A row's label in a case name: printable UTF-8 on one line, and distinct labels stay distinct.

#include "test_runner/run/table_cases.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using test_runner::detail::escaped_label;

TEST(TableLabels, EscapeWhatATerminalOrAListingWouldActOn) {
    struct Row {
        std::string label;
        std::string name;
    };
    const Row rows[] = {
        {"plain", "plain"},
        {"semi;colon [x]", "semi;colon [x]"},
        {"caf\xc3\xa9 \xe6\xbc\xa2", "caf\xc3\xa9 \xe6\xbc\xa2"},
        {"back\\slash", "back\\\\slash"},
        {"new\nline", "new\\nline"},
        {"cr\rtab\t", "cr\\rtab\\t"},
        {std::string("nul\0end", 7), "nul\\u{0}end"},
        {"esc\x1b[2J", "esc\\u{1b}[2J"},
        {"del\x7f", "del\\u{7f}"},
        {"c1\xc2\x85", "c1\\u{85}"},
        {"byte\xff", "byte\\x{ff}"},
        {"cut\xe6\xbc", "cut\\x{e6}\\x{bc}"},
        {"overlong\xc0\xaf", "overlong\\x{c0}\\x{af}"},
        {"surrogate\xed\xa0\x80", "surrogate\\x{ed}\\x{a0}\\x{80}"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(escaped_label(row.label), row.name) << row.name;
    }
}

// The escapes start with a backslash, which is itself escaped: no two labels meet.
TEST(TableLabels, DistinctLabelsGiveDistinctNames) {
    const std::string labels[] = {"\xff", "\xfe",    "\\x{ff}",  "\\\\x{ff}", "\n", "\\n", "\\\\n",
                                  "\x1b", "\\u{1b}", "\xc2\x85", "\\u{85}",   "",   "\\"};
    std::set<std::string> names;
    for (const std::string& label : labels) {
        names.insert(escaped_label(label));
    }
    EXPECT_EQ(names.size(), std::size(labels));
}

} // namespace
