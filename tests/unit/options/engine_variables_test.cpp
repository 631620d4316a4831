/*
 * Checks how environment variables become run settings, with a map standing in for the process
 * environment so that cases neither change it nor depend on it. One function reads the shard and
 * the output files, giving either all of them or one error message. The other writes a filter into
 * existing options. The shard rules are a table run by one parameterised test; files and filters
 * have tests of their own.
 */
#include "test_runner/options/engine_variables.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace test_runner::options {
namespace {

using Variables = std::map<std::string, std::string, std::less<>>;

// Wraps a map as a lookup. The closure owns the map, so the result stays usable after the argument
// is gone.
EnvLookup lookup_in(Variables vars) {
    return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
        // The map's transparent comparator lets a string_view be looked up without building a
        // string.
        const auto it = vars.find(name);
        if (it == vars.end()) {
            return std::nullopt;
        }
        // A variable set to nothing gives an empty string, not nullopt. The row with an empty
        // TEST_TOTAL_SHARDS needs that difference: it expects an error, where an unset pair means
        // no sharding.
        return it->second;
    };
}

// A set of variables and its outcome, which is one of three: no sharding (a value holding
// nullopt), a selection, or an error message.
struct ShardCase {
    Variables vars;
    std::expected<std::optional<ShardSelection>, std::string> expected;
};

class ReadShard : public ::testing::TestWithParam<ShardCase> {};

TEST_P(ReadShard, GivesTheShardOrTheMessage) {
    const auto read = read_engine_variables(lookup_in(GetParam().vars));
    // This asks whether an error is expected, not whether there is a shard: the row without
    // variables comes this way too and compares nullopt with nullopt.
    if (GetParam().expected) {
        ASSERT_TRUE(read) << read.error();
        EXPECT_EQ(read->shard, *GetParam().expected);
    } else {
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), GetParam().expected.error());
    }
}

