// Crash recovery, end to end: a suite whose cases end the process in every way, run whole, reports
// every case once: the crashed ones as failures with their output and the fault, the others as
// they ended, in every format and with one worker or eight.

#include "tests/e2e/normalize.hpp"
#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Starts the suite as a process of its own and compares its standard output, standard error, exit
// status and written files with what is expected. The tests start it through run_mix; where the
// whole suite runs in the pretty or terse format, without_megabytes first takes out the bulk text,
// and failure_blocks cuts the report into pieces that compare by name, whatever their order.
// Expected texts are written once, in their Linux form, and here() turns them into the Windows
// form. The results table, failed_count and the literal texts describe the same cases, so a change
// to the suite's cases has to reach all of them.
constexpr const char* suite = "fixture_crash_mix";

// The texts here are as Linux shows them. Windows names a fault by its exception code, and its
// build of the suite has no quick_exit and no bus error: their cases are not in it.
#ifdef _WIN32
constexpr std::array<std::string_view, 2> missing_cases = {"d02_quick_exit", "d05_bus_error"};
// The 21 failures of the Linux build less the two cases named above, both of which fail there.
constexpr std::size_t failed_count = 19;
#else
constexpr std::array<std::string_view, 0> missing_cases = {};
// Equals the number of FAILED rows in the results table; 14 passed and 1 ignored make up the rest
// of the 36.
constexpr std::size_t failed_count = 21;
#endif

// Changes the text in place, left to right. The search goes on behind the inserted text, so a
// replacement that contains the searched text is not replaced again. The searched text must not be
// empty: it would be found at each position and the loop would not end. Only the Windows branch of
// here() calls this, hence the attribute.
[[maybe_unused]] void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// The text as this platform's build of the suite shows it.
std::string here(std::string text) {
#ifdef _WIN32
    // Whole blocks go first, because their inner lines, such as "other tests still running: none",
    // do not name the case. The line filter below would drop the heading and leave those lines
    // behind.
    for (const std::string_view block :
         {"---- d02_quick_exit stdout ----\n"
          "test crashed: ended the process with quick_exit(0) before the run finished\n\n",
          "---- d05_bus_error stdout ----\ntest crashed: bus error (SIGBUS)\n\n",
          "error: test 'd05_bus_error' crashed: bus error (SIGBUS)\n---- d05_bus_error stdout "
          "----\nother tests still running: none\n"}) {
        replace_all(text, block, "");
    }
    std::string kept;
    for (std::size_t at = 0; at < text.size();) {
        // The end is one past the newline, so each line keeps its own. For a last line without
        // one, find gives npos, the minimum becomes size() - 1, and the end is size(). The loop
        // condition keeps an empty text away from this subtraction.
        const std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
        const std::string_view line(text.data() + at, end - at);
        // Drops the remaining single lines that name a missing case: its result line, its entry in
        // the list of failures and its exit message on standard error.
        if (line.find("d02_quick_exit") == std::string_view::npos &&
            line.find("d05_bus_error") == std::string_view::npos) {
            kept += line;
        }
        at = end;
    }
    text = std::move(kept);
    // Terse counters: the two cases missing come before the 21st result.
    for (int count = 21; count <= 36; ++count) { // upwards: a number lowered is not lowered again
        replace_all(text, " " + std::to_string(count) + "/36\n",
                    " " + std::to_string(count - 2) + "/36\n");
    }
    // This table has to come after the counter loop, which looks for "/36". A terse " 22/36" first
    // becomes " 20/36" there and then " 20/34" here, while " 14/36" skips the loop and only has
    // its total changed.
    for (const auto& [from, to] :
         std::initializer_list<std::pair<std::string_view, std::string_view>>{
             {"segmentation fault (SIGSEGV)", "access violation (exception 0xC0000005)"},
             {"illegal instruction (SIGILL)", "illegal instruction (exception 0xC000001D)"},
             {"arithmetic fault (SIGFPE)", "integer division by zero (exception 0xC0000094)"},
             {"stack overflow (SIGSEGV)", "stack overflow (exception 0xC00000FD)"},
             {"/36\n", "/34\n"},
             {"36 tests", "34 tests"},
             {"21 failed", "19 failed"},
             {"\"test_count\": 36", "\"test_count\": 34"},
             {"\"failed\": 21", "\"failed\": 19"},
             {"failures=\"21\"", "failures=\"19\""},
             {"tests=\"36\"", "tests=\"34\""}}) {
        replace_all(text, from, to);
    }
#endif
    return text;
}

