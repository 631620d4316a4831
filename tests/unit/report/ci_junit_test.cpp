/*
 * Checks how a run becomes a JUnit XML document, from the bottom up. The text helpers that escape,
 * format seconds and pick a message come first, then `document_text` on hand-filled `Document`
 * values, compared whole. Last comes `CiJunitReporter`, called in the order `run_started`,
 * `case_started`, `case_finished`, `run_finished`, with its clock and timestamp passed in so that
 * the result is repeatable. The large-output test builds its expected fragments with
 * `append_text`, so it relies on the escaping rows above it.
 */
#include "test_runner/report/ci_junit_document.hpp"
#include "test_runner/report/ci_junit_reporter.hpp"

#include "tests/unit/report/console_test_support.hpp"
#include "tests/unit/report/every_escape_class.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace console_test;
using namespace test_runner::report::ci_junit;
using test_runner::report::CiJunitReporter;
using test_runner::report::suite_name_of;

TEST(CiJunitText, EscapesByCharacterClass) {
    // Carriage returns are written as references because an XML parser turns a raw CR LF into a
    // lone LF. Control characters, invalid bytes and U+FFFE have no place in XML 1.0 and become
    // U+FFFD. The explicit length 12 keeps the text going past its NUL, and the literal is split
    // after `\x07` because the `e` that follows would be read as another hex digit.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"a < b && c > d", "a &lt; b &amp;&amp; c &gt; d"},
        {"line one\nline two\n", "line one\nline two\n"},
        {"tab\there \"quoted\" 'single'", "tab\there \"quoted\" 'single'"},
        {"cr\r\n", "cr&#xD;\n"},
        {"]]> stays text", "]]&gt; stays text"},
        {std::string("nul\0bel\x07"
                     "esc\x1b",
                     12),
         "nul\xEF\xBF\xBD"
         "bel\xEF\xBF\xBD"
         "esc\xEF\xBF\xBD"},
        {"bad \xff byte", "bad \xEF\xBF\xBD byte"},
        {"caf\xC3\xA9 \xEF\xBF\xBE", "caf\xC3\xA9 \xEF\xBF\xBD"},
    };
    for (const auto& [text, want] : rows) {
        std::string out;
        append_text(out, text);
        EXPECT_EQ(out, want) << text;
    }
    std::string attribute;
    // Attributes need more escaping than text: a raw quote would end the value, and a parser would
    // turn a raw line break or tab into a space.
    append_attribute(attribute, "a\"b\nc\td<&");
    EXPECT_EQ(attribute, "a&quot;b&#xA;c&#x9;d&lt;&amp;");
}

