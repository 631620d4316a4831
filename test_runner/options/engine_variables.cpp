/*
 * Turns the environment variables a build engine sets into a checked shard choice, a group of
 * output paths and, if needed, a filter. Shard values pass through a chain: each role is read
 * under its two names and reduced to one text, then the count and index are checked against each
 * other, and the first problem found ends the read with its message. Paths skip the text checks.
 * The filter is applied by a separate call that changes the run options, so it has to come after
 * the command line has filled them.
 */
#include "test_runner/options/engine_variables.hpp"

#include "test_runner/options/decimal_number.hpp"
#include "test_runner/records/utf8.hpp"

namespace test_runner::options {

namespace {

std::string quoted(std::string_view variable, std::string_view value) {
    return std::string(variable) + " is `" + std::string(value) + "`";
}

// A variable that must be a number or text: bytes that are not UTF-8 are an error naming it,
// never taken for an unset variable.
std::expected<std::optional<std::string>, std::string> text_variable(const EnvLookup& env,
                                                                     std::string_view name) {
    std::optional<std::string> value = env(name);
    if (value && !is_valid_utf8(*value)) {
        // The lossy decoding lets the message show the value although its bytes are not valid
        // text.
        return std::unexpected(quoted(name, decode_utf8_lossy(*value)) +
                               ", which is not valid UTF-8");
    }
    return value;
}

// One role of the sharding protocol, which the engine's variable and GoogleTest's both carry:
// the name of the variable that gives it, and its text. Both set to different numbers is an
// error naming the two.
struct ShardVariable {
    // A view, so it must refer to text that outlives this struct, as the variable name constants
    // do.
    std::string_view name;
    std::optional<std::string> text;
};

std::expected<ShardVariable, std::string>
shard_variable(const EnvLookup& env, std::string_view engine_name, std::string_view gtest_name) {
    auto engine = text_variable(env, engine_name);
    if (!engine) {
        return std::unexpected(engine.error());
    }
    auto gtest = text_variable(env, gtest_name);
    if (!gtest) {
        return std::unexpected(gtest.error());
    }
    // Equal texts skip the parsing here even when they are not numbers; read_shard rejects those
    // later. Different texts still agree if their numbers do: "4" and "+04" both give 4. If either
    // one fails to parse, the two count as a conflict.
    if (*engine && *gtest && **engine != **gtest) {
        const auto engine_number = parse_u64_decimal(**engine);
        const auto gtest_number = parse_u64_decimal(**gtest);
        if (!engine_number || !gtest_number || *engine_number != *gtest_number) {
            return std::unexpected(quoted(engine_name, **engine) + " but " +
                                   quoted(gtest_name, **gtest) + ": set one, or both the same");
        }
    }
    if (!*engine && *gtest) {
        return ShardVariable{gtest_name, std::move(*gtest)};
    }
    // Reached with both set, with the engine's alone or with neither; in the last case its name is
    // the one that a message about the missing half of the pair shows.
    return ShardVariable{engine_name, std::move(*engine)};
}

std::expected<std::optional<ShardSelection>, std::string> read_shard(const EnvLookup& env) {
    const auto total_read = shard_variable(env, total_shards_variable, gtest_total_shards_variable);
    if (!total_read) {
        return std::unexpected(total_read.error());
    }
    const auto index_read = shard_variable(env, shard_index_variable, gtest_shard_index_variable);
    if (!index_read) {
        return std::unexpected(index_read.error());
    }
    const std::string_view total_name = total_read->name;
    const std::string_view index_name = index_read->name;
    const std::optional<std::string>& total_text = total_read->text;
    const std::optional<std::string>& index_text = index_read->text;
    // Neither half set means no sharding, which is a success without a value, unlike the half-set
    // pairs below.
    if (!total_text && !index_text) {
        return std::nullopt;
    }
    if (!index_text) {
        return std::unexpected(quoted(total_name, *total_text) + " but " + std::string(index_name) +
                               " is not set");
    }
    if (!total_text) {
        return std::unexpected(quoted(index_name, *index_text) + " but " + std::string(total_name) +
                               " is not set");
    }
    const auto total = parse_u64_decimal(*total_text);
    if (!total || *total == 0) {
        return std::unexpected(quoted(total_name, *total_text) + ", should be a positive integer");
    }
    const auto index = parse_u64_decimal(*index_text);
    if (!index) {
        return std::unexpected(quoted(index_name, *index_text) +
                               ", should be a non-negative integer");
    }
    // Indexes count from 0, so with a total of 3 the last one accepted is 2.
    if (*index >= *total) {
        return std::unexpected(quoted(index_name, *index_text) + ", should be less than " +
                               std::string(total_name) + " (`" + *total_text + "`)");
    }
    return ShardSelection{*index, *total};
}

} // namespace

std::expected<EngineVariables, std::string> read_engine_variables(const EnvLookup& env) {
    EngineVariables variables;
    auto shard = read_shard(env);
    if (!shard) {
        return std::unexpected(std::move(shard.error()));
    }
    variables.shard = *shard;
    // An empty value still counts as set and keeps the second name from being read.
    variables.shard_status_file = env(shard_status_file_variable);
    if (!variables.shard_status_file) {
        variables.shard_status_file = env(gtest_shard_status_file_variable);
    }
    variables.xml_output_file = env(xml_output_file_variable);
    variables.premature_exit_file = env(premature_exit_file_variable);
    variables.timeline_file = env(timeline_variable);
    variables.gtest_json_file = env(gtest_json_variable);
    return variables;
}

std::expected<void, std::string> apply_engine_filter(const EnvLookup& env, RunOptions& options) {
    // Returning before the read means that a malformed variable is no error once the command line
    // has chosen filters.
    if (!options.filters.empty()) {
        return {};
    }
    auto filter = text_variable(env, test_only_variable);
    if (!filter) {
        return std::unexpected(std::move(filter.error()));
    }
    if (*filter) {
        options.filters.push_back(std::move(**filter));
    }
    return {};
}

} // namespace test_runner::options
