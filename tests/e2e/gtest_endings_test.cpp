// The GoogleTest front end's suites and environments that end unusually (a suite whose set-up
// skips, tear-downs that fail or throw, an environment whose set-up or tear-down fails), side by
// side with the same suite built on the real GoogleTest, and --gtest_output naming a folder.

#include "tests/e2e/normalize.hpp"
#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// The same suite built on this runner and, below, on the real GoogleTest. The tests run both and
// compare the outcomes through real_outcomes and our_outcomes, which bring the two forms of output
// to the same names and words.
constexpr const char* ours = "gtest_front_endings";
constexpr const char* real = "real_gtest_front_endings";

using Outcomes = std::map<std::string, std::string>;

// The real GoogleTest writes text-mode lines on Windows ("\r\n").
std::string unix_lines(std::string text) {
    // Drops every carriage return, so the searches for "\n" and the checks of line ends below work
    // the same on each platform.
    std::erase(text, '\r');
    return text;
}

// Arguments must be in GoogleTest's own form, such as --gtest_filter=Plain.*, since the real
// library reads them. Only out is converted; err stays as it came.
e2e::Run run_real(std::vector<std::string> arguments, e2e::Environment environment = {}) {
    e2e::Run run = e2e::run_suite(real, std::move(arguments), std::move(environment));
    run.out = unix_lines(std::move(run.out));
    return run;
}

// "[       OK ] Suite.Name (0 ms)" and friends, as "Suite::Name" -> "ok", "ignored" or
// "FAILED"; a suite-level failure line gives "Suite::TearDownTestSuite" -> "FAILED".
Outcomes real_outcomes(const std::string& out) {
    Outcomes outcomes;
    for (const std::string& line : e2e::lines_of(out)) {
        for (const auto& [marker, word] :
             std::vector<std::pair<std::string, std::string>>{{"[       OK ] ", "ok"},
                                                              {"[  SKIPPED ] ", "ignored"},
                                                              {"[  FAILED  ] ", "FAILED"}}) {
            // The time at the end tells a case's result line from the list at the end of the run,
            // which repeats failed names without a time.
            if (!line.starts_with(marker) || !line.ends_with(" ms)")) {
                continue;
            }
            // The marker is 13 characters long. In "[       OK ] Plain.Passes (0 ms)" the time
            // starts at 25, so the name is the 12 characters from 13. Searching from the end finds
            // the time's parenthesis even if another one stands before it.
            std::string name = line.substr(marker.size(), line.rfind(" (") - marker.size());
            // The name must contain a dot, because replace throws when find gives npos.
            name.replace(name.find('.'), 1, "::");
            outcomes[name] = word;
        }
        // GoogleTest has one line for both kinds of suite failure, with no time on it, so the loop
        // above passes it by. It is stored as a tear-down: "FailingTearDown: SetUpTestSuite or
        // TearDownTestSuite" gives "FailingTearDown::TearDownTestSuite". The 13 is again the
        // marker's length.
        const std::string suite_failure = ": SetUpTestSuite or TearDownTestSuite";
        if (line.starts_with("[  FAILED  ] ") && line.ends_with(suite_failure)) {
            outcomes[line.substr(13, line.size() - 13 - suite_failure.size()) +
                     "::TearDownTestSuite"] = "FAILED";
        }
    }
    return outcomes;
}

// "test Suite::Name ... ok" -> "Suite::Name" -> "ok" (the reason of an ignore dropped).
Outcomes our_outcomes(const std::string& out) {
    Outcomes outcomes;
    for (const std::string& line : e2e::lines_of(out)) {
        const auto dots = line.find(" ... ");
        if (line.starts_with("test ") && dots != std::string::npos) {
            const std::string result = line.substr(dots + 5);
            // "ignored, the suite does not apply" becomes "ignored". A result without a comma,
            // such as "ok", stays whole, since find then gives npos.
            outcomes[line.substr(5, dots - 5)] = result.substr(0, result.find(','));
        }
    }
    return outcomes;
}

