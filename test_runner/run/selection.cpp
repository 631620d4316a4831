/*
 * Turns the registry and the run options into the list of cases to run and, when asked, into a
 * shuffled order. select_cases filters copies of the descriptors, choose_seed settles the seed,
 * and shuffle_cases permutes cases that carry their numbers by then. The permutation depends on
 * the seed and on the names in their incoming order, so a seed repeats an order only for the same
 * list in the same order.
 */
#include "test_runner/run/selection.hpp"
#include "test_runner/run/siphash.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

namespace test_runner {

namespace {

bool matches(std::string_view text, std::string_view name, bool exact) {
    return exact ? name == text : name.find(text) != std::string_view::npos;
}

// False for an empty list, which is why select_cases tests the filters for emptiness first but
// needs no such test for the skip texts.
bool any_matches(const std::vector<std::string>& texts, std::string_view name, bool exact) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& text) { return matches(text, name, exact); });
}

void append_u64(std::string& bytes, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// Covers the count and the names in their current order, so shuffle_cases has to call it before
// the first swap.
std::uint64_t names_hash(const std::vector<NumberedCase>& cases) {
    std::string bytes;
    append_u64(bytes, cases.size());
    for (const NumberedCase& c : cases) {
        append_u64(bytes, 2);
        bytes.append(c.descriptor.name);
        bytes.push_back(static_cast<char>(0xFF));
        append_u64(bytes, 0);
    }
    return siphash13(bytes);
}

} // namespace

std::vector<TestDescriptor> select_cases(const RunOptions& options, Registry registry) {
    std::vector<TestDescriptor> selected;
    selected.reserve(registry.size());
    for (const TestDescriptor& descriptor : registry) {
        if (!options.filters.empty() &&
            !any_matches(options.filters, descriptor.name, options.exact)) {
            continue;
        }
        if (any_matches(options.skip, descriptor.name, options.exact)) {
            continue;
        }
        if (options.exclude_should_panic &&
            descriptor.should_panic.kind != PanicExpectation::Kind::NotExpected) {
            continue;
        }
        // The ignore mark is cleared on this copy, so the registry's own descriptor stays as it
        // was.
        TestDescriptor kept = descriptor;
        switch (options.ignored_selection) {
        case IgnoredSelection::Exclude:
            break;
        case IgnoredSelection::Include:
            kept.ignore = false;
            break;
        case IgnoredSelection::Only:
            if (!kept.ignore) {
                continue;
            }
            kept.ignore = false;
            break;
        }
        selected.push_back(kept);
    }
    return selected;
}

std::expected<std::optional<std::uint64_t>, std::string> choose_seed(const RunOptions& options) {
    if (options.shuffle_seed) {
        return options.shuffle_seed;
    }
    if (!options.shuffle) {
        return std::nullopt;
    }
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
    // Cast to unsigned, a negative count would wrap to a huge seed, so it becomes an error
    // instead.
    if (nanos < 0) {
        return std::unexpected("Failed to get system time: the system clock is " +
                               std::to_string(-nanos) + " nanoseconds before 1970-01-01");
    }
    return static_cast<std::uint64_t>(nanos);
}

void shuffle_cases(std::uint64_t seed, std::vector<NumberedCase>& cases) {
    const std::uint64_t hash = names_hash(cases);
    std::uint64_t state = seed;
    const std::size_t n = cases.size();
    std::string block;
    block.reserve(16);
    for (std::size_t i = 0; i < n; ++i) {
        block.clear();
        append_u64(block, state);
        append_u64(block, hash);
        state = siphash13(block);
        // Position i swaps with one of the positions i to n - 1, and the divisor n - i is at least
        // 1. With n = 5 and i = 3, a state of 7 gives 7 % 2 = 1, so j = 4.
        const std::size_t j = i + static_cast<std::size_t>(state % (n - i));
        std::swap(cases[i], cases[j]);
    }
}

} // namespace test_runner
