/*
 * Treats matching without order as a bipartite graph problem. A factory stores its matchers or
 * values in an UnorderedMatcher, which builds an UnorderedImpl only when it is converted to
 * Matcher<T> and the container type is known. UnorderedImpl tests the elements against the
 * matchers, marks the hits in a MatchMatrix, and lets explain_unordered decide from the whole
 * matrix. UnorderedPointwise first binds the right-hand values into single-element matchers and
 * then takes the same path with the Exact requirement.
 */
#pragma once

// Matchers of containers in any order: each element paired with a distinct matcher
// (UnorderedElementsAre), every matcher with some element (IsSupersetOf), every element with
// some matcher (IsSubsetOf), and UnorderedPointwise. The pairing is a maximum bipartite
// matching, so the order of the matchers never decides the outcome.

#include "test_runner/gmock/container_view.hpp"
#include "test_runner/gmock/matchers_comparison.hpp"

#include <cstddef>
#include <initializer_list>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace testing {
namespace detail {

// These are bit flags: Exact is 3 = 1 | 2, so it carries both the Superset and the Subset demand.
enum class Requirement : unsigned { Superset = 1, Subset = 2, Exact = 3 };
// True when the two values share a bit. requires_(Exact, Subset) is 3 & 2 = 2, so true, while
// requires_(Superset, Subset) is 1 & 2 = 0. Exact shares a bit with all three values, so a test
// for exactness has to compare with ==, as UnorderedImpl does.
inline bool requires_(Requirement have, Requirement flag) {
    return (static_cast<unsigned>(have) & static_cast<unsigned>(flag)) != 0;
}

// Which element matches which matcher: rows are elements, columns matchers.
class MatchMatrix {
public:
    // Starts with no edges. If either count is zero there are no cells, and edge() and set_edge()
    // must not be called.
    MatchMatrix(std::size_t elements, std::size_t matchers)
        : elements_(elements), matchers_(matchers), edges_(elements * matchers, 0) {}
    std::size_t elements() const { return elements_; }
    std::size_t matchers() const { return matchers_; }
    // Cells are stored row after row: with 3 matchers, element 2 and matcher 1 use index 2 * 3 + 1
    // = 7. Indexes are not checked, and matcher 3 of element 0 would land on matcher 0 of element
    // 1.
    bool edge(std::size_t element, std::size_t matcher) const {
        return edges_[element * matchers_ + matcher] != 0;
    }
    void set_edge(std::size_t element, std::size_t matcher) {
        edges_[element * matchers_ + matcher] = 1;
    }

private:
    std::size_t elements_;
    std::size_t matchers_;
    std::vector<char> edges_;
};

// (element, matcher) pairs of a maximum matching.
std::vector<std::pair<std::size_t, std::size_t>> maximum_matching(const MatchMatrix& matrix);

// Writes the explanation of a failed (or, with pairings, passed) unordered match.
bool explain_unordered(const MatchMatrix& matrix, Requirement requirement,
                       const std::vector<std::string>& element_texts,
                       const std::vector<std::string>& matcher_descriptions,
                       MatchResultListener* listener);
void describe_unordered(std::ostream* os, Requirement requirement,
                        const std::vector<std::string>& matcher_descriptions, bool negation);

template <class T> class UnorderedImpl : public MatcherInterface<const T&> {
public:
    using Elem = ElementOf<Bare<T>>;
    // Matcher texts are made once here, at the same index as their matcher, which is also the
    // column number in the matrix.
    UnorderedImpl(std::vector<Matcher<const Elem&>> matchers, Requirement requirement)
        : matchers_(std::move(matchers)), requirement_(requirement) {
        for (const auto& m : matchers_) {
            descriptions_.push_back(describe(m));
            negations_.push_back(describe_negation(m));
        }
    }
    bool MatchAndExplain(const T& container, MatchResultListener* listener) const override {
        const std::size_t count = size_of(container);
        // An exact match needs a one-to-one pairing, so a different count settles the result
        // before any element is tested. The other requirements allow different counts: 4 elements
        // may well cover 2 matchers.
        if (requirement_ == Requirement::Exact && count != matchers_.size()) {
            // An empty container fails without an explanation.
            if (count != 0) {
                *listener << "which has " << elements_text(count);
            }
            return false;
        }
        // Sized by size_of, so iterating the container must yield exactly count elements or
        // set_edge would write outside the matrix.
        MatchMatrix matrix(count, matchers_.size());
        std::vector<std::string> texts;
        std::size_t i = 0;
        for (auto it = begin_of(container); it != end_of(container); ++it, ++i) {
            // Texts are collected only for a listener that wants them; otherwise the vector stays
            // empty even though the matrix has rows.
            if (listener->IsInterested()) {
                texts.push_back(value_text(*it));
            }
            // The row is filled completely instead of stopping at the first hit, because another
            // element may need that matcher. With elements {2, 1} and matchers {Ge(1), Eq(2)}, 2
            // hits both and 1 hits only Ge(1); stopping early would leave Eq(2) without an
            // element.
            for (std::size_t j = 0; j != matchers_.size(); ++j) {
                if (matchers_[j].Matches(*it)) {
                    matrix.set_edge(i, j);
                }
            }
        }
        return explain_unordered(matrix, requirement_, texts, descriptions_, listener);
    }
    void DescribeTo(std::ostream* os) const override {
        // A single exact matcher reads better as a plain sentence; the size test also guarantees
        // that descriptions_[0] exists.
        if (requirement_ == Requirement::Exact && matchers_.size() == 1) {
            *os << "has 1 element and that element " << descriptions_[0];
            return;
        }
        describe_unordered(os, requirement_, descriptions_, false);
    }
    void DescribeNegationTo(std::ostream* os) const override {
        // With one matcher there are two ways to fail, a wrong count or a wrong element, and the
        // text names both.
        if (requirement_ == Requirement::Exact && matchers_.size() == 1) {
            *os << "doesn't have 1 element, or has 1 element that " << negations_[0];
            return;
        }
        // The positive descriptions are passed here too: the flag negates the statement about the
        // whole container, not the individual matchers.
        describe_unordered(os, requirement_, descriptions_, true);
    }

private:
    std::vector<Matcher<const Elem&>> matchers_;
    Requirement requirement_;
    std::vector<std::string> descriptions_;
    // Read only for the single exact matcher in DescribeNegationTo.
    std::vector<std::string> negations_;
};

// Holds the items until the container type is known. The conversion is const and leaves the items
// in place, so one object can serve several container types.
template <class Items> class UnorderedMatcher {
public:
    UnorderedMatcher(Items items, Requirement requirement)
        : items_(std::move(items)), requirement_(requirement) {}
    template <class T> operator Matcher<T>() const {
        using Elem = typename UnorderedImpl<T>::Elem;
        return Matcher<T>(new UnorderedImpl<T>(matchers_of<Elem>(items_), requirement_));
    }

private:
    Items items_;
    Requirement requirement_;
};

// One value of the right-hand container bound as the second of a pair matcher.
template <class T, class Second> class BindSecondImpl : public MatcherInterface<const T&> {
public:
    using Pair = std::tuple<const Bare<T>&, const Second&>;
    BindSecondImpl(Matcher<const Pair&> pair_matcher, Second second)
        : pair_matcher_(std::move(pair_matcher)), second_(std::move(second)) {}
    // The element comes first in the pair and the bound value second, so Lt() tests element <
    // bound value. The pair holds references and lives only for this call.
    bool MatchAndExplain(const T& x, MatchResultListener* listener) const override {
        return pair_matcher_.MatchAndExplain(Pair(x, second_), listener);
    }
    void DescribeTo(std::ostream* os) const override {
        *os << "and " << value_text(second_) << " ";
        pair_matcher_.DescribeTo(os);
    }
    void DescribeNegationTo(std::ostream* os) const override {
        *os << "and " << value_text(second_) << " ";
        pair_matcher_.DescribeNegationTo(os);
    }

private:
    Matcher<const Pair&> pair_matcher_;
    // Held by value, because the pair passed to the matcher refers to it on later calls.
    Second second_;
};

template <class M, class Second> class BindSecondMatcher {
public:
    BindSecondMatcher(M pair_matcher, Second second)
        : pair_matcher_(std::move(pair_matcher)), second_(std::move(second)) {}
    template <class T> operator Matcher<T>() const {
        using Impl = BindSecondImpl<T, Second>;
        // The pair type depends on the element type, so the pair matcher can be cast only at this
        // point.
        return Matcher<T>(
            new Impl(MatcherCast<const typename Impl::Pair&>(pair_matcher_), second_));
    }

private:
    M pair_matcher_;
    Second second_;
};

template <class Iterator>
using ValuesOf = std::vector<typename std::iterator_traits<Iterator>::value_type>;

} // namespace detail

