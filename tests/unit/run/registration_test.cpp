/*
 * Checks that a case registry offers its cases both sorted by name and in the order they were
 * added. Cases enter directly through add_owned, or through a function given to add_later that
 * receives the registry itself.
 */
#include "test_runner/run/registration.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> names(test_runner::Registry registry) {
    std::vector<std::string> out;
    for (const test_runner::TestDescriptor& d : registry) {
        out.emplace_back(d.name);
    }
    return out;
}

// The sorted view never reorders the registration order, and both see cases added later.
TEST(CaseRegistry, KeepsTheRegistrationOrderBesideTheNameOrder) {
    test_runner::CaseRegistry registry;
    for (const char* name : {"b::two", "a::one", "b::one"}) {
        registry.add_owned({}, name);
    }
    EXPECT_EQ(names(registry.cases()), (std::vector<std::string>{"a::one", "b::one", "b::two"}));
    EXPECT_EQ(names(registry.cases_in_registration_order()),
              (std::vector<std::string>{"b::two", "a::one", "b::one"}));
    // Both views have been read by now, so this covers a case that arrives after the sorted view
    // was first asked for.
    registry.add_later([](test_runner::CaseRegistry& self) { self.add_owned({}, "a::later"); });
    EXPECT_EQ(names(registry.cases_in_registration_order()),
              (std::vector<std::string>{"b::two", "a::one", "b::one", "a::later"}));
    EXPECT_EQ(names(registry.cases()),
              (std::vector<std::string>{"a::later", "a::one", "b::one", "b::two"}));
}

} // namespace
