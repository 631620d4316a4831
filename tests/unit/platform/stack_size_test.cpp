#include "test_runner/platform/stack_size.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace {

using test_runner::platform::stack_size_for;
using test_runner::platform::StackSize;

constexpr std::size_t largest = std::numeric_limits<std::size_t>::max();
constexpr std::size_t kib = 1024;

struct Case {
    std::size_t requested;
    std::size_t page;
    std::size_t minimum;
    std::optional<StackSize> expected;
};

TEST(StackSize, RoundsToPagesAddsAGuardAndNeverWraps) {
    static_assert(sizeof(std::size_t) == 8);
    const Case cases[] = {
        {0, 4 * kib, 64 * kib, StackSize{64 * kib, 68 * kib}},
        {64 * kib + 1, 4 * kib, 64 * kib, StackSize{68 * kib, 72 * kib}},
        {2048 * kib, 4 * kib, 64 * kib, StackSize{2048 * kib, 2052 * kib}},
        {2048 * kib - 1, 4 * kib, 64 * kib, StackSize{2048 * kib, 2052 * kib}},
        // The largest stack whose guard page still fits.
        {largest - 8191, 4 * kib, 64 * kib, StackSize{largest - 8191, largest - 4095}},
        // Rounds up to the last page: no room left for the guard page.
        {largest - 8190, 4 * kib, 64 * kib, std::nullopt},
        {largest - 4095, 4 * kib, 64 * kib, std::nullopt}, // 18446744073709547520
        // Rounding up itself would pass the top.
        {largest - 4094, 4 * kib, 64 * kib, std::nullopt},
        {largest, 4 * kib, 64 * kib, std::nullopt}, // 18446744073709551615
        // Windows: 64 KiB allocation granularity.
        {largest - 131071, 64 * kib, 64 * kib, StackSize{largest - 131071, largest - 65535}},
        {largest - 131070, 64 * kib, 64 * kib, std::nullopt},
        {largest, 64 * kib, 64 * kib, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        EXPECT_EQ(stack_size_for(c.requested, c.page, c.minimum), c.expected);
    }
}

} // namespace
