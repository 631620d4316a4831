#pragma once

#include "test_runner/platform/platform.hpp"

#include <cstddef>
#include <string>

namespace test_runner {

// Reserves room for text that is about to be filled. A large buffer that moves to new storage
// asks for huge pages for its untouched part: filling fresh memory costs its page faults more
// than its copies, and huge pages take a fraction of them.
inline void reserve_for_filling(std::string& text, std::size_t capacity) {
    if (capacity <= text.capacity()) {
        return;
    }
    const std::size_t kept = text.size();
    text.reserve(capacity);
    constexpr std::size_t large = std::size_t{4} << 20;
    if (text.capacity() >= large) {
        platform::advise_huge_pages(text.data() + kept, text.capacity() - kept);
    }
}

} // namespace test_runner
