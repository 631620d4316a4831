#pragma once

#include "test_runner/options/engine_variables.hpp"
#include "test_runner/records/test_descriptor.hpp"

#include <vector>

namespace test_runner {

// Keeps, of the selected cases, those of one shard: the cases whose position in name order,
// modulo the shard count, is the shard's index. The kept cases stay in their order, so every
// case runs in exactly one shard and the shards together are the whole selection.
void keep_shard(const options::ShardSelection& shard, std::vector<TestDescriptor>& selected);

} // namespace test_runner