// With the empty array of the Linux build the search ends at once at end(), so each name counts as
// present.
bool in_this_build(std::string_view name) {
    return std::find(missing_cases.begin(), missing_cases.end(), name) == missing_cases.end();
}
// 64 bytes with the newline. The trailing newline is part of what is counted and erased, so taking
// the lines out leaves no blank ones behind.
const std::string megabyte_line = std::string(63, 'x') + "\n";
// 65536 lines of 64 bytes make 4,194,304 bytes, or 4 MiB, which is why the text is built from
// these two constants and not written into the expected output.
constexpr int megabyte_lines = 65536;

// The names of the suite with the result word each gets in the pretty format.
const std::vector<std::pair<std::string, std::string>> results = [] {
    // Built inside a lambda called on the spot, so that the table can be filtered for the platform
    // and still be const. The 36 rows are 14 ok, 21 FAILED and 1 ignored, the same totals as in
    // the summary line.
    std::vector<std::pair<std::string, std::string>> all = {
        {"a01_passes", "ok"},
        {"a02_passes_printing", "ok"},
        {"a03_fails", "FAILED"},
        {"a04_panics", "FAILED"},
        {"a05_ignored", "ignored, not today"},
        {"b01_segmentation_fault", "FAILED"},
        {"b02_passes", "ok"},
        {"b03_abort", "FAILED"},
        {"b04_fails_a_check", "FAILED"},
        {"b05_illegal_instruction", "FAILED"},
        {"c01_passes", "ok"},
        {"c02_division_by_zero", "FAILED"},
        {"c03_stack_overflow", "FAILED"},
        {"c04_passes_printing", "ok"},
        {"c05_terminate", "FAILED"},
        {"d01_exit", "FAILED"},
        {"d02_quick_exit", "FAILED"},
        {"d03_underscore_exit", "FAILED"},
        {"d04_crash_in_thread", "FAILED"},
        {"d05_bus_error", "FAILED"},
        {"e01_passes", "ok"},
        {"e02_passes", "ok"},
        {"e03_fails", "FAILED"},
        {"e04_passes", "ok"},
        {"e05_passes_printing", "ok"},
        {"e06_returns_an_error", "FAILED"},
        {"e07_passes", "ok"},
        {"e08_passes", "ok"},
        {"e09_fails", "FAILED"},
        {"e10_passes", "ok"},
        {"e11_passes", "ok"},
        {"e12_passes", "ok"},
        {"f01_crashes_together", "FAILED"},
        {"f02_crashes_together", "FAILED"},
        {"g01_prints_megabytes", "FAILED"},
        {"g02_crashes_while_another_prints", "FAILED"},
    };
    // Filtering here lets the tests loop over the table without asking about the platform again.
    std::erase_if(all, [](const auto& result) { return !in_this_build(result.first); });
    return all;
}();

// Ends with the newline of the line itself; the reports close with one more blank line, which the
// tests add. The <T> stands where the run's duration would be, since that differs from run to run.
const std::string summary_line =
    here("test result: FAILED. 14 passed; 21 failed; 1 ignored; 0 measured; "
         "0 filtered out; finished in <T>s\n");

