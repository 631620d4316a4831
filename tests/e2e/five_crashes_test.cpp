// Five crashes among sixteen cases: every case is reported once, the crashed ones failed with
// the fault's name, the run goes on to its summary and a whole report file, with one worker or
// eight, on every platform.

#include "tests/e2e/normalize.hpp"
#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Passed to suite_request below, so both passes run the same binary and differ only in the worker
// count and the report path.
constexpr const char* suite = "fixture_five_crashes";

#ifdef _WIN32
// These names are pasted after "test crashed: " in the expected blocks, so they must match the
// runner's wording letter for letter. The abort has no constant, because its text is the same on
// both platforms.
constexpr const char* bad_pointer = "access violation (exception 0xC0000005)";
constexpr const char* stack_overflow = "stack overflow (exception 0xC00000FD)";
constexpr const char* division_by_zero = "integer division by zero (exception 0xC0000094)";
#else
constexpr const char* bad_pointer = "segmentation fault (SIGSEGV)";
// Both this fault and a bad pointer arrive as SIGSEGV here, so the words before the signal are
// what tell the two apart.
constexpr const char* stack_overflow = "stack overflow (SIGSEGV)";
constexpr const char* division_by_zero = "arithmetic fault (SIGFPE)";
#endif

// Kept in sorted order, because the test sorts the lines it compares with these. The empty string
// is the blank line that opens the output and sorts first. A new case needs its line in sorted
// place, and new counts in the header, in failures_tail and in the XML attributes.
const std::vector<std::string> result_lines = {
    "",
    "running 16 tests",
    "test p01_passes ... ok",
    "test p02_passes ... ok",
    "test p03_passes ... ok",
    "test p04_passes ... ok",
    "test p05_passes ... ok",
    "test p06_passes ... ok",
    "test p07_passes ... ok",
    "test p08_passes ... ok",
    "test p09_passes ... ok",
    "test q01_fails ... FAILED",
    "test q02_fails ... FAILED",
    "test x01_bad_pointer ... FAILED",
    "test x02_abort ... FAILED",
    "test x03_stack_overflow ... FAILED",
    "test x04_crash_in_thread ... FAILED",
    "test x05_division_by_zero ... FAILED",
};

// Compared with the end of the output, so nothing may follow the summary. The seven names are the
// two q and five x cases, and 9 passed with 7 failed makes the 16 of the header.
const std::string failures_tail = "\n"
                                  "failures:\n"
                                  "    q01_fails\n"
                                  "    q02_fails\n"
                                  "    x01_bad_pointer\n"
                                  "    x02_abort\n"
                                  "    x03_stack_overflow\n"
                                  "    x04_crash_in_thread\n"
                                  "    x05_division_by_zero\n"
                                  "\n"
                                  "test result: FAILED. 9 passed; 7 failed; 0 ignored; 0 measured; "
                                  "0 filtered out; finished in <T>s\n"
                                  "\n";

TEST(FiveCrashes, EveryCaseIsReportedOnceAndTheReportFileIsWhole) {
    for (const char* workers : {"1", "8"}) {
        // A new folder for each worker count, so the second pass can't read the report file the
        // first one wrote.
        const e2e::TempDir dir;
        const auto report = dir.path() / "report.xml";
        auto request = e2e::suite_request(suite, {"--test-threads", workers},
                                          {{"XML_OUTPUT_FILE", report.string()}});
        request.timeout = std::chrono::seconds(60);
        const e2e::Run run = e2e::run_request(request);
        const std::string out = e2e::normalize(run.out);
        // Cuts at the first "failures:" heading, which leaves the header and the result lines.
        // Without that heading find gives npos, the whole output stays and the comparison fails.
        std::vector<std::string> lines = e2e::lines_of(out.substr(0, out.find("\nfailures:\n")));
        // With eight workers the lines may come in another order. Sorting removes the order but
        // keeps duplicates, so a case reported twice still fails the comparison.
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, result_lines) << workers;
        EXPECT_TRUE(out.ends_with(failures_tail)) << out;
        // Each block ends in a blank line, so extra text after the crash line fails the search.
        // The x01 block also checks that what was printed before the fault is kept. The x02 text
        // is wrapped in std::string because the braces need one element type.
        for (const std::string& block : {
                 "---- x01_bad_pointer stdout ----\nx01 before the fault\ntest crashed: " +
                     std::string(bad_pointer) + "\n\n",
                 std::string("---- x02_abort stdout ----\ntest crashed: abort (SIGABRT)\n\n"),
                 "---- x03_stack_overflow stdout ----\ntest crashed: " +
                     std::string(stack_overflow) + "\n\n",
                 "---- x04_crash_in_thread stdout ----\ntest crashed: " + std::string(bad_pointer) +
                     "\n\n",
                 "---- x05_division_by_zero stdout ----\ntest crashed: " +
                     std::string(division_by_zero) + "\n\n",
             }) {
            EXPECT_NE(out.find(block), std::string::npos) << workers << "\n" << block;
        }
        EXPECT_EQ(run.status, 101) << workers;
        const std::string document = e2e::read_file(report);
        // Crashes count as failures and not as errors: 2 ordinary ones and 5 crashes give 7.
        EXPECT_NE(document.find(R"(tests="16" failures="7" errors="0" skipped="0")"),
                  std::string::npos)
            << document.substr(0, 300);
        EXPECT_TRUE(document.ends_with("</testsuites>\n")) << workers;
    }
}

} // namespace
