/*
 * Reduces a selection in place to one shard's cases, dealing them out by rank in name order so
 * that processes with the same selection agree on the split, whatever order the cases stand in.
 */
#include "test_runner/run/sharding.hpp"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace test_runner {

namespace {

bool by_name(const TestDescriptor& a, const TestDescriptor& b) { return a.name < b.name; }

} // namespace

void keep_shard(const options::ShardSelection& shard, std::vector<TestDescriptor>& selected) {
    // A registry is in name order already; any other order is ranked by name first.
    std::vector<std::uint64_t> rank(selected.size());
    std::iota(rank.begin(), rank.end(), std::uint64_t{0});
    if (!std::is_sorted(selected.begin(), selected.end(), by_name)) {
        std::vector<std::size_t> order(selected.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return by_name(selected[a], selected[b]);
        });
        for (std::size_t position = 0; position < order.size(); ++position) {
            // Inverts the sort: the names c, a, b give order 1, 2, 0 and rank 2, 0, 1. With total
            // 2 and index 0, c and a are kept, in that order.
            rank[order[position]] = position;
        }
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < selected.size(); ++i) {
        if (rank[i] % shard.total == shard.index) {
            // kept never passes i, so no case is overwritten before it is read.
            selected[kept++] = selected[i];
        }
    }
    selected.resize(kept);
}

} // namespace test_runner
