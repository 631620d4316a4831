// What CI tools read of a failure in both JUnit documents: a crashed case's failure is the
// crash, with a type of its own; a GoogleTest check's message is its whole text, as the real
// GoogleTest's XML report gives it for the same suite.

#include "tests/e2e/normalize.hpp"
#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace {

// The value of each case's first <failure message="...">, by "Suite.Name", decoded.
std::string decoded(std::string_view text) {
    // Line feeds appear in two spellings because the two documents being compared may write the
    // same character differently.
    const std::vector<std::pair<std::string, std::string>> entities = {
        {"&#x0A;", "\n"}, {"&#xA;", "\n"}, {"&#x9;", "\t"}, {"&quot;", "\""},
        {"&apos;", "'"},  {"&lt;", "<"},   {"&gt;", ">"},   {"&amp;", "&"}};
    std::string out;
    // A single pass that never looks again at what it has written: "&amp;lt;" becomes "&lt;" and
    // not "<". An ampersand that starts none of the listed entities is copied as it stands.
    for (std::size_t at = 0; at < text.size();) {
        bool replaced = false;
        for (const auto& [entity, character] : entities) {
            if (text.substr(at).starts_with(entity)) {
                out += character;
                at += entity.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            out += text[at++];
        }
    }
    return out;
}

std::string attribute(const std::string& element, const std::string& name) {
    // The leading space keeps a search for name from matching the end of classname.
    const std::string opening = " " + name + "=\"";
    const std::size_t start = element.find(opening);
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t from = start + opening.size();
    // The value is returned still encoded. It ends at the next quote, which holds as long as
    // quotes inside it are written as entities.
    return element.substr(from, element.find('"', from) - from);
}

// The directories before a source path go: the real GoogleTest's build names its sources by
// their absolute paths.
std::string without_directories(std::string text) {
    for (std::size_t at = text.find("/failure_messages.cpp"); at != std::string::npos;
         at = text.find("/failure_messages.cpp", at + 1)) {
        std::size_t start = at;
        // A path begins after a newline, after a space or at the start of the text, so
        // "/home/u/failure_messages.cpp:17" becomes "failure_messages.cpp:17".
        while (start > 0 && text[start - 1] != '\n' && text[start - 1] != ' ') {
            --start;
        }
        // The slash goes too, so the next search, from one past start, cannot find the same path
        // again.
        text.erase(start, at + 1 - start);
        at = start;
    }
    return text;
}

// Keyed as "Suite.Name", so that two documents can be compared as maps whatever order their cases
// come in.
std::map<std::string, std::string> first_messages(const std::string& document) {
    std::map<std::string, std::string> messages;
    for (std::size_t at = document.find("<testcase "); at != std::string::npos;
         at = document.find("<testcase ", at + 1)) {
        // An opening tag is cut at the first '>', which needs any '>' inside attribute values to
        // be written as &gt;.
        const std::string opening = document.substr(at, document.find('>', at) - at);
        const std::size_t end = document.find("</testcase>", at);
        const std::size_t failure = document.find("<failure ", at);
        if (failure == std::string::npos || failure > end) {
            continue;
        }
        const std::string element = document.substr(failure, document.find('>', failure) - failure);
        // The order matters: the attribute is cut out while its quotes are still entities, then
        // decoded, and only then are directories removed, because the walk back to a path's start
        // stops at real newlines.
        messages[attribute(opening, "classname") + "." + attribute(opening, "name")] =
            without_directories(decoded(attribute(element, "message")));
    }
    return messages;
}

TEST(JunitFailures, FrontEndMessagesAreGoogleTestsWholeFirstFailure) {
    const e2e::TempDir dir;
    const auto ours_file = dir.path() / "ours.xml";
    const auto real_file = dir.path() / "real.xml";
    // Both builds write a report file, this one asked through the environment and the real one
    // through its flag.
    const e2e::Run ours = e2e::run_suite("gtest_front_failure_messages", {},
                                         {{"XML_OUTPUT_FILE", ours_file.string()}});
    const e2e::Run real = e2e::run_suite("real_gtest_front_failure_messages",
                                         {"--gtest_output=xml:" + real_file.string()});
    // The two runners tell of failed cases with different exit statuses, so each is checked
    // against its own.
    EXPECT_EQ(ours.status, 101);
    EXPECT_EQ(real.status, 1);
    const auto our_messages = first_messages(e2e::read_file(ours_file));
    EXPECT_EQ(our_messages, first_messages(e2e::read_file(real_file)));
    // Two empty maps would also be equal, so one message is written out in full and the number of
    // messages is fixed below.
    EXPECT_EQ(our_messages.at("Messages.EqualityWithAStreamedMessage"),
              "failure_messages.cpp:17\nExpected equality of these values:\n  name\n    Which is: "
              "\"cache\"\n  \"store\"\nthe name of the backend");
    EXPECT_EQ(our_messages.size(), 6u);
}

TEST(JunitFailures, FormatJunitGivesTheFrontEndFailureAsItsMessage) {
    const e2e::Run run = e2e::run_suite(
        "gtest_front_failure_messages",
        {"-Z", "unstable-options", "--format", "junit", "--exact", "Messages::Boolean"},
        {{"TEST_RUNNER_DEV_CHANNEL", "1"}});
    // Searched in the raw document, so line feeds and '>' appear as entities and the path keeps
    // its directories, unlike in the comparison above.
    EXPECT_NE(run.out.find("<failure message=\"tests/gtest_front/failure_messages.cpp:20&#xA;Value "
                           "of: answer() &gt; 50&#xA;  Actual: false&#xA;Expected: true&#xA;too "
                           "small\" type=\"assert\"/>"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.status, 101);
}

// Crashes are recovered from on POSIX systems only.
#ifndef _WIN32
e2e::Run run_crash_mix(std::vector<std::string> arguments, e2e::Environment environment) {
    auto request =
        e2e::suite_request("fixture_crash_mix", std::move(arguments), std::move(environment));
    // The request is built apart from its run so that the time limit can be set in between; a
    // crash that leaves the suite hanging then cannot hold the test for longer than a minute.
    request.timeout = std::chrono::seconds(60);
    return e2e::run_request(request);
}

TEST(JunitFailures, ACrashedCaseFailsWithTheCrashAsItsMessage) {
    const e2e::TempDir dir;
    const auto report = dir.path() / "report.xml";
    // One run gives both documents: --format junit on standard output and the XML_OUTPUT_FILE
    // report in the file.
    const e2e::Run run =
        run_crash_mix({"-Z", "unstable-options", "--format", "junit", "--exact",
                       "b01_segmentation_fault", "a04_panics"},
                      {{"TEST_RUNNER_DEV_CHANNEL", "1"}, {"XML_OUTPUT_FILE", report.string()}});
    EXPECT_NE(run.out.find("<testcase classname=\"integration\" name=\"b01_segmentation_fault\" "
                           "time=\"<T>\"><failure message=\"test crashed: segmentation fault "
                           "(SIGSEGV)\" type=\"crash\"/>"),
              std::string::npos)
        << run.out;
    // A panic's failure says no more than before.
    EXPECT_NE(run.out.find("name=\"a04_panics\" time=\"<T>\"><failure type=\"assert\"/>"),
              std::string::npos)
        << run.out;
    const std::string document = e2e::read_file(report);
    // The file's failure element also has a body: what the case printed before the fault, then the
    // crash line.
    EXPECT_NE(document.find("<failure message=\"test crashed: segmentation fault (SIGSEGV)\" "
                            "type=\"crash\">b01 before the fault\ntest crashed: segmentation "
                            "fault (SIGSEGV)\n</failure>"),
              std::string::npos)
        << document;
    // The same panic that has only a type on standard output carries its text as the message here.
    EXPECT_NE(document.find("<failure message=\"a04 gives up\" type=\"assert\">"),
              std::string::npos)
        << document;
    EXPECT_EQ(run.status, 101);
}

#endif

} // namespace
