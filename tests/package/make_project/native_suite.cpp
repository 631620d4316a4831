// A suite on the runner's own interface, built from the pkg-config file test_runner.
#include "test_runner/test_runner.hpp"

#include <cstdio>
#include <thread>

TR_TEST(prints_from_a_thread) {
    std::printf("printf\n");
    std::thread([] { std::printf("printf in a thread\n"); }).join();
    TR_ASSERT_EQ(1 + 1, 2);
}

TR_TEST_IGNORED(talks_to_a_real_server, "needs a network") {}

TR_MAIN()
