/*
 * Groups the registered cases by suite, puts death-test suites first and, given a seed, shuffles
 * suites and cases. It works on pointers into the registry and copies descriptors only at the end.
 * One Random serves the whole shuffle, so each draw depends on those before it and the sequence of
 * shuffles is part of the result.
 */
#include "test_runner/gtest/case_order.hpp"

#include <cstddef>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace testing::detail {

namespace {

// FooDeathTest, FooDeathTest/0 and Inst/FooDeathTest/0 match; DeathTestFoo does not.
bool is_death_test_suite(std::string_view suite) {
    return suite.ends_with("DeathTest") || suite.find("DeathTest/") != std::string_view::npos;
}

// GoogleTest's generator (glibc's rand constants) and its Fisher-Yates walk from the back, so
// that a seed gives the order GoogleTest gives for it.
class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed) {}
    std::uint32_t generate(std::uint32_t range) {
        constexpr std::uint32_t max_range = 1U << 31;
        // The product is 64 bits wide, and the cast loses nothing that matters since 2^31 divides
        // 2^32. Seed 1 gives state 1103527590, so a range of 3 yields 0.
        state_ = static_cast<std::uint32_t>(1103515245ULL * state_ + 12345U) % max_range;
        return state_ % range;
    }

private:
    std::uint32_t state_;
};

template <class T>
void shuffle_range(Random& random, std::size_t begin, std::size_t end, std::vector<T>& items) {
    // Ranges of fewer than two items draw nothing, so generate() is not asked for a range of zero.
    for (std::size_t width = end - begin; width >= 2; --width) {
        const std::size_t last = begin + width - 1;
        const std::size_t chosen = begin + random.generate(static_cast<std::uint32_t>(width));
        std::swap(items[chosen], items[last]);
    }
}

} // namespace

std::vector<test_runner::TestDescriptor> gtest_order(test_runner::Registry registered,
                                                     std::optional<std::uint32_t> shuffle_seed) {
    using Suite = std::vector<const test_runner::TestDescriptor*>;
    // The suites in the order of their first case, then the death-test ones moved first.
    std::unordered_map<std::string_view, std::size_t> id_of;
    std::vector<Suite> by_id;
    for (const test_runner::TestDescriptor& descriptor : registered) {
        // A known suite keeps its first index, so its cases gather there even when registered
        // apart.
        const auto [place, added] = id_of.try_emplace(descriptor.suite, by_id.size());
        if (added) {
            by_id.emplace_back();
        }
        by_id[place->second].push_back(&descriptor);
    }
    std::vector<Suite> suites;
    suites.reserve(by_id.size());
    for (Suite& suite : by_id) {
        if (is_death_test_suite(suite.front()->suite)) {
            suites.push_back(std::move(suite));
        }
    }
    const std::size_t death_suites = suites.size();
    for (Suite& suite : by_id) {
        // Suites moved out by the first pass are empty now, so this must be tested before front().
        if (!suite.empty() && !is_death_test_suite(suite.front()->suite)) {
            suites.push_back(std::move(suite));
        }
    }
    std::vector<std::size_t> suite_order(suites.size());
    std::iota(suite_order.begin(), suite_order.end(), std::size_t{0});
    if (shuffle_seed) {
        Random random(*shuffle_seed);
        shuffle_range(random, 0, death_suites, suite_order);
        shuffle_range(random, death_suites, suites.size(), suite_order);
        // Goes through the suites in unshuffled order; following suite_order would spend the draws
        // on different suites.
        for (auto& suite : suites) {
            shuffle_range(random, 0, suite.size(), suite);
        }
    }
    std::vector<test_runner::TestDescriptor> ordered;
    ordered.reserve(registered.size());
    for (const std::size_t index : suite_order) {
        for (const test_runner::TestDescriptor* descriptor : suites[index]) {
            ordered.push_back(*descriptor);
        }
    }
    return ordered;
}

int next_random_seed(int seed) {
    constexpr int max_seed = 99999;
    return seed >= max_seed ? 1 : seed + 1;
}

} // namespace testing::detail
