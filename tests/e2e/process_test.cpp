/*
 * Checks the process helper by running the probe program and comparing what it reports with what
 * was asked for. probe builds a request for the sibling executable, the tests adjust its modes or
 * timeout, and run turns a failed start into a test failure. The expectations split by platform
 * where the systems differ: in the environment, standard input, broken pipes and start errors.
 */
#include "tests/e2e/process.hpp"
#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

e2e::ProcessRequest probe(std::vector<std::string> arguments, e2e::Environment environment = {}) {
    e2e::ProcessRequest request;
    request.program = e2e::sibling_executable("e2e_probe");
    request.arguments = std::move(arguments);
    request.environment = std::move(environment);
    return request;
}

// The error text is streamed, and so read, only when the expectation fails. The empty fallback
// result lets the test go on after that, with status -1.
e2e::ProcessResult run(const e2e::ProcessRequest& request) {
    auto result = e2e::run_process(request);
    EXPECT_TRUE(result.has_value()) << result.error();
    return result.value_or(e2e::ProcessResult{});
}

TEST(Process, PassesArgumentsUnchanged) {
    // The values cover what a command line built as one string could spoil: spaces, an empty
    // argument, inner quotes, and backslashes at the end or before a quote.
    const auto result = run(probe({"args", "plain", "two words", "", "quote\"inside",
                                   "back\\slash\\", "\\\"", "tab\there", "--flag=value"}));
    EXPECT_EQ(result.out, "[plain]\n[two words]\n[]\n[quote\"inside]\n[back\\slash\\]\n[\\\"]\n"
                          "[tab\there]\n[--flag=value]\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

TEST(Process, ReturnsTheExitStatus) {
    EXPECT_EQ(run(probe({"exit", "101"})).status, 101);
    EXPECT_EQ(run(probe({"exit", "0"})).status, 0);
}

TEST(Process, GivesTheChildOnlyTheGivenEnvironment) {
    const auto result = run(probe({"env"}, {{"E2E_ONE", "1"}, {"E2E_TWO", "two words"}}));
#ifdef _WIN32
    // Windows adds the few variables a process needs; nothing else of ours leaks in.
    EXPECT_NE(result.out.find("E2E_ONE=1\nE2E_TWO=two words\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("TERM="), std::string::npos) << result.out;
#else
    // The whole text can be compared because the probe sorts its entries.
    EXPECT_EQ(result.out, "E2E_ONE=1\nE2E_TWO=two words\n");
#endif
}

TEST(Process, OpensOrClosesStandardInput) {
    EXPECT_EQ(run(probe({"stdin"})).out, "open\n");
#ifndef _WIN32 // wine hands a child without standard input a handle of its own
    auto request = probe({"stdin"});
    request.stdin_mode = e2e::StdinMode::Closed;
    EXPECT_EQ(run(request).out, "closed\n");
#endif
}

TEST(Process, ReadsBothOutputsWhileTheChildFillsThem) {
    // The probe writes 1,048,576 bytes to each output, in 256 rounds of 4096.
    constexpr std::size_t size = 1 << 20; // far more than a pipe holds
    const auto result = run(probe({"flood", std::to_string(size)}));
    EXPECT_EQ(result.out, std::string(size, 'o'));
    EXPECT_EQ(result.err, std::string(size, 'e'));
    EXPECT_EQ(result.status, 0);
}

TEST(Process, KillsAChildThatOutlivesItsTimeout) {
    auto request = probe({"sleep", "30000"});
    // The gap between 200 ms and the 30 s sleep leaves no doubt that the timeout ended the child.
    request.timeout = std::chrono::milliseconds(200);
    const auto result = run(request);
    EXPECT_TRUE(result.timed_out);
}

TEST(Process, ClosedPipeMakesTheChildsWritesFail) {
    auto request = probe({"write-stdout"});
    request.stdout_mode = e2e::StdoutMode::ClosedPipe;
    const auto result = run(request);
#ifdef _WIN32
    // Windows has no SIGPIPE, so the write returns an error and the probe reports it with its own
    // status.
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err, "write failed\n");
#else
    // The child starts with the default disposition of SIGPIPE, whatever the parent set.
    ASSERT_TRUE(result.signal.has_value());
    EXPECT_EQ(*result.signal, SIGPIPE);
#endif
}

TEST(Process, RedirectsStandardOutputToAFile) {
    const e2e::TempDir dir;
    auto request = probe({"args", "into a file"});
    request.stdout_mode = e2e::StdoutMode::File;
    // The directory object is declared first and lives to the end of the test, so the file is
    // still there when it is read back.
    request.stdout_file = dir.path() / "out.txt";
    const auto result = run(request);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(e2e::read_file(request.stdout_file), "[into a file]\n");
}

TEST(Process, ReportsAProgramThatCannotStart) {
    e2e::ProcessRequest request;
    request.program = e2e::own_executable_directory() / "no_such_program";
    const auto result = e2e::run_process(request);
#ifdef _WIN32
    EXPECT_FALSE(result.has_value());
#else
    // posix_spawn may report the failure itself or let the child exit with status 127.
    EXPECT_TRUE(!result.has_value() || result->status == 127);
#endif
}

TEST(Process, FindsSiblingExecutablesNextToItself) {
    const auto probe_path = e2e::sibling_executable("e2e_probe");
    EXPECT_EQ(probe_path.parent_path(), e2e::own_executable_directory());
    // The probe must be built next to this test, or the other tests have nothing to run.
    EXPECT_TRUE(std::filesystem::exists(probe_path)) << probe_path;
}

} // namespace
