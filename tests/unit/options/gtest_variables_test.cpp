#include "test_runner/options/gtest_variables.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace test_runner::options {
namespace {

using Variables = std::map<std::string, std::string, std::less<>>;
using Flags = std::vector<std::pair<std::string, std::string>>;

EnvLookup lookup_in(Variables vars) {
    return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
        const auto it = vars.find(name);
        if (it == vars.end()) {
            return std::nullopt;
        }
        return it->second;
    };
}

struct VariablesCase {
    const char* label;
    Variables vars;
    Flags flags;
    std::string warnings;
};

class ReadGtestVariables : public ::testing::TestWithParam<VariablesCase> {};

TEST_P(ReadGtestVariables, GiveTheFlagsAndWarnings) {
    const GtestVariables read = read_gtest_variables(lookup_in(GetParam().vars));
    EXPECT_EQ(read.flags, GetParam().flags);
    EXPECT_EQ(read.warnings, GetParam().warnings);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadGtestVariables,
    ::testing::Values(
        VariablesCase{"none", {}, {}, ""},
        VariablesCase{"not ours", {{"GTEST_LIST_TESTS", "1"}, {"GTEST_FLAGS", "x"}}, {}, ""},
        // A switch is off only for "0": "false" and the empty text turn it on, as in GoogleTest.
        VariablesCase{"switches",
                      {{"GTEST_SHUFFLE", "false"},
                       {"GTEST_FAIL_FAST", ""},
                       {"GTEST_ALSO_RUN_DISABLED_TESTS", "0"},
                       {"GTEST_BRIEF", "yes"}},
                      {{"also_run_disabled_tests", "0"},
                       {"brief", "1"},
                       {"fail_fast", "1"},
                       {"shuffle", "1"}},
                      ""},
        VariablesCase{"texts as given",
                      {{"GTEST_FILTER", "A.*-A.B"},
                       {"GTEST_OUTPUT", "xml:out/"},
                       {"GTEST_COLOR", "no"},
                       {"GTEST_DEATH_TEST_STYLE", "threadsafe"}},
                      {{"color", "no"},
                       {"death_test_style", "threadsafe"},
                       {"filter", "A.*-A.B"},
                       {"output", "xml:out/"}},
                      ""},
        VariablesCase{
            "numbers",
            {{"GTEST_REPEAT", "-1"},
             {"GTEST_RANDOM_SEED", " +42"},
             {"GTEST_STACK_TRACE_DEPTH", "2147483647"}},
            {{"random_seed", "42"}, {"repeat", "-1"}, {"stack_trace_depth", "2147483647"}},
            ""},
        VariablesCase{"a number with more after it keeps the default",
                      {{"GTEST_REPEAT", "3x"}},
                      {},
                      "WARNING: Environment variable GTEST_REPEAT is expected to be a 32-bit "
                      "integer, but actually has value \"3x\".\nThe default value 1 is used.\n"},
        VariablesCase{"a number beyond 32 bits keeps the default",
                      {{"GTEST_RANDOM_SEED", "2147483648"}},
                      {},
                      "WARNING: Environment variable GTEST_RANDOM_SEED is expected to be a 32-bit "
                      "integer, but actually has value 2147483648, which overflows.\nThe default "
                      "value 0 is used.\n"},
        VariablesCase{"Bazel's fail-fast variable",
                      {{"TESTBRIDGE_TEST_RUNNER_FAIL_FAST", "1"}},
                      {{"fail_fast", "1"}},
                      ""},
        VariablesCase{"Bazel's fail-fast variable other than 1",
                      {{"TESTBRIDGE_TEST_RUNNER_FAIL_FAST", "yes"}},
                      {{"fail_fast", "0"}},
                      ""},
        VariablesCase{"GoogleTest's fail-fast variable first",
                      {{"TESTBRIDGE_TEST_RUNNER_FAIL_FAST", "1"}, {"GTEST_FAIL_FAST", "0"}},
                      {{"fail_fast", "0"}},
                      ""},
        VariablesCase{"Bazel's filter variable",
                      {{"TESTBRIDGE_TEST_ONLY", "Suite.Name:Other.*"}},
                      {{"filter", "Suite.Name:Other.*"}},
                      ""},
        VariablesCase{"GoogleTest's filter variable first",
                      {{"TESTBRIDGE_TEST_ONLY", "Suite.Name"}, {"GTEST_FILTER", "Other.*"}},
                      {{"filter", "Other.*"}},
                      ""}),
    [](const ::testing::TestParamInfo<VariablesCase>& param_info) {
        std::string name;
        for (const char* c = param_info.param.label; *c != '\0'; ++c) {
            name += (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9')
                        ? *c
                        : '_';
        }
        return name;
    });

} // namespace
} // namespace test_runner::options
