// Every case that runs prints the greeting it finds in its working directory.

#include "test_runner/test_runner.hpp"

#include <fstream>
#include <iostream>
#include <string>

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
    TR_PANIC("negative size: -1");
}

TR_TEST_IGNORED(talks_to_a_real_server, "needs a network") { print_greeting(); }

TR_MAIN()
