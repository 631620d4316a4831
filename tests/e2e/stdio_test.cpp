// What cases print through C stdio: captured like std::cout, in order with it, per case when
// cases run side by side, and never lost when standard output is a pipe or a file.

#include "tests/e2e/normalize.hpp"
#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs separate suite executables, collects what they write and compares it with hand-built report
// text. Small helpers assemble the expected text: a panic message goes into a case's output, and
// that output goes into a complete one-failure report. Most comparisons are exact, so a lost,
// doubled or reordered line fails them. Thread ids and durations appear as `<TID>` and `<T>`,
// which is the form that normalised output has.
constexpr const char* suite = "fixture_stdio";

// Ends in a newline, which the text built around it relies on for its blank lines.
const std::string note =
    "note: run with `TEST_RUNNER_BACKTRACE=1` environment variable to display a backtrace\n";

// The position is the line and column inside the fixture source, such as "71:5", so an edit that
// moves an assertion there must be matched here. The leading newline yields the blank line between
// what the case printed and the panic message.
std::string report(const std::string& name, const std::string& position) {
    return "\nthread '" + name +
           "' (<TID>) panicked at tests/fixtures/fixture_stdio.cpp:" + position +
           ":\nassertion failed: false\n";
}

// Lines written to standard error (cerr, fprintf to stderr, perror, clog) sit among the standard
// output lines, because both streams are expected in one block in the order of the calls.
const std::string every_call_output = "cout first\n"
                                      "printf 1 one\n"
                                      "printf as puts\n"
                                      "printf of a line\n"
                                      "c\n"
                                      "puts\n"
                                      "p\n"
                                      "cerr between\n"
                                      "fprintf stdout 2\n"
                                      "fprintf stderr 3\n"
                                      "fprintf literal\n"
                                      "vprintf 4\n"
                                      "vfprintf 5\n"
                                      "fputs\n"
                                      "fputs literal\n"
                                      "f\n"
                                      "fwrite\n"
                                      "ab\n"
                                      "perror: No such file or directory\n"
                                      "Permission denied\n"
                                      "clog last\n";

// One failing case alone: its whole report.
std::string failing_run(const std::string& name, const std::string& output) {
    // The case name appears three times: result line, block header and closing list. With one case
    // selected, 8 filtered out means the fixture holds 9 cases, so adding a case there changes
    // this number and the 5 in the four-case summary below.
    return "\nrunning 1 test\ntest " + name + " ... FAILED\n\nfailures:\n\n---- " + name +
           " stdout ----\n" + output + "\n\nfailures:\n    " + name +
           "\n\ntest result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 8 filtered "
           "out; finished in <T>s\n\n";
}

// The output is the whole body of the case's block: the printed text, then the panic message and
// the note.
struct FailingCase {
    std::string name;
    std::string output;
};

// The chosen cases all fail, so their captured output is printed without asking for it and the
// exit status is 101. Standard error must stay empty, since even what a case writes to stderr
// belongs in its block.
TEST(Stdio, EachCallLandsInTheCaseOutputInOrder) {
    const std::vector<FailingCase> cases = {
        {"every_call_in_order", every_call_output + report("every_call_in_order", "71:5") + note},
        {"long_formatted_text",
         "[" + std::string(5000, 'x') + "]\n" + report("long_formatted_text", "78:5") + note},
        {"from_a_started_thread",
         "before the thread\ninside the thread 7\nfputs in the thread\nafter the thread\n" +
             report("from_a_started_thread", "88:5") + note},
        {"from_c_code", "c library: 3 items\nc library warning: many\nc library done\n" +
                            report("from_c_code", "93:5") + note},
    };
    // The report must not depend on the worker count, even though a single case is selected.
    for (const char* workers : {"1", "8"}) {
        for (const FailingCase& failing : cases) {
            SCOPED_TRACE(failing.name + " on " + workers + " workers");
            const auto run =
                e2e::run_suite(suite, {"--test-threads", workers, "--exact", failing.name});
            EXPECT_EQ(run.out, failing_run(failing.name, failing.output));
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(run.status, 101);
        }
    }
}

