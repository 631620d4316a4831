#pragma once

// What the front end knows about the case running on the calling thread: its GoogleTest
// names and whether its checks failed or it skipped, for Test::HasFailure and friends.

namespace testing {
class TestInfo;
}

namespace testing::detail {

void note_failure(bool fatal);
void note_skip();

struct CaseState {
    const TestInfo* info = nullptr;
    bool fatal_failure = false;
    bool nonfatal_failure = false;
    bool skipped = false;
};

// The calling thread's state (a trivially destructible thread-local).
CaseState& case_state();

} // namespace testing::detail
