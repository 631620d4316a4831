// first error: TR_ASSERT_EQ(a, b, ...) needs the two values to compare
#include "test_runner/test_runner.hpp"

TR_TEST(equal) { TR_ASSERT_EQ(1); }

TR_MAIN()
