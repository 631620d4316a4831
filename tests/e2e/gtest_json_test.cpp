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
    // Worker processes (the front end's default), threads per suite, and the native suites' way.
    for (const char* parallel : {"processes", "suites", "all"}) {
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

// A reserved key fails the case with GoogleTest's words, the case's other properties kept; a
// thread that the case started records on the case. GoogleTest reports the refusal at a line of
// its own source, this runner at the call: the place is the one difference.
TEST(GtestJson, PropertiesRefusedOrFromThreadsAreGoogleTestsOwn) {
    const e2e::TempDir dir;
    const auto real_file = dir.path() / "real.json";
    const auto real_run = e2e::run_suite("real_gtest_front_properties",
                                         {"--gtest_output=json:" + real_file.string()});
    EXPECT_EQ(real_run.status, 1) << real_run.err;
    std::string real = e2e::read_file(real_file);
    std::erase(real, '\r');
    static const std::regex place(R"re("failure": "[^"]*:[0-9]+\\n)re");
    const auto comparable = [](const std::string& json) {
        return std::regex_replace(without_clock(json), place, "\"failure\": \"<place>\\n");
    };
    ASSERT_NE(real, "");
    for (const char* parallel : {"processes", "suites", "all"}) {
        SCOPED_TRACE(parallel);
        const auto file = dir.path() / (std::string(parallel) + ".json");
        const auto run =
            e2e::run_suite("gtest_front_properties", {"--gtest_output=json:" + file.string()},
                           {{"TEST_RUNNER_PARALLEL", parallel}});
        EXPECT_EQ(run.status, 101) << run.err;
        const std::string ours = e2e::read_file(file);
        EXPECT_EQ(comparable(ours), comparable(real));
        EXPECT_NE(ours.find("          \"kept\": \"yes\",\n"
                            "          \"failures\": [\n"
                            "            {\n"
                            "              \"failure\": \"tests\\/gtest_front\\/properties.cpp:9\\n"
                            "Failed\\nReserved key used in RecordProperty(): name ('classname', "
                            "'name', 'status', 'time', 'type_param', 'value_param', 'file', and "
                            "'line' are reserved by Google Test)\",\n"),
                  std::string::npos)
            << ours;
        EXPECT_NE(ours.find("          \"from_thread\": \"7\"\n"), std::string::npos) << ours;
    }
}

// What the two reports must carry, spelled out, so that a change on both sides is still seen.
TEST(GtestJson, CarriesResultsFailuresAndCounts) {
    const e2e::TempDir dir;
    const auto file = dir.path() / "ours.json";
    (void)e2e::run_suite("gtest_front_json", {"--gtest_output=json:" + file.string()});
    const std::string json = without_clock(e2e::read_file(file));
    EXPECT_TRUE(json.starts_with("{\n"
                                 "  \"tests\": 9,\n"
                                 "  \"failures\": 4,\n"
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
    // Properties follow the standard keys in the order first recorded (a later value replacing
    // an earlier one in place), numbers as text; a failed case's come before its failures.
    EXPECT_NE(json.find("          \"classname\": \"Recorded\",\n"
                        "          \"set_up\": \"yes\",\n"
                        "          \"owner\": \"team\\/b\",\n"
                        "          \"count\": \"42\",\n"
                        "          \"note\": \"\\\"quoted\\\" <b> & a tab\\t\"\n"
                        "        },\n"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("          \"classname\": \"Recorded\",\n"
                        "          \"set_up\": \"yes\",\n"
                        "          \"before\": \"the failure\",\n"
                        "          \"failures\": [\n"),
              std::string::npos)
        << json;
    EXPECT_TRUE(json.ends_with("\n  ]\n}\n"));
}

// The XML file (--gtest_output=xml) carries the same properties as GoogleTest writes them: a
// <properties> element in the case's, after its failure, in every way of running the cases;
// cases without properties keep their short form.
TEST(GtestJson, TheXmlFileCarriesThePropertiesAsGoogleTestWritesThem) {
    const e2e::TempDir dir;
    for (const char* parallel : {"processes", "suites", "all"}) {
        SCOPED_TRACE(parallel);
        const auto file = dir.path() / (std::string(parallel) + ".xml");
        (void)e2e::run_suite("gtest_front_json", {"--gtest_output=xml:" + file.string()},
                             {{"TEST_RUNNER_PARALLEL", parallel}});
        const std::string xml = without_clock(e2e::read_file(file));
        static const std::regex time(R"re( time="[0-9.]*")re");
        const std::string text = std::regex_replace(xml, time, "");
        EXPECT_NE(text.find("    <testcase name=\"TextsAndNumbers\" classname=\"Recorded\">\n"
                            "      <properties>\n"
                            "        <property name=\"set_up\" value=\"yes\"/>\n"
                            "        <property name=\"owner\" value=\"team/b\"/>\n"
                            "        <property name=\"count\" value=\"42\"/>\n"
                            "        <property name=\"note\" value=\"&quot;quoted&quot; &lt;b&gt; "
                            "&amp; a tab&#x9;\"/>\n"
                            "      </properties>\n"
                            "    </testcase>\n"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("  2\n</failure>\n"
                            "      <properties>\n"
                            "        <property name=\"set_up\" value=\"yes\"/>\n"
                            "        <property name=\"before\" value=\"the failure\"/>\n"
                            "      </properties>\n"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("    <testcase name=\"Passes\" classname=\"Text\"/>\n"),
                  std::string::npos)
            << text;
    }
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
