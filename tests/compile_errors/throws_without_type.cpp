// first error: TR_ASSERT_THROWS(e, T, ...) needs the expression and the exception type
#include "test_runner/test_runner.hpp"

TR_TEST(throws) { TR_ASSERT_THROWS(throw 1); }

TR_MAIN()
