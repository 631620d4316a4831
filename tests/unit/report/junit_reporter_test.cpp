/*
 * Checks the XML document that JunitReporter builds for a run. run_started writes the declaration,
 * case_finished only stores a result, and run_finished writes the suite with its counts and
 * outputs taken from the RunSummary. An output therefore has to be put into the summary after
 * case_finished and before run_finished, which run_document and keep_output do here in the
 * runner's place. The tests first compare exact bytes through RecordingOutput, then have xmllint
 * parse a document and compare the text it reads back.
 */
#include "test_runner/report/junit_reporter.hpp"

#include "test_runner/report/junit_encoding.hpp"
#include "tests/unit/report/every_escape_class.hpp"
#include "tests/unit/support/recording_output.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::literals;
using test_runner::CaseKind;
using test_runner::Duration;
using test_runner::IoError;
using test_runner::IoErrorKind;
using test_runner::IoResult;
using test_runner::ListingSummary;
using test_runner::RunSummary;
using test_runner::TestDescriptor;
using test_runner::TestOutcome;
using test_runner::report::JunitReporter;
using test_support::RecordingOutput;

// Has no line feed behind it. The document's single raw line feed is the one at the end of the
// closing text, since line feeds in outputs and messages are written as references.
constexpr std::string_view declaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";
constexpr std::string_view closing = "<system-out/><system-err/></testsuite></testsuites>\n";

// The default kind gives classname "integration" for a name without "::", which the expected texts
// below rely on.
TestDescriptor descriptor_named(std::string_view name, CaseKind kind = CaseKind::Integration) {
    TestDescriptor d;
    d.name = name;
    d.case_kind = kind;
    return d;
}

// The three counts are the ones from the summary. The space before the closing bracket belongs to
// the expected bytes.
std::string suite_opening(int failures, int tests, int skipped) {
    return "<testsuites><testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\" "
           "failures=\"" +
           std::to_string(failures) + "\" tests=\"" + std::to_string(tests) + "\" skipped=\"" +
           std::to_string(skipped) + "\" >";
}

// One case as the reporter is told of it. The output is the bare captured text, without the note
// that the summary adds for a failure with a message.
struct Result {
    TestDescriptor descriptor;
    TestOutcome outcome;
    std::optional<Duration> exec_time;
    std::string output;
};

// Keeps the output in the summary as the runner does once the reporter has seen the result:
// where the document takes the outputs from when it is written.
void keep_output(RunSummary& summary, const Result& r) {
    // Each outcome goes to its own list. For a failure with a message the kept text is longer than
    // the one passed to case_finished: output "x" with message "m" is kept as "xnote: m", yet the
    // document must show only "x".
    switch (r.outcome.kind) {
    case TestOutcome::Kind::Ok:
        summary.successes.push_back({r.descriptor, r.output});
        break;
    case TestOutcome::Kind::Failed:
        summary.failures.push_back({r.descriptor, r.output});
        break;
    case TestOutcome::Kind::FailedWithMessage:
        summary.failures.push_back({r.descriptor, r.output + "note: " + r.outcome.message});
        break;
    case TestOutcome::Kind::Ignored:
        summary.ignores.push_back({r.descriptor, r.output});
        break;
    case TestOutcome::Kind::TimeLimitExceeded:
        summary.time_limit_failures.push_back({r.descriptor, r.output});
        break;
    }
}

// Clears the kept outputs and leaves the counts and show_output alone, so one summary can serve
// several runs.
void forget_outputs(RunSummary& summary) {
    summary.successes.clear();
    summary.failures.clear();
    summary.ignores.clear();
    summary.time_limit_failures.clear();
}

