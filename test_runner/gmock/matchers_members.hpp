/*
 * Turns matchers on a part of a value into matchers on the whole value. Most factories at the end
 * return a small holder that keeps the inner matcher as the caller gave it. Only the holder's
 * conversion to Matcher<T> knows T, so that is where the inner matcher is cast to the part's type
 * and the implementation object is built. VariantWith and Truly return a PolymorphicMatcher
 * instead and learn the value's type at each match. A match extracts the part, runs the inner
 * matcher on it and passes that matcher's explanation on to the listener; pointers and optionals
 * are tested before they are dereferenced.
 */
#pragma once

// Matchers that look inside a value: a pair's key and fields, a tuple's or struct's fields, a
// member or getter, what a pointer points to, the pointer or address itself, an optional's
// value, a variant's alternative, and the result of a callable.

#include "test_runner/gmock/matcher.hpp"

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>
#if __cplusplus >= 201703L
#include <variant>
#endif

namespace testing {
namespace detail {

// Key(m): a pair's first member.
template <class T> class KeyImpl : public MatcherInterface<const T&> {
public:
    using Key = Bare<decltype(std::declval<const Bare<T>&>().first)>;
    explicit KeyImpl(Matcher<const Key&> inner) : inner_(std::move(inner)) {}
    bool MatchAndExplain(const T& pair, MatchResultListener* listener) const override {
        // With nobody listening, the answer is computed without building any text.
        if (!listener->IsInterested()) {
            return inner_.Matches(pair.first);
        }
        // The key matcher explains itself into a buffer, so that the prefix about the first field
        // is written only when there is text to follow it.
        StringMatchResultListener inner;
        const bool matches = inner_.MatchAndExplain(pair.first, &inner);
        if (!inner.str().empty()) {
            *listener << "whose first field is a value " << inner.str();
        }
        return matches;
    }
    void DescribeTo(std::ostream* os) const override {
        *os << "has a key that ";
        inner_.DescribeTo(os);
    }
    // The negation is already in "doesn't have", so the inner matcher gives its positive
    // description; its negated one would say the opposite of what is meant.
    void DescribeNegationTo(std::ostream* os) const override {
        *os << "doesn't have a key that ";
        inner_.DescribeTo(os);
    }

private:
    Matcher<const Key&> inner_;
};

template <class M> class KeyMatcher {
public:
    explicit KeyMatcher(M inner) : inner_(std::move(inner)) {}
    // T is unknown until this conversion, so the cast to the key's type happens here. The operator
    // is const and leaves inner_ in place, so one Key(m) can be converted for several pair types.
    template <class T> operator Matcher<T>() const {
        return Matcher<T>(new KeyImpl<T>(MatcherCast<const typename KeyImpl<T>::Key&>(inner_)));
    }

private:
    M inner_;
};

// Pair(m1, m2): a pair's first and second members.
template <class T> class PairImpl : public MatcherInterface<const T&> {
public:
    using First = Bare<decltype(std::declval<const Bare<T>&>().first)>;
    using Second = Bare<decltype(std::declval<const Bare<T>&>().second)>;
    PairImpl(Matcher<const First&> first, Matcher<const Second&> second)
        : first_(std::move(first)), second_(std::move(second)) {}
    bool MatchAndExplain(const T& pair, MatchResultListener* listener) const override {
        if (!listener->IsInterested()) {
            // Both paths stop at the first mismatch: the second matcher does not run when the
            // first has failed.
            return first_.Matches(pair.first) && second_.Matches(pair.second);
        }
        // Kept until the end, because the first field's explanation is also needed in the text for
        // a full match.
        StringMatchResultListener first;
        if (!first_.MatchAndExplain(pair.first, &first)) {
            *listener << "whose first field does not match";
            print_if_not_empty(first.str(), listener->stream());
            return false;
        }
        StringMatchResultListener second;
        if (!second_.MatchAndExplain(pair.second, &second)) {
            *listener << "whose second field does not match";
            print_if_not_empty(second.str(), listener->stream());
            return false;
        }
        *listener << "whose both fields match";
        if (!first.str().empty()) {
            *listener << ", where the first field is a value " << first.str();
        }
        // The joining word depends on whether the first field had text. With explanations A and B
        // the result is "whose both fields match, where the first field is a value A, and the
        // second field is a value B"; with only B it is ", where the second field is a value B".
        if (!second.str().empty()) {
            *listener << (first.str().empty() ? ", where" : ", and")
                      << " the second field is a value " << second.str();
        }
        return true;
    }
    void DescribeTo(std::ostream* os) const override {
        *os << "has a first field that ";
        first_.DescribeTo(os);
        *os << ", and has a second field that ";
        second_.DescribeTo(os);
    }
    // The opposite of "both match" is "at least one does not", hence both inner negations joined
    // by "or".
    void DescribeNegationTo(std::ostream* os) const override {
        *os << "has a first field that ";
        first_.DescribeNegationTo(os);
        *os << ", or has a second field that ";
        second_.DescribeNegationTo(os);
    }

private:
    Matcher<const First&> first_;
    Matcher<const Second&> second_;
};

template <class M1, class M2> class PairMatcher {
public:
    PairMatcher(M1 first, M2 second) : first_(std::move(first)), second_(std::move(second)) {}
    template <class T> operator Matcher<T>() const {
        using Impl = PairImpl<T>;
        return Matcher<T>(new Impl(MatcherCast<const typename Impl::First&>(first_),
                                   MatcherCast<const typename Impl::Second&>(second_)));
    }

private:
    M1 first_;
    M2 second_;
};

// The fields of a tuple-like value (std::get), or of an aggregate (from C++17, up to 12).
template <class T, std::size_t N, class = void> struct Fields;
// Chosen for types with a std::tuple_size, such as std::tuple, std::pair and std::array. For other
// types the expression in VoidT is ill-formed and this specialization silently drops out.
template <class T, std::size_t N> struct Fields<T, N, VoidT<decltype(std::tuple_size<T>::value)>> {
    template <std::size_t... I>
    static auto tie(const T& value, std::index_sequence<I...>)
        -> decltype(std::tie(std::get<I>(value)...)) {
        return std::tie(std::get<I>(value)...);
    }
    // The result is a tuple of references into value, not copies, so it must not outlive value.
    // For a std::pair<int, char> and N = 2 it is std::tuple<const int&, const char&>.
    static auto of(const T& value) -> decltype(tie(value, std::make_index_sequence<N>())) {
        return tie(value, std::make_index_sequence<N>());
    }
};
#if __cplusplus >= 201703L
// Has no general definition: a count without a specialization below, such as 0 or 13, is a compile
// error.
template <class T, std::size_t N> struct AggregateFields;
// A structured binding has to spell out its names, so each field count needs its own
// specialization. The number of names must equal the number of fields, which makes a wrong matcher
// count for an aggregate fail to compile. The binding is a reference to value, so the tied
// references stay valid after of() returns.
#define GMOCK_DETAIL_FIELDS(n, ...)                                                                \
    template <class T> struct AggregateFields<T, n> {                                              \
        static auto of(const T& value) {                                                           \
            const auto& [__VA_ARGS__] = value;                                                     \
            return std::tie(__VA_ARGS__);                                                          \
        }                                                                                          \
    };
GMOCK_DETAIL_FIELDS(1, a)
GMOCK_DETAIL_FIELDS(2, a, b)
GMOCK_DETAIL_FIELDS(3, a, b, c)
GMOCK_DETAIL_FIELDS(4, a, b, c, d)
GMOCK_DETAIL_FIELDS(5, a, b, c, d, e)
GMOCK_DETAIL_FIELDS(6, a, b, c, d, e, f)
GMOCK_DETAIL_FIELDS(7, a, b, c, d, e, f, g)
GMOCK_DETAIL_FIELDS(8, a, b, c, d, e, f, g, h)
GMOCK_DETAIL_FIELDS(9, a, b, c, d, e, f, g, h, i)
GMOCK_DETAIL_FIELDS(10, a, b, c, d, e, f, g, h, i, j)
GMOCK_DETAIL_FIELDS(11, a, b, c, d, e, f, g, h, i, j, k)
GMOCK_DETAIL_FIELDS(12, a, b, c, d, e, f, g, h, i, j, k, l)
#undef GMOCK_DETAIL_FIELDS
template <class T, std::size_t N, class = void> struct HasTupleSize : std::false_type {};
// Exists to keep the two Fields specializations apart: a std::pair could otherwise fit both the
// tuple form and the aggregate form and be ambiguous.
template <class T, std::size_t N>
struct HasTupleSize<T, N, VoidT<decltype(std::tuple_size<T>::value)>> : std::true_type {};
// Takes the types the tuple form rejects. Before C++17 this branch is absent, so FieldsAre on a
// plain struct does not compile.
template <class T, std::size_t N>
struct Fields<T, N, std::enable_if_t<!HasTupleSize<T, N>::value>> : AggregateFields<T, N> {};
#endif

template <class T, class Tied, std::size_t I>
using FieldType = Bare<typename std::tuple_element<I, Tied>::type>;

template <class T, class Items> class FieldsAreImpl;
template <class T, class... M>
class FieldsAreImpl<T, std::tuple<M...>> : public MatcherInterface<const T&> {
public:
    // The number of matchers given, which also selects how the value is taken apart.
    static constexpr std::size_t count = sizeof...(M);
    using Tied = decltype(Fields<Bare<T>, count>::of(std::declval<const Bare<T>&>()));