// decay turns array arguments into pointers: UnorderedElementsAre("abc", 5) stores a tuple of
// const char* and int. The characters themselves are not copied and must outlive the matcher.
template <class... M>
detail::UnorderedMatcher<std::tuple<typename std::decay<const M&>::type...>>
UnorderedElementsAre(const M&... m) {
    return detail::UnorderedMatcher<std::tuple<typename std::decay<const M&>::type...>>(
        std::tuple<typename std::decay<const M&>::type...>(m...), detail::Requirement::Exact);
}
template <class... M>
detail::UnorderedMatcher<std::tuple<typename std::decay<const M&>::type...>>
IsSupersetOf(const M&... m) {
    return detail::UnorderedMatcher<std::tuple<typename std::decay<const M&>::type...>>(
        std::tuple<typename std::decay<const M&>::type...>(m...), detail::Requirement::Superset);
}
template <class... M>
detail::UnorderedMatcher<std::tuple<typename std::decay<const M&>::type...>>
IsSubsetOf(const M&... m) {
    return detail::UnorderedMatcher<std::tuple<typename std::decay<const M&>::type...>>(
        std::tuple<typename std::decay<const M&>::type...>(m...), detail::Requirement::Subset);
}

// The iterator overload copies the range into a vector, and the pointer, list and container
// overloads forward to it, so the source may go away afterwards. Its two arguments share one
// template parameter, so begin and end must have the same type.
#define GMOCK_DETAIL_UNORDERED_ARRAY(name, requirement)                                            \
    template <class Iterator>                                                                      \
    detail::UnorderedMatcher<detail::ValuesOf<Iterator>> name(Iterator first, Iterator last) {     \
        return detail::UnorderedMatcher<detail::ValuesOf<Iterator>>(                               \
            detail::ValuesOf<Iterator>(first, last), detail::Requirement::requirement);            \
    }                                                                                              \
    template <class T>                                                                             \
    detail::UnorderedMatcher<std::vector<T>> name(const T* items, std::size_t count) {             \
        return name(items, items + count);                                                         \
    }                                                                                              \
    template <class T>                                                                             \
    detail::UnorderedMatcher<std::vector<T>> name(std::initializer_list<T> items) {                \
        return name(items.begin(), items.end());                                                   \
    }                                                                                              \
    template <class C>                                                                             \
    detail::UnorderedMatcher<std::vector<detail::ElementOf<C>>> name(const C& items) {             \
        return name(detail::begin_of(items), detail::end_of(items));                               \
    }
