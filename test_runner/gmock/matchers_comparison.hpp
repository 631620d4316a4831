/*
 * Factories such as Eq(5) or Ref(x) return a small object that knows its operand but not yet the
 * type it will be matched against. When that object is converted to Matcher<T>, the conversion
 * operator allocates an implementation for that T and hands it the operand. Null, truth and tuple
 * checks keep no operand, so they go through MakePolymorphicMatcher and a templated
 * MatchAndExplain instead. The six operator structs supply both the comparison and its wording,
 * which the one-value and the pair matchers share. Operands are copied, except in Ref(), which
 * keeps a reference because identity is what it tests.
 */
#pragma once

// The matchers that compare one value: anything, equality and order with a given value,
// null, truth, identity of the referenced object, and the two-value forms (Eq() ... Ge()) that
// match a pair of values given as a tuple.

#include "test_runner/gmock/matcher.hpp"

#include <cstddef>
#include <ostream>
#include <tuple>

namespace testing {

namespace detail {

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wfloat-equal"
#endif
// The two operand types may differ, which is why the sign-compare and float-equal warnings are off
// for these structs. The usual C++ conversions apply: with a = -1 and b = 1u, LessOp sees -1
// converted to the largest unsigned value and yields false. is() and is_not() word a description
// and its negation, pair() the tuple form.
struct EqualOp {
    template <class A, class B> static bool apply(const A& a, const B& b) { return a == b; }
    static const char* is() { return "is equal to"; }
    static const char* is_not() { return "isn't equal to"; }
    static const char* pair() { return "an equal pair"; }
};
struct NotEqualOp {
    template <class A, class B> static bool apply(const A& a, const B& b) { return a != b; }
    static const char* is() { return "isn't equal to"; }
    static const char* is_not() { return "is equal to"; }
    static const char* pair() { return "an unequal pair"; }
};
// The negated text is "isn't <" rather than ">=", which also holds for unordered values: with a
// NaN operand both a < b and a >= b are false.
struct LessOp {
    template <class A, class B> static bool apply(const A& a, const B& b) { return a < b; }
    static const char* is() { return "is <"; }
    static const char* is_not() { return "isn't <"; }
    static const char* pair() { return "a pair where the first < the second"; }
};
struct LessEqualOp {
    template <class A, class B> static bool apply(const A& a, const B& b) { return a <= b; }
    static const char* is() { return "is <="; }
    static const char* is_not() { return "isn't <="; }
    static const char* pair() { return "a pair where the first <= the second"; }
};
struct GreaterOp {
    template <class A, class B> static bool apply(const A& a, const B& b) { return a > b; }
    static const char* is() { return "is >"; }
    static const char* is_not() { return "isn't >"; }
    static const char* pair() { return "a pair where the first > the second"; }
};
struct GreaterEqualOp {
    template <class A, class B> static bool apply(const A& a, const B& b) { return a >= b; }
    static const char* is() { return "is >="; }
    static const char* is_not() { return "isn't >="; }
    static const char* pair() { return "a pair where the first >= the second"; }
};
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// The operand keeps its own type Rhs and is compared with a T directly, without being converted to
// T first. If T is itself a reference, const T& collapses: T = const int& gives const int&.
template <class T, class Rhs, class Op> class ComparisonImpl : public MatcherInterface<const T&> {
public:
    explicit ComparisonImpl(const Rhs& rhs) : rhs_(rhs) {}
    // The listener stays untouched, so a failed comparison adds no explanation beyond the
    // description.
    bool MatchAndExplain(const T& lhs, MatchResultListener*) const override {
        return Op::apply(lhs, rhs_);
    }
    void DescribeTo(std::ostream* os) const override { *os << Op::is() << " " << value_text(rhs_); }
    void DescribeNegationTo(std::ostream* os) const override {
        *os << Op::is_not() << " " << value_text(rhs_);
    }

private:
    Rhs rhs_;
};

// Holds the operand until the argument type is known. The conversion is const and copies rhs_ into
// a new implementation, so one Eq(5) can become both a Matcher<int> and a Matcher<long>.
template <class Rhs, class Op> class ComparisonMatcher {
public:
    explicit ComparisonMatcher(const Rhs& rhs) : rhs_(rhs) {}
    template <class T> operator Matcher<T>() const {
        return Matcher<T>(new ComparisonImpl<T, Rhs, Op>(rhs_));
    }

private:
    Rhs rhs_;
};

// Eq() and its kin: a tuple of two values compared with each other.
template <class Op> class PairComparison {
public:
    // Reads elements 0 and 1 in that order, so Lt() accepts the tuple (1, 2) and rejects (2, 1).
    template <class Tuple> bool MatchAndExplain(const Tuple& values, MatchResultListener*) const {
        return Op::apply(std::get<0>(values), std::get<1>(values));
    }
    void DescribeTo(std::ostream* os) const { *os << "are " << Op::pair(); }
    void DescribeNegationTo(std::ostream* os) const { *os << "aren't " << Op::pair(); }
};

// Converts to a default-constructed Matcher<T> for whatever T is asked for, the same value that
// A<T>() and An<T>() return.
class AnythingMatcher {
public:
    template <class T> operator Matcher<T>() const { return Matcher<T>(); }
};

// P is deduced at each match, so raw and smart pointers are both accepted as long as they compare
// with nullptr.
class IsNullImpl {
public:
    template <class P> bool MatchAndExplain(const P& p, MatchResultListener*) const {
        return p == nullptr;
    }
    void DescribeTo(std::ostream* os) const { *os << "is NULL"; }
    void DescribeNegationTo(std::ostream* os) const { *os << "isn't NULL"; }
};
class NotNullImpl {
public:
    template <class P> bool MatchAndExplain(const P& p, MatchResultListener*) const {
        // Negates == instead of using !=, so P needs just the one operator and the result is the
        // exact opposite of IsNullImpl.
        return !(p == nullptr);
    }
    void DescribeTo(std::ostream* os) const { *os << "isn't NULL"; }
    void DescribeNegationTo(std::ostream* os) const { *os << "is NULL"; }
};

class IsTrueImpl {
public:
    template <class V> bool MatchAndExplain(const V& value, MatchResultListener*) const {
        // The cast admits types whose operator bool is explicit, such as std::unique_ptr, which a
        // plain return would reject.
        return static_cast<bool>(value);
    }
    void DescribeTo(std::ostream* os) const { *os << "is true"; }
    void DescribeNegationTo(std::ostream* os) const { *os << "is false"; }
};
class IsFalseImpl {
public:
    template <class V> bool MatchAndExplain(const V& value, MatchResultListener*) const {
        return !static_cast<bool>(value);
    }
    void DescribeTo(std::ostream* os) const { *os << "is false"; }
    void DescribeNegationTo(std::ostream* os) const { *os << "is true"; }
};

// T is the reference type Super&, so x is bound to the caller's object and &x is its address. With
// a non-reference T it would be the address of a copy.
template <class T, class Object> class RefImpl : public MatcherInterface<T> {
public:
    explicit RefImpl(Object& object) : object_(object) {}
    // The address goes to the listener before the test, so it is reported for a match as well as
    // for a mismatch.
    bool MatchAndExplain(T x, MatchResultListener* listener) const override {
        *listener << "which is located @" << static_cast<const void*>(&x);
        // Super may be a base of Object, so &object_ is converted to a Super pointer before the
        // comparison. A base subobject at a nonzero offset therefore still compares equal.
        return &x == &object_;
    }
    void DescribeTo(std::ostream* os) const override {
        *os << "references the variable " << where();
    }
    void DescribeNegationTo(std::ostream* os) const override {
        *os << "does not reference the variable " << where();
    }

private:
    // Reads object_ at the time of the call, so the text shows the variable's current value, not
    // the one it had when Ref() was called.
    std::string where() const {
        return "@" + value_text(static_cast<const void*>(&object_)) + " " + value_text(object_);
    }
    // Not owned: the variable must outlive the matcher, since describing reads through this
    // reference.
    Object& object_;
};

template <class Object> class RefMatcher {
public:
    explicit RefMatcher(Object& object) : object_(object) {}
    // Only references match: a copy is never the referenced object.
    template <class Super> operator Matcher<Super&>() const {
        // Pointer conversion is the test, so Ref(derived) can become Matcher<Base&> or
        // Matcher<const Derived&>, while an unrelated type or one that drops const stops
        // compilation.
        static_assert(std::is_convertible<Object*, Super*>::value,
                      "Ref(x) matches references to x's type or a base of it");
        return Matcher<Super&>(new RefImpl<Super&, Object>(object_));
    }

private:
    Object& object_;
};

} // namespace detail

// Matches anything.
const detail::AnythingMatcher _ = {};

// Any value of type T.
template <class T> Matcher<T> A() { return Matcher<T>(); }
template <class T> Matcher<T> An() { return Matcher<T>(); }

// Takes x by value, so an array argument decays: Eq("abc") stores a const char*, which compares by
// content with a std::string but by address with another const char*. The one-argument forms below
// do the same.
template <class T> detail::ComparisonMatcher<T, detail::EqualOp> Eq(T x) {
    return detail::ComparisonMatcher<T, detail::EqualOp>(x);
}
template <class T> detail::ComparisonMatcher<T, detail::NotEqualOp> Ne(T x) {
    return detail::ComparisonMatcher<T, detail::NotEqualOp>(x);
}
template <class T> detail::ComparisonMatcher<T, detail::LessOp> Lt(T x) {
    return detail::ComparisonMatcher<T, detail::LessOp>(x);
}
template <class T> detail::ComparisonMatcher<T, detail::LessEqualOp> Le(T x) {
    return detail::ComparisonMatcher<T, detail::LessEqualOp>(x);
}
template <class T> detail::ComparisonMatcher<T, detail::GreaterOp> Gt(T x) {
    return detail::ComparisonMatcher<T, detail::GreaterOp>(x);
}
template <class T> detail::ComparisonMatcher<T, detail::GreaterEqualOp> Ge(T x) {
    return detail::ComparisonMatcher<T, detail::GreaterEqualOp>(x);
}

// Equality as a Matcher of exactly T, for choosing between overloads.
template <class T, class V> Matcher<T> TypedEq(const V& value) {
    // T is named by the caller while V is deduced, so the operand keeps its own type and the
    // implementation is built at once, without going through ComparisonMatcher.
    return Matcher<T>(new detail::ComparisonImpl<T, V, detail::EqualOp>(value));
}

// Tuple forms, for Pointwise and for mocks' With().
inline PolymorphicMatcher<detail::PairComparison<detail::EqualOp>> Eq() {
    // Chosen by the empty argument list. There is no operand to store, and the tuple type is
    // deduced when matching.
    return MakePolymorphicMatcher(detail::PairComparison<detail::EqualOp>());
}
inline PolymorphicMatcher<detail::PairComparison<detail::NotEqualOp>> Ne() {
    return MakePolymorphicMatcher(detail::PairComparison<detail::NotEqualOp>());
}
inline PolymorphicMatcher<detail::PairComparison<detail::LessOp>> Lt() {
    return MakePolymorphicMatcher(detail::PairComparison<detail::LessOp>());
}
inline PolymorphicMatcher<detail::PairComparison<detail::LessEqualOp>> Le() {
    return MakePolymorphicMatcher(detail::PairComparison<detail::LessEqualOp>());
}
inline PolymorphicMatcher<detail::PairComparison<detail::GreaterOp>> Gt() {
    return MakePolymorphicMatcher(detail::PairComparison<detail::GreaterOp>());
}
inline PolymorphicMatcher<detail::PairComparison<detail::GreaterEqualOp>> Ge() {
    return MakePolymorphicMatcher(detail::PairComparison<detail::GreaterEqualOp>());
}

inline PolymorphicMatcher<detail::IsNullImpl> IsNull() {
    return MakePolymorphicMatcher(detail::IsNullImpl());
}
inline PolymorphicMatcher<detail::NotNullImpl> NotNull() {
    return MakePolymorphicMatcher(detail::NotNullImpl());
}
inline PolymorphicMatcher<detail::IsTrueImpl> IsTrue() {
    return MakePolymorphicMatcher(detail::IsTrueImpl());
}
inline PolymorphicMatcher<detail::IsFalseImpl> IsFalse() {
    return MakePolymorphicMatcher(detail::IsFalseImpl());
}

// Matches a reference to x itself.
template <class T> detail::RefMatcher<T> Ref(T& x) { return detail::RefMatcher<T>(x); }

} // namespace testing
