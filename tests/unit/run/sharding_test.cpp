/*
 * Checks that keep_shard cuts a list of cases down to one shard, in place. Tests work on plain
 * names: shard_of turns them into descriptors, applies the shard and turns the survivors back into
 * strings. Together they pin down the ranking by name, the order of the result, and that the
 * shards of one total add up to the full list.
 */
#include "test_runner/run/sharding.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using test_runner::TestDescriptor;
using test_runner::options::ShardSelection;

std::vector<std::string> names_of(const std::vector<TestDescriptor>& cases) {
    std::vector<std::string> names;
    for (const auto& c : cases) {
        names.emplace_back(c.name);
    }
    return names;
}

// The descriptors refer to the caller's strings, so the result is usable only while names lives.
// Looping by reference matters, since a per-iteration copy would be gone before the descriptor is
// read.
std::vector<TestDescriptor> cases_named(const std::vector<std::string>& names) {
    std::vector<TestDescriptor> cases;
    for (const auto& name : names) {
        TestDescriptor d;
        d.name = name;
        cases.push_back(d);
    }
    return cases;
}

std::vector<std::string> shard_of(const std::vector<std::string>& names, ShardSelection shard) {
    auto cases = cases_named(names);
    test_runner::keep_shard(shard, cases);
    return names_of(cases);
}

const std::vector<std::string> five = {"a", "b", "c", "d", "e"};

// The pair is index, then total, and a case stays when its rank modulo total equals the index. For
// {2, 3} that is rank 2, "c", as the next one, 5, is past the end; {5, 7} finds no rank 5 and
// gives an empty shard.
TEST(KeepShard, TakesEveryTotalthCaseFromTheIndex) {
    EXPECT_EQ(shard_of(five, {0, 1}), five);
    EXPECT_EQ(shard_of(five, {0, 2}), (std::vector<std::string>{"a", "c", "e"}));
    EXPECT_EQ(shard_of(five, {1, 2}), (std::vector<std::string>{"b", "d"}));
    EXPECT_EQ(shard_of(five, {2, 3}), (std::vector<std::string>{"c"}));
    EXPECT_EQ(shard_of(five, {4, 7}), (std::vector<std::string>{"e"}));
    EXPECT_EQ(shard_of(five, {5, 7}), std::vector<std::string>{});
    EXPECT_EQ(shard_of({}, {0, 3}), std::vector<std::string>{});
}

// A selection out of name order is sharded by name rank, and keeps its own order.
TEST(KeepShard, RanksByNameWhateverTheOrder) {
    // Ranks are a=0 to e=4, so shard 0 of 2 takes a, c and e, listed as they stand here: a, e, c.
    const std::vector<std::string> shuffled = {"d", "a", "e", "c", "b"};
    EXPECT_EQ(shard_of(shuffled, {0, 2}), (std::vector<std::string>{"a", "e", "c"}));
    EXPECT_EQ(shard_of(shuffled, {1, 2}), (std::vector<std::string>{"d", "b"}));
}

TEST(KeepShard, ShardsAreDisjointAndComplete) {
    std::vector<std::string> names;
    for (int i = 0; i < 23; ++i) {
        // Starting at 100 keeps all numbers three digits long, so name order equals number order
        // and names is already sorted for the comparison below.
        names.push_back("case_" + std::to_string(100 + i));
    }
    for (std::uint64_t total = 1; total <= 7; ++total) {
        std::vector<std::string> all;
        for (std::uint64_t index = 0; index < total; ++index) {
            const auto part = shard_of(names, {index, total});
            all.insert(all.end(), part.begin(), part.end());
        }
        // A case in two shards would make the list too long, and a lost one too short. With 23
        // cases and 7 shards, two shards hold 4 cases and five hold 3.
        std::sort(all.begin(), all.end());
        EXPECT_EQ(all, names) << total << " shards";
    }
}

} // namespace
