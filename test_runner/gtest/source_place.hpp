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
inline SourcePlace place_of(const std::source_location& where) {
    return SourcePlace{where.file_name(), static_cast<std::uint32_t>(where.line()),
                       static_cast<std::uint32_t>(where.column())};
}
#endif

} // namespace detail
} // namespace testing

// The caller's place as trailing default parameters of a function, and its value inside the
// function. The built-ins give the caller's place only when each is a default argument itself.
#if defined(__cpp_lib_source_location)
#define GTEST_DETAIL_CALLER_PARAMETERS                                                             \
    std::source_location gtest_caller = std::source_location::current()
#define GTEST_DETAIL_CALLER_VALUE ::testing::detail::place_of(gtest_caller)
#define GTEST_DETAIL_HERE ::testing::detail::place_of(std::source_location::current())
#else
#if defined(__clang__)
#define GTEST_DETAIL_COLUMN_BUILTIN static_cast<std::uint32_t>(__builtin_COLUMN())
#else
#define GTEST_DETAIL_COLUMN_BUILTIN                                                                \
    std::uint32_t { 1 }
#endif
#define GTEST_DETAIL_CALLER_PARAMETERS                                                             \
    const char *gtest_file = __builtin_FILE(),                                                     \
               std::uint32_t gtest_line = static_cast<std::uint32_t>(__builtin_LINE()),            \
               std::uint32_t gtest_column = GTEST_DETAIL_COLUMN_BUILTIN
#define GTEST_DETAIL_CALLER_VALUE                                                                  \
    ::testing::detail::SourcePlace { gtest_file, gtest_line, gtest_column }
#define GTEST_DETAIL_HERE                                                                          \
    ::testing::detail::SourcePlace {                                                               \
        __FILE__, static_cast<std::uint32_t>(__LINE__), GTEST_DETAIL_COLUMN_BUILTIN                \
    }
#endif
