// Suites and environments that end unusually: a suite whose set-up skips, tear-downs that fail
// or throw, and an environment whose set-up or tear-down fails (ENDINGS_ENVIRONMENT selects).

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

// getenv returns null for an unset variable, and a std::string must not be built from null. An
// unset variable selects none of the failing modes.
std::string environment_mode() {
    const char* mode = std::getenv("ENDINGS_ENVIRONMENT");
    return mode != nullptr ? mode : "";
}

// Reads the mode anew in both hooks, so one binary can show a failed set-up, a failed tear-down or
// a tear-down that throws.
class Ending : public testing::Environment {
public:
    void SetUp() override {
        if (environment_mode() == "set_up_fails") {
            FAIL() << "the environment is not ready";
        }
    }
    void TearDown() override {
        if (environment_mode() == "tear_down_fails") {
            ADD_FAILURE() << "the environment did not tear down";
        } else if (environment_mode() == "tear_down_throws") {
            throw std::runtime_error("the environment threw");
        }
    }
};
testing::Environment* const ending = testing::AddGlobalTestEnvironment(new Ending);

class SkippedSuite : public testing::Test {
protected:
    // The skip happens before any case of the suite starts. The bodies print their names, so the
    // output would show if one ran regardless.
    static void SetUpTestSuite() { GTEST_SKIP() << "the suite does not apply"; }
};
TEST_F(SkippedSuite, First) { std::cout << "body of First\n"; }
TEST_F(SkippedSuite, Second) { std::cout << "body of Second\n"; }
TEST_F(SkippedSuite, Third) { std::cout << "body of Third\n"; }

class FailingTearDown : public testing::Test {
protected:
    // The only case has already passed when this failure is raised, so it belongs to the suite and
    // not to a case.
    static void TearDownTestSuite() { ADD_FAILURE() << "the suite did not tear down"; }
};
TEST_F(FailingTearDown, Passes) {}

class ThrowingTearDown : public testing::Test {
protected:
    // Here the tear-down leaves by an exception, which the runner has to catch to go on to the
    // next suite.
    static void TearDownTestSuite() { throw std::runtime_error("the suite threw"); }
};
TEST_F(ThrowingTearDown, Passes) {}

// Has no fixture and nothing to fail, which leaves the environment as the only influence on its
// run.
TEST(Plain, Passes) {}

} // namespace
