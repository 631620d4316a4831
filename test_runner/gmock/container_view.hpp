#pragma once

// What the container matchers need of a container: its elements in order, their type, and
// their count. Anything std::begin and std::end accept is a container here, native arrays
// included.

#include "test_runner/gmock/matcher.hpp"

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace testing {
namespace detail {

template <class C> auto begin_of(const C& c) -> decltype(std::begin(c)) { return std::begin(c); }
template <class C> auto end_of(const C& c) -> decltype(std::end(c)) { return std::end(c); }

template <class C> using ElementOf = Bare<decltype(*begin_of(std::declval<const C&>()))>;

template <class C> std::size_t size_of(const C& c) {
    return static_cast<std::size_t>(std::distance(begin_of(c), end_of(c)));
}

inline std::string elements_text(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " element" : " elements");
}

// One matcher of Elem per item of a tuple of matchers or values.
template <class Elem, class Tuple, std::size_t... I>
std::vector<Matcher<const Elem&>> matchers_of_tuple(const Tuple& items, std::index_sequence<I...>) {
    return std::vector<Matcher<const Elem&>>{MatcherCast<const Elem&>(std::get<I>(items))...};
}
template <class Elem, class... M>
std::vector<Matcher<const Elem&>> matchers_of(const std::tuple<M...>& items) {
    return matchers_of_tuple<Elem>(items, std::index_sequence_for<M...>());
}
template <class Elem, class Item>
std::vector<Matcher<const Elem&>> matchers_of(const std::vector<Item>& items) {
    std::vector<Matcher<const Elem&>> matchers;
    matchers.reserve(items.size());
    for (const Item& item : items) {
        matchers.push_back(MatcherCast<const Elem&>(item));
    }
    return matchers;
}

template <class T> std::vector<T> vector_of(std::initializer_list<T> items) {
    return std::vector<T>(items);
}
template <class C> std::vector<ElementOf<C>> vector_of(const C& items) {
    return std::vector<ElementOf<C>>(begin_of(items), end_of(items));
}

} // namespace detail
} // namespace testing
