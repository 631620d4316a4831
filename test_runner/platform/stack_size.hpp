#pragma once

// Sizing of the thread stacks the runner asks for: plain arithmetic, no system call, so that
// the edge cases near the top of size_t can be tested anywhere.

#include <cstddef>
#include <limits>
#include <optional>

namespace test_runner::platform {

struct StackSize {
    std::size_t usable = 0; // what the thread gets: whole pages, at least the system's minimum
    std::size_t mapped = 0; // usable plus one guard page below it

    friend bool operator==(const StackSize&, const StackSize&) = default;
};

// The stack for a request of `requested` bytes, with pages of `page` bytes and the smallest
// stack the system accepts; nothing when rounding up to a page or adding the guard page does
// not fit in a size_t, so that a request near the top never wraps to a tiny stack.
constexpr std::optional<StackSize> stack_size_for(std::size_t requested, std::size_t page,
                                                  std::size_t minimum) {
    constexpr std::size_t largest = std::numeric_limits<std::size_t>::max();
    const std::size_t wanted = requested < minimum ? minimum : requested;
    if (page == 0 || wanted > largest - (page - 1)) {
        return std::nullopt;
    }
    const std::size_t usable = (wanted + (page - 1)) / page * page;
    if (usable > largest - page) {
        return std::nullopt;
    }
    return StackSize{usable, usable + page};
}

} // namespace test_runner::platform
