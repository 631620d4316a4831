/*
 * Pins the normalizers with exact pairs of input and output, both for text that must change and
 * for look-alikes that must come through byte for byte. Times form a parameterized suite with one
 * case per spelling, while thread ids, runner locations and the combined function have tests of
 * their own.
 */
#include "tests/e2e/normalize.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    std::string input;
    std::string expected;
};

class NormalizeTimes : public testing::TestWithParam<Case> {};

TEST_P(NormalizeTimes, ReplacesEveryTimeWithAPlaceholder) {
    EXPECT_EQ(e2e::normalize_times(GetParam().input), GetParam().expected);
}

// Inputs with two times check that scanning goes on after a replacement, and the values 2 and 0
// that a fraction is optional. Among the look-alikes, <0.5> lacks the "s" and <.5s> has no digit
// before its dot.
INSTANTIATE_TEST_SUITE_P(
    Forms, NormalizeTimes,
    testing::Values(Case{"0 filtered out; finished in 0.01s\n\n",
                         "0 filtered out; finished in <T>s\n\n"},
                    Case{"finished in 12.34s", "finished in <T>s"},
                    Case{"test a ... ok <0.013s>\ntest b ... FAILED <1.200s>\n",
                         "test a ... ok <T>\ntest b ... FAILED <T>\n"},
                    Case{"ok a <0.002s>\n", "ok a <T>\n"},
                    Case{R"({ "event": "ok", "exec_time": 0.0143201 })",
                         R"({ "event": "ok", "exec_time": <T> })"},
                    Case{R"("exec_time": 2 })", R"("exec_time": <T> })"},
                    Case{R"(<testcase name="a" time="0.5"/><testcase name="b" time="0"/>)",
                         R"(<testcase name="a" time="<T>"/><testcase name="b" time="<T>"/>)"},
                    // Look-alikes that are not times stay as they are.
                    Case{"finished in s", "finished in s"},
                    Case{"a <b> and <0.5> and <.5s>", "a <b> and <0.5> and <.5s>"},
                    Case{R"("exec_time": "x")", R"("exec_time": "x")"},
                    Case{"time=\"late\" finished in 1.s", "time=\"late\" finished in 1.s"},
                    Case{"", ""}));

TEST(NormalizeThreadIds, ReplacesTheIdOfEveryReport) {
    EXPECT_EQ(e2e::normalize_thread_ids("\nthread 'case_a' (12345) panicked at src/a.cpp:1:2:\n"
                                        "boom\n\nthread 'main' (7) panicked at b.cpp:3:4:\nx\n"),
              "\nthread 'case_a' (<TID>) panicked at src/a.cpp:1:2:\n"
              "boom\n\nthread 'main' (<TID>) panicked at b.cpp:3:4:\nx\n");
}

TEST(NormalizeThreadIds, LeavesOtherParenthesesAlone) {
    // Three near misses: x1 does not start with a digit, (12) is followed by the wrong text, and
    // () holds an empty token.
    const std::string text = "thread 'a' (x1) panicked at f:1:1:\n' (12) left\n' () panicked at ";
    EXPECT_EQ(e2e::normalize_thread_ids(text), text);
}

TEST(NormalizeRunnerLocations, ReplacesOnlyTheRunnersOwnPositions) {
    EXPECT_EQ(e2e::normalize_runner_locations(
                  "thread 'main' (<TID>) panicked at test_runner/run/run_all.cpp:120:13:\nmsg\n"
                  "thread 'a' (<TID>) panicked at tests/fixtures/fixture_suite.cpp:21:5:\nx\n"),
              "thread 'main' (<TID>) panicked at <RUNNER>:\nmsg\n"
              "thread 'a' (<TID>) panicked at tests/fixtures/fixture_suite.cpp:21:5:\nx\n");
    // With a line but no column, the scan finds no digit after the second colon and gives up, so
    // the text stays whole.
    const std::string incomplete = "panicked at test_runner/run/a.cpp:12:\n";
    EXPECT_EQ(e2e::normalize_runner_locations(incomplete), incomplete);
}

TEST(Normalize, AppliesTimesAndThreadIdsTogether) {
    // The source position f.cpp:1:1 survives, since normalize replaces only the id and the time.
    EXPECT_EQ(e2e::normalize("thread 'a' (99) panicked at f.cpp:1:1:\nfinished in 0.20s\n"),
              "thread 'a' (<TID>) panicked at f.cpp:1:1:\nfinished in <T>s\n");
}

} // namespace
