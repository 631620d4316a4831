/*
 * Turns a type into the text failure messages show: its demangled name, and a suffix that is left
 * out when the name is long and has template arguments or parentheses.
 */
#include "test_runner/gmock/value_text.hpp"

#include "test_runner/run/panic.hpp"

namespace testing::detail {

std::string type_name_of(const std::type_info& type) {
    std::string name = test_runner::demangled_type_name(type);
    // The library's inline namespace is noise in a failure message.
    const std::string inline_namespace = "std::__cxx11::";
    for (std::size_t at = name.find(inline_namespace); at != std::string::npos;
         at = name.find(inline_namespace, at)) {
        name.replace(at, inline_namespace.size(), "std::");
    }
    return name;
}

std::string of_type_text(const std::type_info& type) {
    const std::string name = type_name_of(type);
    // A long name without < or ( is still shown.
    if (name.size() <= 20 || name.find_first_of("<(") == std::string::npos) {
        return " (of type " + name + ")";
    }
    return {};
}

} // namespace testing::detail
