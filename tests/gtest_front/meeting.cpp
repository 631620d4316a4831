// Two suites whose cases each wait for the other's to have started: they pass only when the
// suites run at the same time, in two workers. Outside the test that gives them the meeting
// place (FIXTURE_MEETING_DIR) they pass at once.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Says that `self` has started and waits, at most a minute, for `other` to have.
void meet(const char* self, const char* other) {
    const char* place = std::getenv("FIXTURE_MEETING_DIR");
    if (place == nullptr) {
        return;
    }
    const std::filesystem::path dir(place);
    std::ofstream(dir / self) << "here\n";
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!std::filesystem::exists(dir / other)) {
        ASSERT_LT(std::chrono::steady_clock::now(), until) << other << " never started";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

TEST(MeetFirst, WaitsForTheSecond) { meet("first", "second"); }
TEST(MeetSecond, WaitsForTheFirst) { meet("second", "first"); }