// For a single container argument, the IsSupersetOf and IsSubsetOf overloads made here win over
// the variadic ones, because overload resolution prefers a non-variadic template when both fit
// equally well.
GMOCK_DETAIL_UNORDERED_ARRAY(UnorderedElementsAreArray, Exact)
GMOCK_DETAIL_UNORDERED_ARRAY(IsSupersetOf, Superset)
GMOCK_DETAIL_UNORDERED_ARRAY(IsSubsetOf, Subset)
#undef GMOCK_DETAIL_UNORDERED_ARRAY

// Each element paired with a distinct element of rhs by pair_matcher, in any order.
template <class M, class C>
detail::UnorderedMatcher<std::vector<detail::BindSecondMatcher<M, detail::ElementOf<C>>>>
UnorderedPointwise(const M& pair_matcher, const C& rhs) {
    using Bound = detail::BindSecondMatcher<M, detail::ElementOf<C>>;
    // One matcher per right-hand value, duplicates included: rhs {1, 1} asks for two distinct
    // elements. With Exact, the container must also have as many elements as rhs.
    std::vector<Bound> bound;
    for (auto it = detail::begin_of(rhs); it != detail::end_of(rhs); ++it) {
        bound.push_back(Bound(pair_matcher, *it));
    }
    return detail::UnorderedMatcher<std::vector<Bound>>(std::move(bound),
                                                        detail::Requirement::Exact);
}
// A braced list cannot be deduced as const C&, hence this overload. The temporary vector may die
// on return, since the bound matchers own copies of the values.
template <class M, class T>
detail::UnorderedMatcher<std::vector<detail::BindSecondMatcher<M, T>>>
UnorderedPointwise(const M& pair_matcher, std::initializer_list<T> rhs) {
    return UnorderedPointwise(pair_matcher, std::vector<T>(rhs));
}

} // namespace testing
