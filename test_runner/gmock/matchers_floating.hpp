/*
 * Compares a value with an expected float or double. Each factory function at the end records the
 * expected value, the NaN rule and an error bound, held in a FloatingEqMatcher that does not yet
 * know the type of the value under test. Converting it to Matcher<T> builds a FloatingEqImpl,
 * which casts the value to F and leaves verdict and wording to FloatingEquality. The sign of the
 * bound picks the comparison: negative counts steps between representable values, zero or more
 * measures the difference.
 */
#pragma once

// Floating-point matchers: within 4 units in the last place (DoubleEq, FloatEq), within an
// absolute error (DoubleNear, FloatNear), each with a form in which NaN matches NaN.

#include "test_runner/gmock/matcher.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>

namespace testing {
namespace detail {

template <class F> struct FloatBits;
template <> struct FloatBits<float> { using type = std::uint32_t; };
template <> struct FloatBits<double> { using type = std::uint64_t; };

// Adjacent floating-point values differ by one in this mapping of their bits.
template <class F> typename FloatBits<F>::type biased_bits(F value) {
    using U = typename FloatBits<F>::type;
    U bits = 0;
    // Copying the bytes avoids the undefined behaviour of reading a float through an integer
    // pointer.
    std::memcpy(&bits, &value, sizeof value);
    const U sign = U{1} << (sizeof(U) * 8 - 1);
    // Negative values are negated and the others get the top bit, which joins the two halves at
    // zero. For float, 0.0 and -0.0 both give 0x80000000, and the negative value nearest zero,
    // with bits 0x80000001, gives 0x7FFFFFFF, one step below.
    return (bits & sign) != 0 ? static_cast<U>(~bits + 1) : static_cast<U>(bits | sign);
}

template <class F> bool within_four_ulps(F left, F right) {
    const auto a = biased_bits(left);
    const auto b = biased_bits(right);
    // The operands are unsigned, so the smaller is taken from the larger; the other order would
    // wrap to a huge distance.
    return (a >= b ? a - b : b - a) <= 4;
}

template <class F> struct FloatingEquality {
    F expected;
    bool nan_eq_nan;
    F max_abs_error; // negative: compare in units in the last place

    bool match(F actual, MatchResultListener* listener) const {
        // NaN is settled first, because its bits would otherwise be measured like those of a
        // number.
        if (std::isnan(actual) || std::isnan(expected)) {
            return nan_eq_nan && std::isnan(actual) && std::isnan(expected);
        }
        if (max_abs_error < 0) {
            return within_four_ulps(actual, expected);
        }
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"
#endif
        // Infinity minus infinity is NaN, which fails the <= below, so equal infinities have to be
        // accepted here.
        if (actual == expected) { // equal infinities too
            return true;
        }
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
        const F difference = actual - expected;
        if (std::fabs(difference) <= max_abs_error) {
            return true;
        }
        if (listener->IsInterested()) {
            *listener << "which is " << difference << " from " << expected;
        }
        return false;
    }

    void describe(std::ostream* os, bool negation) const {
        // This gives 17 digits for double and 8 for float. The stream is the caller's, so its
        // precision is restored at the end.
        const std::streamsize old_precision = os->precision(std::numeric_limits<F>::digits10 + 2);
        if (std::isnan(expected)) {
            *os << (nan_eq_nan ? (negation ? "isn't NaN" : "is NaN")
                               : (negation ? "is anything" : "never matches"));
        } else {
            *os << (negation ? "isn't approximately " : "is approximately ") << expected;
            if (max_abs_error >= 0) {
                *os << " (absolute error " << (negation ? "> " : "<= ") << max_abs_error << ")";
            }
        }
        os->precision(old_precision);
    }
};

template <class T, class F> class FloatingEqImpl : public MatcherInterface<const T&> {
public:
    explicit FloatingEqImpl(FloatingEquality<F> equality) : equality_(equality) {}
    bool MatchAndExplain(const T& x, MatchResultListener* listener) const override {
        // The cast comes before the comparison: a double given to FloatEq is rounded to float
        // first.
        return equality_.match(static_cast<F>(x), listener);
    }
    void DescribeTo(std::ostream* os) const override { equality_.describe(os, false); }
    void DescribeNegationTo(std::ostream* os) const override { equality_.describe(os, true); }

private:
    FloatingEquality<F> equality_;
};

template <class F> class FloatingEqMatcher {
public:
    FloatingEqMatcher(F expected, bool nan_eq_nan, F max_abs_error)
        : equality_{expected, nan_eq_nan, max_abs_error} {}
    template <class T> operator Matcher<T>() const {
        return Matcher<T>(new FloatingEqImpl<T, F>(equality_));
    }

private:
    FloatingEquality<F> equality_;
};

} // namespace detail

inline detail::FloatingEqMatcher<double> DoubleEq(double rhs) {
    // The -1 selects steps: 0.1 + 0.2 matches 0.3, its neighbour.
    return detail::FloatingEqMatcher<double>(rhs, false, -1);
}
inline detail::FloatingEqMatcher<double> NanSensitiveDoubleEq(double rhs) {
    return detail::FloatingEqMatcher<double>(rhs, true, -1);
}
// A bound of 0 still measures the difference, so 0.1 + 0.2 does not match 0.3 here.
inline detail::FloatingEqMatcher<double> DoubleNear(double rhs, double max_abs_error) {
    return detail::FloatingEqMatcher<double>(rhs, false, max_abs_error);
}
inline detail::FloatingEqMatcher<double> NanSensitiveDoubleNear(double rhs, double max_abs_error) {
    return detail::FloatingEqMatcher<double>(rhs, true, max_abs_error);
}
inline detail::FloatingEqMatcher<float> FloatEq(float rhs) {
    return detail::FloatingEqMatcher<float>(rhs, false, -1);
}
inline detail::FloatingEqMatcher<float> NanSensitiveFloatEq(float rhs) {
    return detail::FloatingEqMatcher<float>(rhs, true, -1);
}
inline detail::FloatingEqMatcher<float> FloatNear(float rhs, float max_abs_error) {
    return detail::FloatingEqMatcher<float>(rhs, false, max_abs_error);
}
inline detail::FloatingEqMatcher<float> NanSensitiveFloatNear(float rhs, float max_abs_error) {
    return detail::FloatingEqMatcher<float>(rhs, true, max_abs_error);
}

} // namespace testing
