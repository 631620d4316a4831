#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_runner {

// Keys and values that a case recorded for the reports that show them (GoogleTest's
// RecordProperty), in the order each key was first recorded. Native cases record none.
using CaseProperties = std::vector<std::pair<std::string, std::string>>;

// Records one: a later value for a key replaces the earlier one, which keeps its place.
inline void set_property(CaseProperties& properties, std::string_view key, std::string value) {
    for (auto& [name, old] : properties) {
        if (name == key) {
            old = std::move(value);
            return;
        }
    }
    properties.emplace_back(std::string(key), std::move(value));
}

} // namespace test_runner
