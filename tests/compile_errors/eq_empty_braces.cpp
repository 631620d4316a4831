// first error: TR_ASSERT_EQ: a braced list such as {} or {1, 2} cannot be a macro argument
#include "test_runner/test_runner.hpp"

#include <vector>

TR_TEST(empty) {
    const std::vector<int> v;
    TR_ASSERT_EQ(v, {});
}

TR_MAIN()
