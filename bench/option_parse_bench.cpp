// Parsing the command line and the environment into the run's options, as every start-up does.
#include "test_runner/options/run_options_parser.hpp"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace {

using test_runner::options::EnvLookup;

// Times parse_run_options on fixed argument lists and fixed variables. Each BENCHMARK_CAPTURE
// hands parse the expected outcome index, the arguments and the variables; parse turns the
// variables into a lookup, checks one call and then times the same call in the loop. The lookup
// owns its map, so it stays usable after environment_of returns, and it answers a name that is not
// in the map with nullopt, like an unset variable.
EnvLookup environment_of(std::map<std::string, std::string, std::less<>> variables) {
    return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        if (found == variables.end()) {
            return std::nullopt;
        }
        return found->second;
    };
}

// `expected` is the index of the outcome the arguments must give in ParseOutcome, so that a
// change of the parser cannot turn a benchmark into a measurement of an error path.
void parse(benchmark::State& state, std::size_t expected, std::vector<std::string> args,
           std::map<std::string, std::string, std::less<>> variables) {
    const EnvLookup env = environment_of(std::move(variables));
    if (test_runner::options::parse_run_options(args, env).index() != expected) {
        state.SkipWithError("the arguments give another outcome");
        return;
    }
    // The outcome is a local of the loop body, so the time includes destroying it as well as
    // parsing.
    for (auto _ : state) {
        auto outcome = test_runner::options::parse_run_options(args, env);
        benchmark::DoNotOptimize(outcome);
    }
}

// These three follow the order of the alternatives in ParseOutcome. If that order changes, the
// check in parse skips the benchmarks concerned with an error until the numbers are changed too.
constexpr std::size_t parsed = 0;
constexpr std::size_t help = 1;
constexpr std::size_t usage_error = 2;

BENCHMARK_CAPTURE(parse, no_arguments, parsed, {"suite"}, {});
BENCHMARK_CAPTURE(parse, typical, parsed,
                  {"suite", "--test-threads", "4", "--format", "terse", "--skip", "slow",
                   "fallback"},
                  {});
// Mixes options that carry their value after an equals sign with options that take it from the
// next argument, and repeats --skip.
BENCHMARK_CAPTURE(parse, every_option, parsed,
                  {"suite",
                   "--include-ignored",
                   "--exclude-should-panic",
                   "--test",
                   "--fail-fast",
                   "--no-capture",
                   "--test-threads=8",
                   "--skip=a",
                   "--skip=b",
                   "--exact",
                   "--color",
                   "never",
                   "--show-output",
                   "-Z",
                   "unstable-options",
                   "--format=json",
                   "--report-time",
                   "--ensure-time",
                   "--shuffle-seed",
                   "42",
                   "first",
                   "second"},
                  {{"TEST_RUNNER_DEV_CHANNEL", "1"},
                   {"TEST_RUNNER_TIME_UNIT", "10,20"},
                   {"TEST_RUNNER_TIME_INTEGRATION", "100,200"}});
// The first help is only the benchmark's name, which the macro turns into text; the second is the
// constant 1.
BENCHMARK_CAPTURE(parse, help, help, {"suite", "--help"}, {});
BENCHMARK_CAPTURE(parse, unknown_option, usage_error, {"suite", "--frobnicate"}, {});

} // namespace

BENCHMARK_MAIN();
