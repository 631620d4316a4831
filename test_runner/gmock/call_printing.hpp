#pragma once

// How a mock call shows in reports: the arguments as a tuple "(1, "text")", with the address
// of those passed by reference ("@0x7ffd... "text""), and the result after "Returns: ".

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace testing {
namespace internal {

template <class T, bool = std::is_reference<T>::value> struct CallValuePrinter {
    static void print(const typename std::remove_reference<T>::type& value, std::ostream* os) {
        *os << ::testing::PrintToString(value);
    }
};
template <class T> struct CallValuePrinter<T, true> {
    static void print(const typename std::remove_reference<T>::type& value, std::ostream* os) {
        *os << "@" << static_cast<const void*>(std::addressof(value)) << " "
            << ::testing::PrintToString(value);
    }
};

template <class... Args, std::size_t... I>
void print_arguments_impl(const std::tuple<Args...>& args, std::ostream* os,
                          std::index_sequence<I...>) {
    *os << "(";
    const int ignored[] = {0, (*os << (I == 0 ? "" : ", "),
                               CallValuePrinter<Args>::print(std::get<I>(args), os), 0)...};
    (void)ignored;
    (void)args;
    *os << ")";
}

// Declared argument types decide whether an address is shown.
template <class... Args> void print_arguments(const std::tuple<Args...>& args, std::ostream* os) {
    print_arguments_impl(args, os, std::index_sequence_for<Args...>());
}

inline void print_explanation_if_not_empty(const std::string& explanation, std::ostream* os) {
    if (!explanation.empty()) {
        *os << ", " << explanation;
    }
}

} // namespace internal
} // namespace testing
