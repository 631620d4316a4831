/*
 * Prints what a long list of matchers says about given values: the description, its negation, the
 * result and the explanation. SHOW turns the two expressions into a label and passes them to show,
 * which fixes the matcher's type, runs it and writes one block to standard output. The values set
 * up in main are only read by the matchers, so no block depends on an earlier one. Nothing is
 * asserted and main returns 0 whether or not a matcher holds: the printed text is the outcome, in
 * the order of the calls.
 */
#include <gmock/gmock.h>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>
using namespace testing;
// An aggregate, which FieldsAre can unpack into a and b; get gives Property a const method to
// call.
struct S {
    int a;
    std::string b;
    int get() const { return a; }
};
MATCHER(IsEven, "") { return arg % 2 == 0; }
// The remainder is written on success as well, which makes this matcher useful inside others: it
// shows how they pass on the explanations of their parts.
MATCHER_P(IsDivisibleBy, n, "") {
    *result_listener << "the remainder is " << (arg % n);
    return arg % n == 0;
}
// The description depends on negation, so the D and N lines differ by "is" and "isn't". lo and hi
// both lie inside the range.
MATCHER_P2(InRange, lo, hi,
           std::string(negation ? "isn't" : "is") + " in range [" + PrintToString(lo) + ", " +
               PrintToString(hi) + "]") {
    return arg >= lo && arg <= hi;
}