// Compared byte for byte, so the positions such as fixture_crash_mix.cpp:71:5 tie it to the
// fixture's layout: a line added above a case there changes this text. The backtrace note stands
// only under a03_fails, the first panic of the run. The block of g01_prints_megabytes lacks its
// printed lines because the test takes them out before comparing.
const std::string one_worker_stdout = here(
    "\n"
    "running 36 tests\n"
    "test a01_passes ... ok\n"
    "test a02_passes_printing ... ok\n"
    "test a03_fails ... FAILED\n"
    "test a04_panics ... FAILED\n"
    "test a05_ignored ... ignored, not today\n"
    "test b01_segmentation_fault ... FAILED\n"
    "test b02_passes ... ok\n"
    "test b03_abort ... FAILED\n"
    "test b04_fails_a_check ... FAILED\n"
    "test b05_illegal_instruction ... FAILED\n"
    "test c01_passes ... ok\n"
    "test c02_division_by_zero ... FAILED\n"
    "test c03_stack_overflow ... FAILED\n"
    "test c04_passes_printing ... ok\n"
    "test c05_terminate ... FAILED\n"
    "test d01_exit ... FAILED\n"
    "test d02_quick_exit ... FAILED\n"
    "test d03_underscore_exit ... FAILED\n"
    "test d04_crash_in_thread ... FAILED\n"
    "test d05_bus_error ... FAILED\n"
    "test e01_passes ... ok\n"
    "test e02_passes ... ok\n"
    "test e03_fails ... FAILED\n"
    "test e04_passes ... ok\n"
    "test e05_passes_printing ... ok\n"
    "test e06_returns_an_error ... FAILED\n"
    "test e07_passes ... ok\n"
    "test e08_passes ... ok\n"
    "test e09_fails ... FAILED\n"
    "test e10_passes ... ok\n"
    "test e11_passes ... ok\n"
    "test e12_passes ... ok\n"
    "test f01_crashes_together ... FAILED\n"
    "test f02_crashes_together ... FAILED\n"
    "test g01_prints_megabytes ... FAILED\n"
    "test g02_crashes_while_another_prints ... FAILED\n"
    "\n"
    "failures:\n"
    "\n"
    "---- a03_fails stdout ----\n"
    "a03 prints before failing\n"
    "\n"
    "thread 'a03_fails' (<TID>) panicked at tests/fixtures/fixture_crash_mix.cpp:71:5:\n"
    "assertion `left == right` failed\n"
    "  left: 2\n"
    " right: 3\n"
    "note: run with `TEST_RUNNER_BACKTRACE=1` environment variable to display a backtrace\n"
    "\n"
    "---- a04_panics stdout ----\n"
    "\n"
    "thread 'a04_panics' (<TID>) panicked at tests/fixtures/fixture_crash_mix.cpp:73:23:\n"
    "a04 gives up\n"
    "\n"
    "---- b01_segmentation_fault stdout ----\n"
    "b01 before the fault\n"
    "test crashed: segmentation fault (SIGSEGV)\n"
    "\n"
    "---- b03_abort stdout ----\n"
    "b03 before abort\n"
    "test crashed: abort (SIGABRT)\n"
    "\n"
    "---- b04_fails_a_check stdout ----\n"
    "\n"
    "thread 'b04_fails_a_check' (<TID>) panicked at tests/fixtures/fixture_crash_mix.cpp:85:30:\n"
    "assertion failed: 1 > 2\n"
    "\n"
    "thread 'b04_fails_a_check' (<TID>) panicked at tests/fixtures/fixture_crash_mix.cpp:85:9:\n"
    "1 check failed\n"
    "\n"
    "---- b05_illegal_instruction stdout ----\n"
    "test crashed: illegal instruction (SIGILL)\n"
    "\n"
    "---- c02_division_by_zero stdout ----\n"
    "c02 divides\n"
    "test crashed: arithmetic fault (SIGFPE)\n"
    "\n"
    "---- c03_stack_overflow stdout ----\n"
    "test crashed: stack overflow (SIGSEGV)\n"
    "\n"
    "---- c05_terminate stdout ----\n"
    "c05 before terminate\n"
    "test crashed: uncaught exception (std::terminate)\n"
    "\n"
    "---- d01_exit stdout ----\n"
    "d01 exits\n"
    "test crashed: ended the process with exit(0) before the run finished\n"
    "\n"
    "---- d02_quick_exit stdout ----\n"
    "test crashed: ended the process with quick_exit(0) before the run finished\n"
    "\n"
    "---- d03_underscore_exit stdout ----\n"
    "test crashed: ended the process with _exit(3) before the run finished\n"
    "\n"
    "---- d04_crash_in_thread stdout ----\n"
    "d04 starts a thread\n"
    "test crashed: segmentation fault (SIGSEGV)\n"
    "\n"
    "---- d05_bus_error stdout ----\n"
    "test crashed: bus error (SIGBUS)\n"
    "\n"
    "---- e03_fails stdout ----\n"
    "\n"
    "thread 'e03_fails' (<TID>) panicked at tests/fixtures/fixture_crash_mix.cpp:123:22:\n"
    "assertion failed: false\n"
    "e03 says no\n"
    "\n"
    "---- e06_returns_an_error stdout ----\n"
    "Error: e06 error\n"
    "\n"
    "---- e09_fails stdout ----\n"
    "\n"
    "thread 'e09_fails' (<TID>) panicked at tests/fixtures/fixture_crash_mix.cpp:129:22:\n"
    "assertion `left != right` failed\n"
    "  left: 2\n"
    " right: 2\n"
    "\n"
    "---- f01_crashes_together stdout ----\n"
    "test crashed: segmentation fault (SIGSEGV)\n"
    "\n"
    "---- f02_crashes_together stdout ----\n"
    "test crashed: segmentation fault (SIGSEGV)\n"
    "\n"
    "---- g01_prints_megabytes stdout ----\n"
    "\n"
    "thread 'g01_prints_megabytes' (<TID>) panicked at "
    "tests/fixtures/fixture_crash_mix.cpp:145:5:\n"
    "assertion failed: false\n"
    "g01 printed\n"
    "\n"
    "---- g02_crashes_while_another_prints stdout ----\n"
    "test crashed: segmentation fault (SIGSEGV)\n"
    "\n"
    "\n"
    "failures:\n"
    "    a03_fails\n"
    "    a04_panics\n"
    "    b01_segmentation_fault\n"
    "    b03_abort\n"
    "    b04_fails_a_check\n"
    "    b05_illegal_instruction\n"
    "    c02_division_by_zero\n"
    "    c03_stack_overflow\n"
    "    c05_terminate\n"
    "    d01_exit\n"
    "    d02_quick_exit\n"
    "    d03_underscore_exit\n"
    "    d04_crash_in_thread\n"
    "    d05_bus_error\n"
    "    e03_fails\n"
    "    e06_returns_an_error\n"
    "    e09_fails\n"
    "    f01_crashes_together\n"
    "    f02_crashes_together\n"
    "    g01_prints_megabytes\n"
    "    g02_crashes_while_another_prints\n"
    "\n"
    "test result: FAILED. 14 passed; 21 failed; 1 ignored; 0 measured; 0 filtered out; finished in "
    "<T>s\n"
    "\n");

