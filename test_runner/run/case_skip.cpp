#include "test_runner/run/case_skip.hpp"

#include <deque>
#include <mutex>

namespace test_runner {

void skip_case(std::string reason) {
    if (reason.empty()) {
        throw CaseSkipped({});
    }
    // Reports read ignore messages through views long after the case ended: keep the texts.
    static std::mutex mutex;
    static std::deque<std::string> reasons;
    std::string_view kept;
    {
        const std::lock_guard lock(mutex);
        kept = reasons.emplace_back(std::move(reason));
    }
    throw CaseSkipped(kept);
}

} // namespace test_runner
