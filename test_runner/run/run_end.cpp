#include "test_runner/run/run_end.hpp"

#include <vector>

namespace test_runner {

namespace {
std::vector<std::function<bool()>>& hooks() {
    static std::vector<std::function<bool()>> added;
    return added;
}
} // namespace

void add_run_end_hook(std::function<bool()> hook) { hooks().push_back(std::move(hook)); }

bool run_end_hooks() {
    bool all_succeeded = true;
    for (const auto& hook : hooks()) {
        all_succeeded = hook() && all_succeeded;
    }
    return all_succeeded;
}

} // namespace test_runner
