// first error: TR_CHECK_NEAR(a, b, tol, ...) needs the two values and the tolerance
#include "test_runner/test_runner.hpp"

TR_TEST(near) { TR_CHECK_NEAR(1.0, 1.5); }

TR_MAIN()
