/*
 * Checks how a failure's text is found inside a case's captured output. crash_message looks at the
 * end of the output, front_end_report_start looks for the place where a report begins, and
 * front_end_failure_message turns the text from such an offset into a short message.
 */
#include "test_runner/report/junit_failure.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace test_runner::report::junit;

// The phrase has to open the last line; in the middle of a line, or on an earlier line, it gives
// nullopt. One final line feed does not count as a further line.
TEST(JunitFailure, CrashMessageIsTheLastLineOnlyWhenItNamesACrash) {
    struct Row {
        std::string output;
        std::optional<std::string> message;
    };
    const std::vector<Row> rows = {
        {"before\ntest crashed: segmentation fault (SIGSEGV)\n",
         "test crashed: segmentation fault (SIGSEGV)"},
        {"test crashed: abort (SIGABRT)", "test crashed: abort (SIGABRT)"},
        {"test crashed: early\nthen more\n", std::nullopt},
        {"a line saying test crashed: no\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(crash_message(row.output), row.message) << row.output;
    }
}

TEST(JunitFailure, FrontEndReportStartsAtAFailureLineOnItsOwn) {
    struct Row {
        std::string output;
        std::optional<std::size_t> start;
    };
    // Starts are byte offsets: "printed" and two line feeds take nine bytes, so that report starts
    // at 9.
    const std::vector<Row> rows = {
        {"\na.cpp:3: Failure\nFailed\n", 1},
        {"a.cpp:3: Failure\nFailed\n", 0},
        {"printed\n\na.cpp:3: Failure\nFailed\n", 9},
        // Not after an empty line: a line the case printed.
        {"printed\na.cpp:3: Failure\n", std::nullopt},
        // A panic's report first: the case is a panic's.
        {"\nthread 'x' (1) panicked at a.cpp:1:1:\nboom\n\na.cpp:3: Failure\n", std::nullopt},
        {"\n: Failure\n", std::nullopt},
        {"no report\n", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(front_end_report_start(row.output), row.start) << row.output;
    }
}

TEST(JunitFailure, FrontEndMessageIsPlaceThenLinesUpToAnEmptyLine) {
    const std::string output = "out\n\na.cpp:3: Failure\nExpected equality of these values:\n  x\n"
                               "    Which is: 1\n  2\n\nb.cpp:9: Failure\nFailed\n";
    // Offset 5 is just past "out" and its two line feeds. The message stops at the empty line, so
    // b.cpp's report stays out of it.
    EXPECT_EQ(front_end_failure_message(output, 5),
              "a.cpp:3\nExpected equality of these values:\n  x\n    Which is: 1\n  2");
    EXPECT_EQ(front_end_failure_message(output, output.find("b.cpp")), "b.cpp:9\nFailed");
    EXPECT_EQ(front_end_failure_message("a.cpp:3: Failure", 0), "a.cpp:3");
}

} // namespace
