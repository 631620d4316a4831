/*
 * Supplies the parts of typed-suite registration that do not depend on the suite's types: a type's
 * readable name, and the splitting of a pattern list into names.
 */
#include "test_runner/gtest/typed_tests.hpp"

#include "test_runner/test_runner.hpp"

#include <string_view>

namespace testing::detail {

std::string type_name_of(const std::type_info& type) {
    return test_runner::demangled_type_name(type);
}

std::vector<std::string> split_names(const char* text) {
    std::string_view names(text);
    std::vector<std::string> split;
    while (!names.empty()) {
        const auto comma = names.find(',');
        std::string_view name = names.substr(0, comma);
        while (!name.empty() && (name.front() == ' ' || name.front() == '\n')) {
            name.remove_prefix(1);
        }
        while (!name.empty() && (name.back() == ' ' || name.back() == '\n')) {
            name.remove_suffix(1);
        }
        // "A, B" gives "A" and "B"; an empty text gives no names, and a comma at the very end adds
        // none.
        split.emplace_back(name);
        if (comma == std::string_view::npos) {
            break;
        }
        names.remove_prefix(comma + 1);
    }
    return split;
}

} // namespace testing::detail
