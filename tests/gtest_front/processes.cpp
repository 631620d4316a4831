// Suites written as GoogleTest runs them, one case at a time in one process: they share
// process-wide state with other suites, need a main thread's stack, and some end their
// process. In worker processes each passes or fails on its own.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// Sets one environment variable and reads it back, over and over: two suites that do this at
// once in one process see each other's values.
void own_the_variable(const char* value) {
    for (int i = 0; i < 20000; ++i) {
#ifdef _WIN32
        ::_putenv_s("FIXTURE_SHARED_VARIABLE", value);
#else
        ::setenv("FIXTURE_SHARED_VARIABLE", value, 1);
#endif
        const char* read = std::getenv("FIXTURE_SHARED_VARIABLE");
        ASSERT_TRUE(read != nullptr && std::string(read) == value) << "after " << i;
    }
}

[[gnu::noinline]] int recurse(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    return depth == 0 ? frame[0] : recurse(depth - 1) + frame[0];
}

int* volatile null_pointer = nullptr;

[[gnu::no_sanitize("undefined")]] void write_through_null() { *null_pointer = 42; }

long first_process = 0;

long process_id() {
#ifdef _WIN32
    return static_cast<long>(::_getpid());
#else
    return static_cast<long>(::getpid());
#endif
}

// Ends the process as a kill from outside does: no handler of the process runs.
void be_killed() {
#ifdef _WIN32
    ::TerminateProcess(::GetCurrentProcess(), 1);
#else
    std::raise(SIGKILL);
#endif
}

} // namespace

TEST(VariableOne, OwnsTheVariable) { own_the_variable("one"); }
TEST(VariableTwo, OwnsTheVariable) { own_the_variable("two"); }

// Six megabytes of frames: more than a thread's usual stack, less than a main thread's. On
// Windows a main thread has the executable's reserve, 2 MiB as mingw-w64 links it: one of them.
TEST(DeepStack, RecursesSixMegabytes) {
#ifdef _WIN32
    volatile int result = recurse(1024);
#else
    volatile int result = recurse(6 * 1024);
#endif
    (void)result;
}

TEST(SameProcess, First) { first_process = process_id(); }
TEST(SameProcess, Second) { EXPECT_EQ(first_process, process_id()); }

TEST(Crashes, Segfaults) { write_through_null(); }
TEST(Crashes, RunsOnAfterTheCrash) { SUCCEED(); }
TEST(Crashes, IsKilled) { be_killed(); }
TEST(Crashes, Exits) { std::exit(3); }
TEST(Crashes, PassesLast) { SUCCEED(); }
