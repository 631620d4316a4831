#pragma once

// What the front end knows about the case running on the calling thread: its GoogleTest
// names and whether its checks failed or it skipped, for Test::HasFailure and friends.

#include <string>

namespace testing {
class TestInfo;
}

namespace testing::detail {

void note_failure(bool fatal);
void note_skip();
// A skip that did not unwind (a suite built without exceptions): the case ends as skipped with
// the reason once its body has returned.
void note_pending_skip(std::string reason);
// The message of the case's first failed check, which its reports give as the failure's.
void note_first_failure(std::string message);

struct CaseState {
    const TestInfo* info = nullptr;
    bool fatal_failure = false;
    unsigned fatal_failures = 0;
    bool nonfatal_failure = false;
    bool skipped = false;
    bool skip_pending = false;
    std::string* pending_skip_reason = nullptr; // owned by the running case
    std::string* first_failure = nullptr;       // owned by the running case
    bool in_shared_set_up = false;              // an environment's or the suite's set-up is running
};

// The calling thread's state (a trivially destructible thread-local).
CaseState& case_state();

} // namespace testing::detail
