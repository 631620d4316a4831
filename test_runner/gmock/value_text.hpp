#pragma once

// How the matchers show a value: as GoogleTest's printer does, containers as "{ 1, 2 }" and
// pairs and tuples as "(1, 'a')", element by element; anything else (and any type with its
// own PrintTo or operator<<) through PrintToString. Also the "(of type int)" that follows a
// printed value when its type's name is short enough to help.

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <ostream>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace testing {
namespace detail {

template <class...> struct MakeVoid { using type = void; };
template <class... T> using VoidT = typename MakeVoid<T...>::type;

namespace print_lookup {
// Hides PrintTo of enclosing namespaces: only argument-dependent lookup may find one.
void PrintTo() = delete;
template <class T, class = void> struct HasPrintTo : std::false_type {};
template <class T>
struct HasPrintTo<
    T, VoidT<decltype(PrintTo(std::declval<const T&>(), static_cast<std::ostream*>(nullptr)))>>
    : std::true_type {};
} // namespace print_lookup

template <class T, class = void> struct HasStreamOperator : std::false_type {};
template <class T>
struct HasStreamOperator<T,
                         VoidT<decltype(std::declval<std::ostream&>() << std::declval<const T&>())>>
    : std::true_type {};

template <class T, class = void> struct IsRange : std::false_type {};
template <class T>
struct IsRange<T, VoidT<decltype(std::begin(std::declval<const T&>())),
                        decltype(std::end(std::declval<const T&>()))>> : std::true_type {};

template <class T, class = void> struct IsTupleLike : std::false_type {};
template <class T>
struct IsTupleLike<T, VoidT<decltype(std::tuple_size<T>::value)>> : std::true_type {};

template <class T> struct IsCharArray : std::false_type {};
template <std::size_t N> struct IsCharArray<char[N]> : std::true_type {};
template <std::size_t N> struct IsCharArray<const char[N]> : std::true_type {};

enum class PrintKind { Printer, Range, Tuple };
template <class T> struct PrintKindOf {
    static constexpr PrintKind value =
        print_lookup::HasPrintTo<T>::value || HasStreamOperator<T>::value || IsCharArray<T>::value
            ? PrintKind::Printer
        : IsRange<T>::value     ? PrintKind::Range
        : IsTupleLike<T>::value ? PrintKind::Tuple
                                : PrintKind::Printer;
};

template <class T> std::string value_text(const T& value);

template <class T>
std::string value_text_as(const T& value, std::integral_constant<PrintKind, PrintKind::Printer>) {
    return PrintToString(value);
}
template <class T>
std::string value_text_as(const T& value, std::integral_constant<PrintKind, PrintKind::Range>) {
    // As GoogleTest: at most 32 elements, then "...".
    std::string text = "{";
    std::size_t count = 0;
    for (auto it = std::begin(value); it != std::end(value); ++it, ++count) {
        if (count == 32) {
            text += ", ...";
            break;
        }
        text += (count == 0 ? " " : ", ") + value_text(*it);
    }
    return text + (count == 0 ? "}" : " }");
}
template <class T, std::size_t... I>
std::string tuple_text(const T& value, std::index_sequence<I...>) {
    std::string text = "(";
    const std::string parts[] = {std::string(), value_text(std::get<I>(value))...};
    for (std::size_t i = 1; i != sizeof(parts) / sizeof(parts[0]); ++i) {
        text += (i == 1 ? "" : ", ") + parts[i];
    }
    return text + ")";
}
template <class T>
std::string value_text_as(const T& value, std::integral_constant<PrintKind, PrintKind::Tuple>) {
    return tuple_text(value, std::make_index_sequence<std::tuple_size<T>::value>());
}

// A value as gMock shows it.
template <class T> std::string value_text(const T& value) {
    return value_text_as(value, std::integral_constant<PrintKind, PrintKindOf<T>::value>());
}

// The demangled name of a type (std::__cxx11:: shortened to std::).
std::string type_name_of(const std::type_info& type);
// " (of type int)", or nothing when the name is long and templated.
std::string of_type_text(const std::type_info& type);

} // namespace detail
} // namespace testing
