/*
 * Checks that threads started inside a test case write to that case's capture buffer and report to
 * its failures record. The InsideACase fixture puts both in scope on the test's own thread, and
 * each of its tests then starts a thread by some means and looks at the buffer and the record
 * after it has ended. Waiting for the thread first is needed, as it makes the output complete
 * before it is read.
 */
#include "test_runner/run/thread_inheritance.hpp"

#include "test_runner/run/capture.hpp"
#include "test_runner/checks/checks.hpp"

#include <gtest/gtest.h>

#include <future>
#include <iostream>
#include <memory>
#include <pthread.h>
#include <stdexcept>
#include <thread>

namespace {

using test_runner::CaptureBuffer;
using test_runner::CaptureScope;
using test_runner::ThreadFailures;
using test_runner::ThreadFailuresScope;

// The state a case's worker sets up: a capture buffer and a failures record in scope.
class InsideACase : public ::testing::Test {
protected:
    // The body runs after the members below are initialized, so the scopes are already open when
    // the hooks are installed. A new fixture is built for each test, so both install functions
    // must bear repeated calls in one process.
    InsideACase() {
        test_runner::install_output_redirection();
        test_runner::install_thread_inheritance();
    }

    // Declaration order matters: the scopes are built from the two pointers, so these must come
    // first. Destruction runs in reverse and closes the scopes before the fixture lets go of its
    // pointers.
    std::shared_ptr<CaptureBuffer> buffer = std::make_shared<CaptureBuffer>();
    std::shared_ptr<ThreadFailures> failures =
        std::make_shared<ThreadFailures>(test_runner::PanicLocation{"src/case.cpp", 7, 1});
    CaptureScope capture{buffer};
    ThreadFailuresScope failure_scope{failures};
};

// The first thread is joined before the task starts, which fixes the order of the two lines. It
// also shows that std::cout and std::cerr end up in the same buffer.
TEST_F(InsideACase, PlainThreadsShareTheBufferAndTheRecord) {
    std::thread([this] {
        EXPECT_EQ(test_runner::current_capture_target(), buffer);
        EXPECT_EQ(test_runner::current_thread_failures(), failures);
        std::cout << "from a std::thread\n";
    }).join();
    std::async(std::launch::async, [] { std::cerr << "from a task\n"; }).get();
    EXPECT_EQ(buffer->contents(), "from a std::thread\nfrom a task\n");
    EXPECT_FALSE(failures->first());
}

TEST_F(InsideACase, APanicEndsOnlyItsThreadAndIsRecorded) {
    std::thread([] {
        TR_PANIC("boom in a thread");
        std::cout << "never printed\n";
    }).join();
    const auto first = failures->first();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text, "boom in a thread");
    EXPECT_NE(buffer->contents().find("boom in a thread\n"), std::string::npos);
    EXPECT_EQ(buffer->contents().find("never printed"), std::string::npos);
}

// An exception leaving a thread function would normally end the process through std::terminate. It
// carries no source position, so the report uses the one the fixture gave to the failures record,
// src/case.cpp:7:1.
TEST_F(InsideACase, AnEscapingExceptionIsReportedAtTheCaseAndRecorded) {
    std::jthread([] { throw std::runtime_error("thrown in a thread"); }).join();
    const auto first = failures->first();
    ASSERT_TRUE(first);
    // A std::exception carries its what() as the panic text, as in the case's own thread.
    EXPECT_EQ(first->text, "thrown in a thread");
    EXPECT_EQ(first->type_name, "std::runtime_error");
    EXPECT_NE(buffer->contents().find(
                  "panicked at src/case.cpp:7:1:\n"
                  "uncaught exception of type std::runtime_error: thrown in a thread\n"),
              std::string::npos)
        << buffer->contents();
}

void* returns_its_argument(void* argument) {
    std::cout << "from a pthread\n";
    return argument;
}

// The start function's return value must still reach pthread_join unchanged, so the address of a
// local serves as a recognizable result.
TEST_F(InsideACase, PthreadsKeepTheirResult) {
    int value = 0;
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, nullptr, &returns_its_argument, &value), 0);
    void* result = nullptr;
    pthread_join(thread, &result);
    EXPECT_EQ(result, &value);
    EXPECT_EQ(buffer->contents(), "from a pthread\n");
}

#ifndef _WIN32
// The thread ends without returning from its start function, so nothing that relies on a normal
// return would run.
void* exits_early(void*) {
    std::cout << "before pthread_exit\n";
    pthread_exit(nullptr);
}

// Thread cancellation unwinds through the inheritance instead of counting as a failure.
TEST_F(InsideACase, PthreadExitIsNotAFailure) {
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, nullptr, &exits_early, nullptr), 0);
    pthread_join(thread, nullptr);
    EXPECT_EQ(buffer->contents(), "before pthread_exit\n");
    EXPECT_FALSE(failures->first());
}
#endif

// A plain TEST opens no scopes, so the hooks are installed but there is nothing to hand on, and
// both lookups must come back empty.
TEST(ThreadInheritance, ThreadsCreatedOutsideCasesInheritNothing) {
    test_runner::install_thread_inheritance();
    std::thread([] {
        EXPECT_FALSE(test_runner::current_capture_target());
        EXPECT_FALSE(test_runner::current_thread_failures());
    }).join();
}

} // namespace
