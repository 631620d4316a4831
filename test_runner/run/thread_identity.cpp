#include "test_runner/run/thread_identity.hpp"

#include "test_runner/platform/platform.hpp"

#include <optional>

namespace test_runner {

namespace {
thread_local std::optional<std::string> thread_label;
} // namespace

std::string_view current_thread_label() {
    return thread_label ? std::string_view(*thread_label) : std::string_view("<unnamed>");
}

void set_current_thread_label(std::string_view name) {
    thread_label = std::string(name);
    platform::set_current_thread_name(name);
}

ThreadLabelScope::ThreadLabelScope(std::string_view name)
    : previous_(thread_label.value_or(std::string())), had_label_(thread_label.has_value()) {
    thread_label = std::string(name);
}

ThreadLabelScope::~ThreadLabelScope() {
    if (had_label_) {
        thread_label = previous_;
    } else {
        thread_label.reset();
    }
}

} // namespace test_runner
