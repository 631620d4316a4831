// The order in which waiting cases may start under each parallelism and mark: a table of
// small runs, each step either starting the next case the order allows or ending a running
// one.

#include "test_runner/run/launch_order.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_runner::LaunchOrder;
using test_runner::NumberedCase;
using test_runner::Overlap;
using test_runner::Parallelism;

struct Spec {
    std::string_view suite; // literals: the descriptors point at them
    Overlap overlap = Overlap::Any;
    bool ignore = false;
};

std::vector<NumberedCase> numbered(const std::vector<Spec>& specs) {
    std::vector<NumberedCase> cases;
    for (std::size_t i = 0; i < specs.size(); ++i) {
        NumberedCase c;
        c.case_id = i;
        c.descriptor.name = "case";
        c.descriptor.suite = specs[i].suite;
        c.descriptor.overlap = specs[i].overlap;
        c.descriptor.ignore = specs[i].ignore;
        cases.push_back(c);
    }
    return cases;
}

// Starts every case the order allows now; their positions in the order they start.
std::vector<std::size_t> start_all(LaunchOrder& order) {
    std::vector<std::size_t> started;
    while (const auto next = order.next()) {
        started.push_back(*next);
    }
    return started;
}

using Positions = std::vector<std::size_t>;

TEST(LaunchOrder, AllStartsEveryUnmarkedCaseInOrder) {
    const auto cases = numbered({{"a"}, {"a"}, {"b"}, {""}});
    LaunchOrder order(cases, Parallelism::All, false);
    EXPECT_EQ(start_all(order), (Positions{0, 1, 2, 3}));
    EXPECT_FALSE(order.waiting());
}

TEST(LaunchOrder, SuitesStartOneCaseOfEachSuite) {
    const auto cases = numbered({{"a"}, {"a"}, {"b"}, {"a"}, {"b"}, {""}, {""}});
    LaunchOrder order(cases, Parallelism::Suites, false);
    // Cases outside every suite are not held back.
    EXPECT_EQ(start_all(order), (Positions{0, 2, 5, 6}));
    order.finished(2);
    EXPECT_EQ(start_all(order), (Positions{4}));
    order.finished(0);
    EXPECT_EQ(start_all(order), (Positions{1}));
    order.finished(1);
    EXPECT_EQ(start_all(order), (Positions{3}));
    EXPECT_FALSE(order.waiting());
}

TEST(LaunchOrder, NoneStartsOneCaseAtATime) {
    const auto cases = numbered({{"a"}, {"b"}, {""}});
    LaunchOrder order(cases, Parallelism::None, false);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(start_all(order), (Positions{i}));
        order.finished(i);
    }
    EXPECT_FALSE(order.waiting());
}

TEST(LaunchOrder, SerialCasesNeverStartBesideEachOther) {
    const auto cases = numbered({{"", Overlap::Serial}, {""}, {"", Overlap::Serial}, {""}});
    LaunchOrder order(cases, Parallelism::All, false);
    EXPECT_EQ(start_all(order), (Positions{0, 1, 3}));
    order.finished(1);
    EXPECT_EQ(start_all(order), Positions{});
    order.finished(0);
    EXPECT_EQ(start_all(order), (Positions{2}));
}

TEST(LaunchOrder, SerialCasesOfDifferentSuitesWaitForEachOther) {
    const auto cases = numbered({{"a", Overlap::Serial}, {"b", Overlap::Serial}, {"b"}});
    LaunchOrder order(cases, Parallelism::Suites, false);
    EXPECT_EQ(start_all(order), (Positions{0}));
    order.finished(0);
    EXPECT_EQ(start_all(order), (Positions{1}));
    order.finished(1);
    EXPECT_EQ(start_all(order), (Positions{2}));
}

TEST(LaunchOrder, AnExclusiveCaseStartsAloneOnceItIsTheOldestWaiting) {
    const auto cases = numbered({{"a"}, {"a"}, {"", Overlap::Exclusive}, {"b"}});
    LaunchOrder order(cases, Parallelism::Suites, false);
    // While an older case waits, younger ones may pass the exclusive one.
    EXPECT_EQ(start_all(order), (Positions{0, 3}));
    order.finished(0);
    EXPECT_EQ(start_all(order), (Positions{1}));
    // Now it is the oldest waiting: nothing else starts, and it starts when the run drains.
    order.finished(3);
    EXPECT_EQ(start_all(order), Positions{});
    order.finished(1);
    EXPECT_EQ(start_all(order), (Positions{2}));
    EXPECT_FALSE(order.waiting());
}

TEST(LaunchOrder, CasesAfterTheOldestWaitingExclusiveOneWaitForIt) {
    const auto cases = numbered({{""}, {"", Overlap::Exclusive}, {""}, {""}});
    LaunchOrder order(cases, Parallelism::All, false);
    EXPECT_EQ(start_all(order), (Positions{0}));
    order.finished(0);
    EXPECT_EQ(start_all(order), (Positions{1}));
    order.finished(1);
    EXPECT_EQ(start_all(order), (Positions{2, 3}));
}

TEST(LaunchOrder, NothingStartsBesideARunningExclusiveCase) {
    const auto cases = numbered({{"", Overlap::Exclusive}, {""}, {"a"}});
    LaunchOrder order(cases, Parallelism::Suites, false);
    EXPECT_EQ(start_all(order), (Positions{0}));
    order.finished(0);
    EXPECT_EQ(start_all(order), (Positions{1, 2}));
}

TEST(LaunchOrder, CasesThatWillNotRunAreNeverHeldBack) {
    const auto cases =
        numbered({{"a"}, {"a", Overlap::Exclusive, true}, {"a", Overlap::Any, true}});
    LaunchOrder order(cases, Parallelism::Suites, false);
    EXPECT_EQ(start_all(order), (Positions{0, 1, 2}));

    const auto marked = numbered({{"a", Overlap::Exclusive}, {"a", Overlap::Serial}, {"a"}});
    LaunchOrder ignoring_all(marked, Parallelism::Suites, true);
    EXPECT_EQ(start_all(ignoring_all), (Positions{0, 1, 2}));
}

TEST(LaunchOrder, AManyCaseSuiteDoesNotSlowTheOthers) {
    // 10,000 cases of one suite and one of another: each step looks at two lanes at most.
    std::vector<Spec> specs(10000, Spec{"big"});
    specs.push_back({"small"});
    const auto cases = numbered(specs);
    LaunchOrder order(cases, Parallelism::Suites, false);
    EXPECT_EQ(start_all(order), (Positions{0, 10000}));
    for (std::size_t i = 0; i + 1 < 10000; ++i) {
        order.finished(i);
        ASSERT_EQ(order.next(), i + 1);
        ASSERT_EQ(order.next(), std::nullopt);
    }
}

} // namespace