    // Delegates to the private constructor only to obtain the indices 0 to count - 1 as a pack.
    explicit FieldsAreImpl(const std::tuple<M...>& items)
        : FieldsAreImpl(items, std::make_index_sequence<count>()) {}
    bool MatchAndExplain(const T& value, MatchResultListener* listener) const override {
        // Holds references into value, which lives for the whole call.
        const Tied fields = Fields<Bare<T>, count>::of(value);
        return match(fields, listener, std::make_index_sequence<count>());
    }
    void DescribeTo(std::ostream* os) const override {
        // Joins the stored texts, for example "has field #0 that A, and has field #1 that B".
        // Numbering starts at 0, and without fields nothing is written.
        for (std::size_t i = 0; i != descriptions_.size(); ++i) {
            *os << (i == 0 ? "" : ", and ") << "has field #" << i << " that " << descriptions_[i];
        }
    }
    void DescribeNegationTo(std::ostream* os) const override {
        // Uses "or", since one field that differs is enough for the whole not to match.
        for (std::size_t i = 0; i != negations_.size(); ++i) {
            *os << (i == 0 ? "" : ", or ") << "has field #" << i << " that " << negations_[i];
        }
    }

private:
    // The descriptions are made from matchers_, not from items, so matchers_ must be initialized
    // first. Members are initialized in the order of their declaration, whatever the order here,
    // so matchers_ has to stay declared above the two vectors.
    template <std::size_t... I>
    FieldsAreImpl(const std::tuple<M...>& items, std::index_sequence<I...>)
        : matchers_(MatcherCast<const FieldType<T, Tied, I>&>(std::get<I>(items))...),
          descriptions_{describe(std::get<I>(matchers_))...}, negations_{describe_negation(
                                                                  std::get<I>(matchers_))...} {}