// Only cases that end the process appear here; failed checks, panics and returned errors are told
// on standard output alone. A fault, abort or terminate brings the output captured so far and the
// tests still running, which with one worker is none. The three exit cases get a single line each.
const std::string one_worker_stderr = here(
    "error: test 'b01_segmentation_fault' crashed: segmentation fault (SIGSEGV)\n"
    "---- b01_segmentation_fault stdout ----\n"
    "b01 before the fault\n"
    "other tests still running: none\n"
    "error: test 'b03_abort' crashed: abort (SIGABRT)\n"
    "---- b03_abort stdout ----\n"
    "b03 before abort\n"
    "other tests still running: none\n"
    "error: test 'b05_illegal_instruction' crashed: illegal instruction (SIGILL)\n"
    "---- b05_illegal_instruction stdout ----\n"
    "other tests still running: none\n"
    "error: test 'c02_division_by_zero' crashed: arithmetic fault (SIGFPE)\n"
    "---- c02_division_by_zero stdout ----\n"
    "c02 divides\n"
    "other tests still running: none\n"
    "error: test 'c03_stack_overflow' crashed: stack overflow (SIGSEGV)\n"
    "---- c03_stack_overflow stdout ----\n"
    "other tests still running: none\n"
    "error: test 'c05_terminate' crashed: uncaught exception (std::terminate)\n"
    "---- c05_terminate stdout ----\n"
    "c05 before terminate\n"
    "other tests still running: none\n"
    "error: test 'd01_exit' ended the process with exit(0) before the run finished\n"
    "error: test 'd02_quick_exit' ended the process with quick_exit(0) before the run finished\n"
    "error: test 'd03_underscore_exit' ended the process with _exit(3) before the run finished\n"
    "error: test 'd04_crash_in_thread' crashed: segmentation fault (SIGSEGV)\n"
    "---- d04_crash_in_thread stdout ----\n"
    "d04 starts a thread\n"
    "other tests still running: none\n"
    "error: test 'd05_bus_error' crashed: bus error (SIGBUS)\n"
    "---- d05_bus_error stdout ----\n"
    "other tests still running: none\n"
    "error: test 'f01_crashes_together' crashed: segmentation fault (SIGSEGV)\n"
    "---- f01_crashes_together stdout ----\n"
    "other tests still running: none\n"
    "error: test 'f02_crashes_together' crashed: segmentation fault (SIGSEGV)\n"
    "---- f02_crashes_together stdout ----\n"
    "other tests still running: none\n"
    "error: test 'g02_crashes_while_another_prints' crashed: segmentation fault (SIGSEGV)\n"
    "---- g02_crashes_while_another_prints stdout ----\n"
    "other tests still running: none\n");

// Counts occurrences that do not overlap, since the search resumes behind each match: "aa" is
// found twice in "aaaa". The piece must not be empty, or the loop would not end.
std::size_t count_of(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + piece.size())) {
        ++count;
    }
    return count;
}

