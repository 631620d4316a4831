// std: -std=c++20
// first error: test_runner needs C++23
#include "test_runner/test_runner.hpp"

TR_TEST(adds) { TR_ASSERT_EQ(1 + 1, 2); }

TR_MAIN()