template <class T, class M> void show(const char* name, const M& m, const T& value) {
    // Polymorphic matchers such as Eq(5) or _ have no fixed type until cast. The const T& form
    // also avoids copying the value, so a unique_ptr can be shown and Address sees the caller's
    // object.
    Matcher<const T&> mm = MatcherCast<const T&>(m);
    StringMatchResultListener l;
    // Has to run before the output statement, because l is empty until the match has been made.
    bool r = mm.MatchAndExplain(value, &l);
    std::cout << "== " << name << "\nD: " << DescribeMatcher<const T&>(mm)
              << "\nN: " << DescribeMatcher<const T&>(mm, true) << "\nR: " << r
              << "\nE: " << l.str() << "\n";
}
// #m and #v take the source text as written, so rewording a call changes its label. Commas are
// fine inside parentheses, but one between bare braces would split the argument.
#define SHOW(m, v) show(#m " @ " #v, m, v)
int main() {
    std::vector<int> v{1, 2, 3};
    std::vector<int> e;
    std::map<int, std::string> m{{1, "a"}, {2, "b"}};
    S s{1, "x"};
    std::string str = "Hello";
    SHOW(Eq(5), 3);
    SHOW(Ne(5), 5);
    SHOW(Lt(5), 7);
    SHOW(Le(5), 7);
    SHOW(Gt(5), 3);
    SHOW(Ge(5), 3);
    SHOW(_, 3);
    SHOW(A<int>(), 3);
    SHOW(IsNull(), &s);
    // The cast gives the null a pointer type, from which show deduces T.
    SHOW(NotNull(), (int*)nullptr);
    SHOW(IsTrue(), 0);
    SHOW(IsFalse(), 1);
    SHOW(TypedEq<int>(4), 3);
    SHOW(DoubleEq(1.5), 2.0);
    SHOW(DoubleNear(1.5, 0.25), 2.0);
    SHOW(FloatEq(1.5f), 2.0f);
    SHOW(FloatNear(1.5f, 0.25f), 2.0f);
    SHOW(NanSensitiveDoubleEq(std::nan("")), 1.0);
    SHOW(DoubleEq(std::nan("")), 1.0);
    SHOW(DoubleEq(0.1), 0.2);
    SHOW(StrEq("abc"), str);
    SHOW(StrNe("Hello"), str);
    SHOW(StrCaseEq("abc"), str);
    SHOW(StrCaseNe("hello"), str);
    SHOW(HasSubstr("xy"), str);
    SHOW(StartsWith("xy"), str);
    SHOW(EndsWith("xy"), str);
    SHOW(MatchesRegex("H.*x"), str);
    SHOW(ContainsRegex("l+x"), str);
    SHOW(ElementsAre(1, 2, 4), v);
    SHOW(ElementsAre(1, 2), v);
    SHOW(ElementsAre(1), v);
    SHOW(ElementsAre(), v);
    SHOW(ElementsAre(1, 2), e);
    SHOW(ElementsAre(IsDivisibleBy(1), IsDivisibleBy(1), IsDivisibleBy(1)), v);
    SHOW(ElementsAreArray({1, 2, 4}), v);
    SHOW(UnorderedElementsAre(3, 1, 2), v);
    SHOW(UnorderedElementsAre(3, 1, 5), v);
    SHOW(UnorderedElementsAre(1), v);
    SHOW(UnorderedElementsAre(1, 1, 2), v);
    // 1 fits only Ge(1), which leaves 2 and 3 for the two Ge(2), so a full pairing exists.
    SHOW(UnorderedElementsAre(Ge(2), Ge(2), Ge(1)), v);
    // Every element fits some matcher and every matcher some element, yet both Le(1) compete for
    // the single 1, so at most two pairs can be made.
    SHOW(UnorderedElementsAre(Le(1), Le(1), Ge(1)), v);
    SHOW(IsSupersetOf({1, 5}), v);
    SHOW(IsSubsetOf({1, 2}), v);
    SHOW(IsSubsetOf({1, 2, 3, 4}), v);
    SHOW(IsSupersetOf({1, 2}), v);
    SHOW(Contains(5), v);
    SHOW(Contains(2), v);
    // 2 and 3 are greater than 1, so the count is two: this call matches and the next, with
    // Times(1), does not.
    SHOW(Contains(Gt(1)).Times(2), v);
    SHOW(Contains(Gt(1)).Times(1), v);
    SHOW(Contains(Gt(5)).Times(1), v);
    SHOW(Each(Lt(3)), v);
    SHOW(Each(Lt(5)), v);
    SHOW(SizeIs(2), v);
    SHOW(SizeIs(Gt(1)), v);
    SHOW(IsEmpty(), v);
    SHOW(Not(IsEmpty()), e);
    SHOW(BeginEndDistanceIs(2), v);
    SHOW(ContainerEq(std::vector<int>{1, 2, 4}), v);
    SHOW(ContainerEq(std::vector<int>{1, 2}), v);
    SHOW(ContainerEq(std::vector<int>{1, 2, 3, 4}), v);
    SHOW(Pointwise(Eq(), std::vector<int>{1, 2, 4}), v);
    SHOW(Pointwise(Lt(), std::vector<int>{2, 3}), v);
    SHOW(UnorderedPointwise(Eq(), std::vector<int>{3, 2, 1}), v);
    SHOW(UnorderedPointwise(Lt(), std::vector<int>{1, 1, 1}), v);
    SHOW(WhenSorted(ElementsAre(3, 2, 1)), v);
    SHOW(WhenSortedBy(std::greater<int>(), ElementsAre(1, 2, 3)), v);
    SHOW(Contains(Key(3)), m);
    SHOW(Contains(Pair(1, "b")), m);
    // The map is sorted by key, so its first entry is (1, "a").
    SHOW(Key(1), *m.begin());
    SHOW(Pair(1, "b"), *m.begin());
    SHOW(Pair(2, "a"), *m.begin());
    SHOW(Pair(IsDivisibleBy(1), _), *m.begin());
    SHOW(FieldsAre(1, "y"), std::make_tuple(1, std::string("x")));
    SHOW(FieldsAre(2, "x"), std::make_tuple(1, std::string("x")));
    SHOW(FieldsAre(1, "y"), s);
    SHOW(Field(&S::a, 2), s);
    SHOW(Field("a", &S::a, 2), s);
    SHOW(Field(&S::a, 2), &s);
    SHOW(Property(&S::get, 2), s);
    SHOW(Property("get", &S::get, 2), s);
    std::unique_ptr<int> p(new int(3));
    int* np = nullptr;
    SHOW(Pointee(4), p);
    // np is null, so there is no pointee to compare with 4.
    SHOW(Pointee(4), np);
    SHOW(Pointee(IsDivisibleBy(2)), p);
    SHOW(Pointer(IsNull()), p);
    SHOW(Address(IsNull()), s.a);
    std::optional<int> o = 3, no;
    SHOW(Optional(4), o);
    SHOW(Optional(4), no);
    SHOW(Optional(3), o);
    std::variant<int, std::string> var = 3;
    SHOW(VariantWith<std::string>("a"), var);
    SHOW(VariantWith<int>(4), var);
    SHOW(VariantWith<int>(3), var);
    SHOW(Truly([](int x) { return x > 3; }), 3);
    SHOW(ResultOf([](int x) { return x * 2; }, 8), 3);
    SHOW(ResultOf(
             "double", [](int x) { return x * 2; }, 8),
         3);
    SHOW(AllOf(Gt(1), Lt(3)), 4);
    SHOW(AnyOf(1, 2), 4);
    // 4 leaves 0 for 2 and 1 for 3, so the second part fails. The three calls after it cover no
    // part holding, all parts holding, and the second part alone holding.
    SHOW(AllOf(IsDivisibleBy(2), IsDivisibleBy(3)), 4);
    SHOW(AnyOf(IsDivisibleBy(3), IsDivisibleBy(5)), 4);
    SHOW(AllOf(IsDivisibleBy(2), IsDivisibleBy(1)), 4);
    SHOW(AnyOf(IsDivisibleBy(3), IsDivisibleBy(2)), 4);
    SHOW(AllOfArray({1, 2}), 4);
    SHOW(AnyOfArray(v), 4);
    SHOW(Not(Eq(4)), 4);
    SHOW(Conditional(true, Eq(1), Eq(2)), 4);
    SHOW(Conditional(false, Eq(1), Eq(2)), 4);
    SHOW(IsEven(), 3);
    SHOW(IsDivisibleBy(7), 15);
    SHOW(InRange(1, 2), 3);
    SHOW(Not(IsEven()), 4);
    int x = 1, y = 1;
    {
        // y equals x but lies elsewhere, so the result is 0. Only that is printed: a description
        // of Ref would contain an address, which can change from run to run.
        Matcher<const int&> r = Ref(x);
        StringMatchResultListener l;
        std::cout << "== Ref\nR: " << r.MatchAndExplain(y, &l) << "\n";
    }
    // The quote and the newline in the expected string show how special characters are escaped in
    // the description.
    SHOW(Eq(std::string("a\"b\n")), str);
    SHOW(Ge('a'), 'b');
    // These compare the two fields of the tuple, and each of the six pairs is chosen to fail: 2 <
    // 1 here, 2 != 2 for Ne.
    SHOW(Lt(), std::make_tuple(2, 1));
    SHOW(Eq(), std::make_tuple(2, 1));
    SHOW(Ne(), std::make_tuple(2, 2));
    SHOW(Le(), std::make_tuple(2, 1));
    SHOW(Gt(), std::make_tuple(1, 2));
    SHOW(Ge(), std::make_tuple(1, 2));
}
