/*
 * Shortens type names for matcher messages and decides which names are worth printing after a
 * value.
 */
#include "test_runner/gmock/value_text.hpp"

namespace testing::detail {

std::string gmock_type_name(std::string name) {
    // The library's inline namespace is noise in a failure message.
    const std::string inline_namespace = "std::__cxx11::";
    // The search resumes at the replacement itself, so a prefix formed there is still found.
    for (std::size_t at = name.find(inline_namespace); at != std::string::npos;
         at = name.find(inline_namespace, at)) {
        name.replace(at, inline_namespace.size(), "std::");
    }
    return name;
}

std::string of_type_text(const std::string& type_name) {
    const std::string name = gmock_type_name(type_name);
    // Plain names pass at any length, templated or function types only up to 20 characters after
    // shortening.
    if (name.size() <= 20 || name.find_first_of("<(") == std::string::npos) {
        return " (of type " + name + ")";
    }
    return {};
}

} // namespace testing::detail
