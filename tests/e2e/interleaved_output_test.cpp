// The report host's lines, the host's own lines on standard error and what cases print
// without capture, on one descriptor as a terminal shows them: each in the order it happened,
// however the host gathers its lines before writing them.

#include "tests/e2e/normalize.hpp"
#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The end both expected texts share. The time stands as <T>, so these texts match only output
// whose times are already normalized.
const std::string failures = "\n"
                             "failures:\n"
                             "\n"
                             "---- Interleaved::EndsItsProcess stdout ----\n"
                             "test crashed: ended the process with _exit(3) before the run "
                             "finished\n"
                             "\n"
                             "\n"
                             "failures:\n"
                             "    Interleaved::EndsItsProcess\n"
                             "\n"
                             "test result: FAILED. 2 passed; 1 failed; 0 ignored; 0 measured; "
                             "0 filtered out; finished in <T>s\n"
                             "\n";

// Reaches standard error after the case's "test ... " has been written and before its verdict, so
// in the merged text it sits in the middle of that case's line and FAILED starts a new one.
const std::string ended_error = "error: test 'Interleaved::EndsItsProcess' ended the process "
                                "with _exit(3) before the run finished\n";

// One way of running the suite, and the whole text both streams must give together on one
// descriptor.
struct Interleaving {
    std::vector<std::string> arguments;
    std::string merged;
};

TEST(InterleavedOutput, EveryLineComesInTheOrderItHappened) {
#ifdef _WIN32
    GTEST_SKIP() << "merges the two streams with a POSIX shell";
#else
    // Without arguments only the host's own error line splits a result line. With --nocapture,
    // what a case prints also lands between its "... " and its verdict, so "ok" follows "first
    // err" on a line of its own.
    const std::vector<Interleaving> table = {
        {{},
         "\nrunning 3 tests\n"
         "test Interleaved::PrintsFirst ... ok\n"
         "test Interleaved::EndsItsProcess ... " +
             ended_error +
             "FAILED\n"
             "test Interleaved::PrintsAfterTheEnd ... ok\n" +
             failures},
        {{"--nocapture"},
         "\nrunning 3 tests\n"
         "test Interleaved::PrintsFirst ... first out\n"
         "first err\n"
         "ok\n"
         "test Interleaved::EndsItsProcess ... ending out\n"
         "ending err\n" +
             ended_error +
             "FAILED\n"
             "test Interleaved::PrintsAfterTheEnd ... after out\n"
             "after err\n"
             "ok\n" +
             failures},
    };
    for (const Interleaving& row : table) {
        e2e::ProcessRequest request;
        request.program = "/bin/sh";
        // Standard error onto standard output's pipe: one descriptor, as on a terminal.
        request.arguments = {"-c", "exec \"$0\" --test-threads 1 \"$@\" 2>&1",
                             e2e::sibling_executable("gtest_front_interleaved").string()};
        // After the script, sh takes the next argument as $0 and the rest as "$@", so the row's
        // arguments must come behind the executable's path.
        request.arguments.insert(request.arguments.end(), row.arguments.begin(),
                                 row.arguments.end());
        const e2e::Run run = e2e::run_request(request);
        EXPECT_EQ(run.out, row.merged) << testing::PrintToString(row.arguments);
        EXPECT_EQ(run.err, "");
        // The exec puts the suite in the shell's place, so this status is the suite's own: 101, as
        // one case failed.
        EXPECT_EQ(run.status, 101);
    }
#endif
}

} // namespace
