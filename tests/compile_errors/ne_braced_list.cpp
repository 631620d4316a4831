// first error: TR_CHECK_NE: a braced list such as {} or {1, 2} cannot be a macro argument
#include "test_runner/test_runner.hpp"

#include <vector>

TR_TEST(differs) {
    const std::vector<int> v{1};
    TR_CHECK_NE(v, {1, 2});
}

TR_MAIN()
