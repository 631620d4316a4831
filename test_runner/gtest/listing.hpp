#pragma once

// GoogleTest's listing (--gtest_list_tests): each suite once, as "Suite.", followed by its cases
// indented by two spaces, with the type and value parameters as comments, the form that
// CMake's GoogleTest module and other tools read.

#include <string>
#include <vector>

namespace testing::detail {

struct ListedCase {
    std::string suite;
    std::string name;
    std::string type_param;  // empty when the suite is not typed
    std::string value_param; // empty when the case has no value parameter
};

// The listing of the cases, in their order: a suite's heading before its first case; a suite
// whose cases are not all together gets a heading each time it starts again.
std::string gtest_listing(const std::vector<ListedCase>& cases);

} // namespace testing::detail