// Sets how the suite's environment behaves, and opens the development channel. The runs here that
// pass "-Z unstable-options" for JSON or JUnit all take their environment from this function.
e2e::Environment mode(const char* environment_mode) {
    return {{"ENDINGS_ENVIRONMENT", environment_mode}, {"TEST_RUNNER_DEV_CHANNEL", "1"}};
}

TEST(GtestEndings, ASkipInSetUpTestSuiteSkipsEveryCaseOfTheSuiteWithTheReason) {
    // One worker keeps the lines in a fixed order, which the exact comparison needs. The parallel
    // run below is compared as a map instead.
    const auto run = e2e::run_suite(ours, {"--gtest_filter=SkippedSuite.*", "--test-threads", "1"});
    // The expected text has 0 filtered out although --gtest_filter left cases out. Cases left out
    // by a plain name argument are counted, as the "5 filtered out" in the next test shows.
    EXPECT_EQ(run.out, "\nrunning 3 tests\n"
                       "test SkippedSuite::First ... ignored, the suite does not apply\n"
                       "test SkippedSuite::Second ... ignored, the suite does not apply\n"
                       "test SkippedSuite::Third ... ignored, the suite does not apply\n"
                       "\ntest result: ok. 0 passed; 0 failed; 3 ignored; 0 measured; 0 filtered "
                       "out; finished in <T>s\n\n");
    EXPECT_EQ(run.status, 0);
    // Several workers: still one set-up, and no body runs.
    const auto parallel = e2e::run_suite(ours, {"SkippedSuite::", "--test-threads", "8"});
    EXPECT_EQ(our_outcomes(parallel.out), (Outcomes{{"SkippedSuite::First", "ignored"},
                                                    {"SkippedSuite::Second", "ignored"},
                                                    {"SkippedSuite::Third", "ignored"}}));
    EXPECT_EQ(parallel.out.find("body of"), std::string::npos) << parallel.out;
    // GoogleTest reports the skip; its release here still runs the bodies, which its
    // documentation says it does not.
    const auto google = run_real({"--gtest_filter=SkippedSuite.*"});
    // Only the reason and the status are compared, because the outcomes of the cases differ for
    // the cause given above.
    EXPECT_NE(google.out.find("Skipped\nthe suite does not apply\n"), std::string::npos);
    EXPECT_EQ(google.status, 0);
}

TEST(GtestEndings, AFailedTearDownTestSuiteIsAFailedResultInEveryFormat) {
    const auto run = e2e::run_suite(ours, {"FailingTearDown::", "--test-threads", "1"});
    // The header says 1 test, but the summary adds up to 2 results: a failed tear-down is no case
    // of its own, yet it gets a result line, a failure block and a place in the failed count.
    EXPECT_EQ(e2e::normalize_runner_locations(run.out), R"(
running 1 test
test FailingTearDown::Passes ... ok
test FailingTearDown::TearDownTestSuite ... FAILED

failures:

---- FailingTearDown::TearDownTestSuite stdout ----

tests/gtest_front/endings.cpp:45: Failure
Failed
the suite did not tear down


failures:
    FailingTearDown::TearDownTestSuite

test result: FAILED. 1 passed; 1 failed; 0 ignored; 0 measured; 5 filtered out; finished in <T>s

)");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 101);

    const auto json = e2e::run_suite(
        ours, {"FailingTearDown::", "-Z", "unstable-options", "--format", "json"}, mode(""));
    // Looks for the start of the event only, up to the captured text, whose content the plain run
    // above has already checked.
    EXPECT_NE(
        json.out.find("{ \"type\": \"test\", \"name\": \"FailingTearDown::TearDownTestSuite\", "
                      "\"event\": \"failed\", \"stdout\": "),
        std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("{ \"type\": \"suite\", \"event\": \"failed\", \"passed\": 1, "
                            "\"failed\": 1, "),
              std::string::npos)
        << json.out;
    EXPECT_EQ(json.status, 101);

    const auto junit = e2e::run_suite(
        ours, {"FailingTearDown::", "-Z", "unstable-options", "--format", "junit"}, mode(""));
    // JUnit counts the tear-down as a test too: 2 tests, of which 1 failed.
    EXPECT_NE(junit.out.find("failures=\"1\" tests=\"2\" skipped=\"0\" >"), std::string::npos)
        << junit.out;
    // The message attribute holds the whole failure text, with each line break written as &#xA; so
    // that it survives in an attribute.
    EXPECT_NE(
        junit.out.find("<testcase classname=\"FailingTearDown\" name=\"TearDownTestSuite\" "
                       "time=\"<T>\"><failure message=\"tests/gtest_front/endings.cpp:45&#xA;"
                       "Failed&#xA;the suite did not tear down\" type=\"assert\"/><system-out>"),
        std::string::npos)
        << junit.out;
    EXPECT_EQ(junit.status, 101);

    const auto google = run_real({"--gtest_filter=FailingTearDown.*"});
    // Both maps must hold the passing case and the failed TearDownTestSuite. The exit statuses
    // differ by design: 101 from this runner, 1 from GoogleTest.
    EXPECT_EQ(our_outcomes(run.out), real_outcomes(google.out));
    EXPECT_EQ(google.status, 1);
}