    // Walks the fields by expanding a pack inside an array initializer, which works without C++17
    // fold expressions.
    template <std::size_t... I>
    bool match(const Tied& fields, MatchResultListener* listener, std::index_sequence<I...>) const {
        bool failed = false;
        // Braces guarantee evaluation from left to right, and once failed is set, || skips the
        // remaining matchers. With three fields and a mismatch in field 1, field 0 is tested,
        // field 1 sets failed, and field 2 is never looked at. The leading true keeps the array
        // from having zero elements when there are no fields.
        const bool results[] = {
            true, (failed || (failed = !field_matches<I>(fields, listener)), !failed)...};
        // Only the side effects of the initializer matter; the cast avoids an unused variable
        // warning.
        static_cast<void>(results);
        return !failed;
    }
    template <std::size_t I>
    bool field_matches(const Tied& fields, MatchResultListener* listener) const {
        // The buffered text is dropped on success, so a full match adds nothing to the listener.
        StringMatchResultListener inner;
        if (std::get<I>(matchers_).MatchAndExplain(std::get<I>(fields), &inner)) {
            return true;
        }
        *listener << "whose field #" << I << " does not match";
        print_if_not_empty(inner.str(), listener->stream());
        return false;
    }

    // Maps an index sequence to the tuple of matchers, one for each field and typed by that field,
    // since the member declaration below has no pack of indices of its own.
    template <class Seq> struct MatcherTuple;
    template <std::size_t... I> struct MatcherTuple<std::index_sequence<I...>> {
        using type = std::tuple<Matcher<const FieldType<T, Tied, I>&>...>;
    };
    // Must stay before descriptions_ and negations_, which are built from it.
    typename MatcherTuple<std::make_index_sequence<count>>::type matchers_;
    // Rendered once at construction, so that describing is a plain loop over strings instead of a
    // walk over a tuple of differently typed matchers.
    std::vector<std::string> descriptions_;
    std::vector<std::string> negations_;
};

template <class... M> class FieldsAreMatcher {
public:
    explicit FieldsAreMatcher(std::tuple<M...> items) : items_(std::move(items)) {}
    template <class T> operator Matcher<T>() const {
        return Matcher<T>(new FieldsAreImpl<T, std::tuple<M...>>(items_));
    }

private:
    std::tuple<M...> items_;
};

// A raw pointer from a raw or smart pointer.
template <class P> const P* raw_pointer(const P* pointer) { return pointer; }
// Preferred for a pointer to non-const, which it returns without adding const; a pointer to const
// goes to the overload above as the more specialized one.
template <class P> P* raw_pointer(P* pointer) { return pointer; }
// The return type names smart.get(), so the overload vanishes for types without get(), raw
// pointers included. Taking a reference lets it accept move-only pointers such as std::unique_ptr.
template <class S> auto raw_pointer(const S& smart) -> decltype(smart.get()) { return smart.get(); }

// Field(&Class::member, m) and Property(&Class::getter, m), on objects and pointers to them.
template <class T, class Class, class Value, class Access>
class MemberImpl : public MatcherInterface<const T&> {
public:
    MemberImpl(Access access, Matcher<const Value&> inner, std::string whose)
        : access_(access), inner_(std::move(inner)), whose_(std::move(whose)) {}
    bool MatchAndExplain(const T& x, MatchResultListener* listener) const override {
        // The tag picks an overload at compile time. Only the chosen body is instantiated, so an
        // object is never dereferenced in code and a pointer is never cast to Class. Smart
        // pointers are not std::is_pointer and take the object path.
        return match(x, listener, std::is_pointer<Bare<T>>());
    }
    void DescribeTo(std::ostream* os) const override {
        *os << "is an object " << whose_;
        inner_.DescribeTo(os);
    }
    void DescribeNegationTo(std::ostream* os) const override {
        *os << "is an object " << whose_;
        inner_.DescribeNegationTo(os);
    }

private:
    bool match(const T& object, MatchResultListener* listener, std::false_type) const {
        *listener << whose_ << "is ";
        // The cast goes to the class that declares the member, which may be a base of the object's
        // type: &Derived::x has type Base::* when x is declared in Base.
        return match_print_and_explain(Access::get(static_cast<const Class&>(object), access_),
                                       inner_, listener);
    }
    bool match(const T& pointer, MatchResultListener* listener, std::true_type) const {
        // A null pointer fails the match, without explanation, before anything is dereferenced.
        if (pointer == nullptr) {
            return false;
        }
        *listener << "which points to an object ";
        *listener << whose_ << "is ";
        return match_print_and_explain(Access::get(static_cast<const Class&>(*pointer), access_),
                                       inner_, listener);
    }

