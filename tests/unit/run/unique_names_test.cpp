/*
 * Checks duplicate_name_message, which looks through a registry for two cases of one name. It
 * gives no message when the names are all different; otherwise the message holds the shared name
 * and two source positions. Each DuplicateCase pairs a registry with the exact result.
 */
#include "test_runner/run/unique_names.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using test_runner::TestDescriptor;

TestDescriptor at(std::string_view name, std::string_view path, std::uint64_t line,
                  std::uint64_t column) {
    TestDescriptor d;
    d.name = name;
    d.source_path = path;
    d.start_line = line;
    d.start_col = column;
    return d;
}

// An expected std::nullopt means that the registry has no duplicates, the empty registry included.
struct DuplicateCase {
    const char* label;
    std::vector<TestDescriptor> registry;
    std::optional<std::string> message;
};

class DuplicateNames : public testing::TestWithParam<DuplicateCase> {};

// Positions are ordered by path, then line, then column, whatever the registry order. The numbers
// compare as numbers: of 5:20, 5:3 and 1:40 the message shows 1:40 and 5:3, while a comparison as
// text would put 5:20 ahead of 5:3.
TEST_P(DuplicateNames, NameTheFirstSharedNameAndItsFirstTwoPositions) {
    EXPECT_EQ(test_runner::duplicate_name_message(GetParam().registry), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Registries, DuplicateNames,
    testing::Values(
        DuplicateCase{"empty", {}, std::nullopt},
        DuplicateCase{"unique", {at("a", "x.cpp", 1, 9), at("b", "x.cpp", 2, 9)}, std::nullopt},
        // A prefix or a group of another name is another name.
        DuplicateCase{"prefixes_differ",
                      {at("a", "x.cpp", 1, 9), at("a::b", "x.cpp", 2, 9), at("a_b", "x.cpp", 3, 9)},
                      std::nullopt},
        DuplicateCase{"sorted_neighbours",
                      {at("a", "x.cpp", 1, 9), at("x", "b.cpp", 9, 1), at("x", "a.cpp", 3, 1)},
                      "two cases are named `x` (a.cpp:3:1 and b.cpp:9:1)"},
        // A registry handed over unsorted is checked all the same; the first name in byte
        // order is the one named.
        DuplicateCase{"unsorted",
                      {at("z", "a.cpp", 1, 9), at("m", "a.cpp", 2, 9), at("z", "a.cpp", 30, 9),
                       at("m", "a.cpp", 4, 9)},
                      "two cases are named `m` (a.cpp:2:9 and a.cpp:4:9)"},
        DuplicateCase{
            "three_of_one_name_same_line",
            {at("g::x", "a.cpp", 5, 20), at("g::x", "a.cpp", 5, 3), at("g::x", "a.cpp", 1, 40)},
            "two cases are named `g::x` (a.cpp:1:40 and a.cpp:5:3)"}),
    [](const auto& test) { return std::string(test.param.label); });

} // namespace
