#pragma once

// The comparisons behind the checks, usable on their own: whether a relation holds between two
// values, and both sides' texts when it does not.

#include "test_runner/values/debug_text.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace test_runner {

enum class Relation { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

// The relation's operator as written in source: "==", "!=", "<", "<=", ">", ">=".
std::string_view relation_symbol(Relation relation);

// Both sides of a failed comparison as debug_text shows them.
struct SideTexts {
    std::string left;
    std::string right;
};

// The values of a failed closeness check, the difference between them and the tolerance.
struct NearTexts {
    std::string left;
    std::string right;
    std::string difference;
    std::string tolerance;
};

namespace detail {

template <class T>
concept IntegerValue = std::is_integral_v<T> && !std::is_same_v<T, bool>;

// Character types take part in integer comparisons through their promoted type.
template <class T> constexpr auto promoted(T value) {
    if constexpr (CharacterType<T> || std::is_same_v<T, signed char> ||
                  std::is_same_v<T, unsigned char>) {
        return +value;
    } else {
        return value;
    }
}

template <class L, class R>
concept ComparedAsText = (CharPointer<std::decay_t<L>> || CharPointer<std::decay_t<R>>)&&(
    CharPointer<std::decay_t<L>> || Text<L>)&&(CharPointer<std::decay_t<R>> || Text<R>);

inline std::optional<std::string_view> text_or_null(const char* text) {
    return text == nullptr ? std::nullopt : std::optional<std::string_view>(text);
}
template <Text T> std::optional<std::string_view> text_or_null(const T& text) {
    return std::string_view(text);
}

template <Relation R, class L, class Rt>
constexpr bool apply_relation(const L& left, const Rt& right) {
    if constexpr (R == Relation::Equal) {
        return static_cast<bool>(left == right);
    } else if constexpr (R == Relation::NotEqual) {
        return static_cast<bool>(left != right);
    } else if constexpr (R == Relation::Less) {
        return static_cast<bool>(left < right);
    } else if constexpr (R == Relation::LessEqual) {
        return static_cast<bool>(left <= right);
    } else if constexpr (R == Relation::Greater) {
        return static_cast<bool>(left > right);
    } else {
        return static_cast<bool>(left >= right);
    }
}

template <Relation R, class L, class Rt> constexpr bool integer_relation(L left, Rt right) {
    if constexpr (R == Relation::Equal) {
        return std::cmp_equal(left, right);
    } else if constexpr (R == Relation::NotEqual) {
        return std::cmp_not_equal(left, right);
    } else if constexpr (R == Relation::Less) {
        return std::cmp_less(left, right);
    } else if constexpr (R == Relation::LessEqual) {
        return std::cmp_less_equal(left, right);
    } else if constexpr (R == Relation::Greater) {
        return std::cmp_greater(left, right);
    } else {
        return std::cmp_greater_equal(left, right);
    }
}

} // namespace detail

// Whether `left relation right` holds. Integers of any signedness compare by value (-1 < 0u);
// two C strings, or a C string and a text, compare by content, where a null C string equals
// only another null one and orders before every text; everything else through its operators.
template <Relation R, class L, class Rt> constexpr bool holds(const L& left, const Rt& right) {
    if constexpr (detail::IntegerValue<L> && detail::IntegerValue<Rt>) {
        return detail::integer_relation<R>(detail::promoted(left), detail::promoted(right));
    } else if constexpr (detail::ComparedAsText<L, Rt>) {
        return detail::apply_relation<R>(detail::text_or_null(left), detail::text_or_null(right));
    } else {
        return detail::apply_relation<R>(left, right);
    }
}

// Nothing when `left relation right` holds; else both sides' texts.
template <Relation R, class L, class Rt>
std::optional<SideTexts> compare(const L& left, const Rt& right) {
    if (holds<R>(left, right)) {
        return std::nullopt;
    }
    return SideTexts{debug_text(left), debug_text(right)};
}

// Nothing when the two values differ by at most the tolerance (or are equal, which includes
// two equal infinities); else the four texts. A NaN is never near anything.
template <class L, class R, class T>
std::optional<NearTexts> compare_near(const L& left, const R& right, const T& tolerance) {
    static_assert(std::is_arithmetic_v<L> && std::is_arithmetic_v<R> && std::is_arithmetic_v<T>,
                  "a closeness check compares numbers");
    using Common = std::conditional_t<std::is_floating_point_v<L> || std::is_floating_point_v<R>,
                                      std::common_type_t<L, R>, long double>;
    const auto l = static_cast<Common>(left);
    const auto r = static_cast<Common>(right);
    const Common difference = l > r ? l - r : r - l;
    if (l == r || difference <= static_cast<Common>(tolerance)) {
        return std::nullopt;
    }
    return NearTexts{debug_text(left), debug_text(right), debug_text(difference),
                     debug_text(tolerance)};
}

} // namespace test_runner