// The whole document of a run with these results, as the output received it. The summary's
// counts are the caller's; the outputs it keeps are this run's alone.
std::string run_document(const std::vector<Result>& results, RunSummary& summary,
                         std::size_t piece_size = test_runner::report::default_piece_size) {
    // Without this, records from an earlier run with the same summary would stand before the ones
    // of this run.
    forget_outputs(summary);
    RecordingOutput out{false};
    JunitReporter junit{out, piece_size};
    EXPECT_TRUE(junit.run_started(results.size(), std::nullopt));
    for (const Result& r : results) {
        EXPECT_TRUE(junit.case_started(r.descriptor));
        // The order matters: the reporter sees the result while the summary does not hold its
        // output yet, and the output is there by the time run_finished needs it.
        EXPECT_TRUE(junit.case_finished(r.descriptor, r.outcome, r.exec_time, r.output, summary));
        keep_output(summary, r);
    }
    // Checks only that writing succeeded. The bool inside the result, which tells whether the run
    // passed, is not looked at here.
    EXPECT_TRUE(junit.run_finished(summary));
    forget_outputs(summary);
    return out.text;
}

TEST(JunitReporter, RunOfTheFourPassingCases) {
    // No case has an execution time or an output, so each becomes an empty element with time "0",
    // in the order in which the cases finished.
    const std::vector<Result> results = {
        {descriptor_named("credential_config_tests_redacts_token_output"),
         TestOutcome::ok(),
         {},
         ""},
        {descriptor_named("credential_config_tests_enforces_format_only_validation"),
         TestOutcome::ok(),
         {},
         ""},
        {descriptor_named("credential_config_tests_fallback_roundtrip"), TestOutcome::ok(), {}, ""},
        {descriptor_named("credential_config_tests_reports_missing_secret_without_disclosure"),
         TestOutcome::ok(),
         {},
         ""},
    };
    RunSummary summary;
    summary.total = 4;
    summary.passed = 4;
    EXPECT_EQ(
        run_document(results, summary),
        std::string(declaration) + suite_opening(0, 4, 0) +
            R"(<testcase classname="integration" name="credential_config_tests_redacts_token_output" time="0"/>)"
            R"(<testcase classname="integration" name="credential_config_tests_enforces_format_only_validation" time="0"/>)"
            R"(<testcase classname="integration" name="credential_config_tests_fallback_roundtrip" time="0"/>)"
            R"(<testcase classname="integration" name="credential_config_tests_reports_missing_secret_without_disclosure" time="0"/>)" +
            std::string(closing));
}

// The pieces are what stands between the suite's opening and the closing text; they are empty when
// the case leaves no element.
struct PieceCase {
    const char* label;
    TestOutcome outcome;
    std::optional<Duration> exec_time;
    std::string_view output;
    bool show_output;
    std::string_view pieces;
};

