#pragma once

// How the matchers show a value (as GoogleTest's printer does), and the "(of type int)" that
// follows a printed value when its type's name is short enough to help.

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <ostream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace testing {
namespace detail {

// A value as gMock shows it: the front end's printer is GoogleTest's.
template <class T> std::string value_text(const T& value) { return PrintToString(value); }

// A type's name with std::__cxx11:: shortened to std::.
std::string gmock_type_name(std::string name);
// " (of type int)", or nothing when the name is long and templated.
std::string of_type_text(const std::string& type_name);

} // namespace detail
} // namespace testing
