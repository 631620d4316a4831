#pragma once

#include "test_runner/options/environment.hpp"
#include "test_runner/records/run_options.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace test_runner::options {

// The variables through which a build-and-test engine (Bazel and its kind) steers a run: its
// sharding protocol, the JUnit file it collects, its filter, and the file that shows a crash.
inline constexpr std::string_view total_shards_variable = "TEST_TOTAL_SHARDS";
inline constexpr std::string_view shard_index_variable = "TEST_SHARD_INDEX";
inline constexpr std::string_view shard_status_file_variable = "TEST_SHARD_STATUS_FILE";
inline constexpr std::string_view xml_output_file_variable = "XML_OUTPUT_FILE";
inline constexpr std::string_view test_only_variable = "TESTBRIDGE_TEST_ONLY";
inline constexpr std::string_view premature_exit_file_variable = "TEST_PREMATURE_EXIT_FILE";
// GoogleTest's names for the same sharding protocol: either name of a pair may be set; both
// set to different numbers is an error.
inline constexpr std::string_view gtest_total_shards_variable = "GTEST_TOTAL_SHARDS";
inline constexpr std::string_view gtest_shard_index_variable = "GTEST_SHARD_INDEX";
inline constexpr std::string_view gtest_shard_status_file_variable = "GTEST_SHARD_STATUS_FILE";
// The picture of a run, written when it ends.
inline constexpr std::string_view timeline_variable = "TEST_RUNNER_TIMELINE";
// GoogleTest's JSON report (--gtest_output=json), written when the run ends.
inline constexpr std::string_view gtest_json_variable = "TEST_RUNNER_GTEST_JSON";

// One shard of a run split into `total`: the selected cases whose position in name order,
// modulo `total`, is `index`.
struct ShardSelection {
    std::uint64_t index = 0;
    std::uint64_t total = 1;
    friend bool operator==(const ShardSelection&, const ShardSelection&) = default;
};

// What the variables above ask of one run; everything absent when none is set.
struct EngineVariables {
    std::optional<ShardSelection> shard;
    std::optional<std::string> shard_status_file;
    std::optional<std::string> xml_output_file;
    std::optional<std::string> premature_exit_file;
    std::optional<std::string> timeline_file;
    std::optional<std::string> gtest_json_file;
};

// Reads the variables through a lookup that gives each one's bytes as they are set, text or not:
// a path takes its bytes as they are. The error, for a shard count or index that is not a
// number or not UTF-8, an index not below the count, one of the two without the other, or an
// engine variable and GoogleTest's that disagree, names the variable and its value. The status
// file is the engine's, else GoogleTest's.
std::expected<EngineVariables, std::string> read_engine_variables(const EnvLookup& env);

// The engine's filter (TESTBRIDGE_TEST_ONLY) becomes the one filter when the command line
// gives none; read through the same kind of lookup, bytes that are not UTF-8 are an error that
// names it.
std::expected<void, std::string> apply_engine_filter(const EnvLookup& env, RunOptions& options);

} // namespace test_runner::options
