#include "test_runner/report/sections.hpp"

#include "tests/unit/report/console_test_support.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using console_test::FailingOutput;
using console_test::named;
using test_runner::CaseOutput;
using test_runner::report::ConsoleWriter;
using test_runner::report::write_section;

std::string section(std::string_view title, const std::vector<CaseOutput>& entries) {
    test_support::RecordingOutput out;
    ConsoleWriter writer(out, true);
    EXPECT_TRUE(write_section(writer, title, entries));
    return out.text;
}

TEST(Section, OneFailureWithTwoLinesOfOutput) {
    const std::vector<CaseOutput> entries = {
        {named("credential_config_tests_fallback_roundtrip"),
         "first captured line\nsecond captured line\n"},
    };
    EXPECT_EQ(section("failures", entries), "\n"
                                            "failures:\n"
                                            "\n"
                                            "---- credential_config_tests_fallback_roundtrip "
                                            "stdout ----\n"
                                            "first captured line\n"
                                            "second captured line\n"
                                            "\n"
                                            "\n"
                                            "failures:\n"
                                            "    credential_config_tests_fallback_roundtrip\n");
}

TEST(Section, EmptyOutputAppearsOnlyInTheNameList) {
    EXPECT_EQ(section("failures", {{named("silent"), ""}}),
              "\nfailures:\n\nfailures:\n    silent\n");
    EXPECT_EQ(section("failures", {{named("silent"), ""}, {named("talks"), "hi"}}),
              "\nfailures:\n\n---- talks stdout ----\nhi\n\nfailures:\n    silent\n    talks\n");
}

TEST(Section, EmptyListHasBothTitlesAndNothingElse) {
    EXPECT_EQ(section("failures", {}), "\nfailures:\n\nfailures:\n");
}

TEST(Section, BlocksKeepArrivalOrderWhileNamesAreSortedByteWise) {
    const std::vector<CaseOutput> entries = {
        {named("b_case"), "from b"},
        {named("\xC3\xA9_case"), "from e-acute"},
        {named("a_case"), "from a"},
        {named("B_case"), "from B"},
    };
    EXPECT_EQ(section("successes", entries), "\nsuccesses:\n\n"
                                             "---- b_case stdout ----\nfrom b\n"
                                             "---- \xC3\xA9_case stdout ----\nfrom e-acute\n"
                                             "---- a_case stdout ----\nfrom a\n"
                                             "---- B_case stdout ----\nfrom B\n"
                                             "\nsuccesses:\n"
                                             "    B_case\n"
                                             "    a_case\n"
                                             "    b_case\n"
                                             "    \xC3\xA9_case\n");
}

TEST(Section, InvalidUtf8IsShownWithReplacementCharacters) {
    EXPECT_EQ(section("failures", {{named("bytes"), "a\xFF"
                                                    "b\xC3"}}),
              "\nfailures:\n\n---- bytes stdout ----\na\xEF\xBF\xBD"
              "b\xEF\xBF\xBD\n\nfailures:\n    bytes\n");
}

TEST(Section, StopsAtTheFirstFailedWrite) {
    const std::vector<CaseOutput> entries = {{named("one"), "out"}, {named("two"), ""}};
    // Heading, blank line, block, heading, two names.
    for (int failing = 0; failing < 6; ++failing) {
        FailingOutput out(FailingOutput::Call::Write, failing);
        ConsoleWriter writer(out, false);
        const auto result = write_section(writer, "failures", entries);
        ASSERT_FALSE(result) << failing;
        EXPECT_EQ(result.error().message, console_test::broken_pipe.message);
        EXPECT_EQ(out.calls_after_failure, 0) << failing;
    }
}

} // namespace
