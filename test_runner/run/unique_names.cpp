/*
 * Looks for a name borne by more than one test case and words an error about it. Pointers to the
 * descriptors are put in name order, the first run of equal names is picked out, and that run is
 * then sorted by source position, so the two places in the message do not depend on the registry's
 * order.
 */
#include "test_runner/run/unique_names.hpp"

#include <algorithm>
#include <tuple>
#include <vector>

namespace test_runner {

namespace {

std::string position(const TestDescriptor& d) {
    return std::string(d.source_path) + ":" + std::to_string(d.start_line) + ":" +
           std::to_string(d.start_col);
}

auto source_order(const TestDescriptor* d) {
    return std::tie(d->source_path, d->start_line, d->start_col);
}

} // namespace

std::optional<std::string> duplicate_name_message(Registry registry) {
    // Registries come sorted by name, so equal names are neighbours; only a registry handed
    // over unsorted costs a sort of pointers.
    std::vector<const TestDescriptor*> cases;
    cases.reserve(registry.size());
    for (const TestDescriptor& d : registry) {
        cases.push_back(&d);
    }
    const auto by_name = [](const TestDescriptor* a, const TestDescriptor* b) {
        return a->name < b->name;
    };
    if (!std::is_sorted(cases.begin(), cases.end(), by_name)) {
        std::stable_sort(cases.begin(), cases.end(), by_name);
    }
    const auto first = std::adjacent_find(
        cases.begin(), cases.end(),
        [](const TestDescriptor* a, const TestDescriptor* b) { return a->name == b->name; });
    if (first == cases.end()) {
        return std::nullopt;
    }
    const auto last = std::find_if(
        first, cases.end(), [&](const TestDescriptor* d) { return d->name != (*first)->name; });
    // adjacent_find matched a pair, so this holds at least two cases and same[0] and same[1]
    // exist.
    std::vector<const TestDescriptor*> same(first, last);
    std::sort(same.begin(), same.end(), [](const TestDescriptor* a, const TestDescriptor* b) {
        return source_order(a) < source_order(b);
    });
    return "two cases are named `" + std::string((*first)->name) + "` (" + position(*same[0]) +
           " and " + position(*same[1]) + ")";
}

} // namespace test_runner
