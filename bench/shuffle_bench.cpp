// SipHash-1-3 throughput and the cost of the seeded shuffle, which hashes the selected names
// once and then draws one value per case.
#include "test_runner/run/selection.hpp"
#include "test_runner/run/siphash.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

void siphash(benchmark::State& state) {
    const std::string bytes(static_cast<std::size_t>(state.range(0)), 'k');
    std::uint64_t key = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(test_runner::siphash13(bytes, key++, 7));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(siphash)->Name("siphash13")->Arg(8)->Arg(64)->Arg(1024)->Arg(64 * 1024);

// Names like those of a real suite; the strings outlive the descriptors that view them.
struct Suite {
    explicit Suite(std::size_t count) {
        names.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            names.push_back("credential_config_tests_case_number_" + std::to_string(i));
        }
        for (std::size_t i = 0; i < count; ++i) {
            test_runner::TestDescriptor descriptor;
            descriptor.name = names[i];
            cases.push_back({i, descriptor});
        }
    }
    std::vector<std::string> names;
    std::vector<test_runner::NumberedCase> cases;
};

void shuffle(benchmark::State& state) {
    const Suite suite(static_cast<std::size_t>(state.range(0)));
    std::uint64_t seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<test_runner::NumberedCase> cases = suite.cases;
        state.ResumeTiming();
        test_runner::shuffle_cases(seed++, cases);
        benchmark::DoNotOptimize(cases.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(shuffle)->Name("shuffle_cases")->Arg(4)->Arg(1000)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
