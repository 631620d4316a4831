// A gMock suite of ours whose matcher checks fail once each, and whose checks of checks
// (gtest/gtest-spi.h) pass and fail: the end-to-end tests compare its whole report.

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>

#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using ::testing::_;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::Eq;
using ::testing::Gt;
using ::testing::HasSubstr;
using ::testing::Lt;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

// With the description left empty, gMock builds the text from the matcher's name and parameter. An
// n of 0 would divide by zero, and the remainder is taken before anything is compared.
MATCHER_P(IsDivisibleBy, n, "") {
    *result_listener << "the remainder is " << (arg % n);
    return arg % n == 0;
}

// Two non-fatal failures from one call, for the check below that accepts exactly one.
void fails_twice() {
    ADD_FAILURE() << "first";
    ADD_FAILURE() << "second";
}

TEST(Matchers, Passes) {
    EXPECT_THAT(std::vector<int>({1, 2}), ElementsAre(1, Gt(1)));
    ASSERT_THAT(12, IsDivisibleBy(3));
}

TEST(Matchers, ExpectThatGoesOn) {
    const int answer = 41;
    EXPECT_THAT(answer, Eq(42));
    // 41 passes Gt(0) but not Lt(10), so AllOf fails through its second part.
    EXPECT_THAT(answer, AllOf(Gt(0), Lt(10)));
    std::cout << "still running\n";
}

TEST(Matchers, AssertThatEndsTheCase) {
    // 7 % 2 leaves 1. ASSERT_THAT then returns from the test body, so the print after it is not
    // reached.
    ASSERT_THAT(7, IsDivisibleBy(2)) << "odd";
    std::cout << "never printed\n";
}

TEST(Matchers, ContainersExplainTheirMismatch) {
    const std::vector<int> values{3, 1};
    EXPECT_THAT(values, ElementsAre(1, 3));
    // 1 finds its element, but 3 has no matcher and 2 has no element.
    EXPECT_THAT(values, UnorderedElementsAre(1, 2));
    const std::map<std::string, int> ages{{"ann", 31}};
    EXPECT_THAT(ages, ElementsAre(Pair("ann", 30)));
    EXPECT_THAT(std::string("needle"), HasSubstr("hay"));
}

TEST(Spi, TakesTheFailuresItExpects) {
    EXPECT_NONFATAL_FAILURE(ADD_FAILURE() << "expected one", "expected one");
    EXPECT_FATAL_FAILURE(FAIL() << "fatal one", "fatal one");
    EXPECT_NONFATAL_FAILURE(EXPECT_THAT(3, Eq(5)), "Expected: is equal to 5");
    // The thread is joined inside the statement, so its failure arrives while failures are still
    // being intercepted.
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
        std::thread([] { ADD_FAILURE() << "on a thread"; }).join(), "on a thread");
}

TEST(Spi, ReportsWhatItDidNotGet) {
    EXPECT_NONFATAL_FAILURE(static_cast<void>(0), "anything");
    // The text fits, but the failure is of the non-fatal kind.
    EXPECT_FATAL_FAILURE(ADD_FAILURE() << "only non-fatal", "only");
    EXPECT_NONFATAL_FAILURE(fails_twice(), "first");
    // Number and kind are right here; the text alone is wrong.
    EXPECT_NONFATAL_FAILURE(ADD_FAILURE() << "other text", "wanted text");
}

} // namespace