TEST(CiJunitText, SecondsWithThreeDecimals) {
    EXPECT_EQ(seconds(0ms), "0.000");
    EXPECT_EQ(seconds(13ms), "0.013");
    EXPECT_EQ(seconds(1'200ms), "1.200");
    EXPECT_EQ(seconds(61'005ms), "61.005");
    // Just short of a millisecond still gives 0.000: the fraction is cut off, not rounded.
    EXPECT_EQ(seconds(Duration(999'999)), "0.000");
}

TEST(CiJunitText, MessageIsTheFirstLineOfTheFirstReport) {
    // Two reports follow 15 bytes of ordinary output, so the start is 15 and the message comes
    // from the first report, from the line below its `panicked at` header.
    const std::string output = "printed first\n\nthread 'x' (12) panicked at a.cpp:1:2:\n"
                               "assertion `left == right` failed\n  left: 1\n right: 2\n"
                               "\nthread 'x' (12) panicked at a.cpp:9:2:\n1 check failed\n";
    EXPECT_EQ(report_start(output), std::string("printed first\n\n").size());
    EXPECT_EQ(failure_message(output, "unused"), "assertion `left == right` failed");
    EXPECT_EQ(report_start("no report\n"), std::nullopt);
    EXPECT_EQ(failure_message("Error: why\n", "\nError: why\n"), "Error: why");
    // With no output to search, the second argument supplies the message, cut at its first line
    // break.
    EXPECT_EQ(failure_message("", "panic did not contain expected string\n      panic: x"),
              "panic did not contain expected string");
}

// A case's properties, as GoogleTest writes them: after its failure or skip, before its output;
// a passed case without output then has a closing tag.
TEST(CiJunitDocument, PropertiesFollowTheResultAndPrecedeTheOutput) {
    Document document;
    document.suite_name = "my_suite";
    document.timestamp = "2026-01-02T03:04:05";
    // The fields are positional: class, name, result, time, message, report, output. The message
    // becomes an attribute of `failure`, the report its body, and the output goes to `system-out`;
    // empty strings leave their element out.
    CaseRecord pass{"parser", "reads", CaseRecord::Result::Passed, 2ms, "", "", ""};
    pass.properties = {{"owner", "team \"a\" <b>"}, {"count", "42"}};
    CaseRecord fail{"parser", "fails", CaseRecord::Result::Failed, 3ms, "boom", "boom\n", "out\n"};
    fail.properties = {{"k", "v"}};
    // The suite's time is the sum of its cases, 2 ms + 3 ms = 0.005, while the total is
    // `document.time`, unset here and therefore 0.000.
    document.cases = {pass, fail};
    EXPECT_EQ(document_text(document),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<testsuites name=\"my_suite\" tests=\"2\" failures=\"1\" errors=\"0\" "
              "skipped=\"0\" time=\"0.000\">\n"
              "  <testsuite name=\"parser\" tests=\"2\" failures=\"1\" errors=\"0\" skipped=\"0\" "
              "time=\"0.005\" id=\"0\" timestamp=\"2026-01-02T03:04:05\">\n"
              "    <testcase name=\"reads\" classname=\"parser\" time=\"0.002\">\n"
              "      <properties>\n"
              "        <property name=\"owner\" value=\"team &quot;a&quot; &lt;b&gt;\"/>\n"
              "        <property name=\"count\" value=\"42\"/>\n"
              "      </properties>\n"
              "    </testcase>\n"
              "    <testcase name=\"fails\" classname=\"parser\" time=\"0.003\">\n"
              "      <failure message=\"boom\" type=\"assert\">boom\n</failure>\n"
              "      <properties>\n"
              "        <property name=\"k\" value=\"v\"/>\n"
              "      </properties>\n"
              "      <system-out>out\n</system-out>\n"
              "    </testcase>\n"
              "  </testsuite>\n"
              "</testsuites>\n");
}

TEST(CiJunitDocument, SuitesPerClassInOrderOfFirstResult) {
    Document document;
    document.suite_name = "my_suite";
    document.timestamp = "2026-01-02T03:04:05";
    document.time = 1'500ms;
    CaseRecord pass{"parser", "reads", CaseRecord::Result::Passed, 2ms, "", "", ""};
    CaseRecord fail{"my_suite", "fails", CaseRecord::Result::Failed,
                    3ms,        "boom",  "thread 'fails' (1) panicked at a.cpp:1:1:\nboom\n",
                    "out <1>\n"};
    CaseRecord skip{"parser", "later", CaseRecord::Result::Skipped, 0ms, "needs \"net\"", "", ""};
    // A timed-out case counts as a failure but gets the type `timeout`, and without a report its
    // element closes itself.
    CaseRecord slow{
        "my_suite", "slow", CaseRecord::Result::TimedOut, 1'400ms, "time limit exceeded", "", ""};
    // The two classes alternate here, yet each gets a single suite, with its cases in their
    // original order. `parser` comes first because its first case does. The times again differ by
    // source: 3 ms + 1,400 ms gives 1.403 for `my_suite`, against the 1.500 set on the document.
    document.cases = {pass, fail, skip, slow};
    EXPECT_EQ(document_text(document),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<testsuites name=\"my_suite\" tests=\"4\" failures=\"2\" errors=\"0\" "
              "skipped=\"1\" time=\"1.500\">\n"
              "  <testsuite name=\"parser\" tests=\"2\" failures=\"0\" errors=\"0\" skipped=\"1\" "
              "time=\"0.002\" id=\"0\" timestamp=\"2026-01-02T03:04:05\">\n"
              "    <testcase name=\"reads\" classname=\"parser\" time=\"0.002\"/>\n"
              "    <testcase name=\"later\" classname=\"parser\" time=\"0.000\">\n"
              "      <skipped message=\"needs &quot;net&quot;\"/>\n"
              "    </testcase>\n"
              "  </testsuite>\n"
              "  <testsuite name=\"my_suite\" tests=\"2\" failures=\"2\" errors=\"0\" "
              "skipped=\"0\" time=\"1.403\" id=\"1\" timestamp=\"2026-01-02T03:04:05\">\n"
              "    <testcase name=\"fails\" classname=\"my_suite\" time=\"0.003\">\n"
              "      <failure message=\"boom\" type=\"assert\">thread 'fails' (1) panicked at "
              "a.cpp:1:1:\nboom\n</failure>\n"
              "      <system-out>out &lt;1&gt;\n</system-out>\n"
              "    </testcase>\n"
              "    <testcase name=\"slow\" classname=\"my_suite\" time=\"1.400\">\n"
              "      <failure message=\"time limit exceeded\" type=\"timeout\"/>\n"
              "    </testcase>\n"
              "  </testsuite>\n"
              "</testsuites>\n");
}

TEST(CiJunitReporter, TimesFromLaunchToResultWithoutMeasuredTimes) {
    test_support::RecordingOutput out(false);
    // The reporter's clock reads this variable by reference, so adding to it moves time forward
    // without sleeping.
    test_runner::report::CiJunitReporter::Clock::time_point now{};
    CiJunitReporter reporter(
        out, "s", [&] { return now; }, [] { return std::string("T"); });
    // The part before `::` becomes the class name; a name without one, like `b`, falls under the
    // suite name `s`.
    const TestDescriptor a = named("group::a");
    const TestDescriptor b = named("b");
    RunSummary summary;
    ASSERT_TRUE(reporter.run_started(2, std::nullopt));
    ASSERT_TRUE(reporter.case_started(a));
    ASSERT_TRUE(reporter.case_started(b));
    now += 250ms;
    // No measured time is given, so the 250 ms since `case_started` count. For `b` the measured 7
    // ms win over the 500 ms that have passed on the clock.
    ASSERT_TRUE(reporter.case_finished(a, TestOutcome::ok(), std::nullopt, "", summary));
    now += 250ms;
    ASSERT_TRUE(reporter.case_finished(b, TestOutcome::ok(), 7ms, "", summary));
    // The total time is taken from the summary, not from the clock, which has moved only 500 ms.
    // The summary's counters are left alone here, so `tests="2"` does not come from them.
    summary.exec_time = 600ms;
    ASSERT_TRUE(reporter.run_finished(summary));
    EXPECT_NE(out.text.find("<testcase name=\"a\" classname=\"group\" time=\"0.250\"/>"),
              std::string::npos)
        << out.text;
    EXPECT_NE(out.text.find("<testcase name=\"b\" classname=\"s\" time=\"0.007\"/>"),
              std::string::npos)
        << out.text;
    EXPECT_NE(out.text.find("<testsuites name=\"s\" tests=\"2\" failures=\"0\" errors=\"0\" "
                            "skipped=\"0\" time=\"0.600\">"),
              std::string::npos)
        << out.text;
}

// The document of a run of a passing case shown with its output, a failing one and one with a
// note, all with large outputs, as the runner records them.
std::string document_of_large_outputs(std::size_t piece_size, std::size_t& largest_write) {
    report_test::LargestWriteOutput out;
    // Clock and timestamp are constant, so two runs can differ only through `piece_size` and their
    // documents can be compared byte for byte.
    CiJunitReporter reporter(
        out, "s", [] { return CiJunitReporter::Clock::time_point{}; },
        [] { return std::string("T"); }, piece_size);
    RunSummary summary;
    // Without this the output of the passing case would not be asked for, and the test looks for
    // it in `system-out`.
    summary.show_output = true;
    summary.exec_time = 1s;
    const std::string big = report_test::every_escape_class_output(40000);
    EXPECT_TRUE(reporter.run_started(3, std::nullopt));
    EXPECT_TRUE(finish(reporter, summary, named("shown"), TestOutcome::ok(), big, 1ms));
    // Replacing the first 5 bytes with 7 others shifts everything after them by two, so pieces end
    // at different places than in the first case.
    EXPECT_TRUE(finish(reporter, summary, named("failed"), TestOutcome::failed(),
                       "before\n" + big.substr(5), 2ms));
    EXPECT_TRUE(finish(reporter, summary, named("noted"), TestOutcome::failed_with_message("m"),
                       big.substr(0, 3001), 3ms));
    EXPECT_TRUE(reporter.run_finished(summary));
    largest_write = out.largest;
    return out.text;
}

TEST(CiJunitReporter, LargeOutputsGiveTheSameDocumentInPiecesOfAnySize) {
    std::size_t largest = 0;
    const std::string whole =
        document_of_large_outputs(test_runner::report::default_piece_size, largest);
    // At the default piece size the whole document leaves in one write, which makes it the
    // reference for the small sizes below.
    EXPECT_EQ(largest, whole.size());
    // Whole, the output and the report are what the encoding gives for the whole texts.
    const std::string big = report_test::every_escape_class_output(40000);
    // Including the opening and closing tags pins both ends, so lost or extra text at either edge
    // would be noticed.
    std::string shown = "<system-out>";
    append_text(shown, big);
    EXPECT_NE(whole.find(shown + "</system-out>"), std::string::npos);
    const std::string failed = "before\n" + big.substr(5);
    std::string report = "\">";
    // The failure body starts at the first report; where none is found, the whole output is
    // expected.
    append_text(report, failed.substr(report_start(failed).value_or(0)));
    EXPECT_NE(whole.find(report + "</failure>"), std::string::npos);
    std::string noted = "\">";
    // The outcome's message is expected right behind the output as `note: m`, with no line break
    // added between them.
    append_text(noted, big.substr(0, 3001) + "note: m");
    EXPECT_NE(whole.find(noted + "</failure>"), std::string::npos);
    for (const std::size_t piece_size : report_test::small_piece_sizes) {
        // Comparing inside `EXPECT_TRUE` keeps two very long documents out of the failure message;
        // the piece size is printed instead.
        EXPECT_TRUE(document_of_large_outputs(piece_size, largest) == whole) << piece_size;
        // Markup goes out a piece at a time too; encoded text may pass it by a few characters.
        EXPECT_LE(largest, piece_size + 4 * max_text_growth) << piece_size;
    }
}

TEST(CiJunitReporter, SuiteNameIsTheProgramsFileName) {
    // Both kinds of slash separate directories, and `.exe` is dropped in either case. An empty
    // path still needs a name for the suite and gives `test`.
    EXPECT_EQ(suite_name_of("build/release/bin/my_suite"), "my_suite");
    EXPECT_EQ(suite_name_of("C:\\tests\\my_suite.exe"), "my_suite");
    EXPECT_EQ(suite_name_of("MY_SUITE.EXE"), "MY_SUITE");
    EXPECT_EQ(suite_name_of("my_suite"), "my_suite");
    EXPECT_EQ(suite_name_of(""), "test");
}

} // namespace
