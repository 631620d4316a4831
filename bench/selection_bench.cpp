// Selecting cases from a registry of 10,000: no filter, substring filters, exact names, skips.
#include "test_runner/run/selection.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Builds one registry on the first call of registry() and runs select_cases over it with the
// options that with() makes. The registry is const and shared, so each benchmark filters the same
// input. Throughput counts the registered cases, not the kept ones, so the rates compare directly;
// the counter "selected" shows how many were kept.
constexpr std::size_t registered = 10000;

struct Registry {
    Registry() {
        names.reserve(registered);
        for (std::size_t i = 0; i < registered; ++i) {
            names.push_back("suite_module_" + std::to_string(i % 97) + "_case_" +
                            std::to_string(i));
        }
        // A second loop, so that every name is in its final place before a descriptor refers to
        // it.
        for (std::size_t i = 0; i < registered; ++i) {
            test_runner::TestDescriptor descriptor;
            descriptor.name = names[i];
            // Marks 0, 10, 20 and so on: 1,000 of the 10,000 cases.
            descriptor.ignore = i % 10 == 0;
            descriptors.push_back(descriptor);
        }
    }
    std::vector<std::string> names;
    std::vector<test_runner::TestDescriptor> descriptors;
};

const Registry& registry() {
    static const Registry r;
    return r;
}

void select(benchmark::State& state, const test_runner::RunOptions& options) {
    const auto& cases = registry().descriptors;
    std::size_t kept = 0;
    for (auto _ : state) {
        const auto selected = test_runner::select_cases(options, cases);
        kept = selected.size();
        benchmark::DoNotOptimize(selected.data());
    }
    state.counters["selected"] = static_cast<double>(kept);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(registered));
}

test_runner::RunOptions with(std::vector<std::string> filters, std::vector<std::string> skip,
                             bool exact = false) {
    test_runner::RunOptions options;
    options.filters = std::move(filters);
    options.skip = std::move(skip);
    options.exact = exact;
    return options;
}

BENCHMARK_CAPTURE(select, everything, with({}, {}));
// 103 names contain this text: numbers 42, 139 and so on up to 9936, which leave 42 when divided
// by 97.
BENCHMARK_CAPTURE(select, one_substring, with({"module_42_"}, {}));
// The closing underscore keeps module_1_ from matching module_10_ to module_19_.
BENCHMARK_CAPTURE(select, eight_substrings,
                  with({"module_1_", "module_2_", "module_3_", "module_4_", "module_5_",
                        "module_6_", "module_7_", "case_999"},
                       {}));
BENCHMARK_CAPTURE(select, exact_name, with({"suite_module_5_case_5000"}, {}, true));
// Without a closing underscore, module_1 is also found in module_10 to module_19, so it covers
// eleven modules.
BENCHMARK_CAPTURE(select, skips, with({}, {"module_1", "module_2", "case_3"}));

} // namespace

BENCHMARK_MAIN();
