// Every case that runs prints the greeting it finds in its working directory. The expected
// panic comes from a plain std::thread: it reaches the case only when the installed runner
// sees the suite's thread creation.

#include "test_runner/test_runner.hpp"

#include <fstream>
#include <iostream>
#include <string>
#include <thread>

namespace {

void print_greeting() {
    std::ifstream file("greeting.txt");
    std::string greeting;
    std::cout << "greeting: " << (std::getline(file, greeting) ? greeting : "none") << "\n";
}

} // namespace

TR_TEST(reads_the_greeting) { print_greeting(); }

TR_TEST_SHOULD_PANIC(rejects_a_negative_size, "negative size") {
    print_greeting();
    std::thread([] { TR_PANIC("negative size: -1"); }).join();
}

TR_TEST_IGNORED(talks_to_a_real_server, "needs a network") { print_greeting(); }

TR_MAIN()
