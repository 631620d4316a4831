#include "test_runner/gtest/typed_tests.hpp"

namespace testing::detail {

std::vector<std::string> split_names(std::string_view names) {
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
        split.emplace_back(name);
        if (comma == std::string_view::npos) {
            break;
        }
        names.remove_prefix(comma + 1);
    }
    return split;
}

} // namespace testing::detail
