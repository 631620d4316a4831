// GoogleTest suites written for a serial runner: the cases of one suite share a fixed file
// and must never run at the same time, while different suites may; a suite and a case marked
// to run alone find nothing beside them. Each case counts itself in while it runs.

#include <gtest/gtest.h>
#include <gtest/test_runner_marks.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::atomic<int> running{0};
std::atomic<int> alone_running{0};
std::mutex suites_mutex;
std::map<std::string, int> running_in_suite;

void linger() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

// Counts the case in, in its suite and in the process, for its lifetime.
class Counted : public testing::Test {
protected:
    void SetUp() override {
        ++running;
        const std::lock_guard lock(suites_mutex);
        in_suite_ = ++running_in_suite[suite()];
    }
    void TearDown() override {
        {
            const std::lock_guard lock(suites_mutex);
            --running_in_suite[suite()];
        }
        --running;
    }
    static std::string suite() {
        return testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
    }
    int in_suite_ = 0;
};

// Two suites that must overlap: each waits until a case of the other one runs.
std::mutex meeting_mutex;
std::condition_variable meeting;
int arrived = 0;

bool meet() {
    std::unique_lock lock(meeting_mutex);
    ++arrived;
    meeting.notify_all();
    return meeting.wait_for(lock, std::chrono::seconds(10), [] { return arrived >= 2; });
}

} // namespace

// Shares a fixed path between its cases.
class Database : public Counted {};
TEST_F(Database, Opens) {
    EXPECT_EQ(in_suite_, 1) << "another case of the suite ran at the same time";
    linger();
}
TEST_F(Database, Migrates) {
    EXPECT_EQ(in_suite_, 1) << "another case of the suite ran at the same time";
    linger();
}
TEST_F(Database, Closes) {
    EXPECT_EQ(in_suite_, 1) << "another case of the suite ran at the same time";
    linger();
}

class LockFile : public Counted {};
TEST_F(LockFile, Takes) {
    EXPECT_EQ(in_suite_, 1) << "another case of the suite ran at the same time";
    linger();
}
TEST_F(LockFile, Releases) {
    EXPECT_EQ(in_suite_, 1) << "another case of the suite ran at the same time";
    linger();
}

// Counts the process's open files: nothing else may run.
class OpenFiles : public Counted {};
TEST_RUNNER_SUITE_RUNS_ALONE(OpenFiles);
TEST_F(OpenFiles, CountsBefore) {
    ++alone_running;
    EXPECT_EQ(running.load(), 1) << "a case ran beside this one";
    linger();
    EXPECT_EQ(running.load(), 1) << "a case ran beside this one";
    --alone_running;
}
TEST_F(OpenFiles, CountsAfter) {
    ++alone_running;
    EXPECT_EQ(running.load(), 1) << "a case ran beside this one";
    linger();
    EXPECT_EQ(running.load(), 1) << "a case ran beside this one";
    --alone_running;
}

class WorkingDirectory : public Counted {};
TEST_RUNNER_CASE_RUNS_ALONE(WorkingDirectory, Changes);
TEST_F(WorkingDirectory, Changes) {
    ++alone_running;
    EXPECT_EQ(running.load(), 1) << "a case ran beside this one";
    linger();
    EXPECT_EQ(running.load(), 1) << "a case ran beside this one";
    --alone_running;
}
TEST_F(WorkingDirectory, Reads) {
    EXPECT_EQ(alone_running.load(), 0) << "a case that runs alone ran beside this one";
    linger();
}

// Different suites run at the same time.
TEST(Left, MeetsRight) { EXPECT_TRUE(meet()) << "no case of another suite ran beside this one"; }
TEST(Right, MeetsLeft) { EXPECT_TRUE(meet()) << "no case of another suite ran beside this one"; }
