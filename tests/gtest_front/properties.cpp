// Properties that GoogleTest refuses, or that a case records from a thread it started, built on
// this runner and on the real GoogleTest: the end-to-end tests compare the two JSON reports.

#include <gtest/gtest.h>

#include <thread>

TEST(Properties, AReservedKeyFailsTheCase) {
    RecordProperty("name", "refused");
    RecordProperty("kept", "yes");
}
TEST(Properties, FromAThreadOfTheCase) {
    std::thread([] { testing::Test::RecordProperty("from_thread", 7); }).join();
}
