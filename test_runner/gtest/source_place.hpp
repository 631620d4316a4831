#pragma once

// Where a check or a case is in the suite's source. From C++20 on std::source_location gives
// it; before, the compilers' built-ins do, as default arguments too. GCC has no built-in for
// the column before C++20: there the column is 1.

#include <cstdint>

#if __cplusplus >= 202002L && defined(__has_include)
#if __has_include(<source_location>)
#include <source_location>
#endif
#endif

namespace testing {
namespace detail {

struct SourcePlace {
    const char* file;
    std::uint32_t line;
    std::uint32_t column;
};

#if defined(__cpp_lib_source_location)
using CallerPlace = std::source_location;
inline SourcePlace place_of(const std::source_location& where) {
    return SourcePlace{where.file_name(), static_cast<std::uint32_t>(where.line()),
                       static_cast<std::uint32_t>(where.column())};
}
#define GTEST_DETAIL_CALLER_PLACE std::source_location::current()
#else
struct CallerPlace {
    const char* file;
    unsigned line;
    unsigned column;
};
inline SourcePlace place_of(const CallerPlace& where) {
    return SourcePlace{where.file, where.line, where.column};
}
#if defined(__clang__)
#define GTEST_DETAIL_CALLER_COLUMN static_cast<unsigned>(__builtin_COLUMN())
#else
#define GTEST_DETAIL_CALLER_COLUMN 1U
#endif
#define GTEST_DETAIL_CALLER_PLACE                                                                  \
    ::testing::detail::CallerPlace {                                                               \
        __builtin_FILE(), static_cast<unsigned>(__builtin_LINE()), GTEST_DETAIL_CALLER_COLUMN      \
    }
#endif

} // namespace detail
} // namespace testing

// The place of the macro that expands this.
#define GTEST_DETAIL_HERE ::testing::detail::place_of(GTEST_DETAIL_CALLER_PLACE)
