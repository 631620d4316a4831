// The cardinalities: what each says of itself, and which call counts satisfy and saturate it.

#include <gmock/gmock.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ::testing::Cardinality;

// Checks how gMock's cardinalities describe themselves and judge call counts. A table drives the
// main case: this helper collects the description as a string, and the counts 0 to 3 are tried
// against the expected answers. The other cases cover the numeric bounds, the wording of actual
// counts, and a user-written cardinality plugged into a mock.
std::string described(const Cardinality& cardinality) {
    std::ostringstream text;
    cardinality.DescribeTo(&text);
    return text.str();
}

// One table line. Both vectors are indexed by call count, so each needs four entries; the loop
// would read past the end of a shorter one.
struct Row {
    const char* name;
    Cardinality cardinality;
    const char* description;
    // Call counts 0..3: satisfied? saturated?
    std::vector<bool> satisfied;
    // Set once the upper bound is reached and it stays set beyond it: Exactly(1) gives 0, 1, 1, 1,
    // while its satisfied column drops back to 0 after one call.
    std::vector<bool> saturated;
};

TEST(Cardinalities, DescribeThemselvesAndJudgeCallCounts) {
    using namespace ::testing;
    // Equal ranges must get equal words however they were built: Between(2, 2) reads "called
    // twice" like Exactly(2), and AtMost(0) reads "never called". Rows without an upper bound are
    // never saturated.
    const std::vector<Row> rows = {
        {"Exactly(0)", Exactly(0), "never called", {1, 0, 0, 0}, {1, 1, 1, 1}},
        {"Exactly(1)", Exactly(1), "called once", {0, 1, 0, 0}, {0, 1, 1, 1}},
        {"Exactly(2)", Exactly(2), "called twice", {0, 0, 1, 0}, {0, 0, 1, 1}},
        {"Exactly(3)", Exactly(3), "called 3 times", {0, 0, 0, 1}, {0, 0, 0, 1}},
        {"AtLeast(0)", AtLeast(0), "called any number of times", {1, 1, 1, 1}, {0, 0, 0, 0}},
        {"AnyNumber()", AnyNumber(), "called any number of times", {1, 1, 1, 1}, {0, 0, 0, 0}},
        {"AtLeast(1)", AtLeast(1), "called at least once", {0, 1, 1, 1}, {0, 0, 0, 0}},
        {"AtLeast(3)", AtLeast(3), "called at least 3 times", {0, 0, 0, 1}, {0, 0, 0, 0}},
        {"AtMost(0)", AtMost(0), "never called", {1, 0, 0, 0}, {1, 1, 1, 1}},
        {"AtMost(1)", AtMost(1), "called at most once", {1, 1, 0, 0}, {0, 1, 1, 1}},
        {"AtMost(2)", AtMost(2), "called at most twice", {1, 1, 1, 0}, {0, 0, 1, 1}},
        {"Between(1, 3)",
         Between(1, 3),
         "called between 1 and 3 times",
         {0, 1, 1, 1},
         {0, 0, 0, 1}},
        {"Between(2, 2)", Between(2, 2), "called twice", {0, 0, 1, 0}, {0, 0, 1, 1}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(described(row.cardinality), row.description) << row.name;
        // The row's name and the count go into the message, since a failing line number alone
        // would not tell which row was wrong.
        for (int count = 0; count < 4; ++count) {
            EXPECT_EQ(row.cardinality.IsSatisfiedByCallCount(count), row.satisfied[count])
                << row.name << " after " << count;
            EXPECT_EQ(row.cardinality.IsSaturatedByCallCount(count), row.saturated[count])
                << row.name << " after " << count;
        }
    }
}

TEST(Cardinalities, OverSaturatedOnlyBeyondTheUpperBound) {
    // Reaching the bound only saturates: two calls are still fine for Exactly(2), the third is one
    // too many.
    EXPECT_FALSE(::testing::Exactly(2).IsOverSaturatedByCallCount(2));
    EXPECT_TRUE(::testing::Exactly(2).IsOverSaturatedByCallCount(3));
    EXPECT_FALSE(::testing::AtLeast(1).IsOverSaturatedByCallCount(1000));
    // INT_MAX stands for having no upper bound.
    EXPECT_EQ(::testing::AtLeast(2).ConservativeUpperBound(), INT_MAX);
    EXPECT_EQ(::testing::Between(2, 5).ConservativeLowerBound(), 2);
}

TEST(Cardinalities, ActualCountsAreWordedAsGoogleTestWordsThem) {
    // 0, 1 and 2 have wordings of their own; 7 shows the general form.
    const std::vector<std::pair<int, std::string>> rows = {
        {0, "never called"}, {1, "called once"}, {2, "called twice"}, {7, "called 7 times"}};
    for (const auto& row : rows) {
        std::ostringstream text;
        Cardinality::DescribeActualCallCountTo(row.first, &text);
        EXPECT_EQ(text.str(), row.second);
    }
}

// A cardinality of one's own: even call counts.
class EvenNumber : public ::testing::CardinalityInterface {
public:
    // Zero is even, so a mock that is never called satisfies this too.
    bool IsSatisfiedByCallCount(int count) const override { return count % 2 == 0; }
    // Without an upper limit no call is refused as excess; an odd total only shows when the mock
    // is verified.
    bool IsSaturatedByCallCount(int) const override { return false; }
    void DescribeTo(std::ostream* os) const override { *os << "called an even number of times"; }
};

class MockCounter {
public:
    MOCK_METHOD(void, Tick, ());
};

TEST(Cardinalities, OwnCardinalityDrivesTimes) {
    MockCounter counter;
    // MakeCardinality takes ownership of the new object.
    EXPECT_CALL(counter, Tick()).Times(::testing::MakeCardinality(new EvenNumber));
    counter.Tick();
    // Brings the count to 2. Stopping at 1 would fail when counter is destroyed and its
    // expectations are checked.
    counter.Tick();
}

} // namespace
