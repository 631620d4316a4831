/*
 * One case compares joined strings; another is ignored with a reason.
 */
#include "test_runner/test_runner.hpp"

#include <string>

TR_TEST(joins_texts) { TR_ASSERT_EQ(std::string("ab") + "cd", "abcd"); }

TR_TEST_IGNORED(talks_to_a_real_server, "needs a network") {}

TR_MAIN()
