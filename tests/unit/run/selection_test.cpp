/*
 * Checks how select_cases narrows a list of test descriptors by name filters, skips, ignore marks
 * and panic expectation, and how choose_seed settles the shuffle seed. Name matching is
 * table-driven: the Select test runs once per SelectionCase against the shared registry and
 * compares the surviving names in order. Ignore marks and seeds use plain tests that change one
 * RunOptions object step by step, so an earlier setting stays in force until it is overwritten.
 */
#include "test_runner/run/selection.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_runner::IgnoredSelection;
using test_runner::PanicExpectation;
using test_runner::RunOptions;
using test_runner::TestDescriptor;

TestDescriptor named(std::string_view name, bool ignore = false,
                     PanicExpectation panic = PanicExpectation::not_expected()) {
    TestDescriptor d;
    d.name = name;
    d.ignore = ignore;
    d.should_panic = panic;
    return d;
}

// All four names contain "credential", and therefore "re", which the filter table relies on. None
// is marked ignored, so selecting only ignored cases from here must give nothing.
const TestDescriptor registry[] = {
    named("credential_config_tests_enforces_format_only_validation"),
    named("credential_config_tests_fallback_roundtrip"),
    named("credential_config_tests_redacts_token_output"),
    named("credential_config_tests_reports_missing_secret_without_disclosure"),
};

// With filters given, a name must match at least one of them, and it must match no skip entry. The
// exact flag turns both checks from substring to whole-name equality. The label becomes part of
// the gtest name, so it must be unique and hold only letters, digits and underscores.
struct SelectionCase {
    const char* label;
    std::vector<std::string> filters;
    std::vector<std::string> skip;
    bool exact;
    std::vector<std::string> expected;
};

class Select : public testing::TestWithParam<SelectionCase> {};

TEST_P(Select, KeepsRegistryOrder) {
    RunOptions options;
    options.filters = GetParam().filters;
    options.skip = GetParam().skip;
    options.exact = GetParam().exact;
    std::vector<std::string> names;
    for (const auto& d : test_runner::select_cases(options, registry)) {
        names.emplace_back(d.name);
    }
    EXPECT_EQ(names, GetParam().expected);
}

const std::string p1 = "credential_config_tests_enforces_format_only_validation";
const std::string p2 = "credential_config_tests_fallback_roundtrip";
const std::string p3 = "credential_config_tests_redacts_token_output";
const std::string p4 = "credential_config_tests_reports_missing_secret_without_disclosure";

// In filter_and_skip, "re" keeps all four names and "redacts" then removes p3, leaving p1, p2 and
// p4. An empty filter is a substring of any name but equal to none here, so it keeps everything
// without exact and nothing with it. In exact_skip, "roundtrip" is only a part of p2 and skips
// nothing, while p3 is a whole name and goes.
INSTANTIATE_TEST_SUITE_P(
    Filters, Select,
    testing::Values(SelectionCase{"none", {}, {}, false, {p1, p2, p3, p4}},
                    SelectionCase{"substring", {"credential_config_tests_re"}, {}, false, {p3, p4}},
                    SelectionCase{"no_match", {"nothing"}, {}, false, {}},
                    SelectionCase{"empty_filter", {""}, {}, false, {p1, p2, p3, p4}},
                    SelectionCase{"empty_exact", {""}, {}, true, {}},
                    SelectionCase{"either_filter", {"fallback", "redacts"}, {}, false, {p2, p3}},
                    SelectionCase{"filter_and_skip", {"re"}, {"redacts"}, false, {p1, p2, p4}},
                    SelectionCase{"skip_all", {}, {"credential"}, false, {}},
                    SelectionCase{"exact_part", {"fallback_roundtrip"}, {}, true, {}},
                    SelectionCase{"exact_whole", {p2}, {}, true, {p2}},
                    SelectionCase{"case_sensitive", {"FALLBACK"}, {}, false, {}},
                    SelectionCase{"exact_skip", {}, {"roundtrip", p3}, true, {p1, p2, p4}}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

TEST(SelectIgnored, SelectionClearsOrKeepsMarks) {
    const TestDescriptor cases[] = {named("a_plain"), named("b_ignored", true),
                                    named("c_panics", false, PanicExpectation::expected())};
    RunOptions options;

    // With default options an ignored case is not dropped: it comes back with its mark still set.
    auto excluded = test_runner::select_cases(options, cases);
    ASSERT_EQ(excluded.size(), 3U);
    EXPECT_TRUE(excluded[1].ignore);

    // Include returns the same three cases but clears the mark.
    options.ignored_selection = IgnoredSelection::Include;
    auto included = test_runner::select_cases(options, cases);
    ASSERT_EQ(included.size(), 3U);
    EXPECT_FALSE(included[1].ignore);

    options.ignored_selection = IgnoredSelection::Only;
    auto only = test_runner::select_cases(options, cases);
    ASSERT_EQ(only.size(), 1U);
    EXPECT_EQ(only[0].name, "b_ignored");
    EXPECT_FALSE(only[0].ignore);
    EXPECT_TRUE(test_runner::select_cases(options, registry).empty());

    // Leaving Only in force would reduce the result to b_ignored. With Exclude, only c_panics
    // goes, so b_ignored stays at index 1.
    options.ignored_selection = IgnoredSelection::Exclude;
    options.exclude_should_panic = true;
    auto without_panics = test_runner::select_cases(options, cases);
    ASSERT_EQ(without_panics.size(), 2U);
    EXPECT_EQ(without_panics[1].name, "b_ignored");
}

// The result has two layers: the outer one tells whether choosing worked, the inner one whether
// there is a seed. Shuffle is still on in the last step, so the given seed has to win over a drawn
// one, and 0 has to count as a seed rather than as none.
TEST(ChooseSeed, GivenSeedWinsThenClockThenNone) {
    RunOptions options;
    EXPECT_EQ(test_runner::choose_seed(options).value(), std::nullopt);
    options.shuffle = true;
    const auto drawn = test_runner::choose_seed(options);
    ASSERT_TRUE(drawn.has_value());
    EXPECT_TRUE(drawn->has_value());
    options.shuffle_seed = 0;
    EXPECT_EQ(test_runner::choose_seed(options).value(), std::optional<std::uint64_t>(0));
}

} // namespace
