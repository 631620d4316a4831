#pragma once

// The matcher core of the gMock layer: the listener a matcher explains itself to, the interface
// a monomorphic matcher implements, the type-erased Matcher<T>, polymorphic matchers that
// become a Matcher<T> for whatever T they are asked for, and the casts between them.
// C++14: suites of every standard from 14 up include it.

#include "test_runner/gmock/value_text.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#if __cplusplus >= 201703L
#include <string_view>
#endif

namespace testing {

// Where a matcher writes why a value matched or not; a listener with no stream is not
// interested, and matchers may skip building the text.
class MatchResultListener {
public:
    explicit MatchResultListener(std::ostream* os) : stream_(os) {}
    virtual ~MatchResultListener() = 0;
    MatchResultListener(const MatchResultListener&) = delete;
    MatchResultListener& operator=(const MatchResultListener&) = delete;

    template <class T> MatchResultListener& operator<<(const T& x) {
        if (stream_ != nullptr) {
            *stream_ << x;
        }
        return *this;
    }
    std::ostream* stream() { return stream_; }
    bool IsInterested() const { return stream_ != nullptr; }

private:
    std::ostream* const stream_;
};
inline MatchResultListener::~MatchResultListener() {}

// Keeps the explanation as a string.
class StringMatchResultListener : public MatchResultListener {
public:
    StringMatchResultListener() : MatchResultListener(&text_) {}
    std::string str() const { return text_.str(); }
    void Clear() { text_.str(""); }

private:
    std::ostringstream text_;
};

namespace detail {
class NullListener : public MatchResultListener {
public:
    NullListener() : MatchResultListener(nullptr) {}
};
class StreamListener : public MatchResultListener {
public:
    explicit StreamListener(std::ostream* os) : MatchResultListener(os) {}
};
} // namespace detail

// What every matcher can say about itself.
class MatcherDescriberInterface {
public:
    virtual ~MatcherDescriberInterface() {}
    // "is equal to 5": completes "Expected: ...".
    virtual void DescribeTo(std::ostream* os) const = 0;
    virtual void DescribeNegationTo(std::ostream* os) const {
        *os << "not (";
        DescribeTo(os);
        *os << ")";
    }
};

// A matcher of values of one type T (often a const reference).
template <class T> class MatcherInterface : public MatcherDescriberInterface {
public:
    virtual bool MatchAndExplain(T x, MatchResultListener* listener) const = 0;
};

template <class T> class Matcher;

namespace detail {

template <class...> struct MakeVoid { using type = void; };
template <class... T> using VoidT = typename MakeVoid<T...>::type;
template <class T>
using Bare = typename std::remove_cv<typename std::remove_reference<T>::type>::type;

// What a Matcher<T> is built from: a MatcherInterface of the value type itself.
template <class T> class ByValueAdapter : public MatcherInterface<const T&> {
public:
    explicit ByValueAdapter(const MatcherInterface<T>* impl) : impl_(impl) {}
    bool MatchAndExplain(const T& x, MatchResultListener* listener) const override {
        return impl_->MatchAndExplain(x, listener);
    }
    void DescribeTo(std::ostream* os) const override { impl_->DescribeTo(os); }
    void DescribeNegationTo(std::ostream* os) const override { impl_->DescribeNegationTo(os); }

private:
    std::shared_ptr<const MatcherInterface<T>> impl_;
};

// A plain class with MatchAndExplain(value, std::ostream*) and DescribeTo that declares
// `using is_gtest_matcher = void;`.
template <class M, class = void> struct HasNegation : std::false_type {};
template <class M>
struct HasNegation<M, VoidT<decltype(std::declval<const M&>().DescribeNegationTo(
                          static_cast<std::ostream*>(nullptr)))>> : std::true_type {};

template <class M> void describe_negation(const M& m, std::ostream* os, std::true_type) {
    m.DescribeNegationTo(os);
}
template <class M> void describe_negation(const M& m, std::ostream* os, std::false_type) {
    *os << "not (";
    m.DescribeTo(os);
    *os << ")";
}

template <class T, class M> class PlainAdapter : public MatcherInterface<const T&> {
public:
    explicit PlainAdapter(M m) : m_(std::move(m)) {}
    bool MatchAndExplain(const T& x, MatchResultListener* listener) const override {
        return m_.MatchAndExplain(x, listener->stream());
    }
    void DescribeTo(std::ostream* os) const override { m_.DescribeTo(os); }
    void DescribeNegationTo(std::ostream* os) const override {
        describe_negation(m_, os, HasNegation<M>());
    }

private:
    M m_;
};

// Equality with a value kept by copy: what Matcher<T>(value) means.
template <class T, class V> class EqualsValue : public MatcherInterface<const T&> {
public:
    explicit EqualsValue(V value) : value_(std::move(value)) {}
    bool MatchAndExplain(const T& x, MatchResultListener*) const override {
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wfloat-equal"
#endif
        return x == value_;
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    }
    void DescribeTo(std::ostream* os) const override {
        *os << "is equal to " << value_text(value_);
    }
    void DescribeNegationTo(std::ostream* os) const override {
        *os << "isn't equal to " << value_text(value_);
    }

private:
    V value_;
};

// Matches everything: a default-constructed Matcher is `_` rather than a trap.
template <class T> class AnythingImpl : public MatcherInterface<const T&> {
public:
    bool MatchAndExplain(const T&, MatchResultListener*) const override { return true; }
    void DescribeTo(std::ostream* os) const override { *os << "is anything"; }
    void DescribeNegationTo(std::ostream* os) const override { *os << "never matches"; }
};

// Matcher<std::string> (and string_view) also takes a C string, as GoogleTest's does.
struct NoCString {
    NoCString() = delete;
};
struct NoString {
    NoString() = delete;
};
template <class T> struct CStringArgument { using type = NoCString; };
template <> struct CStringArgument<std::string> { using type = const char*; };
#if __cplusplus >= 201703L
template <> struct CStringArgument<std::string_view> { using type = const char*; };
#endif
template <class T> struct StringArgument { using type = NoString; };
#if __cplusplus >= 201703L
template <> struct StringArgument<std::string_view> { using type = const std::string&; };
#endif
template <class T> struct StoredValue { using type = Bare<T>; };
#if __cplusplus >= 201703L
// A view would dangle: the text is kept.
template <> struct StoredValue<std::string_view> { using type = std::string; };
#endif

} // namespace detail

// A matcher of values of type T, by value semantics: copies share one immutable
// implementation.
template <class T> class Matcher {
public:
    Matcher() : impl_(std::make_shared<detail::AnythingImpl<T>>()) {}
    explicit Matcher(const MatcherInterface<const T&>* impl) : impl_(impl) {}
    template <class U, class = typename std::enable_if<!std::is_reference<T>::value &&
                                                       std::is_same<U, T>::value>::type>
    explicit Matcher(const MatcherInterface<U>* impl)
        : impl_(std::make_shared<detail::ByValueAdapter<T>>(impl)) {}
    template <class M, class = typename std::remove_reference<M>::type::is_gtest_matcher>
    Matcher(M&& m) // NOLINT: implicit, as GoogleTest's
        : impl_(std::make_shared<detail::PlainAdapter<T, detail::Bare<M>>>(std::forward<M>(m))) {}
    // A value means "is equal to the value".
    Matcher(T value) // NOLINT
        : impl_(std::make_shared<
                detail::EqualsValue<T, typename detail::StoredValue<detail::Bare<T>>::type>>(
              static_cast<const detail::Bare<T>&>(value))) {}
    Matcher(typename detail::CStringArgument<detail::Bare<T>>::type text) // NOLINT
        : impl_(std::make_shared<detail::EqualsValue<T, std::string>>(std::string(text))) {}
    Matcher(typename detail::StringArgument<detail::Bare<T>>::type text) // NOLINT
        : impl_(std::make_shared<detail::EqualsValue<T, std::string>>(std::string(text))) {}

    bool MatchAndExplain(const T& x, MatchResultListener* listener) const {
        return impl_->MatchAndExplain(x, listener);
    }
    bool Matches(const T& x) const {
        detail::NullListener listener;
        return impl_->MatchAndExplain(x, &listener);
    }
    void DescribeTo(std::ostream* os) const { impl_->DescribeTo(os); }
    void DescribeNegationTo(std::ostream* os) const { impl_->DescribeNegationTo(os); }
    void ExplainMatchResultTo(const T& x, std::ostream* os) const {
        detail::StreamListener listener(os);
        MatchAndExplain(x, &listener);
    }
    const MatcherDescriberInterface* GetDescriber() const { return impl_.get(); }

private:
    std::shared_ptr<const MatcherInterface<const T&>> impl_;
};

template <class T> Matcher<T> MakeMatcher(const MatcherInterface<T>* impl) {
    return Matcher<T>(impl);
}

namespace detail {
// The monomorphic form, for T, of a polymorphic matcher's implementation.
template <class T, class Impl> class PolymorphicAdapter : public MatcherInterface<const T&> {
public:
    explicit PolymorphicAdapter(const Impl& impl) : impl_(impl) {}
    bool MatchAndExplain(const T& x, MatchResultListener* listener) const override {
        return impl_.MatchAndExplain(x, listener);
    }
    void DescribeTo(std::ostream* os) const override { impl_.DescribeTo(os); }
    void DescribeNegationTo(std::ostream* os) const override { impl_.DescribeNegationTo(os); }

private:
    Impl impl_;
};
} // namespace detail

// Wraps a class with a MatchAndExplain template (and DescribeTo, DescribeNegationTo) so that
// it becomes a Matcher<T> for any T it can match.
template <class Impl> class PolymorphicMatcher {
public:
    explicit PolymorphicMatcher(const Impl& impl) : impl_(impl) {}
    Impl& mutable_impl() { return impl_; }
    const Impl& impl() const { return impl_; }
    template <class T> operator Matcher<T>() const {
        return Matcher<T>(new detail::PolymorphicAdapter<T, Impl>(impl_));
    }

private:
    Impl impl_;
};

template <class Impl> PolymorphicMatcher<Impl> MakePolymorphicMatcher(const Impl& impl) {
    return PolymorphicMatcher<Impl>(impl);
}

namespace detail {

template <class T, class U> class CastAdapter : public MatcherInterface<const T&> {
public:
    explicit CastAdapter(Matcher<U> source) : source_(std::move(source)) {}
    bool MatchAndExplain(const T& x, MatchResultListener* listener) const override {
        return source_.MatchAndExplain(x, listener);
    }
    void DescribeTo(std::ostream* os) const override { source_.DescribeTo(os); }
    void DescribeNegationTo(std::ostream* os) const override { source_.DescribeNegationTo(os); }

private:
    Matcher<U> source_;
};

template <class T> struct IsMatcher : std::false_type {};
template <class T> struct IsMatcher<Matcher<T>> : std::true_type {};

template <class T, class M> Matcher<T> cast_other(const M& m, std::true_type /*to matcher*/) {
    return m;
}
template <class T, class M> Matcher<T> equal_to(const M& value, std::true_type /*to T*/) {
    return Matcher<T>(static_cast<T>(value));
}
template <class T, class M> Matcher<T> equal_to(const M& value, std::false_type) {
    return Matcher<T>(new EqualsValue<T, typename std::decay<M>::type>(value));
}
template <class T, class M> Matcher<T> cast_other(const M& m, std::false_type) {
    return equal_to<T>(m, std::integral_constant<bool, std::is_convertible<const M&, T>::value>());
}

template <class T, class M> struct MatcherCaster {
    static Matcher<T> cast(const M& m) {
        return cast_other<T>(
            m, std::integral_constant<bool, std::is_convertible<const M&, Matcher<T>>::value>());
    }
};
template <class T> struct MatcherCaster<T, Matcher<T>> {
    static Matcher<T> cast(const Matcher<T>& m) { return m; }
};
template <class T, class U> struct MatcherCaster<T, Matcher<U>> {
    static Matcher<T> cast(const Matcher<U>& m) { return Matcher<T>(new CastAdapter<T, U>(m)); }
};

// Whether every value of From is a value of To (no narrowing, no change of sign).
template <class From, class To> struct LosslessArithmetic {
    using F = Bare<From>;
    using O = Bare<To>;
    static constexpr bool value =
        std::is_same<F, O>::value || std::is_same<F, bool>::value ||
        (std::is_integral<F>::value && std::is_integral<O>::value &&
         !std::is_same<O, bool>::value &&
         (std::is_signed<F>::value == std::is_signed<O>::value ? sizeof(F) <= sizeof(O)
          : std::is_unsigned<F>::value                         ? sizeof(F) < sizeof(O)
                                                               : false)) ||
        (std::is_floating_point<F>::value && std::is_floating_point<O>::value &&
         sizeof(F) <= sizeof(O));
};

template <class T, class U> struct SafeCastCheck {
    static constexpr bool arithmetic =
        std::is_arithmetic<Bare<T>>::value && std::is_arithmetic<Bare<U>>::value;
    static_assert(std::is_convertible<const T&, const U&>::value,
                  "SafeMatcherCast: T must be implicitly convertible to U");
    static_assert(!std::is_reference<U>::value || std::is_reference<T>::value ||
                      std::is_const<typename std::remove_reference<U>::type>::value,
                  "SafeMatcherCast: a non-reference T cannot become a non-const reference U");
    static_assert(!arithmetic || LosslessArithmetic<T, U>::value,
                  "SafeMatcherCast: the conversion from T to U may lose information");
};

} // namespace detail

// A matcher of T from a matcher of another type, a polymorphic matcher or a value.
template <class T, class M> Matcher<T> MatcherCast(const M& matcher) {
    return detail::MatcherCaster<T, M>::cast(matcher);
}

// As MatcherCast, but a Matcher<U> becomes a Matcher<T> only when T converts to U safely.
template <class T, class M> Matcher<T> SafeMatcherCast(const M& matcher) {
    return MatcherCast<T>(matcher);
}
template <class T, class U> Matcher<T> SafeMatcherCast(const Matcher<U>& matcher) {
    static_cast<void>(sizeof(detail::SafeCastCheck<T, U>));
    return MatcherCast<T>(matcher);
}

// Whether value matches; the explanation goes to listener.
template <class T, class M>
bool ExplainMatchResult(const M& matcher, const T& value, MatchResultListener* listener) {
    return SafeMatcherCast<const T&>(matcher).MatchAndExplain(value, listener);
}

// Whether value matches matcher.
template <class T, class M> bool Value(const T& value, const M& matcher) {
    return SafeMatcherCast<const T&>(matcher).Matches(value);
}

namespace detail {
template <class T> std::string describe(const Matcher<T>& matcher) {
    std::ostringstream os;
    matcher.DescribeTo(&os);
    return os.str();
}
template <class T> std::string describe_negation(const Matcher<T>& matcher) {
    std::ostringstream os;
    matcher.DescribeNegationTo(&os);
    return os.str();
}
// Writes ", explanation" when there is one.
inline void print_if_not_empty(const std::string& explanation, std::ostream* os) {
    if (!explanation.empty() && os != nullptr) {
        *os << ", " << explanation;
    }
}
// Prints the value, then whether and why it matches.
template <class V, class T>
bool match_print_and_explain(const V& value, const Matcher<T>& matcher,
                             MatchResultListener* listener) {
    if (!listener->IsInterested()) {
        return matcher.Matches(value);
    }
    StringMatchResultListener inner;
    const bool match = matcher.MatchAndExplain(value, &inner);
    *listener << value_text(value) << of_type_text(type_name<V>());
    print_if_not_empty(inner.str(), listener->stream());
    return match;
}
} // namespace detail

// The description of a matcher of T, or of its negation.
template <class T, class M> std::string DescribeMatcher(const M& matcher, bool negation = false) {
    const Matcher<T> m = MatcherCast<T>(matcher);
    return negation ? detail::describe_negation(m) : detail::describe(m);
}

} // namespace testing
