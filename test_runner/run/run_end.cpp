/*
 * Keeps the added hooks in one function-local static list, built on first use, and later calls
 * them in turn, moving the failures they return into one combined list.
 */
#include "test_runner/run/run_end.hpp"

namespace test_runner {

namespace {
std::vector<RunEndHook>& hooks() {
    static std::vector<RunEndHook> added;
    return added;
}
} // namespace

void add_run_end_hook(RunEndHook hook) { hooks().push_back(std::move(hook)); }

std::vector<RunEndFailure> run_end_hooks() {
    std::vector<RunEndFailure> failures;
    for (const auto& hook : hooks()) {
        for (RunEndFailure& failure : hook()) {
            failures.push_back(std::move(failure));
        }
    }
    return failures;
}

} // namespace test_runner
