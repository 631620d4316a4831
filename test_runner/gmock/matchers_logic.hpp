/*
 * Combines matchers by delaying every cast until the matched type T is known. The factory
 * functions store matchers or plain values in a holder, and its conversion to Matcher<T> casts
 * them and builds an implementation object, or for Conditional just returns the chosen matcher.
 * AllOf, AnyOf and their Array forms share one implementation, steered by a flag that is true for
 * "all". Negation is passed down to the inner matchers, which describe their own opposite.
 */
#pragma once

// Matchers that combine matchers: all of them, any of them (from a list or a container), the
// negation of one, and a choice between two made when the matcher is built.

#include "test_runner/gmock/container_view.hpp"

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace testing {
namespace detail {

// The flag all_ is both the result each matcher must give for the loop to go on and the result if
// none objects.
template <class T> class JunctionImpl : public MatcherInterface<const T&> {
public:
    JunctionImpl(std::vector<Matcher<T>> matchers, bool all)
        : matchers_(std::move(matchers)), all_(all) {}

    // All: the explanations of the matches, or of the first mismatch.
    // Any: the explanation of the first match, or those of every mismatch.
    bool MatchAndExplain(const T& x, MatchResultListener* listener) const override {
        // The first matcher whose result differs from all_ settles the answer, and later ones
        // aren't run. An empty list returns all_, so "all of none" matches every value and "any of
        // none" matches nothing.
        if (!listener->IsInterested()) {
            for (const Matcher<T>& matcher : matchers_) {
                if (matcher.Matches(x) != all_) {
                    return !all_;
                }
            }
            return all_;
        }
        // Texts of the matchers that haven't settled the answer. They are written only if the loop
        // runs to its end; a deciding matcher reports its own text alone.
        std::string collected;
        for (const Matcher<T>& matcher : matchers_) {
            StringMatchResultListener inner;
            const bool matches = matcher.MatchAndExplain(x, &inner);
            if (matches != all_) {
                *listener << inner.str();
                return !all_;
            }
            const std::string text = inner.str();
            // Empty texts are skipped so that no stray joining words appear: the texts A, nothing
            // and B become "A, and B".
            if (!text.empty()) {
                collected += (collected.empty() ? "" : ", and ") + text;
            }
        }
        *listener << collected;
        return all_;
    }
    void DescribeTo(std::ostream* os) const override { describe(os, all_, false); }
    void DescribeNegationTo(std::ostream* os) const override { describe(os, !all_, true); }

private:
    // The negation swaps the joining word as well as negating each part, because "not (A and B)"
    // equals "(not A) or (not B)". An empty list is described as "()".
    void describe(std::ostream* os, bool conjunction, bool negation) const {
        *os << "(";
        for (std::size_t i = 0; i != matchers_.size(); ++i) {
            if (i != 0) {
                *os << (conjunction ? ") and (" : ") or (");
            }
            if (negation) {
                matchers_[i].DescribeNegationTo(os);
            } else {
                matchers_[i].DescribeTo(os);
            }
        }
        *os << ")";
    }

    std::vector<Matcher<T>> matchers_;
    bool all_;
};

// Expands the tuple into a braced list, which is evaluated from left to right, so the matchers
// keep the order of the arguments. That order decides which one is run and reported first.
template <class T, class Tuple, std::size_t... I>
std::vector<Matcher<T>> casts_of_tuple(const Tuple& items, std::index_sequence<I...>) {
    return std::vector<Matcher<T>>{SafeMatcherCast<T>(std::get<I>(items))...};
}
template <class T, class... M> std::vector<Matcher<T>> casts_of(const std::tuple<M...>& items) {
    return casts_of_tuple<T>(items, std::index_sequence_for<M...>());
}
// Overload for the Array forms, where all items have one type. The caller names T explicitly, and
// the kind of items selects the overload.
template <class T, class Item> std::vector<Matcher<T>> casts_of(const std::vector<Item>& items) {
    std::vector<Matcher<T>> matchers;
    for (const Item& item : items) {
        matchers.push_back(MatcherCast<T>(item));
    }
    return matchers;
}

template <class Items> class JunctionMatcher {
public:
    JunctionMatcher(Items items, bool all) : items_(std::move(items)), all_(all) {}
    template <class T> operator Matcher<T>() const {
        return Matcher<T>(new JunctionImpl<T>(casts_of<T>(items_), all_));
    }

private:
    Items items_;
    bool all_;
};

// The listener goes straight to the inner matcher, so the text explains the inner result: when Not
// fails, it tells why the inner matcher matched. The two descriptions are swapped for the same
// reason.
template <class T> class NotImpl : public MatcherInterface<const T&> {
public:
    explicit NotImpl(Matcher<T> inner) : inner_(std::move(inner)) {}
    bool MatchAndExplain(const T& x, MatchResultListener* listener) const override {
        return !inner_.MatchAndExplain(x, listener);
    }
    void DescribeTo(std::ostream* os) const override { inner_.DescribeNegationTo(os); }
    void DescribeNegationTo(std::ostream* os) const override { inner_.DescribeTo(os); }

private:
    Matcher<T> inner_;
};

template <class M> class NotMatcher {
public:
    explicit NotMatcher(M inner) : inner_(std::move(inner)) {}
    template <class T> operator Matcher<T>() const {
        return Matcher<T>(new NotImpl<T>(SafeMatcherCast<T>(inner_)));
    }

private:
    M inner_;
};

// The condition is fixed at construction. Both matchers must be castable to Matcher<T>, even the
// one not chosen, as both arms of the conditional expression are compiled. No wrapper is added, so
// texts and descriptions are those of the chosen matcher.
template <class M1, class M2> class ConditionalMatcher {
public:
    ConditionalMatcher(bool condition, M1 when_true, M2 when_false)
        : condition_(condition), when_true_(std::move(when_true)),
          when_false_(std::move(when_false)) {}
    template <class T> operator Matcher<T>() const {
        return condition_ ? SafeMatcherCast<T>(when_true_) : SafeMatcherCast<T>(when_false_);
    }

private:
    bool condition_;
    M1 when_true_;
    M2 when_false_;
};

} // namespace detail

// The tuple lets the arguments have different types, such as a matcher next to a plain value; the
// Array forms take items of a single type.
template <class... M>
detail::JunctionMatcher<std::tuple<typename std::decay<const M&>::type...>> AllOf(const M&... m) {
    return detail::JunctionMatcher<std::tuple<typename std::decay<const M&>::type...>>(
        std::tuple<typename std::decay<const M&>::type...>(m...), true);
}
template <class... M>
detail::JunctionMatcher<std::tuple<typename std::decay<const M&>::type...>> AnyOf(const M&... m) {
    return detail::JunctionMatcher<std::tuple<typename std::decay<const M&>::type...>>(
        std::tuple<typename std::decay<const M&>::type...>(m...), false);
}

// Defines the same overloads under both names. The iterator form copies the range into a vector,
// and the pointer, braced list and container forms forward to it.
#define GMOCK_DETAIL_JUNCTION_ARRAY(name, all)                                                     \
    template <class Iterator>                                                                      \
    detail::JunctionMatcher<std::vector<typename std::iterator_traits<Iterator>::value_type>>      \
    name(Iterator first, Iterator last) {                                                          \
        using Item = typename std::iterator_traits<Iterator>::value_type;                          \
        return detail::JunctionMatcher<std::vector<Item>>(std::vector<Item>(first, last), all);    \
    }                                                                                              \
    template <class T>                                                                             \
    detail::JunctionMatcher<std::vector<T>> name(const T* items, std::size_t count) {              \
        return name(items, items + count);                                                         \
    }                                                                                              \
    template <class T>                                                                             \
    detail::JunctionMatcher<std::vector<T>> name(std::initializer_list<T> items) {                 \
        return name(items.begin(), items.end());                                                   \
    }                                                                                              \
    template <class C>                                                                             \
    detail::JunctionMatcher<std::vector<detail::ElementOf<C>>> name(const C& items) {              \
        return name(detail::begin_of(items), detail::end_of(items));                               \
    }
GMOCK_DETAIL_JUNCTION_ARRAY(AllOfArray, true)
GMOCK_DETAIL_JUNCTION_ARRAY(AnyOfArray, false)
#undef GMOCK_DETAIL_JUNCTION_ARRAY

template <class M> detail::NotMatcher<M> Not(M inner) {
    return detail::NotMatcher<M>(std::move(inner));
}

// Both matchers are built by the caller before the choice is made, so constructing the unused one
// must be valid too.
template <class M1, class M2>
detail::ConditionalMatcher<M1, M2> Conditional(bool condition, M1 when_true, M2 when_false) {
    return detail::ConditionalMatcher<M1, M2>(condition, std::move(when_true),
                                              std::move(when_false));
}

} // namespace testing