// Times are seconds without trailing zeros: 1234567ns gives 0.001234567, 500ms gives 0.5 and 2s
// gives 2. A passing case shows its output only with show_output set, a failed one shows it
// regardless, and a case over its time limit leaves it out even with show_output set.
TEST(JunitReporter, PiecesByOutcome) {
    const PieceCase cases[] = {
        {"ok", TestOutcome::ok(), 1234567ns, "", true,
         R"(<testcase classname="integration" name="n" time="0.001234567"/>)"},
        {"ok, output hidden", TestOutcome::ok(), 2s, "out", false,
         R"(<testcase classname="integration" name="n" time="2"/>)"},
        {"ok, output shown", TestOutcome::ok(), std::nullopt, "out\n", true,
         R"(<testcase classname="integration" name="n" time="0"><system-out><![CDATA[out]]>&#xA;<![CDATA[]]></system-out></testcase>)"},
        {"failed", TestOutcome::failed(), 500ms, "boom", false,
         R"(<testcase classname="integration" name="n" time="0.5"><failure type="assert"/><system-out><![CDATA[boom]]></system-out></testcase>)"},
        {"failed, no output", TestOutcome::failed(), std::nullopt, "", false,
         R"(<testcase classname="integration" name="n" time="0"><failure type="assert"/></testcase>)"},
        {"failed with message", TestOutcome::failed_with_message("too slow"), std::nullopt,
         "x\nnote: too slow", false,
         R"(<testcase classname="integration" name="n" time="0"><failure message="too slow" type="assert"/><system-out><![CDATA[x]]>&#xA;<![CDATA[note: too slow]]></system-out></testcase>)"},
        {"failed with an awkward message", TestOutcome::failed_with_message("a \"<&>\"\nb"),
         std::nullopt, "", false,
         R"(<testcase classname="integration" name="n" time="0"><failure message="a &quot;&lt;&amp;&gt;&quot;&#xA;b" type="assert"/></testcase>)"},
        {"time limit", TestOutcome::time_limit_exceeded(), 3s, "ignored output", true,
         R"(<testcase classname="integration" name="n" time="3"><failure type="timeout"/></testcase>)"},
        {"ignored", TestOutcome::ignored(), std::nullopt, "", true, ""},
    };
    for (const auto& c : cases) {
        // The counts are the same for every row, whatever its outcome. Even the passing rows
        // expect failures="1", which shows that the suite's numbers come from the summary and not
        // from the stored results.
        RunSummary summary;
        summary.total = 1;
        summary.failed = 1;
        summary.show_output = c.show_output;
        RecordingOutput out{false};
        JunitReporter junit{out};
        ASSERT_TRUE(junit.run_started(1, std::nullopt));
        ASSERT_TRUE(
            junit.case_finished(descriptor_named("n"), c.outcome, c.exec_time, c.output, summary));
        keep_output(summary,
                    {descriptor_named("n"), c.outcome, c.exec_time, std::string(c.output)});
        // The outer check is for a write error and has to come first, as the bool can only be read
        // from a success. That bool is false because the summary counts a failure, also in the
        // rows whose case passed.
        const auto finished = junit.run_finished(summary);
        ASSERT_TRUE(finished) << c.label;
        EXPECT_FALSE(*finished) << c.label;
        EXPECT_EQ(out.text, std::string(declaration) + suite_opening(1, 1, 0) +
                                std::string(c.pieces) + std::string(closing))
            << c.label;
    }
}

// The split is at the last "::", so the class keeps the module path "store::tests".
TEST(JunitReporter, UnitNamesSplitIntoClassAndTest) {
    RunSummary summary;
    summary.total = 1;
    const std::string doc = run_document(
        {{descriptor_named("store::tests::round_trip", CaseKind::Unit), TestOutcome::ok(), {}, ""}},
        summary);
    EXPECT_TRUE(doc.contains(R"(<testcase classname="store::tests" name="round_trip" time="0"/>)"))
        << doc;
}

// Ignored cases show up in the counts alone: two of them give tests="2" and skipped="2" with
// nothing between the opening and the closing text.
TEST(JunitReporter, AllIgnoredGivesSkippedEqualToTestsAndNoTestcase) {
    RunSummary summary;
    summary.total = 2;
    summary.ignored = 2;
    const std::string doc = run_document({{descriptor_named("a"), TestOutcome::ignored(), {}, ""},
                                          {descriptor_named("b"), TestOutcome::ignored(), {}, ""}},
                                         summary);
    EXPECT_EQ(doc, std::string(declaration) + suite_opening(0, 2, 2) + std::string(closing));
}

TEST(JunitReporter, WritesTheDeclarationFirstAndTheRestInOneGo) {
    RecordingOutput out{false};
    JunitReporter junit{out};
    RunSummary summary;
    summary.total = 1;
    // The second argument has a value here and is nullopt in the other tests; the text is the bare
    // declaration either way.
    ASSERT_TRUE(junit.run_started(1, 42));
    EXPECT_EQ(out.text, declaration);
    EXPECT_EQ(out.writes, 1);
    EXPECT_EQ(out.flushes, 1);

    const TestDescriptor d = descriptor_named("n");
    ASSERT_TRUE(junit.case_started(d));
    ASSERT_TRUE(junit.case_timeout(d));
    ASSERT_TRUE(junit.case_finished(d, TestOutcome::ok(), std::nullopt, "", summary));
    // Still the one write from run_started: starting, timing out and finishing a case put nothing
    // on the output.
    EXPECT_EQ(out.writes, 1);

    ASSERT_TRUE(junit.run_finished(summary));
    EXPECT_EQ(out.writes, 2);
    EXPECT_EQ(out.flushes, 2);
    EXPECT_EQ(std::count(out.text.begin(), out.text.end(), '\n'), 1);
    EXPECT_TRUE(out.text.ends_with("</testsuites>\n"));

    // The stored results went out with the document.
    out.text.clear();
    // The second call gives a suite without the testcase. The count stays at 1 because it is read
    // from the summary, and the declaration is missing because only run_started writes it.
    ASSERT_TRUE(junit.run_finished(summary));
    EXPECT_EQ(out.text, suite_opening(0, 1, 0) + std::string(closing));
}

TEST(JunitReporter, LargeOutputsAreEncodedFromTheRunsRecordsAsTheDocumentIsWritten) {
    // Recorded as the run records them: case_finished, then the summary keeps the output (a
    // failure with a message with the note behind it).
    std::string big(3u << 20, 'b');
    // 997 leaves 1 when divided by 3, so the three kinds take turns: offset 100 gets '>', 1097
    // gets the invalid byte and 2094 gets a line feed.
    for (std::size_t at = 100; at < big.size(); at += 997) {
        big[at] = at % 3 == 0 ? '\n' : (at % 3 == 1 ? '>' : '\xFF');
    }
    // Three bytes replace three bytes, so the size stays the same and a whole section end stands
    // exactly at the 1 MiB offset.
    big.replace(1u << 20, 3, "]]>");
    // Starting five bytes in moves that marker to offset 1048571, so the two large outputs do not
    // have it at the same place.
    const std::string other = big.substr(5, (1u << 20) + 3);
    RecordingOutput out{false};
    JunitReporter junit{out};
    RunSummary summary;
    summary.show_output = true;
    ASSERT_TRUE(junit.run_started(3, std::nullopt));
    const TestDescriptor ok = descriptor_named("ok_case");
    ASSERT_TRUE(junit.case_finished(ok, TestOutcome::ok(), std::nullopt, big, summary));
    summary.successes.push_back({ok, big});
    const TestDescriptor small = descriptor_named("small");
    ASSERT_TRUE(junit.case_finished(small, TestOutcome::failed(), std::nullopt, "s\n", summary));
    summary.failures.push_back({small, "s\n"});
    const TestDescriptor noted = descriptor_named("noted");
    ASSERT_TRUE(junit.case_finished(noted, TestOutcome::failed_with_message("m"), std::nullopt,
                                    other, summary));
    // The kept text ends in the note, while the expected document below has only the output
    // itself. The reporter has to leave the note out when it encodes from this record.
    summary.failures.push_back({noted, other + "note: m"});
    summary.total = 3;
    summary.passed = 1;
    summary.failed = 2;
    const std::size_t writes_before = out.writes;
    ASSERT_TRUE(junit.run_finished(summary));
    // A small document goes out in one write; with about 4 MiB of output it has to go out in
    // several.
    EXPECT_GT(out.writes - writes_before, 2);

    std::string expected = std::string(declaration) + suite_opening(2, 3, 0) +
                           "<testcase classname=\"integration\" name=\"ok_case\" "
                           "time=\"0\"><system-out>";
    // The expected text uses the encoder itself, so this test is about which bytes reach it and in
    // what order. The encoding has its own tests.
    test_runner::report::junit::append_cdata(expected, big);
    expected += "</system-out></testcase><testcase classname=\"integration\" name=\"small\" "
                "time=\"0\"><failure type=\"assert\"/><system-out>";
    test_runner::report::junit::append_cdata(expected, "s\n");
    expected += "</system-out></testcase><testcase classname=\"integration\" name=\"noted\" "
                "time=\"0\"><failure message=\"m\" type=\"assert\"/><system-out>";
    test_runner::report::junit::append_cdata(expected, other);
    expected += "</system-out></testcase>" + std::string(closing);
    // A plain comparison inside EXPECT_TRUE keeps a mismatch from printing both texts, which are
    // megabytes long.
    EXPECT_TRUE(out.text == expected);
}

// The first run uses the default piece size and sets the expected document; each small size must
// then give the same bytes. Reusing the summary works because run_document clears its outputs
// before and after a run.
TEST(JunitReporter, OutputsGiveTheSameDocumentInPiecesOfAnySize) {
    const std::string big = report_test::every_escape_class_output(40000);
    const std::string other = report_test::every_escape_class_output(3000).substr(11);
    RunSummary summary;
    summary.show_output = true;
    summary.total = 3;
    summary.passed = 1;
    summary.failed = 2;
    const std::vector<Result> results = {
        {descriptor_named("ok_case"), TestOutcome::ok(), {}, big},
        {descriptor_named("failed_case"), TestOutcome::failed(), {}, other},
        {descriptor_named("noted"), TestOutcome::failed_with_message("m"), {}, big},
    };
    // Whole, each output's character data is what the encoding gives for the whole output.
    const std::string expected = run_document(results, summary);
    for (const std::string& output : {big, other}) {
        std::string cdata = "<system-out>";
        test_runner::report::junit::append_cdata(cdata, output);
        // The closing tag is part of the search, so a match means that nothing was added behind
        // the output's own text.
        EXPECT_NE(expected.find(cdata + "</system-out>"), std::string::npos);
    }
    EXPECT_TRUE(expected.ends_with(closing));
    for (const std::size_t piece_size : report_test::small_piece_sizes) {
        EXPECT_TRUE(run_document(results, summary, piece_size) == expected) << piece_size;
    }
}

TEST(JunitReporter, ListingOperationsAreNotImplemented) {
    RecordingOutput out{false};
    JunitReporter junit{out};
    // The elements of a braced list are evaluated from left to right, so the calls run in the
    // order of a real listing.
    const IoResult results[] = {junit.discovery_started(),
                                junit.case_discovered(descriptor_named("n"), "test"),
                                junit.discovery_finished(ListingSummary{})};
    for (const IoResult& r : results) {
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind, IoErrorKind::NotFound);
        EXPECT_EQ(r.error().message, "not yet implemented!");
    }
    EXPECT_EQ(out.text, "");
}

