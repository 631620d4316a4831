#pragma once

// Work that a layer on top of the front end asks for when each case ends, on the case's own
// thread, after the fixture is destroyed and while the case's output and failures are still
// its own (gMock verifies there the expectations the case set on mocks that outlive it).

namespace testing::detail {

// Hooks must not throw; they are added once, typically during static initialisation.
void add_case_end_hook(void (*hook)());

// Runs the hooks in the order they were added.
void run_case_end_hooks() noexcept;

// Runs the hooks when it goes out of scope, however the case ends.
struct CaseEndScope {
    CaseEndScope() = default;
    CaseEndScope(const CaseEndScope&) = delete;
    CaseEndScope& operator=(const CaseEndScope&) = delete;
    ~CaseEndScope() { run_case_end_hooks(); }
};

} // namespace testing::detail