// A selection is written index first, then count; indexes start at zero, so {2, 3} is the last of
// three and index 3 is refused. A leading plus is accepted, a leading space is not.
// 18446744073709551616 is 2 to the 64th, one more than 64 unsigned bits hold, and must be refused
// rather than wrap to 0. Pairs of names agree by number, not spelling: "4" and "+4" give 4. In
// messages, bytes that are not UTF-8 appear as the replacement character, EF BF BD.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadShard,
    ::testing::Values(
        ShardCase{{}, std::nullopt},
        ShardCase{{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "0"}}, ShardSelection{0, 3}},
        ShardCase{{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "2"}}, ShardSelection{2, 3}},
        ShardCase{{{"TEST_TOTAL_SHARDS", "+7"}, {"TEST_SHARD_INDEX", "+6"}}, ShardSelection{6, 7}},
        ShardCase{{{"TEST_TOTAL_SHARDS", "1"}, {"TEST_SHARD_INDEX", "0"}}, ShardSelection{0, 1}},
        ShardCase{{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "3"}},
                  std::unexpected(
                      "TEST_SHARD_INDEX is `3`, should be less than TEST_TOTAL_SHARDS (`3`)")},
        ShardCase{{{"TEST_TOTAL_SHARDS", "0"}, {"TEST_SHARD_INDEX", "0"}},
                  std::unexpected("TEST_TOTAL_SHARDS is `0`, should be a positive integer")},
        ShardCase{{{"TEST_TOTAL_SHARDS", "three"}, {"TEST_SHARD_INDEX", "0"}},
                  std::unexpected("TEST_TOTAL_SHARDS is `three`, should be a positive integer")},
        ShardCase{{{"TEST_TOTAL_SHARDS", ""}, {"TEST_SHARD_INDEX", "0"}},
                  std::unexpected("TEST_TOTAL_SHARDS is ``, should be a positive integer")},
        ShardCase{{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "-1"}},
                  std::unexpected("TEST_SHARD_INDEX is `-1`, should be a non-negative integer")},
        ShardCase{{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", " 1"}},
                  std::unexpected("TEST_SHARD_INDEX is ` 1`, should be a non-negative integer")},
        ShardCase{{{"TEST_TOTAL_SHARDS", "3"}},
                  std::unexpected("TEST_TOTAL_SHARDS is `3` but TEST_SHARD_INDEX is not set")},
        ShardCase{{{"TEST_SHARD_INDEX", "1"}},
                  std::unexpected("TEST_SHARD_INDEX is `1` but TEST_TOTAL_SHARDS is not set")},
        // The count is checked before the index.
        ShardCase{{{"TEST_TOTAL_SHARDS", "x"}, {"TEST_SHARD_INDEX", "y"}},
                  std::unexpected("TEST_TOTAL_SHARDS is `x`, should be a positive integer")},
        ShardCase{{{"TEST_TOTAL_SHARDS", "18446744073709551616"}, {"TEST_SHARD_INDEX", "0"}},
                  std::unexpected(
                      "TEST_TOTAL_SHARDS is `18446744073709551616`, should be a positive integer")},
        // Bytes that are not UTF-8 are never taken for an unset variable.
        ShardCase{
            {{"TEST_TOTAL_SHARDS", "3\xff"}, {"TEST_SHARD_INDEX", "0\xff"}},
            std::unexpected("TEST_TOTAL_SHARDS is `3\xEF\xBF\xBD`, which is not valid UTF-8")},
        ShardCase{{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "\xc3"}},
                  std::unexpected("TEST_SHARD_INDEX is `\xEF\xBF\xBD`, which is not valid UTF-8")},
        ShardCase{{{"TEST_TOTAL_SHARDS", "\xff"}},
                  std::unexpected("TEST_TOTAL_SHARDS is `\xEF\xBF\xBD`, which is not valid UTF-8")},
        // GoogleTest's names: either of a pair, alone or beside the engine's when they agree.
        ShardCase{{{"GTEST_TOTAL_SHARDS", "4"}, {"GTEST_SHARD_INDEX", "3"}}, ShardSelection{3, 4}},
        ShardCase{{{"TEST_TOTAL_SHARDS", "4"}, {"GTEST_SHARD_INDEX", "1"}}, ShardSelection{1, 4}},
        ShardCase{{{"TEST_TOTAL_SHARDS", "4"},
                   {"GTEST_TOTAL_SHARDS", "+4"},
                   {"TEST_SHARD_INDEX", "2"},
                   {"GTEST_SHARD_INDEX", "2"}},
                  ShardSelection{2, 4}},
        ShardCase{{{"TEST_TOTAL_SHARDS", "4"},
                   {"GTEST_TOTAL_SHARDS", "3"},
                   {"TEST_SHARD_INDEX", "0"},
                   {"GTEST_SHARD_INDEX", "0"}},
                  std::unexpected("TEST_TOTAL_SHARDS is `4` but GTEST_TOTAL_SHARDS is `3`: set "
                                  "one, or both the same")},
        ShardCase{
            {{"TEST_TOTAL_SHARDS", "4"}, {"TEST_SHARD_INDEX", "0"}, {"GTEST_SHARD_INDEX", "zero"}},
            std::unexpected("TEST_SHARD_INDEX is `0` but GTEST_SHARD_INDEX is `zero`: set "
                            "one, or both the same")},
        // The messages name the variable that gave the value.
        ShardCase{{{"GTEST_TOTAL_SHARDS", "2"}, {"GTEST_SHARD_INDEX", "2"}},
                  std::unexpected(
                      "GTEST_SHARD_INDEX is `2`, should be less than GTEST_TOTAL_SHARDS (`2`)")},
        ShardCase{{{"GTEST_TOTAL_SHARDS", "2"}},
                  std::unexpected("GTEST_TOTAL_SHARDS is `2` but TEST_SHARD_INDEX is not set")}));

// Each file variable reaches its own field, the space in "out dir/test.xml" included.
TEST(EngineVariables, FilesAreTakenAsGiven) {
    const auto read = read_engine_variables(lookup_in({{"TEST_SHARD_STATUS_FILE", "status"},
                                                       {"XML_OUTPUT_FILE", "out dir/test.xml"},
                                                       {"TEST_PREMATURE_EXIT_FILE", "exit"},
                                                       {"TEST_RUNNER_TIMELINE", "run.svg"}}));
    ASSERT_TRUE(read);
    // A status file alone does not turn sharding on.
    EXPECT_EQ(read->shard, std::nullopt);
    EXPECT_EQ(read->shard_status_file, "status");
    EXPECT_EQ(read->xml_output_file, "out dir/test.xml");
    EXPECT_EQ(read->premature_exit_file, "exit");
    EXPECT_EQ(read->timeline_file, "run.svg");
}

