// Every matcher of the gMock layer used once, in C++14: built at each standard a suite may use
// with warnings as errors, and run; every case passes.

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>
#if __cplusplus >= 201703L
#include <optional>
#include <string_view>
#include <variant>
#endif

namespace {

using namespace ::testing;

// Runs the gMock matchers through EXPECT_THAT, grouped by what they look at: comparisons, floating
// point and text, containers, members and wrappers, then logic and macros. The record and the
// three macro-made matchers defined first serve the later cases, and no case leaves state for
// another. Values are chosen so that the assertions hold, with refusals seen through Not and
// EXPECT_FALSE. The last case provokes failures on purpose and catches them. Matchers for types
// new in C++17 are compiled only from that standard on.
struct Record {
    int id;
    std::string name;
    int get() const { return id; }
};

// The empty description makes gMock derive one from the matcher's name, "is even". Two later cases
// compare that text, so renaming the matcher breaks them.
MATCHER(IsEven, "") { return arg % 2 == 0; }
// Writes its explanation before deciding, so a listener gets it on a match too. n must not be
// zero, since it is the divisor.
MATCHER_P(IsDivisibleBy, n, "") {
    *result_listener << "the remainder is " << (arg % n);
    return arg % n == 0;
}
// Both bounds are inclusive. The description is evaluated with negation set or not, so one
// expression words both the matcher and its Not form.
MATCHER_P2(IsInRange, low, high, std::string(negation ? "isn't" : "is") + " in range") {
    return arg >= low && arg <= high;
}

TEST(Standards, Comparisons) {
    int x = 1;
    // Ref compares addresses, hence the Matcher over int&: another int holding 1 would not match.
    const Matcher<int&> same = Ref(x);
    EXPECT_TRUE(same.Matches(x));
    EXPECT_THAT(4, AllOf(Eq(4), Ne(3), Lt(5), Le(4), Gt(3), Ge(4), TypedEq<int>(4)));
    EXPECT_THAT(4, AllOf(_, A<int>(), An<int>(), IsTrue(), Not(IsFalse())));
    EXPECT_THAT(static_cast<int*>(nullptr), IsNull());
    EXPECT_THAT(&x, NotNull());
    // Without an argument these compare the two fields of the tuple with each other, here 1 < 2.
    EXPECT_THAT(std::make_tuple(1, 2), AllOf(Lt(), Le(), Ne()));
    EXPECT_THAT(std::make_tuple(2, 2), AllOf(Eq(), Ge()));
    EXPECT_THAT(std::make_tuple(3, 2), Gt());
}

TEST(Standards, FloatingAndText) {
    EXPECT_THAT(1.0, DoubleEq(1.0));
    EXPECT_THAT(1.0f, FloatEq(1.0f));
    EXPECT_THAT(1.0, DoubleNear(1.1, 0.2));
    EXPECT_THAT(1.0f, FloatNear(1.1f, 0.2f));
    // NaN is unequal even to itself, so the plain DoubleEq would refuse this pair.
    EXPECT_THAT(std::nan(""), NanSensitiveDoubleEq(std::nan("")));
    EXPECT_THAT(std::nanf(""), NanSensitiveFloatEq(std::nanf("")));
    const std::string text = "Hello";
    EXPECT_THAT(text, AllOf(StrEq("Hello"), StrNe("x"), StrCaseEq("hello"), StrCaseNe("x")));
    EXPECT_THAT(text, AllOf(HasSubstr("ell"), StartsWith("He"), EndsWith("lo")));
    // MatchesRegex has to cover the whole string, while ContainsRegex is content with the "ll"
    // inside it.
    EXPECT_THAT(text, AllOf(MatchesRegex("H.*o"), ContainsRegex("l+")));
    EXPECT_THAT("literal", HasSubstr("ter"));
    EXPECT_THAT(text, "Hello");
}

TEST(Standards, Containers) {
    const std::vector<int> v{1, 2, 3};
    EXPECT_THAT(v, ElementsAre(1, Gt(1), _));
    EXPECT_THAT(v, ElementsAreArray({1, 2, 3}));
    EXPECT_THAT(v, UnorderedElementsAre(3, 1, 2));
    EXPECT_THAT(v, UnorderedElementsAreArray(v));
    // Times(2) counts matching elements: 2 and 3 are above 1.
    EXPECT_THAT(v, AllOf(Contains(2), Contains(Gt(1)).Times(2), Each(Lt(5)), SizeIs(3)));
    EXPECT_THAT(v, AllOf(Not(IsEmpty()), IsSubsetOf({1, 2, 3, 4}), IsSupersetOf({1, 3})));
    EXPECT_THAT(v, Pointwise(Eq(), v));
    EXPECT_THAT(v, UnorderedPointwise(Eq(), std::vector<int>{3, 1, 2}));
    EXPECT_THAT(v, WhenSorted(ElementsAre(1, 2, 3)));
    // The sorting is done on a copy, so v keeps its order.
    EXPECT_THAT(v, WhenSortedBy(std::greater<int>(), ElementsAre(3, 2, 1)));
    EXPECT_THAT(v, AllOf(ContainerEq(v), BeginEndDistanceIs(3)));
}

TEST(Standards, Members) {
    const std::map<int, std::string> m{{1, "a"}};
    EXPECT_THAT(m, Contains(Key(1)));
    EXPECT_THAT(m, Contains(Pair(1, "a")));
    EXPECT_THAT(std::make_tuple(1, 2), FieldsAre(1, 2));
    const Record r{1, "x"};
    EXPECT_THAT(r, AllOf(Field(&Record::id, 1), Property(&Record::get, 1)));
    EXPECT_THAT(&r, Field("id", &Record::id, 1));
    const std::unique_ptr<int> p(new int(3));
    EXPECT_THAT(p, AllOf(Pointee(3), Pointer(NotNull())));
    EXPECT_THAT(r.id, Address(NotNull()));
    EXPECT_THAT(4, Truly([](int n) { return n > 3; }));
    EXPECT_THAT(4, ResultOf([](int n) { return n * 2; }, 8));
    EXPECT_THAT(4, ResultOf(
                       "double", [](int n) { return n * 2; }, 8));
#if __cplusplus >= 201703L
    EXPECT_THAT(std::optional<int>(3), Optional(3));
    EXPECT_THAT((std::variant<int, std::string>(3)), VariantWith<int>(3));
    EXPECT_THAT(std::string_view("view"), StartsWith("vi"));
    EXPECT_THAT(r, FieldsAre(1, "x"));
#endif
}

TEST(Standards, LogicAndMacros) {
    const std::vector<int> v{1, 4};
    EXPECT_THAT(4, AnyOf(1, 4));
    EXPECT_THAT(4, AllOfArray({4}));
    EXPECT_THAT(4, AnyOfArray(v));
    EXPECT_THAT(4, Conditional(true, 4, 5));
    EXPECT_THAT(4, IsEven());
    EXPECT_THAT(14, IsDivisibleBy(7));
    EXPECT_THAT(3, IsInRange(1, 5));
    EXPECT_TRUE(Value(3, Not(IsEven())));
    StringMatchResultListener listener;
    EXPECT_FALSE(ExplainMatchResult(IsDivisibleBy(2), 3, &listener));
    EXPECT_EQ(listener.str(), "the remainder is 1");
    // SafeMatcherCast lets a matcher for long judge an int, because each int converts to long
    // without loss.
    const Matcher<long> wide = Eq(3L);
    EXPECT_TRUE(SafeMatcherCast<int>(wide).Matches(3));
    EXPECT_TRUE(MatcherCast<int>(Ge(2)).Matches(3));
    ASSERT_THAT(DescribeMatcher<int>(IsEven()), "is even");
}

TEST(Standards, ChecksOfChecks) {
    // The macro swallows the failure and passes only if its message contains the given text.
    EXPECT_NONFATAL_FAILURE(EXPECT_THAT(3, IsEven()), "Expected: is even");
    EXPECT_FATAL_FAILURE(ASSERT_THAT(3, IsEven()), "Actual: 3");
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(ADD_FAILURE() << "x", "x");
    EXPECT_FATAL_FAILURE_ON_ALL_THREADS(FAIL() << "y", "y");
}

} // namespace