TEST(GtestEndings, AThrowingTearDownTestSuiteNamesItsSuite) {
    const auto run = e2e::run_suite(ours, {"ThrowingTearDown::", "--test-threads", "1"});
    EXPECT_NE(run.out.find("test ThrowingTearDown::TearDownTestSuite ... FAILED\n"),
              std::string::npos);
    // An exception has no source position to report, so the text has to name the function and the
    // suite it came from.
    EXPECT_NE(run.out.find("---- ThrowingTearDown::TearDownTestSuite stdout ----\n"
                           "error: C++ exception with description \"the suite threw\" thrown in "
                           "TearDownTestSuite() of suite ThrowingTearDown\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("test result: FAILED. 1 passed; 1 failed;"), std::string::npos);
    EXPECT_EQ(run.status, 101);
    const auto google = run_real({"--gtest_filter=ThrowingTearDown.*"});
    EXPECT_EQ(our_outcomes(run.out), real_outcomes(google.out));
    EXPECT_EQ(google.status, 1);
}

TEST(GtestEndings, AFailedEnvironmentSetUpSkipsEveryCaseAndFailsTheRun) {
    // One case from each of two suites. SkippedSuite has a skip reason of its own, yet the
    // expected line gives the environment's, so the environment's failure has to take effect
    // before the suite's set-up.
    const auto run =
        e2e::run_suite(ours, {"--gtest_filter=Plain.*:SkippedSuite.First", "--test-threads", "1"},
                       mode("set_up_fails"));
    EXPECT_EQ(e2e::normalize_runner_locations(run.out), R"(
running 2 tests
test SkippedSuite::First ... ignored, Environment::SetUp failed
test Plain::Passes ... ignored, Environment::SetUp failed
test Environment::SetUp ... FAILED

failures:

---- Environment::SetUp stdout ----

tests/gtest_front/endings.cpp:22: Failure
Failed
the environment is not ready


failures:
    Environment::SetUp

test result: FAILED. 0 passed; 1 failed; 2 ignored; 0 measured; 0 filtered out; finished in <T>s

)");
    EXPECT_EQ(run.status, 101);
    // GoogleTest skips every test too and fails the run; it shows the failure without a name.
    const auto google =
        run_real({"--gtest_filter=Plain.*:SkippedSuite.First"}, mode("set_up_fails"));
    Outcomes expected = real_outcomes(google.out);
    // Checked before the entry below is added, so that GoogleTest's own result is pinned first:
    // both cases skipped and nothing else with a name.
    EXPECT_EQ(expected,
              (Outcomes{{"Plain::Passes", "ignored"}, {"SkippedSuite::First", "ignored"}}));
    // GoogleTest shows this failure without a name, so its map has no entry for it. Adding one
    // lets the rest be compared as a whole.
    expected["Environment::SetUp"] = "FAILED";
    EXPECT_EQ(our_outcomes(run.out), expected);
    EXPECT_EQ(google.status, 1);
}

TEST(GtestEndings, AFailedOrThrowingEnvironmentTearDownFailsTheRunInEveryFormat) {
    // Both ways of failing must give the same named result, so they share these checks. The text
    // of the exception is checked after the loop, as it exists in only one of the two modes.
    for (const char* environment_mode : {"tear_down_fails", "tear_down_throws"}) {
        const auto run =
            e2e::run_suite(ours, {"Plain::", "--test-threads", "1"}, mode(environment_mode));
        // The case had already passed when the environment was torn down, so it stays "ok" and the
        // failure becomes an entry of its own.
        EXPECT_EQ(our_outcomes(run.out),
                  (Outcomes{{"Plain::Passes", "ok"}, {"Environment::TearDown", "FAILED"}}))
            << run.out;
        EXPECT_NE(run.out.find("test result: FAILED. 1 passed; 1 failed;"), std::string::npos);
        EXPECT_EQ(run.status, 101);
        const auto junit =
            e2e::run_suite(ours, {"Plain::", "-Z", "unstable-options", "--format", "junit"},
                           mode(environment_mode));
        EXPECT_NE(junit.out.find("<testcase classname=\"Environment\" name=\"TearDown\""),
                  std::string::npos)
            << junit.out;
        const auto google = run_real({"--gtest_filter=Plain.*"}, mode(environment_mode));
        EXPECT_EQ(google.status, 1) << environment_mode;
    }
    const auto thrown = e2e::run_suite(ours, {"Plain::"}, mode("tear_down_throws"));
    EXPECT_NE(thrown.out.find("error: C++ exception with description \"the environment threw\" "
                              "thrown in Environment::TearDown()\n"),
              std::string::npos)
        << thrown.out;
}

TEST(GtestEndings, OutputToAFolderWritesTestDetailInsideItAndCreatesMissingFolders) {
    const e2e::TempDir dir;
    const auto existing = dir.path() / "existing";
    std::filesystem::create_directory(existing);
    // No slash at the end: the path counts as a folder because it exists already. The report
    // inside it is named test_detail.xml.
    const auto run = e2e::run_suite(ours, {"--gtest_output=xml:" + existing.string(), "Plain::"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(e2e::read_file(existing / "test_detail.xml").ends_with("</testsuites>\n"));

    // Two levels are absent, so both have to be created. The slash added below marks the path as a
    // folder, since nothing on disk can show it.
    const auto missing = dir.path() / "missing" / "dir";
    const auto created =
        e2e::run_suite(ours, {"--gtest_output=xml:" + missing.string() + "/", "Plain::"});
    EXPECT_EQ(created.status, 0) << created.err;
    EXPECT_TRUE(e2e::read_file(missing / "test_detail.xml").ends_with("</testsuites>\n"));

    // GoogleTest creates the folders too (and names the file after the executable).
    const auto google_dir = dir.path() / "google" / "dir";
    const auto google =
        run_real({"--gtest_output=xml:" + google_dir.string() + "/", "--gtest_filter=Plain.*"});
    EXPECT_EQ(google.status, 0);
    EXPECT_TRUE(std::filesystem::is_directory(google_dir));

    const auto file = dir.path() / "file";
    // Without a slash and with nothing at that path, the report is written to a plain file of that
    // name. The run serves just to put a file there, so its result is not looked at.
    e2e::run_suite(ours, {"--gtest_output=xml:" + file.string(), "Plain::"});
    // A folder can't be created below a plain file, so the path is refused.
    const auto refused =
        e2e::run_suite(ours, {"--gtest_output=xml:" + (file / "below").string() + "/", "Plain::"});
    // Only the start is compared. What follows the last colon is the reason, whose wording may
    // differ between platforms.
    EXPECT_TRUE(refused.err.starts_with("error: --gtest_output=xml:" + (file / "below").string() +
                                        "/: folder `" + (file / "below").string() + "`: "))
        << refused.err;
    // Not even the "running" header was printed, so the path is refused before any case starts.
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.status, 101);
}

} // namespace