// When both names are set and differ, "t" wins over "g" without an error, unlike the shard
// numbers, where a disagreement is refused.
TEST(EngineVariables, TheShardStatusFileIsTheEnginesElseGoogleTests) {
    EXPECT_EQ(
        read_engine_variables(lookup_in({{"GTEST_SHARD_STATUS_FILE", "g"}}))->shard_status_file,
        "g");
    EXPECT_EQ(read_engine_variables(
                  lookup_in({{"GTEST_SHARD_STATUS_FILE", "g"}, {"TEST_SHARD_STATUS_FILE", "t"}}))
                  ->shard_status_file,
              "t");
}

// POSIX paths are bytes: a path variable that is not UTF-8 is taken as it is.
TEST(EngineVariables, PathsThatAreNotTextAreTakenAsTheyAre) {
    // The same 0xff byte that makes a shard number an error must come through here unchanged, with
    // no replacement character, or the path would name another file.
    const auto read = read_engine_variables(lookup_in({{"TEST_SHARD_STATUS_FILE", "s\xff"},
                                                       {"XML_OUTPUT_FILE", "/tmp/r\xff.xml"},
                                                       {"TEST_PREMATURE_EXIT_FILE", "e\xfe"},
                                                       {"TEST_RUNNER_TIMELINE", "t\xc3.svg"}}));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->shard_status_file, "s\xff");
    EXPECT_EQ(read->xml_output_file, "/tmp/r\xff.xml");
    EXPECT_EQ(read->premature_exit_file, "e\xfe");
    EXPECT_EQ(read->timeline_file, "t\xc3.svg");
}

TEST(EngineVariables, NothingWhenUnset) {
    const auto read = read_engine_variables(lookup_in({}));
    ASSERT_TRUE(read);
    // Each operand asks whether a value is present, so even an empty path would fail this.
    EXPECT_FALSE(read->shard || read->shard_status_file || read->xml_output_file ||
                 read->premature_exit_file || read->timeline_file);
}

// The options are changed in place: the variable fills an empty filter list and leaves a filled
// one alone.
TEST(EngineFilter, IsTheOneFilterOnlyWithoutCommandLineFilters) {
    RunOptions none;
    apply_engine_filter(lookup_in({{"TESTBRIDGE_TEST_ONLY", "round"}}), none);
    EXPECT_EQ(none.filters, std::vector<std::string>{"round"});

    // The existing filter is neither replaced nor joined by "round".
    RunOptions given;
    given.filters = {"redacts"};
    apply_engine_filter(lookup_in({{"TESTBRIDGE_TEST_ONLY", "round"}}), given);
    EXPECT_EQ(given.filters, std::vector<std::string>{"redacts"});

    // With no variable and no filters, the list stays empty.
    RunOptions unset;
    apply_engine_filter(lookup_in({}), unset);
    EXPECT_TRUE(unset.filters.empty());
}

TEST(EngineFilter, ThatIsNotTextIsAnErrorNamingIt) {
    RunOptions none;
    // The hex escape ends at the "u", which is no hex digit; a letter from a to f there would
    // become part of it.
    const auto applied =
        apply_engine_filter(lookup_in({{"TESTBRIDGE_TEST_ONLY", "ro\xffund"}}), none);
    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.error(),
              "TESTBRIDGE_TEST_ONLY is `ro\xEF\xBF\xBDund`, which is not valid UTF-8");
    // A refused value leaves the options as they were.
    EXPECT_TRUE(none.filters.empty());

    // Command-line filters win without the variable being read.
    RunOptions given;
    given.filters = {"redacts"};
    // The same kind of bad byte succeeds here because a filter was already given.
    EXPECT_TRUE(apply_engine_filter(lookup_in({{"TESTBRIDGE_TEST_ONLY", "\xff"}}), given));
}

} // namespace
} // namespace test_runner::options