// The text with the megabytes of the printing case taken out, once their number is checked.
std::string without_megabytes(std::string text) {
    // Counts the lines wherever they stand, so lost or repeated output shows up here as a number
    // and not as a huge text difference. The check does not stop the function, and the text is
    // still returned.
    EXPECT_EQ(count_of(text, megabyte_line), std::size_t{megabyte_lines});
    const std::string block = [] {
        std::string lines;
        for (int i = 0; i < megabyte_lines; ++i) {
            lines += megabyte_line;
        }
        return lines;
    }();
    // Erased only as one unbroken block. If other output had got between the lines, the count
    // above could still be right, but the block would not be found and the lines would stay,
    // failing the caller's comparison.
    if (const auto at = text.find(block); at != std::string::npos) {
        text.erase(at, block.size());
    }
    return text;
}

// The environment is empty unless a test passes variables, so a plain call runs the suite in its
// default mode. As the tests all start the suite here, the limit of 60 seconds holds for each run.
e2e::Run run_mix(std::vector<std::string> arguments, e2e::Environment environment = {}) {
    auto request = e2e::suite_request(suite, std::move(arguments), std::move(environment));
    request.timeout = std::chrono::seconds(60);
    return e2e::run_request(request);
}

// Duplicates are kept, so comparing two sorted lists ignores the order of lines but still notices
// one that was printed twice or not at all.
std::vector<std::string> sorted_lines(const std::string& text) {
    std::vector<std::string> lines = e2e::lines_of(text);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The failure blocks of the pretty report, "---- name stdout ----" to the next, by name.
std::map<std::string, std::string> failure_blocks(const std::string& out) {
    std::map<std::string, std::string> blocks;
    const std::string head = "\n---- ";
    // The report has two such headings: the first opens the failure texts, the second the list of
    // names. Without the first, section is npos, section + 1 wraps round to 0, and the search for
    // the head also gives npos, so the result is an empty map.
    const auto section = out.find("\nfailures:\n");
    const auto names = out.find("\nfailures:\n", section + 1);
    std::size_t at = out.find(head, section);
    while (at != std::string::npos && at < names) {
        const auto name_end = out.find(" stdout ----\n", at);
        const std::string name = out.substr(at + head.size(), name_end - at - head.size());
        // A block ends where the next one starts or, for the last, at the list of names. The
        // search starts at name_end so that it does not find the current head again.
        const auto next = std::min(out.find(head, name_end), names);
        std::string block = out.substr(at, next - at);
        // The last block is followed by one blank line more than the others. Cutting it back to a
        // single newline makes a block's text independent of its place in the report.
        while (block.ends_with("\n\n")) {
            block.pop_back();
        }
        // A name met twice keeps its later block, so the size of the map is the number of
        // different names.
        blocks[name] = block;
        at = next < names ? next : std::string::npos;
    }
    return blocks;
}

TEST(CrashRecovery, OneWorkerReportsEveryCaseOnceInOrder) {
    const e2e::Run run = run_mix({"--test-threads", "1"});
    EXPECT_EQ(without_megabytes(run.out), one_worker_stdout);
    EXPECT_EQ(run.err, one_worker_stderr);
    // Cases in this run call exit(0) and _exit(3); neither status may come through as that of the
    // whole run.
    EXPECT_EQ(run.status, 101);
}

TEST(CrashRecovery, EightWorkersReportTheSameResultsAndFailures) {
    // The run with one worker serves as the reference for the failure texts.
    const e2e::Run one = run_mix({"--test-threads", "1"});
    const e2e::Run eight = run_mix({"--test-threads", "8"});
    EXPECT_EQ(eight.status, 101);
    // The two empty strings are the blank line before "running 36 tests" and the one before the
    // failures. The second comes from the newline added to results_part below, as the cut at
    // "\nfailures:\n" takes it away.
    std::vector<std::string> expected = {"", "", here("running 36 tests")};
    for (const auto& [name, word] : results) {
        expected.push_back("test " + name + " ... " + word);
    }
    // With eight workers the result lines come in the order the cases finish, so both sides are
    // sorted.
    std::sort(expected.begin(), expected.end());
    const std::string out = without_megabytes(eight.out);
    const std::string results_part = out.substr(0, out.find("\nfailures:\n"));
    EXPECT_EQ(sorted_lines(results_part + "\n"), expected);
    // The same failure text for every case, whatever ran beside it.
    // Which report is the first of the run, and so tells of backtraces, depends on timing.
    const auto without_note = [](std::string text) {
        const std::string note = "note: run with `TEST_RUNNER_BACKTRACE=1` environment variable "
                                 "to display a backtrace\n";
        // Exactly one note is required, so a run that showed it again under a later failure fails
        // here.
        EXPECT_EQ(count_of(text, note), 1u);
        text.erase(text.find(note), note.size());
        return text;
    };
    EXPECT_EQ(failure_blocks(without_note(out)),
              failure_blocks(without_note(without_megabytes(one.out))));
    // Two empty maps would be equal as well, so the number of blocks is checked separately.
    EXPECT_EQ(failure_blocks(out).size(), failed_count);
    EXPECT_TRUE(out.ends_with(summary_line + "\n")) << out.substr(out.size() - 200);
    // The crash lines on standard error, at least one per crashed case: a case that crashed
    // while another's crash was being recorded runs again and crashes again.
    for (const char* name :
         {"b01_segmentation_fault", "b03_abort", "c05_terminate", "d04_crash_in_thread",
          "f01_crashes_together", "f02_crashes_together", "g02_crashes_while_another_prints"}) {
        EXPECT_GE(count_of(eight.err, "error: test '" + std::string(name) + "' crashed: "), 1u)
            << name;
    }
    for (const char* line :
         {"error: test 'd01_exit' ended the process with exit(0) before the run finished\n",
          "error: test 'd02_quick_exit' ended the process with quick_exit(0) before the run "
          "finished\n",
          "error: test 'd03_underscore_exit' ended the process with _exit(3) before the run "
          "finished\n"}) {
        // 13 is the length of "error: test '", so the view starts at the case name, and the next
        // quote ends it: "d01_exit" for the first line. This lets the quick_exit line be passed
        // over in a build without that case.
        const std::string_view name = std::string_view(line).substr(13);
        if (in_this_build(name.substr(0, name.find('\'')))) {
            EXPECT_EQ(count_of(eight.err, line), 1u) << line;
        }
    }
}

TEST(CrashRecovery, TerseLinesGoOnWhereTheyStopped) {
    const e2e::Run run = run_mix({"--test-threads", "1", "--format", "terse"});
    const std::string out = without_megabytes(run.out);
    // A failure closes the current row of marks, which then shows how many results there are so
    // far: a03, a04, the ignored a05 and b01 are results 3 to 6, so the dot of b02 reads "7/36".
    // The counts have to run on across each crash and not start again.
    EXPECT_EQ(out.substr(0, out.find("\nfailures:\n")),
              here("\nrunning 36 tests\n"
                   ".. 2/36\n"
                   "a03_fails --- FAILED\n"
                   "a04_panics --- FAILED\n"
                   "i 5/36\n"
                   "b01_segmentation_fault --- FAILED\n"
                   ". 7/36\n"
                   "b03_abort --- FAILED\n"
                   "b04_fails_a_check --- FAILED\n"
                   "b05_illegal_instruction --- FAILED\n"
                   ". 11/36\n"
                   "c02_division_by_zero --- FAILED\n"
                   "c03_stack_overflow --- FAILED\n"
                   ". 14/36\n"
                   "c05_terminate --- FAILED\n"
                   "d01_exit --- FAILED\n"
                   "d02_quick_exit --- FAILED\n"
                   "d03_underscore_exit --- FAILED\n"
                   "d04_crash_in_thread --- FAILED\n"
                   "d05_bus_error --- FAILED\n"
                   ".. 22/36\n"
                   "e03_fails --- FAILED\n"
                   ".. 25/36\n"
                   "e06_returns_an_error --- FAILED\n"
                   ".. 28/36\n"
                   "e09_fails --- FAILED\n"
                   "... 32/36\n"
                   "f01_crashes_together --- FAILED\n"
                   "f02_crashes_together --- FAILED\n"
                   "g01_prints_megabytes --- FAILED\n"
                   "g02_crashes_while_another_prints --- FAILED\n"));
    const e2e::Run pretty = run_mix({"--test-threads", "1"});
    // Both runs use one worker, so the backtrace note falls under the same case in each and need
    // not be taken out.
    EXPECT_EQ(failure_blocks(out), failure_blocks(without_megabytes(pretty.out)));
    EXPECT_TRUE(out.ends_with(summary_line + "\n"));
    EXPECT_EQ(run.status, 101);
}

// One started event and one result per case, the suite event last, whatever crashed between.
void expect_whole_json_stream(const std::string& out) {
    const std::vector<std::string> lines = e2e::lines_of(out);
    // Guards front() and back() below. A failure returns from this helper only; the calling test
    // goes on.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), here(R"({ "type": "suite", "event": "started", "test_count": 36 })"));
    // Only the start is compared; the rest of the closing line is left open.
    EXPECT_TRUE(lines.back().starts_with(here(R"({ "type": "suite", "event": "failed", )"
                                              R"("passed": 14, "failed": 21, "ignored": 1, )")))
        << lines.back();
    // For 36 cases that is 74 lines: the two suite events, and a start and a result for each case.
    // Together with the counts of exactly one below, this leaves no room for a stray line.
    EXPECT_EQ(lines.size(), 2 + 2 * results.size());
    for (const auto& [name, word] : results) {
        const std::string started =
            R"({ "type": "test", "event": "started", "name": ")" + name + R"(" })";
        // In a result "name" follows "type" directly, while a started event has "event" between
        // them, so this prefix does not match the started line. The outcome itself is not compared
        // here.
        const std::string result = R"({ "type": "test", "name": ")" + name + R"(", "event": )";
        EXPECT_EQ(std::count(lines.begin(), lines.end(), started), 1) << name;
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.starts_with(result); }),
                  1)
            << name;
        // Every line is one object.
    }
    for (const std::string& line : lines) {
        // The message is cut to 80 characters because a result line can carry all the output of
        // its case.
        EXPECT_TRUE(line.starts_with("{ ") && line.ends_with(" }")) << line.substr(0, 80);
    }
}