// Fails each write without recording it. The flush counter is still the inherited one, which lets
// the test see whether a flush followed a failed write.
class FailingOutput : public RecordingOutput {
public:
    IoResult write(std::string_view) override {
        return std::unexpected(IoError{IoErrorKind::BrokenPipe, "pipe closed"});
    }
};

TEST(JunitReporter, WriteErrorEndsTheOperation) {
    FailingOutput out;
    JunitReporter junit{out};
    ASSERT_FALSE(junit.run_started(1, std::nullopt));
    // Called although run_started has failed, to check that run_finished passes on the output's
    // own error kind.
    const auto finished = junit.run_finished(RunSummary{});
    ASSERT_FALSE(finished);
    EXPECT_EQ(finished.error().kind, IoErrorKind::BrokenPipe);
    EXPECT_EQ(out.flushes, 0);
}

// --- The document as an XML parser reads it (needs xmllint on the PATH). ---

std::optional<std::filesystem::path> find_xmllint() {
    // getenv gives null when the variable is not set, and building a string from null is
    // undefined.
    const char* path = std::getenv("PATH");
    if (path == nullptr) {
        return std::nullopt;
    }
    // The braces matter: with parentheses this line would declare a function and not a stream.
    std::stringstream entries{std::string(path)};
    for (std::string dir; std::getline(entries, dir, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(dir) / "xmllint";
        // An empty entry, as between the colons of "/bin::/usr/bin", is skipped. The first
        // directory that has the file wins.
        if (!dir.empty() && std::filesystem::exists(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

// Gives each test a directory of its own for the files exchanged with xmllint, and skips the test
// where the tool is not found.
class JunitXmlTest : public testing::Test {
protected:
    void SetUp() override {
        xmllint_ = find_xmllint();
        if (!xmllint_) {
            // This returns from SetUp before a directory is chosen. TearDown still runs after a
            // skip, so it has to cope with an empty dir_.
            GTEST_SKIP() << "xmllint is not on the PATH";
        }
        std::random_device random;
        dir_ = std::filesystem::temp_directory_path() /
               ("junit_reporter_test_" + std::to_string(random()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        if (!dir_.empty()) {
            std::filesystem::remove_all(dir_);
        }
    }

    // Runs xmllint with the arguments on the document; its standard output, or nullopt when
    // it reports an error.
    std::optional<std::string> xmllint(const std::string& document, const std::string& args) {
        const auto doc_file = dir_ / "doc.xml";
        const auto out_file = dir_ / "out.txt";
        // The temporary stream is destroyed at the end of this statement, which writes out and
        // closes the file before xmllint opens it. Binary mode keeps the bytes as they are.
        std::ofstream(doc_file, std::ios::binary) << document;
        // Errors go to the same file as the results, so the text read below also explains a failed
        // call.
        const std::string command = xmllint_->string() + " " + args + " " + doc_file.string() +
                                    " > " + out_file.string() + " 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(out_file, std::ios::binary);
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (status != 0) {
            // ADD_FAILURE marks the test as failed and carries on; a fatal assertion could not be
            // used in a function that returns a value.
            ADD_FAILURE() << "xmllint " << args << ": " << text;
            return std::nullopt;
        }
        return text;
    }

    // The string value of an XPath expression; xmllint ends it with a line feed.
    std::optional<std::string> xpath_string(const std::string& document, std::string_view expr) {
        // The single quotes keep the shell from touching the expression, so expr must not contain
        // one. string() gives the text of the first node that matches.
        auto text = xmllint(document, "--xpath 'string(" + std::string(expr) + ")'");
        if (text && text->ends_with('\n')) {
            // Removes one line feed only: a text that itself ends in a line feed keeps its own.
            text->pop_back();
        }
        return text;
    }

    std::optional<std::filesystem::path> xmllint_;
    std::filesystem::path dir_;
};

TEST_F(JunitXmlTest, DocumentIsWellFormedAndCarriesTheTextExactly) {
    struct Carried {
        std::string output;
        std::string read_back; // what a parser must find: U+FFFD where XML cannot carry it
    };
    // Carriage returns come back only because they travel as references; a parser turns raw ones
    // into line feeds. Each control character, invalid byte or forbidden character reads back as
    // one U+FFFD.
    const Carried carried[] = {
        {"a]]>b\n\nc<?d\r\nlast", "a]]>b\n\nc<?d\r\nlast"},
        {"\n\n\nx<![CDATA[\ny]]]]>z<![CDATA[]]>\r\r", "\n\n\nx<![CDATA[\ny]]]]>z<![CDATA[]]>\r\r"},
        {"ctrl\x01\x1b[0m bad\xFF non\xEF\xBF\xBE", "ctrl\xEF\xBF\xBD\xEF\xBF\xBD[0m bad"
                                                    "\xEF\xBF\xBD non\xEF\xBF\xBD"},
        {"\xC3\xA9 <tag a=\"v\"> & &amp; \ttab ]]\n", "\xC3\xA9 <tag a=\"v\"> & &amp; \ttab ]]\n"},
    };
    // In an attribute a parser would turn a raw line feed, tab or carriage return into a space, so
    // reading them back unchanged shows that they were written as references.
    const std::string message = "expected \"<b>\" & got\nline2\ttab\r\x01";
    const std::string message_read_back = "expected \"<b>\" & got\nline2\ttab\r\xEF\xBF\xBD";

    std::vector<Result> results;
    for (const Carried& c : carried) {
        // The Unit kind splits this name at "::" into class a<b> and test c&"d", which puts markup
        // characters into both attributes.
        results.push_back({descriptor_named("a<b>::c&\"d\"", CaseKind::Unit), TestOutcome::failed(),
                           1ns, c.output});
    }
    results.push_back(
        {descriptor_named("m"), TestOutcome::failed_with_message(message), {}, "out"});
    RunSummary summary;
    summary.total = results.size();
    summary.failed = results.size();
    const std::string doc = run_document(results, summary);

    // Stops here if the document does not parse, since each query below would fail for the same
    // reason.
    ASSERT_TRUE(xmllint(doc, "--noout"));
    for (std::size_t i = 0; i < std::size(carried); ++i) {
        // XPath counts from 1, so carried[0] is testcase[1]. The case with the message was added
        // after these four and is testcase[5].
        const std::string testcase =
            "/testsuites/testsuite/testcase[" + std::to_string(i + 1) + "]";
        EXPECT_EQ(xpath_string(doc, testcase + "/system-out"), carried[i].read_back) << i;
        EXPECT_EQ(xpath_string(doc, testcase + "/@classname"), "a<b>") << i;
        EXPECT_EQ(xpath_string(doc, testcase + "/@name"), "c&\"d\"") << i;
    }
    EXPECT_EQ(xpath_string(doc, "/testsuites/testsuite/testcase[5]/failure/@message"),
              message_read_back);
}

} // namespace
