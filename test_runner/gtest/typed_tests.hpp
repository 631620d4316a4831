#pragma once

// Type-parameterised suites: TYPED_TEST over a type list, and TYPED_TEST_P patterns that an
// instantiation registers for its own type list. Each type of the list is a suite of its own
// (GoogleTest's Suite/0, Suite/1...). Written in C++14: suites include this at their own
// standard.

#include "test_runner/gtest/test_case.hpp"
#include "test_runner/gtest/type_name.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace testing {

template <class... Ts> struct Types {};

namespace detail {

template <class T> struct TypeList { using type = Types<T>; };
template <class... Ts> struct TypeList<Types<Ts...>> { using type = Types<Ts...>; };
template <class T> using TypeListOf = typename TypeList<T>::type;

// The name GoogleTest gives the type at an index of a list: the index itself.
struct DefaultTypeNames {
    template <class T> static std::string GetName(int index) { return std::to_string(index); }
};

template <template <class> class... Cases> struct Templates {};

// The names of REGISTER_TYPED_TEST_SUITE_P's list, split at its commas.
std::vector<std::string> split_names(const char* names);

template <class Names, class T>
void add_typed(const std::string& prefix, const char* suite, const std::string& name, int index,
               TestFactory make, SuiteState* (*state)(const char*), SourcePlace where) {
    const std::string type_name = Names::template GetName<T>(index);
    const std::string gtest_suite =
        (prefix.empty() ? std::string() : prefix + "/") + suite + "/" + type_name;
    std::string runner_name = prefix.empty() ? std::string() : prefix + "::";
    runner_name += std::string(suite) + "::" + type_name + "::" + name;
    add_case(std::move(runner_name),
             TestInfo(gtest_suite, name, ::testing::detail::type_name<T>(), {}), make,
             state(gtest_suite.c_str()), where, 11);
}

template <template <class> class Case, class Names, class... Ts>
bool register_typed_test(Types<Ts...>, const char* suite, const char* name, SourcePlace where) {
    int index = 0;
    const int expand[] = {0, (add_typed<Names, Ts>({}, suite, name, index++, &make_test<Case<Ts>>,
                                                   &suite_state_of<Case<Ts>>, where),
                              0)...};
    static_cast<void>(expand);
    return true;
}

// The patterns of one type of the list, in the order REGISTER_TYPED_TEST_SUITE_P names them.
template <class Names, class T, template <class> class... Cases>
void add_typed_patterns(const char* prefix, const char* suite,
                        const std::vector<std::string>& names, int index, SourcePlace where) {
    std::size_t n = 0;
    const int expand[] = {
        0, (add_typed<Names, T>(prefix, suite, names.at(n++), index, &make_test<Cases<T>>,
                                &suite_state_of<Cases<T>>, where),
            0)...};
    static_cast<void>(expand);
}

template <class Names, template <class> class... Cases, class... Ts>
bool register_typed_pattern(Templates<Cases...>, Types<Ts...>, const char* prefix,
                            const char* suite, const char* names, SourcePlace where) {
    const std::vector<std::string> split = split_names(names);
    int index = 0;
    const int expand[] = {
        0, (add_typed_patterns<Names, Ts, Cases...>(prefix, suite, split, index++, where), 0)...};
    static_cast<void>(expand);
    return true;
}

} // namespace detail

} // namespace testing
