#include "test_runner/run/thread_identity.hpp"

#include "test_runner/platform/platform.hpp"

#include <utility>

namespace test_runner {

namespace {
// Trivially destructible on purpose, like every thread-local of the runner: with mingw-w64's
// emulated TLS, a thread-local's destructor runs after its storage has been freed.
thread_local std::optional<std::string_view> thread_label;
} // namespace

std::string_view current_thread_label() { return thread_label.value_or("<unnamed>"); }

void set_current_thread_label(std::string_view name) {
    thread_label = name;
    platform::set_current_thread_name(name);
}

ThreadLabelScope::ThreadLabelScope(std::string_view name)
    : previous_(std::exchange(thread_label, name)) {}

ThreadLabelScope::~ThreadLabelScope() { thread_label = previous_; }

} // namespace test_runner