    Access access_;
    Matcher<const Value&> inner_;
    // Ends in a space, because both "is " and the inner description are appended directly, as in
    // "whose given field is ".
    std::string whose_;
};

// FieldAccess and PropertyAccess offer the same static get(), which lets MemberImpl serve Field
// and Property with one body.
template <class Class, class Member> struct FieldAccess {
    Member Class::*field;
    // Returns a reference, so the member is matched in place and need not be copyable.
    static const Member& get(const Class& object, const FieldAccess& access) {
        return object.*(access.field);
    }
};
template <class Class, class Getter> struct PropertyAccess {
    Getter getter;
    // Keeps the getter's exact return type. A getter that returns by value yields a temporary,
    // which lives until the full expression in MemberImpl::match ends, so the matcher can still
    // refer to it.
    static auto get(const Class& object, const PropertyAccess& access)
        -> decltype((object.*(access.getter))()) {
        return (object.*(access.getter))();
    }
};

template <class Class, class Value, class Access, class M> class MemberMatcher {
public:
    MemberMatcher(Access access, M inner, std::string whose)
        : access_(access), inner_(std::move(inner)), whose_(std::move(whose)) {}
    // Access and text are copied and the inner matcher is cast anew, so the holder can be
    // converted again for another T, for example once for Foo and once for const Foo*.
    template <class T> operator Matcher<T>() const {
        return Matcher<T>(new MemberImpl<T, Class, Value, Access>(
            access_, MatcherCast<const Value&>(inner_), whose_));
    }

private:
    Access access_;
    M inner_;
    std::string whose_;
};

// Pointee(m): what a raw or smart pointer points to.
template <class T> class PointeeImpl : public MatcherInterface<const T&> {
public:
    using Pointee = Bare<decltype(*std::declval<const Bare<T>&>())>;
    explicit PointeeImpl(Matcher<const Pointee&> inner) : inner_(std::move(inner)) {}
    bool MatchAndExplain(const T& pointer, MatchResultListener* listener) const override {
        // Tested through raw_pointer so that raw and smart pointers share one check. Null is a
        // mismatch rather than an error, and it must be caught before the dereference below.
        if (raw_pointer(pointer) == nullptr) {
            return false;
        }
        *listener << "which points to ";
        return match_print_and_explain(*pointer, inner_, listener);
    }
    void DescribeTo(std::ostream* os) const override {
        *os << "points to a value that ";
        inner_.DescribeTo(os);
    }
    // Worded as "does not point to", which also covers a null pointer; the inner description
    // therefore stays positive.
    void DescribeNegationTo(std::ostream* os) const override {
        *os << "does not point to a value that ";
        inner_.DescribeTo(os);
    }

private:
    Matcher<const Pointee&> inner_;
};

template <class M> class PointeeMatcher {
public:
    explicit PointeeMatcher(M inner) : inner_(std::move(inner)) {}
    template <class T> operator Matcher<T>() const {
        return Matcher<T>(
            new PointeeImpl<T>(MatcherCast<const typename PointeeImpl<T>::Pointee&>(inner_)));
    }

private:
    M inner_;
};

// Pointer(m): the raw pointer of a raw or smart pointer. Address(m): the address of a value.
template <class V, bool address> struct RawOf { using type = const V*; };
// The specialization for Pointer: adds const to the pointee, so int* and std::unique_ptr<int> both
// give const int*. The address form above avoids raw_pointer, so it works for values that are no
// pointers.
template <class V> struct RawOf<V, false> {
    using type =
        const typename std::remove_pointer<decltype(raw_pointer(std::declval<const V&>()))>::type*;
};
template <class T, bool address> class PointerImpl : public MatcherInterface<const T&> {
public:
    using Raw = typename RawOf<Bare<T>, address>::type;
    explicit PointerImpl(Matcher<Raw> inner) : inner_(std::move(inner)) {}
    bool MatchAndExplain(const T& x, MatchResultListener* listener) const override {
        *listener << (address ? "which has address " : "which is a pointer that ");
        // The pointer itself is matched and never dereferenced, so a null pointer is an ordinary
        // value here.
        return match_print_and_explain(raw(x, std::integral_constant<bool, address>()), inner_,
                                       listener);
    }
    void DescribeTo(std::ostream* os) const override {
        *os << (address ? "has address that " : "is a pointer that ");
        inner_.DescribeTo(os);
    }
    void DescribeNegationTo(std::ostream* os) const override {
        *os << (address ? "does not have address that " : "is not a pointer that ");
        inner_.DescribeTo(os);
    }

private:
    // Two overloads rather than one condition, because raw_pointer(x) does not compile for a value
    // that is no pointer.
    static Raw raw(const T& x, std::true_type) { return &x; }
    static Raw raw(const T& x, std::false_type) { return raw_pointer(x); }
    Matcher<Raw> inner_;
};

template <class M, bool address> class PointerMatcher {
public:
    explicit PointerMatcher(M inner) : inner_(std::move(inner)) {}
    template <class T> operator Matcher<T>() const {
        using Impl = PointerImpl<T, address>;
        return Matcher<T>(new Impl(MatcherCast<typename Impl::Raw>(inner_)));
    }

private:
    M inner_;
};

// Optional(m): an engaged optional-like value (operator bool and operator*) whose value matches.
template <class T> class OptionalImpl : public MatcherInterface<const T&> {
public:
    using Value = Bare<decltype(*std::declval<const Bare<T>&>())>;
    explicit OptionalImpl(Matcher<const Value&> inner) : inner_(std::move(inner)) {}
    bool MatchAndExplain(const T& optional, MatchResultListener* listener) const override {
        // Must precede every use of *optional, which has no value to give when the optional is not
        // engaged.
        if (!optional) {
            *listener << "which is not engaged";
            return false;
        }
        // Buffered because the value and the verdict are printed ahead of the inner explanation,
        // while the verdict is known only after the matcher has run.
        StringMatchResultListener inner;
        const bool matches = inner_.MatchAndExplain(*optional, &inner);
        *listener << "whose value " << value_text(*optional)
                  << (matches ? " matches" : " doesn't match");
        print_if_not_empty(inner.str(), listener->stream());
        return matches;
    }
    void DescribeTo(std::ostream* os) const override {
        *os << "value ";
        inner_.DescribeTo(os);
    }
    // Speaks only of the value; a disengaged optional also fails the match but is not mentioned.
    void DescribeNegationTo(std::ostream* os) const override {
        *os << "value ";
        inner_.DescribeNegationTo(os);
    }

private:
    Matcher<const Value&> inner_;
};

template <class M> class OptionalMatcher {
public:
    explicit OptionalMatcher(M inner) : inner_(std::move(inner)) {}
    template <class T> operator Matcher<T>() const {
        return Matcher<T>(
            new OptionalImpl<T>(MatcherCast<const typename OptionalImpl<T>::Value&>(inner_)));
    }

private:
    M inner_;
};

#if __cplusplus >= 201703L
// VariantWith<Alternative>(m): the variant holds an Alternative that matches.
template <class Alternative> class VariantWithImpl {
public:
    // Not derived from MatcherInterface: MatchAndExplain is a template over the variant type, and
    // a template cannot be virtual. MakePolymorphicMatcher supplies the adaptation.
    explicit VariantWithImpl(Matcher<const Alternative&> inner) : inner_(std::move(inner)) {}
    template <class Variant>
    bool MatchAndExplain(const Variant& variant, MatchResultListener* listener) const {
        // std::get_if gives null when another alternative is held, so no exception is involved. It
        // compiles only if Alternative occurs exactly once in the variant.
        const Alternative* value = std::get_if<Alternative>(&variant);
        if (value == nullptr) {
            *listener << "whose value is not of type '" << name() << "'";
            return false;
        }
        StringMatchResultListener inner;
        const bool matches = inner_.MatchAndExplain(*value, &inner);
        *listener << "whose value " << value_text(*value)
                  << (matches ? " matches" : " doesn't match");
        print_if_not_empty(inner.str(), listener->stream());
        return matches;
    }
    void DescribeTo(std::ostream* os) const {
        *os << "is a variant<> with value of type '" << name() << "' and the value ";
        inner_.DescribeTo(os);
    }
    // There are two ways to fail, another type or a value that does not match, and the text names
    // both.
    void DescribeNegationTo(std::ostream* os) const {
        *os << "is a variant<> with value of type other than '" << name() << "' or the value ";
        inner_.DescribeNegationTo(os);
    }

private:
    static std::string name() { return gmock_type_name(type_name<Alternative>()); }
    Matcher<const Alternative&> inner_;
};
#endif

// Truly(predicate): the predicate holds.
template <class Predicate> class TrulyImpl {
public:
    explicit TrulyImpl(Predicate predicate) : predicate_(std::move(predicate)) {}
    // The value's type is deduced on each call, so a predicate with a generic parameter can serve
    // several types. The method is const, so the predicate must be callable as const; a mutable
    // lambda does not compile.
    template <class V> bool MatchAndExplain(const V& value, MatchResultListener* listener) const {
        if (predicate_(value)) {
            return true;
        }
        *listener << "didn't satisfy the given predicate";
        return false;
    }
    void DescribeTo(std::ostream* os) const { *os << "satisfies the given predicate"; }
    void DescribeNegationTo(std::ostream* os) const {
        *os << "doesn't satisfy the given predicate";
    }

private:
    Predicate predicate_;
};

// ResultOf(callable, m): what the callable makes of the value.
template <class T, class Callable> class ResultOfImpl : public MatcherInterface<const T&> {
public:
    using Result = decltype(std::declval<const Callable&>()(std::declval<const T&>()));
    ResultOfImpl(std::string what, Callable callable, Matcher<Result> inner)
        : what_(std::move(what)), callable_(std::move(callable)), inner_(std::move(inner)) {}
    bool MatchAndExplain(const T& x, MatchResultListener* listener) const override {
        if (what_.empty()) {
            *listener << "which is mapped by the given callable to ";
        } else {
            *listener << "whose " << what_ << " is ";
        }
        // The callable runs once for each match. Its result may be a temporary, which lasts until
        // this full expression ends, long enough to be matched and printed. Like the predicate of
        // Truly, it must be callable as const.
        return match_print_and_explain(callable_(x), inner_, listener);
    }
    void DescribeTo(std::ostream* os) const override {
        if (what_.empty()) {
            *os << "is mapped by the given callable to a value that ";
        } else {
            *os << "whose " << what_ << " ";
        }
        // The inner text follows either prefix directly, so both end in a space.
        inner_.DescribeTo(os);
    }
    void DescribeNegationTo(std::ostream* os) const override {
        if (what_.empty()) {
            *os << "is mapped by the given callable to a value that ";
        } else {
            *os << "whose " << what_ << " ";
        }
        inner_.DescribeNegationTo(os);
    }

private:
    // May be empty, which selects the general wording about the given callable.
    std::string what_;
    Callable callable_;
    // Typed by the exact return type, so a callable that returns a reference has its result
    // matched by reference.
    Matcher<Result> inner_;
};

template <class Callable, class M> class ResultOfMatcher {
public:
    ResultOfMatcher(std::string what, Callable callable, M inner)
        : what_(std::move(what)), callable_(std::move(callable)), inner_(std::move(inner)) {}
    template <class T> operator Matcher<T>() const {
        using Impl = ResultOfImpl<T, Callable>;
        // Copies the callable into the implementation, so it has to be copyable.
        return Matcher<T>(new Impl(what_, callable_, MatcherCast<typename Impl::Result>(inner_)));
    }

private:
    std::string what_;
    Callable callable_;
    M inner_;
};

} // namespace detail

// The inner matcher may be a plain value as well as a matcher, since it is interpreted only when
// the key's type is known.
template <class M> detail::KeyMatcher<M> Key(M inner) {
    return detail::KeyMatcher<M>(std::move(inner));
}
template <class M1, class M2> detail::PairMatcher<M1, M2> Pair(M1 first, M2 second) {
    return detail::PairMatcher<M1, M2>(std::move(first), std::move(second));
}
// Takes one matcher for each field in order of declaration; the position decides which field it
// sees.
template <class... M> detail::FieldsAreMatcher<M...> FieldsAre(M... m) {
    return detail::FieldsAreMatcher<M...>(std::tuple<M...>(std::move(m)...));
}

template <class Class, class Member, class M>
detail::MemberMatcher<Class, Member, detail::FieldAccess<Class, Member>, M>
Field(Member Class::*field, M inner) {
    return {detail::FieldAccess<Class, Member>{field}, std::move(inner), "whose given field "};
}
template <class Class, class Member, class M>
detail::MemberMatcher<Class, Member, detail::FieldAccess<Class, Member>, M>
Field(const std::string& name, Member Class::*field, M inner) {
    return {detail::FieldAccess<Class, Member>{field}, std::move(inner),
            "whose field `" + name + "` "};
}

// Defines both forms of Property, with and without a name, for one set of qualifiers. Bare<Result>
// makes the inner matcher see a const reference to the plain type, whether the getter returns a
// value or a reference.
#define GMOCK_DETAIL_PROPERTY(qualifiers)                                                          \
    template <class Class, class Result, class M>                                                  \
    detail::MemberMatcher<Class, detail::Bare<Result>,                                             \
                          detail::PropertyAccess<Class, Result (Class::*)() qualifiers>, M>        \
    Property(Result (Class::*getter)() qualifiers, M inner) {                                      \
        return {detail::PropertyAccess<Class, Result (Class::*)() qualifiers>{getter},             \
                std::move(inner), "whose given property "};                                        \
    }                                                                                              \
    template <class Class, class Result, class M>                                                  \
    detail::MemberMatcher<Class, detail::Bare<Result>,                                             \
                          detail::PropertyAccess<Class, Result (Class::*)() qualifiers>, M>        \
    Property(const std::string& name, Result (Class::*getter)() qualifiers, M inner) {             \
        return {detail::PropertyAccess<Class, Result (Class::*)() qualifiers>{getter},             \
                std::move(inner), "whose property `" + name + "` "};                               \
    }
// Qualifiers are part of a member function's type, so each combination needs its own overloads;
// noexcept joins the type only in C++17. All are const because the object is matched through a
// const reference, so a non-const getter is not accepted.
GMOCK_DETAIL_PROPERTY(const)
GMOCK_DETAIL_PROPERTY(const&)
#if __cplusplus >= 201703L
GMOCK_DETAIL_PROPERTY(const noexcept)
GMOCK_DETAIL_PROPERTY(const& noexcept)
#endif
#undef GMOCK_DETAIL_PROPERTY

template <class M> detail::PointeeMatcher<M> Pointee(M inner) {
    return detail::PointeeMatcher<M>(std::move(inner));
}
// Differs from Pointee in matching the pointer value instead of what it points to.
template <class M> detail::PointerMatcher<M, false> Pointer(M inner) {
    return detail::PointerMatcher<M, false>(std::move(inner));
}
// Shares PointerMatcher; the true flag selects the value's own address in place of a pointer it
// holds.
template <class M> detail::PointerMatcher<M, true> Address(M inner) {
    return detail::PointerMatcher<M, true>(std::move(inner));
}
template <class M> detail::OptionalMatcher<M> Optional(M inner) {
    return detail::OptionalMatcher<M>(std::move(inner));
}
#if __cplusplus >= 201703L
// Alternative is named by the caller, so the inner matcher can be cast at once instead of at the
// conversion to Matcher<T>.
template <class Alternative, class M>
PolymorphicMatcher<detail::VariantWithImpl<Alternative>> VariantWith(const M& inner) {
    return MakePolymorphicMatcher(
        detail::VariantWithImpl<Alternative>(MatcherCast<const Alternative&>(inner)));
}
#endif

// The predicate is moved in and kept, so anything it captures by reference must outlive the
// matcher.
template <class Predicate>
PolymorphicMatcher<detail::TrulyImpl<Predicate>> Truly(Predicate predicate) {
    return MakePolymorphicMatcher(detail::TrulyImpl<Predicate>(std::move(predicate)));
}

template <class Callable, class M>
detail::ResultOfMatcher<Callable, M> ResultOf(Callable callable, M inner) {
    // The empty description makes ResultOfImpl fall back to its general wording.
    return detail::ResultOfMatcher<Callable, M>(std::string(), std::move(callable),
                                                std::move(inner));
}
template <class Callable, class M>
detail::ResultOfMatcher<Callable, M> ResultOf(const std::string& what, Callable callable, M inner) {
    // Here what is used in the texts, so "size" gives "whose size is " in an explanation and
    // "whose size " in a description.
    return detail::ResultOfMatcher<Callable, M>(what, std::move(callable), std::move(inner));
}

} // namespace testing