TEST(CrashRecovery, JsonStreamStaysOneValidStream) {
    for (const char* workers : {"1", "8"}) {
        const e2e::Run run =
            run_mix({"-Z", "unstable-options", "--format", "json", "--test-threads", workers},
                    {{"TEST_RUNNER_DEV_CHANNEL", "1"}});
        expect_whole_json_stream(run.out);
        // In these raw strings \n is a backslash and an n, the JSON escape, so the whole event
        // stays on one line. The output printed before the crash and the fault share one "stdout"
        // value.
        EXPECT_NE(run.out.find(here(R"({ "type": "test", "name": "b01_segmentation_fault", )"
                                    R"("event": "failed", "stdout": "b01 before the fault\ntest )"
                                    R"(crashed: segmentation fault (SIGSEGV)\n" })")),
                  std::string::npos);
        EXPECT_EQ(run.status, 101);
    }
}

// The JUnit document holds every case that ran, once, with the crashed ones as failures;
// `counts` is how its form writes the totals.
void expect_whole_junit(const std::string& document, const std::string& counts) {
    EXPECT_TRUE(document.starts_with(R"(<?xml version="1.0" encoding="UTF-8"?>)"))
        << document.substr(0, 80);
    // Either ending is accepted, with or without a final newline, as this serves both standard
    // output and the report file.
    EXPECT_TRUE(document.ends_with("</testsuites>\n") || document.ends_with("</testsuites>"));
    EXPECT_NE(document.find(counts), std::string::npos);
    for (const auto& [name, word] : results) {
        // An ignored case is not looked up by name; it counts only in the skipped="1" of the
        // totals.
        if (word.starts_with("ignored")) {
            continue;
        }
        // The leading space keeps an attribute whose name merely ends in "name", such as
        // classname, from being counted.
        EXPECT_EQ(count_of(document, " name=\"" + name + "\""), 1u) << name;
    }
    EXPECT_NE(document.find(here("test crashed: stack overflow (SIGSEGV)")), std::string::npos);
}

