// The matcher core: Matcher<T> from values, interfaces and polymorphic matchers, the casts,
// and the listener's explanations.

#include <gmock/gmock.h>

#include <string>

namespace {

using testing::Matcher;

// Checks how matchers are built, converted, described and explained, using a small hand-written
// matcher for divisibility next to the library's own. The matcher writes the remainder to the
// listener whether or not it matches, and its divisor must not be zero. It defines no negated
// description, so the tests can observe the default one.
class DivisibleBy : public testing::MatcherInterface<int> {
public:
    explicit DivisibleBy(int divisor) : divisor_(divisor) {}
    bool MatchAndExplain(int n, testing::MatchResultListener* listener) const override {
        *listener << "the remainder is " << (n % divisor_);
        return n % divisor_ == 0;
    }
    void DescribeTo(std::ostream* os) const override { *os << "is divisible by " << divisor_; }

private:
    int divisor_;
};

TEST(Core, MatcherFromValueIsEquality) {
    const Matcher<int> m = 5;
    EXPECT_TRUE(m.Matches(5));
    EXPECT_FALSE(m.Matches(4));
    EXPECT_EQ(testing::DescribeMatcher<int>(m), "is equal to 5");
    EXPECT_EQ(testing::DescribeMatcher<int>(m, true), "isn't equal to 5");
}

TEST(Core, MatcherOfStringsTakesCStrings) {
    const Matcher<std::string> m = "abc";
    // A matcher for a const reference also builds from a literal, as it keeps its own string to
    // compare with.
    const Matcher<const std::string&> r = "abc";
    EXPECT_TRUE(m.Matches("abc"));
    EXPECT_TRUE(r.Matches("abc"));
    EXPECT_FALSE(r.Matches("abd"));
}

TEST(Core, MakeMatcherAndDefaultNegation) {
    // MakeMatcher takes ownership of the new object, so the test must not delete it.
    const Matcher<int> m = testing::MakeMatcher(new DivisibleBy(7));
    EXPECT_TRUE(m.Matches(14));
    testing::StringMatchResultListener listener;
    // 15 % 7 is 1, so the match fails and the listener holds that remainder.
    EXPECT_FALSE(m.MatchAndExplain(15, &listener));
    EXPECT_EQ(listener.str(), "the remainder is 1");
    EXPECT_EQ(testing::DescribeMatcher<int>(m, true), "not (is divisible by 7)");
}

TEST(Core, MatcherCastWidens) {
    const Matcher<long> wide = testing::Eq(5L);
    // The safe cast compiles because int converts to long without loss; each int is widened before
    // the inner matcher sees it.
    const Matcher<int> narrow = testing::SafeMatcherCast<int>(wide);
    EXPECT_TRUE(narrow.Matches(5));
    EXPECT_TRUE(testing::Value(5, testing::Ge(3)));
    testing::StringMatchResultListener listener;
    EXPECT_FALSE(testing::ExplainMatchResult(testing::Lt(3), 5, &listener));
}

TEST(Core, ExpectThatPasses) {
    EXPECT_THAT(5, testing::Eq(5));
    ASSERT_THAT(std::string("x"), testing::_);
}

} // namespace
