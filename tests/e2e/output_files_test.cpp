// The files a run writes beside standard output (report files, the engine's marker files, the
// log file): a FIFO, a link, a device or a directory in their place, and two roles on one file.

#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;

constexpr const char* suite = "fixture_passing";

// Each variable names one output file. The first two are reports and the last two marker files, a
// difference that shows with links: reports are written through them, markers refuse them. The
// order matters as well, because the test of shared files expects its errors to name the variables
// in this order.
const std::vector<std::string> file_variables = {"XML_OUTPUT_FILE", "TEST_RUNNER_TIMELINE",
                                                 "TEST_PREMATURE_EXIT_FILE",
                                                 "TEST_SHARD_STATUS_FILE"};

void write_file(const fs::path& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before a run
    // starts. Binary mode keeps "\n" as it is on every platform.
    std::ofstream(path, std::ios::binary) << text;
}

// A run that must end at once: a hang (an open that waits) fails the test.
e2e::Run run_briefly(std::vector<std::string> arguments, e2e::Environment environment) {
    e2e::ProcessRequest request = e2e::suite_request(suite, std::move(arguments), environment);
    request.timeout = std::chrono::seconds(20);
    return e2e::run_request(request);
}

// Builds the whole expected standard error, final newline included, so a comparison with it also
// rules out extra output.
std::string error_line(const std::string& variable, const fs::path& path, const char* why) {
    return "error: " + variable + " `" + path.string() + "`: " + why + "\n";
}

TEST(OutputFiles, ADirectoryIsRefusedNamingTheVariable) {
    for (const std::string& variable : file_variables) {
        const e2e::TempDir dir;
        const auto run = run_briefly({}, {{variable, dir.path().string()}});
        EXPECT_EQ(run.err, error_line(variable, dir.path(), "is a directory, not a regular file"));
        // Empty output shows that the refusal comes before the run prints its heading.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.status, 101);
        // The refused directory must survive: neither the check nor a cleanup may remove or
        // replace it.
        EXPECT_TRUE(fs::is_directory(dir.path()));
    }
}

TEST(OutputFiles, TwoRolesOnOneFileAreAnErrorNamingBoth) {
    const e2e::TempDir dir;
    const auto file = dir.path() / "one.xml";
    // Spelled with an extra "." the path differs as text but names the same file, so comparing the
    // raw strings would miss the clash. The file does not exist either, so the runner has to
    // recognise the clash from the paths.
    const auto same = dir.path() / "." / "one.xml";
    for (std::size_t i = 0; i < file_variables.size(); ++i) {
        // Starting at i + 1 tries each unordered pair once, six runs for four variables, with the
        // earlier variable expected first in the message.
        for (std::size_t j = i + 1; j < file_variables.size(); ++j) {
            const auto run = run_briefly(
                {}, {{file_variables[i], file.string()}, {file_variables[j], same.string()}});
            EXPECT_EQ(run.err, "error: " + file_variables[i] + " `" + file.string() + "` and " +
                                   file_variables[j] + " `" + same.string() +
                                   "` name the same file\n");
            EXPECT_EQ(run.status, 101);
            // Nothing may have been created, which also leaves the directory empty for the next
            // pair.
            EXPECT_FALSE(fs::exists(file));
        }
    }
    // The log file takes part in the same check although it comes from a flag. Its deprecation
    // warning has no newline, hence "deprecatederror" in the expected text.
    const auto with_log =
        run_briefly({"--logfile", same.string()}, {{"XML_OUTPUT_FILE", file.string()}});
    EXPECT_EQ(with_log.err, "warning: `--logfile` is deprecatederror: XML_OUTPUT_FILE `" +
                                file.string() + "` and --logfile `" + same.string() +
                                "` name the same file\n");
    EXPECT_EQ(with_log.status, 101);
}

TEST(OutputFiles, AReportIsWrittenWholeUnderItsNameAndNothingElseIsLeft) {
    const e2e::TempDir dir;
    const auto xml = dir.path() / "test.xml";
    const auto svg = dir.path() / "run.svg";
    // An older report is in place first, so the checks on the beginning and end of the document
    // also show that it was replaced, not appended to.
    write_file(xml, "an older report\n");
    const auto run =
        run_briefly({}, {{"XML_OUTPUT_FILE", xml.string()},
                         {"TEST_RUNNER_TIMELINE", svg.string()},
                         {"TEST_PREMATURE_EXIT_FILE", (dir.path() / "exit").string()},
                         {"TEST_SHARD_STATUS_FILE", (dir.path() / "status").string()}});
    EXPECT_EQ(run.status, 0);
    const std::string document = e2e::read_file(xml);
    EXPECT_TRUE(document.starts_with("<?xml ")) << document;
    EXPECT_TRUE(document.ends_with("</testsuites>\n")) << document;
    EXPECT_TRUE(e2e::read_file(svg).ends_with("</svg>\n"));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no specified order, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    // The list is exact: "exit" is absent because its marker must be gone after a normal end,
    // "status" stays, and a leftover temporary file would fail the test.
    EXPECT_EQ(names, (std::vector<std::string>{"run.svg", "status", "test.xml"}));
}

