// GoogleTest's JSON report (--gtest_output=json:FILE, GTEST_OUTPUT): one suite of every kind
// of result, built on this runner and on the real GoogleTest, and the two reports compared
// byte for byte once their clock readings are taken out.

#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

namespace {

// The times and timestamps, which no two runs share.
std::string without_clock(const std::string& json) {
    static const std::regex clock(R"re("(time|timestamp)": "[^"]*")re");
    return std::regex_replace(json, clock, "\"$1\": \"<T>\"");
}

std::string real_report(const std::filesystem::path& dir) {
    const auto file = dir / "real.json";
    const auto run =
        e2e::run_suite("real_gtest_front_json", {"--gtest_output=json:" + file.string()});
    EXPECT_EQ(run.status, 1) << run.err;
    // On Windows GoogleTest writes the file as text, with CR LF; this runner's files end
    // their lines in a bare LF everywhere.
    std::string text = e2e::read_file(file);
    std::erase(text, '\r');
    return text;
}

TEST(GtestJson, TheReportIsGoogleTestsOwnApartFromTheClock) {
    const e2e::TempDir dir;
    const std::string real = real_report(dir.path());
    ASSERT_NE(real, "");
    // The front end's own way of running cases and the one of native suites.
    for (const char* parallel : {"suites", "all"}) {
        SCOPED_TRACE(parallel);
        const auto file = dir.path() / (std::string(parallel) + ".json");
        const auto run =
            e2e::run_suite("gtest_front_json", {"--gtest_output=json:" + file.string()},
                           {{"TEST_RUNNER_PARALLEL", parallel}});
        EXPECT_EQ(run.status, 101) << run.err;
        // The skip's line is GoogleTest's, for tools that read standard error.
        EXPECT_EQ(run.err, "[  SKIPPED ] Arithmetic.Skips\n");
        EXPECT_EQ(without_clock(e2e::read_file(file)), without_clock(real));
    }
}

// What the two reports must carry, spelled out, so that a change on both sides is still seen.
TEST(GtestJson, CarriesResultsFailuresAndCounts) {
    const e2e::TempDir dir;
    const auto file = dir.path() / "ours.json";
    (void)e2e::run_suite("gtest_front_json", {"--gtest_output=json:" + file.string()});
    const std::string json = without_clock(e2e::read_file(file));
    EXPECT_TRUE(json.starts_with("{\n"
                                 "  \"tests\": 7,\n"
                                 "  \"failures\": 3,\n"
                                 "  \"disabled\": 1,\n"
                                 "  \"errors\": 0,\n"
                                 "  \"timestamp\": \"<T>\",\n"
                                 "  \"time\": \"<T>\",\n"
                                 "  \"name\": \"AllTests\",\n"
                                 "  \"testsuites\": [\n"
                                 "    {\n"
                                 "      \"name\": \"Arithmetic\",\n"
                                 "      \"tests\": 4,\n"))
        << json;
    EXPECT_NE(json.find("          \"name\": \"DISABLED_Later\",\n"
                        "          \"file\": \"tests\\/gtest_front\\/json_report.cpp\",\n"
                        "          \"line\": 9,\n"
                        "          \"status\": \"NOTRUN\",\n"
                        "          \"result\": \"SUPPRESSED\",\n"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("          \"result\": \"SKIPPED\",\n"), std::string::npos);
    EXPECT_NE(json.find("              \"failure\": \"tests\\/gtest_front\\/json_report.cpp:11\\n"
                        "Value of: false\\n  Actual: false\\nExpected: true\",\n"
                        "              \"type\": \"\"\n"
                        "            },\n"
                        "            {\n"
                        "              \"failure\": \"tests\\/gtest_front\\/json_report.cpp:12\\n"),
              std::string::npos)
        << json;
    EXPECT_TRUE(json.ends_with("\n  ]\n}\n"));
}

TEST(GtestJson, TheVariableAndAFolderNameTheFileAsGoogleTestDoes) {
    const e2e::TempDir dir;
    const auto by_variable = dir.path() / "by_variable.json";
    (void)e2e::run_suite("gtest_front_json", {},
                         {{"GTEST_OUTPUT", "json:" + by_variable.string()}});
    EXPECT_NE(e2e::read_file(by_variable).find("\"name\": \"AllTests\""), std::string::npos);

    const auto folder = dir.path() / "reports" / "nested";
    (void)e2e::run_suite("gtest_front_json", {"--gtest_output=json:" + folder.string() + "/"});
    EXPECT_NE(e2e::read_file(folder / "test_detail.json").find("\"name\": \"AllTests\""),
              std::string::npos);
}

} // namespace
