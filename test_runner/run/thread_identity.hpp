#pragma once

#include <optional>
#include <string_view>

namespace test_runner {

// The name that failure reports show for the calling thread: a worker's case name, "main" for
// the runner's thread, "<unnamed>" for threads nobody named.
std::string_view current_thread_label();

// Names the calling thread for failure reports and for the system. The name is not copied: it
// must outlive the thread (case names live as long as their registry).
void set_current_thread_label(std::string_view name);

// Names the calling thread for the scope's lifetime, then restores the previous name.
class ThreadLabelScope {
public:
    explicit ThreadLabelScope(std::string_view name);
    ~ThreadLabelScope();
    ThreadLabelScope(const ThreadLabelScope&) = delete;
    ThreadLabelScope& operator=(const ThreadLabelScope&) = delete;

private:
    std::optional<std::string_view> previous_;
};

} // namespace test_runner
