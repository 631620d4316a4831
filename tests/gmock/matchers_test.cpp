// Every standard matcher: tables of values that match and values that do not, with the
// edge cases that a careless implementation gets wrong (NaN, units in the last place, null
// C strings, duplicates in unordered matching, empty containers, smart pointers).

#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

namespace {

using namespace testing;

// Checks the standard matchers, the MATCHER macros and the text of a failed EXPECT_THAT. Where
// many values share one type, a test builds a table of rows and check_rows asks each matcher for
// its verdict twice, silently and with an explanation. Pointers, tuples, maps and other mixed
// types go through Value() one at a time instead. The macro-made matchers near the end are used by
// the last two tests, which also compare descriptions and explanations word for word.
template <class T> struct Row {
    // Converting to Matcher<T> gives matchers of unrelated types, such as Eq(5) and _, one common
    // type, so they fit in the same vector.
    Matcher<T> matcher;
    T value;
    bool matches;
    // Used only in failure messages. Several rows share a name, so the printed value is what tells
    // them apart.
    const char* name;
};

// Each row both ways: without a listener (a passing check, where matchers skip their
// explanations) and explaining to one (the failure text's path); the verdicts must agree.
template <class T> void check_rows(const std::vector<Row<T>>& rows) {
    // EXPECT rather than ASSERT lets the remaining rows run after a wrong one.
    for (const Row<T>& row : rows) {
        EXPECT_EQ(row.matcher.Matches(row.value), row.matches)
            << row.name << " with " << PrintToString(row.value);
        // A listener collects text, so each row gets its own. The text itself is not compared
        // here, only the verdict.
        StringMatchResultListener listener;
        EXPECT_EQ(row.matcher.MatchAndExplain(row.value, &listener), row.matches)
            << row.name << " explained, with " << PrintToString(row.value);
    }
}

TEST(Comparisons, MatchAndMismatch) {
    // The type is spelled out because T can't be deduced from a braced list. The ordering matchers
    // are tried at their boundary: 5 fails Lt(5) and Gt(5) but passes Le(5) and Ge(5). IsTrue()
    // takes 2 because any nonzero int converts to true.
    check_rows<int>({
        {Eq(5), 5, true, "Eq"},
        {Eq(5), 4, false, "Eq"},
        {Ne(5), 4, true, "Ne"},
        {Ne(5), 5, false, "Ne"},
        {Lt(5), 4, true, "Lt"},
        {Lt(5), 5, false, "Lt"},
        {Le(5), 5, true, "Le"},
        {Le(5), 6, false, "Le"},
        {Gt(5), 6, true, "Gt"},
        {Gt(5), 5, false, "Gt"},
        {Ge(5), 5, true, "Ge"},
        {Ge(5), 4, false, "Ge"},
        {_, 0, true, "_"},
        {A<int>(), 7, true, "A"},
        {An<int>(), -7, true, "An"},
        {TypedEq<int>(3), 3, true, "TypedEq"},
        {IsTrue(), 2, true, "IsTrue"},
        {IsTrue(), 0, false, "IsTrue"},
        {IsFalse(), 0, true, "IsFalse"},
        {IsFalse(), 1, false, "IsFalse"},
        {Not(Eq(1)), 2, true, "Not"},
        {Not(Eq(1)), 1, false, "Not"},
    });
}

TEST(Comparisons, PointersAndReferences) {
    int x = 1;
    int y = 1;
    const std::unique_ptr<int> owned(new int(3));
    const std::shared_ptr<int> empty;
    // The cast gives the null a pointer type; a bare nullptr would test std::nullptr_t instead of
    // int*.
    EXPECT_TRUE(Value(static_cast<int*>(nullptr), IsNull()));
    EXPECT_FALSE(Value(&x, IsNull()));
    EXPECT_TRUE(Value(&x, NotNull()));
    EXPECT_TRUE(Value(empty, IsNull()));
    EXPECT_TRUE(Value(owned, NotNull()));
    // Ref compares addresses, so the matcher has to take its argument by reference. x and y both
    // hold 1, which leaves their addresses as the only difference.
    const Matcher<const int&> same = Ref(x);
    EXPECT_TRUE(same.Matches(x));
    EXPECT_FALSE(same.Matches(y)); // an equal value elsewhere is not the referenced one
}

TEST(Comparisons, PairForms) {
    // Without an argument these matchers take a pair and compare its first member with its second:
    // Lt() on (1, 2) asks whether 1 < 2. Pointwise uses this form in the container tests.
    EXPECT_TRUE(Value(std::make_tuple(1, 1), Eq()));
    EXPECT_TRUE(Value(std::make_tuple(1, 2), Ne()));
    EXPECT_TRUE(Value(std::make_tuple(1, 2), Lt()));
    EXPECT_FALSE(Value(std::make_tuple(2, 2), Lt()));
    EXPECT_TRUE(Value(std::make_tuple(2, 2), Le()));
    EXPECT_TRUE(Value(std::make_tuple(3, 2), Gt()));
    EXPECT_TRUE(Value(std::make_tuple(2, 2), Ge()));
    EXPECT_FALSE(Value(std::make_tuple(1, 2), Ge()));
}

TEST(Floating, UnitsInTheLastPlaceAndAbsoluteErrors) {
    const double one = 1.0;
    const double next = std::nextafter(one, 2.0);
    // Four more steps from next, so five representable values above 1.0. DoubleEq accepts a
    // distance of up to four, which makes this the nearest value above that must fail.
    const double fifth =
        std::nextafter(std::nextafter(std::nextafter(std::nextafter(next, 2.0), 2.0), 2.0), 2.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 0.1 + 0.2 and 0.3 are neighbouring doubles, so DoubleEq accepts them though == would not.
    // The DoubleNear edge uses 1.25 and 0.25 because both are exact in binary, which shows that
    // the bound is inclusive. Infinity near itself can't be decided by subtraction alone, since
    // inf - inf is NaN.
    check_rows<double>({
        {DoubleEq(one), next, true, "DoubleEq one ulp"},
        {DoubleEq(one), fifth, false, "DoubleEq five ulps"},
        {DoubleEq(0.1 + 0.2), 0.3, true, "DoubleEq 0.1+0.2"},
        {DoubleEq(nan), nan, false, "DoubleEq NaN"},
        {NanSensitiveDoubleEq(nan), nan, true, "NanSensitiveDoubleEq NaN"},
        {NanSensitiveDoubleEq(nan), 1.0, false, "NanSensitiveDoubleEq NaN vs 1"},
        {DoubleEq(inf), inf, true, "DoubleEq inf"},
        {DoubleEq(inf), -inf, false, "DoubleEq -inf"},
        {DoubleNear(1.0, 0.25), 1.25, true, "DoubleNear edge"},
        {DoubleNear(1.0, 0.25), 1.26, false, "DoubleNear beyond"},
        {DoubleNear(inf, 1.0), inf, true, "DoubleNear inf"},
        {DoubleNear(nan, 1.0), nan, false, "DoubleNear NaN"},
        {NanSensitiveDoubleNear(nan, 1.0), nan, true, "NanSensitiveDoubleNear NaN"},
    });
    // 1.001f is thousands of float steps from 1.0f, far beyond what FloatEq allows, while 1.4f
    // lies within the absolute error of 0.5.
    check_rows<float>({
        {FloatEq(1.0f), std::nextafter(1.0f, 2.0f), true, "FloatEq one ulp"},
        {FloatEq(1.0f), 1.001f, false, "FloatEq"},
        {FloatNear(1.0f, 0.5f), 1.4f, true, "FloatNear"},
        {NanSensitiveFloatEq(std::nanf("")), std::nanf(""), true, "NanSensitiveFloatEq"},
        {NanSensitiveFloatNear(std::nanf(""), 1.0f), std::nanf(""), true, "NanSensitiveFloatNear"},
    });
}

TEST(Text, EveryTextTypeAndNullCStrings) {
    // MatchesRegex must cover the whole string, so "b.*" fails on "abcd" although "bcd" would
    // match. ContainsRegex searches anywhere unless the pattern anchors itself, as "^c" does. The
    // {2,3} row needs extended regular expression syntax.
    check_rows<std::string>({
        {StrEq("abc"), "abc", true, "StrEq"},
        {StrEq("abc"), "abC", false, "StrEq"},
        {StrNe("abc"), "abC", true, "StrNe"},
        {StrCaseEq("abc"), "ABC", true, "StrCaseEq"},
        {StrCaseEq("abc"), "ABCD", false, "StrCaseEq longer"},
        {StrCaseNe("abc"), "abd", true, "StrCaseNe"},
        {StrCaseNe("abc"), "AbC", false, "StrCaseNe"},
        {HasSubstr("bc"), "abcd", true, "HasSubstr"},
        {HasSubstr("x"), "abcd", false, "HasSubstr"},
        {StartsWith("ab"), "abcd", true, "StartsWith"},
        {StartsWith("bc"), "abcd", false, "StartsWith"},
        {EndsWith("cd"), "abcd", true, "EndsWith"},
        {EndsWith("ab"), "abcd", false, "EndsWith"},
        {MatchesRegex("a.*d"), "abcd", true, "MatchesRegex whole"},
        {MatchesRegex("b.*"), "abcd", false, "MatchesRegex is anchored"},
        {ContainsRegex("b+c"), "abbcd", true, "ContainsRegex"},
        {ContainsRegex("^c"), "abcd", false, "ContainsRegex anchored"},
        {MatchesRegex("[0-9]{2,3}"), "123", true, "MatchesRegex extended syntax"},
        {Eq("abc"), "abc", true, "Eq with a C string"},
    });
    const char* null = nullptr;
    // A null C string is not the empty string: it equals nothing, and it doesn't even contain "",
    // which every real string does.
    EXPECT_FALSE(Value(null, StrEq("")));
    EXPECT_TRUE(Value(null, StrNe("")));
    EXPECT_FALSE(Value(null, HasSubstr("")));
    EXPECT_TRUE(Value("literal", StartsWith("lit")));
    EXPECT_TRUE(Value(std::string_view("view"), EndsWith("ew")));
    // A plain literal converts to a matcher for equality, here for a type that is neither
    // std::string nor a C string.
    const Matcher<std::string_view> view = "view";
    EXPECT_TRUE(view.Matches("view"));
}

TEST(Containers, InOrder) {
    using V = std::vector<int>;
    // Contains(1).Times(2) counts the matching elements, two in {1, 2, 1}. Each accepts an empty
    // container because no element fails. Pointwise puts the actual element first: {1, 2} against
    // {2, 3} asks 1 < 2 and 2 < 3, while {1, 3} fails at 3 < 3. Different sizes fail before order
    // matters.
    check_rows<V>({
        {ElementsAre(1, 2, 3), V{1, 2, 3}, true, "ElementsAre"},
        {ElementsAre(1, 2, 3), V{1, 3, 2}, false, "ElementsAre order"},
        {ElementsAre(1, 2), V{1, 2, 3}, false, "ElementsAre count"},
        {ElementsAre(), V{}, true, "ElementsAre()"},
        {ElementsAre(Gt(0), _, Lt(5)), V{1, 9, 4}, true, "ElementsAre matchers"},
        {ElementsAreArray({1, 2}), V{1, 2}, true, "ElementsAreArray list"},
        {ElementsAreArray(V{1, 2}), V{2, 1}, false, "ElementsAreArray container"},
        {Contains(2), V{1, 2}, true, "Contains"},
        {Contains(5), V{1, 2}, false, "Contains"},
        {Contains(1).Times(2), V{1, 2, 1}, true, "Times"},
        {Contains(1).Times(Ge(3)), V{1, 2, 1}, false, "Times matcher"},
        {Contains(7).Times(0), V{1}, true, "Times zero"},
        {Each(Gt(0)), V{1, 2}, true, "Each"},
        {Each(Gt(1)), V{1, 2}, false, "Each"},
        {Each(Gt(1)), V{}, true, "Each of nothing"},
        {SizeIs(2), V{1, 2}, true, "SizeIs"},
        {SizeIs(Lt(2)), V{1, 2}, false, "SizeIs matcher"},
        {IsEmpty(), V{}, true, "IsEmpty"},
        {IsEmpty(), V{1}, false, "IsEmpty"},
        {BeginEndDistanceIs(3), V{1, 2, 3}, true, "BeginEndDistanceIs"},
        {ContainerEq(V{1, 2}), V{1, 2}, true, "ContainerEq"},
        {ContainerEq(V{1, 2}), V{2, 1}, false, "ContainerEq order"},
        {Pointwise(Lt(), V{2, 3}), V{1, 2}, true, "Pointwise"},
        {Pointwise(Lt(), V{2, 3}), V{1, 3}, false, "Pointwise"},
        {Pointwise(Eq(), V{1}), V{1, 2}, false, "Pointwise sizes"},
        {WhenSorted(ElementsAre(1, 2, 3)), V{3, 1, 2}, true, "WhenSorted"},
        {WhenSortedBy(std::greater<int>(), ElementsAre(3, 2, 1)), V{1, 3, 2}, true, "WhenSortedBy"},
    });
    const int native[] = {1, 2, 3};
    EXPECT_TRUE(Value(native, ElementsAre(1, 2, 3)));
    // An array passed as a pointer needs its length. The list holds two elements, so only the
    // first two of the three are expected.
    EXPECT_TRUE(Value(std::list<int>{1, 2}, ElementsAreArray(native, 2)));
    // A set iterates in sorted order whatever the insertion order, so an ordered matcher is
    // reliable here.
    EXPECT_TRUE(Value(std::set<int>{3, 1}, ElementsAre(1, 3)));
}

TEST(Containers, AnyOrderPairsEachMatcherWithADistinctElement) {
    using V = std::vector<int>;
    // An element can serve only one matcher. {1, 2, 2} has a single 1 for two expected ones, so
    // equal sizes are not enough. In the row with Ge(1), 3 must go to it because 3 fails Le(2),
    // leaving 1 and 2 for the others. UnorderedPointwise with {2, 4} pairs 1 < 2 and 3 < 4; with
    // {2, 2} nothing is left for 3.
    check_rows<V>({
        {UnorderedElementsAre(3, 1, 2), V{1, 2, 3}, true, "UnorderedElementsAre"},
        {UnorderedElementsAre(1, 1, 2), V{1, 2, 2}, false, "duplicates count"},
        {UnorderedElementsAre(1, 2), V{1, 2, 3}, false, "sizes"},
        // A greedy pairing takes 2 for Ge(1) and then finds nothing for Le(2)'s second use.
        {UnorderedElementsAre(Ge(1), Le(2), Le(2)), V{3, 1, 2}, true, "needs a real matching"},
        {UnorderedElementsAreArray({2, 1}), V{1, 2}, true, "UnorderedElementsAreArray"},
        {IsSupersetOf({1, 3}), V{1, 2, 3}, true, "IsSupersetOf"},
        {IsSupersetOf({1, 1}), V{1, 2}, false, "IsSupersetOf needs distinct elements"},
        {IsSupersetOf(std::vector<int>{}), V{}, true, "IsSupersetOf nothing"},
        {IsSubsetOf({1, 2, 3}), V{3, 1}, true, "IsSubsetOf"},
        {IsSubsetOf({1, 2}), V{1, 1}, false, "IsSubsetOf needs distinct matchers"},
        {IsSubsetOf({1}), V{}, true, "IsSubsetOf of nothing"},
        {UnorderedPointwise(Lt(), V{2, 4}), V{3, 1}, true, "UnorderedPointwise"},
        {UnorderedPointwise(Lt(), V{2, 2}), V{3, 1}, false, "UnorderedPointwise"},
    });
}

// An aggregate, so Point{1, 2} fills x and y and leaves name at "p". FieldsAre sees the data
// members in declaration order; adding or moving one changes what the Members test has to list.
struct Point {
    int x;
    int y;
    int sum() const { return x + y; }
    // The & qualifier gives this function a different member pointer type from sum(), so Property
    // is tried with both kinds.
    const std::string& label() const& { return name; }
    std::string name = "p";
};

TEST(Members, PairsFieldsPropertiesAndPointers) {
    const std::map<std::string, int> map{{"a", 1}, {"b", 2}};
    EXPECT_TRUE(Value(map, Contains(Key("b"))));
    EXPECT_FALSE(Value(map, Contains(Key("c"))));
    EXPECT_TRUE(Value(map, Contains(Pair("a", 1))));
    EXPECT_FALSE(Value(map, Contains(Pair("a", 2))));
    // The order is free and the matchers nest: "b" with 2 satisfies Gt(1), and _ takes the key "a"
    // whose value is 1.
    EXPECT_TRUE(Value(map, UnorderedElementsAre(Pair("b", Gt(1)), Pair(_, 1))));
    EXPECT_TRUE(Value(std::make_tuple(1, std::string("x"), 2.0), FieldsAre(1, "x", DoubleEq(2.0))));
    EXPECT_FALSE(Value(std::make_pair(1, 2), FieldsAre(1, 3)));
    const Point p{1, 2};
    EXPECT_TRUE(Value(p, FieldsAre(1, 2, "p")));
    EXPECT_TRUE(Value(p, Field(&Point::x, 1)));
    EXPECT_FALSE(Value(p, Field("y", &Point::y, 1)));
    EXPECT_TRUE(Value(&p, Field(&Point::y, 2)));
    // Through a null pointer there is no field to read, so the verdict is a mismatch rather than a
    // dereference.
    EXPECT_FALSE(Value(static_cast<const Point*>(nullptr), Field(&Point::y, 2)));
    EXPECT_TRUE(Value(p, Property(&Point::sum, 3)));
    EXPECT_TRUE(Value(p, Property("label", &Point::label, StrEq("p"))));
    const auto owned = std::make_unique<int>(4);
    const std::shared_ptr<int> shared = std::make_shared<int>(5);
    const int* null = nullptr;
    EXPECT_TRUE(Value(owned, Pointee(4)));
    EXPECT_TRUE(Value(shared, Pointee(Gt(4))));
    EXPECT_FALSE(Value(null, Pointee(_))); // null points to nothing, not even to anything
    // Pointer looks at the raw address held by the smart pointer, whereas Address below starts
    // from the object and takes its address.
    EXPECT_TRUE(Value(owned, Pointer(owned.get())));
    EXPECT_TRUE(Value(*owned, Address(owned.get())));
    EXPECT_TRUE(Value(std::optional<int>(3), Optional(3)));
    // An empty optional and, below, a variant holding another alternative fail even with _,
    // because there is no value to hand to the inner matcher.
    EXPECT_FALSE(Value(std::optional<int>(), Optional(_)));
    const std::variant<int, std::string> text = std::string("t");
    EXPECT_TRUE(Value(text, VariantWith<std::string>("t")));
    EXPECT_FALSE(Value(text, VariantWith<int>(_)));
}

TEST(Members, CallablesAndPredicates) {
    EXPECT_TRUE(Value(3, Truly([](int n) { return n % 3 == 0; })));
    EXPECT_FALSE(Value(4, Truly([](int n) { return n % 3 == 0; })));
    EXPECT_TRUE(
        Value(std::string("abc"), ResultOf([](const std::string& s) { return s.size(); }, 3u)));
    // The leading text names the computed result in descriptions and has no part in the verdict: 2
    // gives 4, which Eq(4) accepts.
    EXPECT_TRUE(Value(2, ResultOf(
                             "square", [](int n) { return n * n; }, Eq(4))));
}

TEST(Logic, CombinationsAndChoices) {
    // With no matchers, AllOf accepts everything and AnyOf nothing, as for empty "and" and "or".
    // Conditional(false, 1, 2) selects the matcher for 2, so the value 1 fails.
    check_rows<int>({
        {AllOf(Gt(1), Lt(5)), 3, true, "AllOf"},
        {AllOf(Gt(1), Lt(5)), 5, false, "AllOf"},
        {AllOf(), 5, true, "AllOf()"},
        {AnyOf(1, 2), 2, true, "AnyOf"},
        {AnyOf(1, 2), 3, false, "AnyOf"},
        {AllOfArray(std::vector<Matcher<int>>{Gt(1), Lt(5)}), 3, true, "AllOfArray"},
        {AllOfArray(std::vector<int>{}), 3, true, "AllOfArray empty"},
        {AnyOfArray({1, 3}), 3, true, "AnyOfArray"},
        {AnyOfArray(std::vector<int>{}), 3, false, "AnyOfArray empty"},
        {Not(AnyOf(1, 2)), 3, true, "Not AnyOf"},
        {Conditional(true, 1, 2), 1, true, "Conditional true"},
        {Conditional(false, 1, 2), 1, false, "Conditional false"},
    });
}

// An empty description makes the macro build one from the matcher's name, which turns IsEven into
// "is even".
MATCHER(IsEven, "") { return arg % 2 == 0; }
// Matches when a remainder is left over, not when it equals the parameter. The divisor must not be
// zero. The explanation is written before the verdict, so matches and mismatches both carry it.
MATCHER_P(HasRemainder, divisor, "") {
    *result_listener << "the remainder is " << arg % divisor;
    return arg % divisor != 0;
}
// The description expression is evaluated with negation set for the negated form, so it supplies
// its own wording instead of being wrapped in "not (...)".
MATCHER_P2(IsBetween, low, high,
           std::string(negation ? "isn't" : "is") + " between " + PrintToString(low) + " and " +
               PrintToString(high)) {
    return low <= arg && arg <= high;
}
MATCHER_P3(IsSumOf, a, b, c, "") { return arg == a + b + c; }
MATCHER_P4(IsSumOfFour, a, b, c, d, "") {
    // Names arg_type so that the alias has to exist inside the body; sizeof evaluates nothing at
    // run time.
    static_cast<void>(sizeof(arg_type));
    return arg == a + b + c + d;
}

TEST(Macros, BodiesParametersAndDescriptions) {
    EXPECT_TRUE(Value(4, IsEven()));
    EXPECT_FALSE(Value(3, IsEven()));
    EXPECT_EQ(DescribeMatcher<int>(IsEven()), "is even");
    EXPECT_EQ(DescribeMatcher<int>(IsEven(), true), "not (is even)");
    // A generated description lists each parameter with its name, so renaming a macro parameter
    // changes this text.
    EXPECT_EQ(DescribeMatcher<int>(HasRemainder(3)), "has remainder (divisor: 3)");
    EXPECT_EQ(DescribeMatcher<int>(IsBetween(1, 5)), "is between 1 and 5");
    EXPECT_EQ(DescribeMatcher<int>(IsBetween(1, 5), true), "isn't between 1 and 5");
    EXPECT_EQ(DescribeMatcher<int>(IsSumOf(1, 2, 3)), "is sum of (a: 1, b: 2, c: 3)");
    EXPECT_TRUE(Value(6, IsSumOf(1, 2, 3)));
    EXPECT_TRUE(Value(10, IsSumOfFour(1, 2, 3, 4)));
    StringMatchResultListener listener;
    EXPECT_TRUE(ExplainMatchResult(HasRemainder(3), 7, &listener));
    // 7 % 3 is 1, so the value matches and the explanation is still there.
    EXPECT_EQ(listener.str(), "the remainder is 1");
    EXPECT_THAT(std::vector<int>({2, 4}), Each(IsEven()));
}

TEST(ExpectThat, FailureTextIsGoogleTestsWithTheExplanation) {
    const Matcher<const int&> matcher = HasRemainder(2);
    // Calling match_value directly returns the failure as a value to inspect; EXPECT_THAT would
    // fail this test. 4 % 2 is 0, which HasRemainder rejects.
    const AssertionResult result = detail::match_value("n", matcher, 4);
    EXPECT_FALSE(result);
    EXPECT_STREQ(result.message(), "Value of: n\n"
                                   "Expected: has remainder (divisor: 2)\n"
                                   "  Actual: 4 (of type int), the remainder is 0");
    // The matcher's explanation follows the printed value after a comma. For this vector no type
    // is shown, unlike the int above.
    const AssertionResult names =
        detail::match_value("names", ElementsAre("a"), std::vector<std::string>{"b"});
    EXPECT_STREQ(names.message(), "Value of: names\n"
                                  "Expected: has 1 element that is equal to \"a\"\n"
                                  "  Actual: { \"b\" }, whose element #0 doesn't match");
}

} // namespace
