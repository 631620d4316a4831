#pragma once

// GoogleTest's fixtures and the cases they become on this runner: testing::Test with its
// per-case and per-suite set-up and tear-down, global environments, and the registration that
// TEST and TEST_F expand to. Written in C++14: suites include this at their own standard;
// the runner's side of a case is in fixture_case.hpp.

#include "test_runner/gtest/source_place.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace testing {

class Test;
class TestInfo;

namespace detail {
// Records a property of the running case for the reports that show it (GoogleTest's JSON
// and XML); a reserved key fails the case at the caller's place instead.
void record_property(const std::string& key, const std::string& value, const SourcePlace& where);
struct SuiteState;
class FixtureCase;
using TestFactory = Test* (*)();
template <class T> Test* make_test() { return new T(); }
} // namespace detail

// The base of every fixture. A fresh object runs each case on the case's own thread:
// constructor, SetUp, the body, TearDown, destructor.
class Test {
public:
    virtual ~Test();

    // Once per suite: before its first case starts and after the run's last case ended.
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {}
    static void SetUpTestCase() {}
    static void TearDownTestCase() {}

    // About the running case, on its own thread.
    static bool HasFatalFailure();
    static bool HasNonfatalFailure();
    static bool HasFailure();
    static bool IsSkipped();

    // A key and value for the running case's entry in GoogleTest's JSON and XML reports; a
    // later value for a key replaces the earlier one. Outside a case's SetUp, body and TearDown
    // (a suite's or an environment's set-up) nothing is recorded.
    static void RecordProperty(const std::string& key, const std::string& value,
                               GTEST_DETAIL_CALLER_PARAMETERS) {
        detail::record_property(key, value, GTEST_DETAIL_CALLER_VALUE);
    }
    static void RecordProperty(const std::string& key, std::int64_t value,
                               GTEST_DETAIL_CALLER_PARAMETERS) {
        detail::record_property(key, std::to_string(value), GTEST_DETAIL_CALLER_VALUE);
    }

protected:
    Test();
    virtual void SetUp();
    virtual void TearDown();

private:
    virtual void TestBody() = 0;
    friend class detail::FixtureCase;
};

// Set up before the first case of a run and torn down at its end (AddGlobalTestEnvironment).
class Environment {
public:
    virtual ~Environment() = default;
    virtual void SetUp() {}
    virtual void TearDown() {}
};

// Registers an environment (the front end owns it) to be set up when RUN_ALL_TESTS starts.
Environment* AddGlobalTestEnvironment(Environment* environment);

// The names of the running case as GoogleTest gives them.
class TestInfo {
public:
    TestInfo(std::string suite, std::string name, std::string type_param, std::string value_param);
    const char* test_suite_name() const { return suite_.c_str(); }
    const char* test_case_name() const { return suite_.c_str(); }
    const char* name() const { return name_.c_str(); }
    const char* type_param() const { return type_param_.empty() ? nullptr : type_param_.c_str(); }
    const char* value_param() const {
        return value_param_.empty() ? nullptr : value_param_.c_str();
    }
    // Suite.Name, the form that --gtest_filter patterns match.
    std::string full_name() const { return suite_ + "." + name_; }
    // Every case that is registered runs unless the runner's selection leaves it out.
    bool should_run() const { return true; }

private:
    std::string suite_;
    std::string name_;
    std::string type_param_;
    std::string value_param_;
};

// The small part of GoogleTest's UnitTest that suites read.
class UnitTest {
public:
    static UnitTest* GetInstance();
    // The case running on the calling thread; null outside every case.
    const TestInfo* current_test_info() const;
    // GoogleTest's seed: --gtest_random_seed (or, when it is 0, the time in milliseconds)
    // folded into 1..99999, fixed when the run starts.
    int random_seed() const;
    int Run();
};

namespace detail {

// What one suite shares between its cases (its once-only set-up and its tear-down), and one
// GoogleTest case as a case of this runner: both are the runner's, in fixture_case.hpp.
struct SuiteState;
class FixtureCase;
// Makes the fixture object of one case (and sets what the case reads, such as its parameter).
using CaseFactory = std::function<Test*()>;

// The suite's state for its set-up and tear-down functions; null when both do nothing.
SuiteState* suite_state(const char* suite, void (*set_up)(), void (*tear_down)());

// Derives from the fixture to reach its suite functions, which fixtures often make protected.
template <class Fixture> struct SuiteFunctions : Fixture {
    static SuiteState* state(const char* suite) {
        void (*set_up)() = &SuiteFunctions::SetUpTestSuite;
        if (set_up == &Test::SetUpTestSuite) {
            set_up = &SuiteFunctions::SetUpTestCase;
        }
        void (*tear_down)() = &SuiteFunctions::TearDownTestSuite;
        if (tear_down == &Test::TearDownTestSuite) {
            tear_down = &SuiteFunctions::TearDownTestCase;
        }
        if (set_up == &Test::SetUpTestCase) {
            set_up = nullptr;
        }
        if (tear_down == &Test::TearDownTestCase) {
            tear_down = nullptr;
        }
        return suite_state(suite, set_up, tear_down);
    }
};

template <class Fixture> SuiteState* suite_state_of(const char* suite) {
    return SuiteFunctions<Fixture>::state(suite);
}

// Adds one case named suite::name (GoogleTest's Suite.Name); DISABLED_ cases are ignored.
void add_case(std::string name, TestInfo info, CaseFactory make, SuiteState* suite,
              SourcePlace where, std::size_t name_offset);

void add_simple_case(const char* suite, const char* name, TestFactory make,
                     SuiteState* (*state)(const char*), SourcePlace where);

template <class Fixture, class Case>
bool register_test(const char* suite, const char* name, SourcePlace where) {
    // Only the pieces that depend on the types are made here: a suite of thousands of cases
    // compiles as fast as the registration call itself.
    add_simple_case(suite, name, &make_test<Case>, &suite_state_of<Fixture>, where);
    return true;
}

// Work run when RUN_ALL_TESTS starts, before the cases are collected (parameterised suites).
void add_deferred_registration(void (*registration)());

} // namespace detail

} // namespace testing
