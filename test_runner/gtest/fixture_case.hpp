#pragma once

// The runner's side of a GoogleTest case: the state one suite shares between its cases and the
// case body that runs a fixture. Inside the front end's library only (C++23).

#include "test_runner/gtest/test_case.hpp"
#include "test_runner/test_runner.hpp"

#include <mutex>
#include <string>

namespace testing::detail {

// What one suite shares between its cases: its once-only set-up and its tear-down.
struct SuiteState {
    void (*set_up)() = nullptr;
    void (*tear_down)() = nullptr;
    std::mutex mutex;
    bool set_up_done = false;
    std::string name;
    bool set_up_skipped = false; // GTEST_SKIP() in the set-up: every case of the suite skips
    std::string skip_reason;
};

// One GoogleTest case as a case of this runner.
class FixtureCase : public test_runner::CaseBody {
public:
    FixtureCase(TestInfo info, CaseFactory make, SuiteState* suite)
        : info_(std::move(info)), make_(std::move(make)), suite_(suite) {}
    test_runner::CaseReturn run() const override;
    const TestInfo& info() const { return info_; }

private:
    test_runner::CaseReturn run_fixture() const;

    TestInfo info_;
    CaseFactory make_;
    SuiteState* suite_;
};

} // namespace testing::detail