// Four cases print 600 lines each at once: each block holds its own lines, in order, and no
// line reaches the output outside the blocks.
TEST(Stdio, CasesSideBySideKeepTheirOwnLines) {
    // Without --exact the name is a filter that picks the four prints_many cases. They pass, so
    // --show-output is needed to get their blocks printed.
    const auto run = e2e::run_suite(suite, {"--test-threads", "4", "--show-output", "prints_many"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::string blocks;
    for (const char* name : {"prints_many_a", "prints_many_b", "prints_many_c", "prints_many_d"}) {
        std::string block = "---- " + std::string(name) + " stdout ----\n";
        for (int line = 0; line < 200; ++line) {
            block += std::string(name) + " line " + std::to_string(line) + "\n" + name + " cout " +
                     std::to_string(line) + "\n" + name + "\n";
        }
        block += "\n";
        // Searching for the block leaves the order of the cases open but requires its lines to be
        // contiguous. Stray text elsewhere would go unnoticed here; the total size check after the
        // loop catches it.
        EXPECT_NE(run.out.find(block), std::string::npos) << name;
        blocks += block;
    }
    // The header, four result lines, "successes:", the blocks, the names and the summary.
    EXPECT_EQ(run.out.size(), std::string("\nrunning 4 tests\n").size() +
                                  4 * std::string("test prints_many_a ... ok\n").size() +
                                  std::string("\nsuccesses:\n\n").size() + blocks.size() +
                                  std::string("\nsuccesses:\n").size() +
                                  4 * std::string("    prints_many_a\n").size() +
                                  std::string("\ntest result: ok. 4 passed; 0 failed; 0 "
                                              "ignored; 0 measured; 5 filtered out; finished "
                                              "in <T>s\n\n")
                                      .size());
}

// Without capture a case's puts reaches the output in its place, whether standard output is a
// pipe or a file: nothing waits in the C library's buffer when the process ends.
TEST(Stdio, UncapturedLinesReachAPipeAndAFileInPlace) {
    // The "x" printed by the case falls between "... " and "ok", so a line flushed only at process
    // end would show up in the wrong place.
    const std::string expected = "\nrunning 1 test\ntest passes_with_puts ... x\nok\n\ntest "
                                 "result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 8 "
                                 "filtered out; finished in <T>s\n\n";
    // One worker keeps the result line and the case's own output in a fixed order.
    const std::vector<std::string> arguments = {"--nocapture", "--test-threads", "1",
                                                "passes_with_puts"};
    const auto piped = e2e::run_suite(suite, arguments);
    EXPECT_EQ(piped.out, expected);
    EXPECT_EQ(piped.status, 0);

    const e2e::TempDir dir;
    e2e::ProcessRequest request = e2e::suite_request(suite, arguments);
    request.stdout_mode = e2e::StdoutMode::File;
    request.stdout_file = dir.path() / "out.txt";
    const auto to_file = e2e::run_request(request);
    EXPECT_EQ(to_file.status, 0);
    // The file holds the raw bytes of the run, so the duration has to be normalised before it can
    // equal the expected text.
    EXPECT_EQ(e2e::normalize(e2e::read_file(request.stdout_file)), expected);
}

// A failing case that prints with puts: its line is in the report, through a pipe and a file.
TEST(Stdio, CapturedLinesReachAFile) {
    const e2e::TempDir dir;
    // Same case and expected report as the from_c_code entry above, this time with standard output
    // sent to a file; the "93:5" position must be kept equal in both.
    e2e::ProcessRequest request =
        e2e::suite_request(suite, {"--test-threads", "1", "--exact", "from_c_code"});
    request.stdout_mode = e2e::StdoutMode::File;
    request.stdout_file = dir.path() / "out.txt";
    const auto run = e2e::run_request(request);
    EXPECT_EQ(run.status, 101);
    EXPECT_EQ(
        e2e::normalize(e2e::read_file(request.stdout_file)),
        failing_run("from_c_code", "c library: 3 items\nc library warning: many\nc library done\n" +
                                       report("from_c_code", "93:5") + note));
}

} // namespace

// The GoogleTest front end: GetCapturedStdout sees printf, and a failing case's block shows it.
TEST(Stdio, FrontEndCapturesPrintf) {
    const auto run = e2e::run_suite("gtest_front_stdio", {"--test-threads", "1"});
    EXPECT_EQ(run.out,
              "\nrunning 2 tests\ntest Stdio::CaptureStdoutSeesPrintf ... ok\ntest "
              "Stdio::FailureShowsWhatWasPrinted ... FAILED\n\nfailures:\n\n---- "
              "Stdio::FailureShowsWhatWasPrinted stdout ----\nprintf 2\ncout\nstderr too\n\n"
              "tests/gtest_front/stdio.cpp:21: Failure\nExpected equality of these values:\n  1\n"
              "  2\n\n\nfailures:\n    Stdio::FailureShowsWhatWasPrinted\n\ntest result: FAILED. 1 "
              "passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; finished in <T>s\n\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 101);
}