TEST(CrashRecovery, JunitDocumentAndReportFileHoldEveryCase) {
    for (const char* workers : {"1", "8"}) {
        // A new directory for each worker count, so the report of the first run cannot be read as
        // that of the second.
        const e2e::TempDir dir;
        const auto report = dir.path() / "report.xml";
        const e2e::Run run =
            run_mix({"-Z", "unstable-options", "--format", "junit", "--test-threads", workers},
                    {{"TEST_RUNNER_DEV_CHANNEL", "1"}, {"XML_OUTPUT_FILE", report.string()}});
        // The same run writes both documents, and they order their attributes differently, hence a
        // totals text for each.
        expect_whole_junit(run.out, here(R"(failures="21" tests="36" skipped="1")"));
        expect_whole_junit(e2e::read_file(report),
                           here(R"(tests="36" failures="21" errors="0" skipped="1")"));
        EXPECT_EQ(run.status, 101);
    }
}

TEST(CrashRecovery, LogFileHasEveryCaseOnce) {
    const e2e::TempDir dir;
    const auto log = dir.path() / "run.log";
    const e2e::Run run = run_mix({"--test-threads", "8", "--logfile", log.string()});
    const std::string text = e2e::read_file(log);
    for (const auto& [name, word] : results) {
        // The space before and the newline after match the name only as the complete end of a
        // line.
        EXPECT_EQ(count_of(text, " " + name + "\n"), 1u) << name;
    }
    // The pattern with a newline in front misses a failure on the very first line, so that one is
    // added separately. Crashed cases count as failed in the log.
    EXPECT_EQ(count_of(text, "\nfailed ") + (text.starts_with("failed ") ? 1u : 0u), failed_count);
    EXPECT_EQ(run.status, 101);
}