#ifndef _WIN32

TEST(OutputFiles, AFifoWithoutAReaderIsRefusedAtOnce) {
    for (const std::string& variable : file_variables) {
        const e2e::TempDir dir;
        const auto fifo = dir.path() / "fifo";
        // Opening a FIFO for writing normally blocks until a reader appears. None ever does here,
        // so a runner that opened it without looking would run into the time limit. ASSERT stops
        // the test if the FIFO could not be made, since the later checks would mean nothing.
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const auto run = run_briefly({}, {{variable, fifo.string()}});
        EXPECT_EQ(run.err,
                  error_line(variable, fifo, "is a named pipe (FIFO), not a regular file"));
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.status, 101);
        EXPECT_TRUE(fs::is_fifo(fifo)) << variable;
    }
}

TEST(OutputFiles, ALogFileThatIsAFifoIsRefusedWhenRunningAndWhenListing) {
    const e2e::TempDir dir;
    const auto fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Both modes share this ending; only "running" or "listing" before it differs.
    const std::string why =
        "log file `" + fifo.string() + "`: is a named pipe (FIFO), not a regular file\n";
    const auto run = run_briefly({"--logfile", fifo.string()}, {});
    EXPECT_EQ(run.err,
              "warning: `--logfile` is deprecatederror: io error when running tests: " + why);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 101);
    const auto list = run_briefly({"--list", "--logfile", fifo.string()}, {});
    EXPECT_EQ(list.err,
              "warning: `--logfile` is deprecatederror: io error when listing tests: " + why);
    EXPECT_EQ(list.status, 101);
}

TEST(OutputFiles, TheMarkerFilesNeverFollowALink) {
    // Only the two marker variables are tried, because a report does follow a link, as the next
    // test shows.
    for (const std::string variable : {"TEST_PREMATURE_EXIT_FILE", "TEST_SHARD_STATUS_FILE"}) {
        const e2e::TempDir dir;
        const auto target = dir.path() / "target";
        const auto link = dir.path() / "link";
        write_file(target, "kept\n");
        fs::create_symlink(target, link);
        const auto run = run_briefly({}, {{variable, link.string()}});
        EXPECT_EQ(run.err, error_line(variable, link, "is a symbolic link, which is not followed"));
        EXPECT_EQ(run.status, 101);
        EXPECT_TRUE(fs::is_symlink(link)) << variable;
        // The unchanged target shows that the link was refused before anything was written through
        // it.
        EXPECT_EQ(e2e::read_file(target), "kept\n") << variable;
    }
}

TEST(OutputFiles, AReportThroughALinkReplacesTheLinkedFileAndKeepsTheLink) {
    const e2e::TempDir dir;
    const auto target = dir.path() / "target.xml";
    const auto link = dir.path() / "link.xml";
    write_file(target, "old\n");
    fs::create_symlink(target, link);
    const auto run = run_briefly({}, {{"XML_OUTPUT_FILE", link.string()}});
    EXPECT_EQ(run.status, 0) << run.err;
    // Renaming a finished report onto the link's own path would turn the link into a regular file,
    // so the link and its target are both checked.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(e2e::read_file(target).ends_with("</testsuites>\n"));
}

TEST(OutputFiles, ACharacterDeviceIsWrittenAndNeverRemoved) {
    const fs::path null = "/dev/null";
    for (const std::string& variable : file_variables) {
        const auto run = run_briefly({}, {{variable, null.string()}});
        EXPECT_EQ(run.err, "") << variable;
        EXPECT_EQ(run.status, 0) << variable;
        // A normal end removes the premature-exit marker, and that cleanup must spare a device.
        EXPECT_TRUE(fs::is_character_file(null)) << variable;
    }
    // Any number of roles may share the device.
    e2e::Environment every;
    for (const std::string& variable : file_variables) {
        every.emplace_back(variable, null.string());
    }
    const auto shared = run_briefly({"--logfile", null.string()}, every);
    // Standard error is not compared here, since --logfile puts its deprecation warning there.
    EXPECT_EQ(shared.status, 0) << shared.err;
    EXPECT_TRUE(fs::is_character_file(null));
}

#endif

} // namespace