TEST(CrashRecovery, TimelineShowsCrashedCasesInTheirOwnColour) {
    const e2e::TempDir dir;
    const auto picture = dir.path() / "timeline.svg";
    // One case of each outcome: a01 passes, b03 crashes and e03 fails a check. A crashed case
    // drawn as failed would give two failed bars and no crashed one.
    const e2e::Run run =
        run_mix({"--test-threads", "8", "--exact", "a01_passes", "b03_abort", "e03_fails"},
                {{"TEST_RUNNER_TIMELINE", picture.string()}});
    const std::string svg = e2e::read_file(picture);
    EXPECT_EQ(count_of(svg, "class=\"bar crashed\""), 1u);
    EXPECT_EQ(count_of(svg, "class=\"bar failed\""), 1u);
    EXPECT_EQ(count_of(svg, "class=\"bar passed\""), 1u);
    EXPECT_NE(svg.find(">crashed</text>"), std::string::npos);
    EXPECT_EQ(run.status, 101);
}

TEST(CrashRecovery, UnknownModeIsAnError) {
    const e2e::Run run = run_mix({}, {{"TEST_RUNNER_ON_CRASH", "retry"}});
    // Not even "running 36 tests" is printed: the value is rejected before the run starts.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "error: TEST_RUNNER_ON_CRASH is `retry`: expected `continue` or `stop`\n");
    EXPECT_EQ(run.status, 101);
}

// Without recovery an exit inside a case still never passes for the end of the run.
TEST(CrashRecovery, StopModeExitInACaseEndsTheRunAsAFailure) {
    const e2e::Run run = run_mix({"--test-threads", "1", "--exact", "a03_fails", "d01_exit"},
                                 {{"TEST_RUNNER_ON_CRASH", "stop"}});
    // The output breaks off in the middle of the d01_exit line. Neither the failure text of
    // a03_fails nor a summary follows, so the exit status is what tells of the failure, although
    // the case itself called exit(0).
    EXPECT_EQ(run.out, "\nrunning 2 tests\ntest a03_fails ... FAILED\ntest d01_exit ... ");
    // Only the C library of Linux tells an exit hook the status.
#ifdef _WIN32
    EXPECT_EQ(run.err,
              "error: test 'd01_exit' ended the process with exit before the run finished\n");
#else
    EXPECT_EQ(run.err,
              "error: test 'd01_exit' ended the process with exit(0) before the run finished\n");
#endif
    EXPECT_EQ(run.status, 101);
}

#ifndef _WIN32
TEST(CrashRecovery, StopModeQuickExitInACaseEndsTheRunAsAFailure) {
    const e2e::Run run = run_mix({"--test-threads", "1", "--exact", "d02_quick_exit"},
                                 {{"TEST_RUNNER_ON_CRASH", "stop"}});
    // Unlike the recovering mode, which reports quick_exit(0), this message holds no status.
    EXPECT_EQ(run.err, "error: test 'd02_quick_exit' ended the process with quick_exit before "
                       "the run finished\n");
    EXPECT_EQ(run.status, 101);
}
#endif

// A passing run is not touched by recovery: the same bytes as without it.
TEST(CrashRecovery, PassingRunIsTheSameWithAndWithoutRecovery) {
    // None of the three cases crashes, though a03_fails does fail, so recovery has nothing to do.
    // The two runs are compared with each other and not with a fixed text, so this test does not
    // depend on the wording of the report.
    const std::vector<std::string> arguments = {
        "--test-threads", "1", "--exact", "a01_passes", "a03_fails", "e05_passes_printing"};
    const e2e::Run with = run_mix(arguments);
    const e2e::Run without = run_mix(arguments, {{"TEST_RUNNER_ON_CRASH", "stop"}});
    EXPECT_EQ(with.out, without.out);
    EXPECT_EQ(with.err, without.err);
    EXPECT_EQ(with.status, without.status);
}

} // namespace
