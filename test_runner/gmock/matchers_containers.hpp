/*
 * Builds container matchers in two steps. A factory function stores its arguments in a small
 * holder, whose templated conversion to Matcher<T> runs once the container type is known; it casts
 * the arguments to matchers of the element, size, pair or sorted vector and hands them to a new
 * implementation object. That object examines the container, reports to the listener and describes
 * itself. IsEmpty and ContainerEq need no holder: their classes have a templated MatchAndExplain
 * and go through MakePolymorphicMatcher. Matching and conversion are const, so one holder can be
 * converted for several container types.
 */
#pragma once

// Matchers of containers taken in order: their elements one by one (ElementsAre), some or all
// of them (Contains, Each), their size, pairwise with another container, sorted, and equal
// to another container.

#include "test_runner/gmock/container_view.hpp"
#include "test_runner/gmock/matchers_comparison.hpp"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace testing {
namespace detail {

// Holds one matcher per expected position: matchers_[i] belongs to the i-th element in iteration
// order. T may itself be a reference type, in which case const T& collapses to that reference.
template <class T> class ElementsAreImpl : public MatcherInterface<const T&> {
public:
    using Container = Bare<T>;
    using Elem = ElementOf<Container>;

    explicit ElementsAreImpl(std::vector<Matcher<const Elem&>> matchers)
        : matchers_(std::move(matchers)) {}

    bool MatchAndExplain(const T& container, MatchResultListener* listener) const override {
        // The sizes are compared first because both loops below index matchers_ by the element's
        // position, and equal sizes keep i in range. Three elements against two matchers return
        // false here, before any element is tried.
        const std::size_t actual = size_of(container);
        if (actual != matchers_.size()) {
            // An empty container of the wrong size is rejected without any text.
            if (actual != 0) {
                *listener << "which has " << elements_text(actual);
            }
            return false;
        }
        if (!listener->IsInterested()) {
            // Nobody reads the explanations (a check that passes): none is written.
            std::size_t i = 0;
            for (auto it = begin_of(container); it != end_of(container); ++it, ++i) {
                if (!matchers_[i].Matches(*it)) {
                    return false;
                }
            }
            return true;
        }
        // One slot per element, filled while the elements match. The texts wait here because a
        // later mismatch must discard them: the listener then hears only about the failing
        // element.
        std::vector<std::string> explanations(matchers_.size());
        std::size_t i = 0;
        for (auto it = begin_of(container); it != end_of(container); ++it, ++i) {
            StringMatchResultListener inner;
            if (!matchers_[i].MatchAndExplain(*it, &inner)) {
                *listener << "whose element #" << i << " doesn't match";
                print_if_not_empty(inner.str(), listener->stream());
                return false;
            }
            explanations[i] = inner.str();
        }
        // The separator stays empty until a first text is written. Elements without a text are
        // skipped but the others keep their index: texts A for #0 and B for #2 give "whose element
        // #0 matches, A", then a comma, a line break and "and whose element #2 matches, B".
        const char* separator = "";
        for (i = 0; i != explanations.size(); ++i) {
            if (!explanations[i].empty()) {
                *listener << separator << "whose element #" << i << " matches, " << explanations[i];
                separator = ",\nand ";
            }
        }
        return true;
    }
    void DescribeTo(std::ostream* os) const override {
        // With no matchers only an empty container can match, hence the separate wording. From two
        // matchers on, each element gets a line of its own, with a comma after all but the last.
        if (matchers_.empty()) {
            *os << "is empty";
        } else if (matchers_.size() == 1) {
            *os << "has 1 element that ";
            matchers_[0].DescribeTo(os);
        } else {
            *os << "has " << elements_text(matchers_.size()) << " where\n";
            for (std::size_t i = 0; i != matchers_.size(); ++i) {
                *os << "element #" << i << " ";
                matchers_[i].DescribeTo(os);
                if (i + 1 < matchers_.size()) {
                    *os << ",\n";
                }
            }
        }
    }
    // The parts are joined by "or", since a wrong size alone is enough for a mismatch, and so is a
    // single element that fails its matcher.
    void DescribeNegationTo(std::ostream* os) const override {
        if (matchers_.empty()) {
            *os << "isn't empty";
            return;
        }
        *os << "doesn't have " << elements_text(matchers_.size()) << ", or\n";
        for (std::size_t i = 0; i != matchers_.size(); ++i) {
            *os << "element #" << i << " ";
            matchers_[i].DescribeNegationTo(os);
            if (i + 1 < matchers_.size()) {
                *os << ", or\n";
            }
        }
    }

private:
    std::vector<Matcher<const Elem&>> matchers_;
};

// ElementsAre(...) and ElementsAreArray(...): Items is a tuple or a vector of the element
// matchers (or values).
template <class Items> class ElementsAreMatcher {
public:
    explicit ElementsAreMatcher(Items items) : items_(std::move(items)) {}
    // The result of matchers_of has to keep the order of the items, one matcher for each, because
    // ElementsAreImpl pairs matchers and elements by index.
    template <class T> operator Matcher<T>() const {
        using Elem = typename ElementsAreImpl<T>::Elem;
        return Matcher<T>(new ElementsAreImpl<T>(matchers_of<Elem>(items_)));
    }

private:
    Items items_;
};

// Contains(m), Each(m): whether some (all) elements match.
template <class T> class QuantifiedImpl : public MatcherInterface<const T&> {
public:
    using Elem = ElementOf<Bare<T>>;
    QuantifiedImpl(Matcher<const Elem&> inner, bool all) : inner_(std::move(inner)), all_(all) {}
    // Stops at the first element whose result differs from all_, as that element settles the
    // answer: with all_ true a mismatch gives false, with all_ false a match gives true. If no
    // element does so the result is all_, so an empty container satisfies Each and fails Contains.
    bool MatchAndExplain(const T& container, MatchResultListener* listener) const override {
        if (!listener->IsInterested()) {
            for (auto it = begin_of(container); it != end_of(container); ++it) {
                if (inner_.Matches(*it) != all_) {
                    return !all_;
                }
            }
            return all_;
        }
        // The index serves the message only. Just the deciding element is reported, and the texts
        // of earlier ones are dropped with their listener. Contains(5) on {3, 5, 5} stops at index
        // 1 and its text begins with "whose element #1 matches".
        std::size_t i = 0;
        for (auto it = begin_of(container); it != end_of(container); ++it, ++i) {
            StringMatchResultListener inner;
            const bool matches = inner_.MatchAndExplain(*it, &inner);
            if (matches != all_) {
                *listener << "whose element #" << i << (matches ? " matches" : " doesn't match");
                print_if_not_empty(inner.str(), listener->stream());
                return !all_;
            }
        }
        return all_;
    }
    void DescribeTo(std::ostream* os) const override {
        *os << (all_ ? "only contains elements that " : "contains at least one element that ");
        inner_.DescribeTo(os);
    }
    // If not all elements match, at least one fails, so the inner negation is printed. For
    // Contains the words "doesn't contain any" already carry the negation, so the inner
    // description stays positive; negating it too would reverse the meaning.
    void DescribeNegationTo(std::ostream* os) const override {
        if (all_) {
            *os << "contains some element that ";
            inner_.DescribeNegationTo(os);
        } else {
            *os << "doesn't contain any element that ";
            inner_.DescribeTo(os);
        }
    }

private:
    Matcher<const Elem&> inner_;
    bool all_;
};

// Contains(m).Times(n): how many elements match.
template <class T> class CountedImpl : public MatcherInterface<const T&> {
public:
    using Elem = ElementOf<Bare<T>>;
    CountedImpl(Matcher<const Elem&> inner, Matcher<std::size_t> count)
        : inner_(std::move(inner)), count_(std::move(count)) {}
    // Tries every element, without an early exit, because count_ may set an upper limit as well as
    // a lower one. The indexes of the matching elements are kept for the message, and their number
    // is what count_ judges.
    bool MatchAndExplain(const T& container, MatchResultListener* listener) const override {
        std::vector<std::size_t> matching;
        std::size_t i = 0;
        for (auto it = begin_of(container); it != end_of(container); ++it, ++i) {
            if (inner_.Matches(*it)) {
                matching.push_back(i);
            }
        }
        if (matching.empty()) {
            *listener << "has no element that matches";
        } else if (matching.size() == 1) {
            *listener << "whose element #" << matching[0] << " matches";
        } else {
            *listener << "whose elements (";
            // A comma goes before each index but the first: matches at 1 and 2 are written as
            // "whose elements (1, 2) match".
            for (std::size_t k = 0; k != matching.size(); ++k) {
                *listener << (k == 0 ? "" : ", ") << matching[k];
            }
            *listener << ") match";
        }
        // The count matcher explains into its own listener, so its text can follow the verdict.
        // The joining word is "but" only if some elements matched and their number is wrong: two
        // matches under Times(3) end in "but whose match quantity of 2 does not match", while no
        // match at all under Times(3) is joined by "and".
        StringMatchResultListener count_listener;
        const bool matches = count_.MatchAndExplain(matching.size(), &count_listener);
        *listener << (matches || matching.empty() ? " and" : " but") << " whose match quantity of "
                  << matching.size() << (matches ? " matches" : " does not match");
        print_if_not_empty(count_listener.str(), listener->stream());
        return matches;
    }
    void DescribeTo(std::ostream* os) const override {
        *os << "quantity of elements that match ";
        inner_.DescribeTo(os);
        *os << " ";
        count_.DescribeTo(os);
    }
    // Only the count is negated. The inner matcher keeps its positive description, because it
    // still names the elements being counted.
    void DescribeNegationTo(std::ostream* os) const override {
        *os << "quantity of elements that match ";
        inner_.DescribeTo(os);
        *os << " ";
        count_.DescribeNegationTo(os);
    }

private:
    Matcher<const Elem&> inner_;
    Matcher<std::size_t> count_;
};

// Result of Contains(m).Times(n). The count may be a plain number or a matcher, as MatcherCast
// turns either into a matcher of std::size_t.
template <class M, class N> class ContainsTimesMatcher {
public:
    ContainsTimesMatcher(M inner, N count) : inner_(std::move(inner)), count_(std::move(count)) {}
    template <class T> operator Matcher<T>() const {
        using Elem = typename CountedImpl<T>::Elem;
        return Matcher<T>(
            new CountedImpl<T>(MatcherCast<const Elem&>(inner_), MatcherCast<std::size_t>(count_)));
    }

private:
    M inner_;
    N count_;
};

// Usable as it stands, meaning at least one match, or as the start of Times. Times puts a copy of
// inner_ into a new holder, so this object keeps its own meaning.
template <class M> class ContainsMatcher {
public:
    explicit ContainsMatcher(M inner) : inner_(std::move(inner)) {}
    template <class T> operator Matcher<T>() const {
        using Elem = typename QuantifiedImpl<T>::Elem;
        return Matcher<T>(new QuantifiedImpl<T>(MatcherCast<const Elem&>(inner_), false));
    }
    template <class N> ContainsTimesMatcher<M, N> Times(N count) const {
        return ContainsTimesMatcher<M, N>(inner_, std::move(count));
    }

private:
    M inner_;
};

// Shares QuantifiedImpl with ContainsMatcher. The flag alone differs: true here demands that every
// element match.
template <class M> class EachMatcher {
public:
    explicit EachMatcher(M inner) : inner_(std::move(inner)) {}
    template <class T> operator Matcher<T>() const {
        using Elem = typename QuantifiedImpl<T>::Elem;
        return Matcher<T>(new QuantifiedImpl<T>(MatcherCast<const Elem&>(inner_), true));
    }

private:
    M inner_;
};

// SizeIs(m) (its size() matches) and BeginEndDistanceIs(m) (the distance from begin to end).
template <class T> class SizeImpl : public MatcherInterface<const T&> {
public:
    SizeImpl(Matcher<std::size_t> size, bool distance)
        : size_(std::move(size)), distance_(distance) {}
    bool MatchAndExplain(const T& container, MatchResultListener* listener) const override {
        // Whatever integer type size() returns, the number is converted to std::size_t, the type
        // size_ is a matcher of.
        const std::size_t size =
            distance_ ? size_of(container) : static_cast<std::size_t>(container.size());
        if (!listener->IsInterested()) {
            return size_.Matches(size);
        }
        StringMatchResultListener inner;
        const bool matches = size_.MatchAndExplain(size, &inner);
        *listener << (distance_ ? "whose distance between begin() and end() " : "whose size ")
                  << size << (matches ? " matches" : " doesn't match");
        print_if_not_empty(inner.str(), listener->stream());
        return matches;
    }
    void DescribeTo(std::ostream* os) const override {
        *os << (distance_ ? "distance between begin() and end() " : "size ");
        size_.DescribeTo(os);
    }
    // The prefix is the same as in DescribeTo; the negation comes entirely from the inner matcher.
    void DescribeNegationTo(std::ostream* os) const override {
        *os << (distance_ ? "distance between begin() and end() " : "size ");
        size_.DescribeNegationTo(os);
    }

private:
    Matcher<std::size_t> size_;
    bool distance_;
};

// Holder for both SizeIs and BeginEndDistanceIs. The flag goes on to SizeImpl, where it selects
// the measurement and the wording together, so the two can't disagree.
template <class M> class SizeMatcher {
public:
    SizeMatcher(M size, bool distance) : size_(std::move(size)), distance_(distance) {}
    template <class T> operator Matcher<T>() const {
        return Matcher<T>(new SizeImpl<T>(MatcherCast<std::size_t>(size_), distance_));
    }

private:
    M size_;
    bool distance_;
};

// Not a template on the container: MatchAndExplain deduces the type at each call. It uses the
// container's own empty(), and size() for the message, so a type with those two members is enough
// even if it can't be iterated.
class IsEmptyImpl {
public:
    template <class C>
    bool MatchAndExplain(const C& container, MatchResultListener* listener) const {
        if (container.empty()) {
            return true;
        }
        *listener << "whose size is " << container.size();
        return false;
    }
    void DescribeTo(std::ostream* os) const { *os << "is empty"; }
    void DescribeNegationTo(std::ostream* os) const { *os << "isn't empty"; }
};

// ContainerEq(expected): the same elements in the same order.
template <class Expected> class ContainerEqImpl {
public:
    explicit ContainerEqImpl(Expected expected) : expected_(std::move(expected)) {}
    template <class C> bool MatchAndExplain(const C& actual, MatchResultListener* listener) const {
        // The size test must come first: this form of std::equal has no end for the second range
        // and would read past expected_ if actual were longer. The elements are compared with ==,
        // so the two container types may differ.
        if (size_of(actual) == size_of(expected_) &&
            std::equal(begin_of(actual), end_of(actual), begin_of(expected_))) {
            return true;
        }
        // The searches below compare each element of one side with those of the other, a cost
        // proportional to the product of the sizes, so they are left out when nobody reads the
        // text.
        if (!listener->IsInterested()) {
            return false;
        }
        // The separator starts as the introduction and turns into a comma after the first element,
        // so the introduction appears only if there is something to list. Actual {1, 2, 4} against
        // expected {1, 2, 3} lists 4 here and 3 in the second loop.
        const char* separator = "which has these unexpected elements: ";
        bool unexpected = false;
        for (auto it = begin_of(actual); it != end_of(actual); ++it) {
            if (std::find(begin_of(expected_), end_of(expected_), *it) == end_of(expected_)) {
                *listener << separator << value_text(*it);
                separator = ", ";
                unexpected = true;
            }
        }
        // The second introduction depends on whether the first list was written: it either
        // continues that sentence or starts one. If the sides differ only in order or in how often
        // a value occurs, both lists stay empty and the result is false without text.
        separator = unexpected ? ",\nand doesn't have these expected elements: "
                               : "which doesn't have these expected elements: ";
        for (auto it = begin_of(expected_); it != end_of(expected_); ++it) {
            if (std::find(begin_of(actual), end_of(actual), *it) == end_of(actual)) {
                *listener << separator << value_text(*it);
                separator = ", ";
            }
        }
        return false;
    }
    void DescribeTo(std::ostream* os) const { *os << "equals " << value_text(expected_); }
    void DescribeNegationTo(std::ostream* os) const {
        *os << "does not equal " << value_text(expected_);
    }

private:
    Expected expected_;
};

// Pointwise(tuple_matcher, rhs): each element and the element of rhs at its index, as a tuple.
template <class T, class Rhs> class PointwiseImpl : public MatcherInterface<const T&> {
public:
    using Lhs = ElementOf<Bare<T>>;
    using RhsElem = ElementOf<Rhs>;
    using Pair = std::tuple<const Lhs&, const RhsElem&>;
    PointwiseImpl(Matcher<const Pair&> pair_matcher, Rhs rhs)
        : pair_matcher_(std::move(pair_matcher)), rhs_(std::move(rhs)) {}
    bool MatchAndExplain(const T& lhs, MatchResultListener* listener) const override {
        // Left and right must have equal sizes: {1, 2, 3} against two values gives "which contains
        // 3 values" and no pair is tried.
        const std::size_t actual = size_of(lhs);
        if (actual != size_of(rhs_)) {
            *listener << "which contains " << actual << " values";
            return false;
        }
        // Moves in step with the left iterator and needs no end test of its own, thanks to the
        // size check above.
        auto right = begin_of(rhs_);
        std::size_t i = 0;
        for (auto left = begin_of(lhs); left != end_of(lhs); ++left, ++right, ++i) {
            StringMatchResultListener inner;
            // The tuple refers to the two elements instead of holding them, and serves for this
            // step only. With a less-than pair matcher, {1, 5} against {2, 4} passes (1, 2) and
            // then fails on (5, 4) at index 1.
            const Pair pair(*left, *right);
            if (!pair_matcher_.MatchAndExplain(pair, &inner)) {
                *listener << "where the value pair (" << value_text(*left) << ", "
                          << value_text(*right) << ") at index #" << i << " don't match";
                print_if_not_empty(inner.str(), listener->stream());
                return false;
            }
        }
        return true;
    }
    void DescribeTo(std::ostream* os) const override {
        *os << "contains " << size_of(rhs_)
            << " values, where each value and its corresponding value in " << value_text(rhs_)
            << " ";
        pair_matcher_.DescribeTo(os);
    }
    // Names both ways to fail, a different number of values or one pair that doesn't match.
    void DescribeNegationTo(std::ostream* os) const override {
        *os << "doesn't contain exactly " << size_of(rhs_)
            << " values, or contains a value x at some index i where x and the i-th value of "
            << value_text(rhs_) << " ";
        pair_matcher_.DescribeNegationTo(os);
    }

private:
    Matcher<const Pair&> pair_matcher_;
    Rhs rhs_;
};

// The right side has its type from the start, but the left element type comes with T, so the pair
// type is known only in the conversion. Each implementation object gets its own copy of rhs_.
template <class M, class Rhs> class PointwiseMatcher {
public:
    PointwiseMatcher(M pair_matcher, Rhs rhs)
        : pair_matcher_(std::move(pair_matcher)), rhs_(std::move(rhs)) {}
    template <class T> operator Matcher<T>() const {
        using Impl = PointwiseImpl<T, Rhs>;
        return Matcher<T>(new Impl(MatcherCast<const typename Impl::Pair&>(pair_matcher_), rhs_));
    }

private:
    M pair_matcher_;
    Rhs rhs_;
};

// WhenSortedBy(comparator, m): m matches the elements once sorted.
template <class T, class Comparator> class WhenSortedImpl : public MatcherInterface<const T&> {
public:
    using Elem = ElementOf<Bare<T>>;
    using Sorted = std::vector<Elem>;
    WhenSortedImpl(Comparator comparator, Matcher<const Sorted&> inner)
        : comparator_(std::move(comparator)), inner_(std::move(inner)) {}
    bool MatchAndExplain(const T& container, MatchResultListener* listener) const override {
        // Sorts a copy, since the container is const and its iterators may not offer the random
        // access std::sort needs. The elements must therefore be copyable. The comparator has to
        // be a strict weak ordering, and elements it treats as equivalent may end up in any order
        // relative to each other.
        Sorted sorted(begin_of(container), end_of(container));
        std::sort(sorted.begin(), sorted.end(), comparator_);
        if (!listener->IsInterested()) {
            return inner_.Matches(sorted);
        }
        *listener << "which is " << value_text(sorted) << " when sorted";
        StringMatchResultListener inner;
        // The inner matcher sees the sorted vector, not the container: {3, 1, 2} reaches it as {1,
        // 2, 3}, and indexes in its text count sorted positions.
        const bool matches = inner_.MatchAndExplain(sorted, &inner);
        print_if_not_empty(inner.str(), listener->stream());
        return matches;
    }
    void DescribeTo(std::ostream* os) const override {
        *os << "(when sorted) ";
        inner_.DescribeTo(os);
    }
    void DescribeNegationTo(std::ostream* os) const override {
        *os << "(when sorted) ";
        inner_.DescribeNegationTo(os);
    }

private:
    Comparator comparator_;
    Matcher<const Sorted&> inner_;
};

// The inner matcher is cast to a matcher of std::vector whatever container T is, so it can't rely
// on members that only the original container has.
template <class Comparator, class M> class WhenSortedMatcher {
public:
    WhenSortedMatcher(Comparator comparator, M inner)
        : comparator_(std::move(comparator)), inner_(std::move(inner)) {}
    template <class T> operator Matcher<T>() const {
        using Impl = WhenSortedImpl<T, Comparator>;
        return Matcher<T>(new Impl(comparator_, MatcherCast<const typename Impl::Sorted&>(inner_)));
    }

private:
    Comparator comparator_;
    M inner_;
};

// Default order of WhenSorted. The call operator is a template because WhenSorted is called before
// the element type is known; the elements need only operator<.
struct LessThan {
    template <class A, class B> bool operator()(const A& a, const B& b) const { return a < b; }
};

} // namespace detail

// The arguments are stored by value after decay, so a string literal is kept as a const char
// pointer. The characters aren't copied here: a local buffer must still exist when the holder is
// converted.
template <class... M>
detail::ElementsAreMatcher<std::tuple<typename std::decay<const M&>::type...>>
ElementsAre(const M&... m) {
    return detail::ElementsAreMatcher<std::tuple<typename std::decay<const M&>::type...>>(
        std::tuple<typename std::decay<const M&>::type...>(m...));
}

// Copies the range into a vector, so the source need not outlive the matcher. The other overloads
// end up here.
template <class Iterator>
detail::ElementsAreMatcher<std::vector<typename std::iterator_traits<Iterator>::value_type>>
ElementsAreArray(Iterator first, Iterator last) {
    using Item = typename std::iterator_traits<Iterator>::value_type;
    return detail::ElementsAreMatcher<std::vector<Item>>(std::vector<Item>(first, last));
}
// The two pointers passed on select the iterator overload, because a pointer doesn't convert to a
// std::size_t count.
template <class T>
detail::ElementsAreMatcher<std::vector<T>> ElementsAreArray(const T* items, std::size_t count) {
    return ElementsAreArray(items, items + count);
}
// A braced list gives the container overload nothing to deduce C from, so it needs this one.
template <class T>
detail::ElementsAreMatcher<std::vector<T>> ElementsAreArray(std::initializer_list<T> items) {
    return ElementsAreArray(items.begin(), items.end());
}
// The results of begin_of and end_of must have one type, from which Iterator is deduced, and its
// value_type must be ElementOf<C> for the return types to agree.
template <class C>
detail::ElementsAreMatcher<std::vector<detail::ElementOf<C>>> ElementsAreArray(const C& items) {
    return ElementsAreArray(detail::begin_of(items), detail::end_of(items));
}

template <class M> detail::ContainsMatcher<M> Contains(M inner) {
    return detail::ContainsMatcher<M>(std::move(inner));
}
template <class M> detail::EachMatcher<M> Each(M inner) {
    return detail::EachMatcher<M>(std::move(inner));
}
template <class M> detail::SizeMatcher<M> SizeIs(M size) {
    return detail::SizeMatcher<M>(std::move(size), false);
}
template <class M> detail::SizeMatcher<M> BeginEndDistanceIs(M distance) {
    return detail::SizeMatcher<M>(std::move(distance), true);
}
inline PolymorphicMatcher<detail::IsEmptyImpl> IsEmpty() {
    return MakePolymorphicMatcher(detail::IsEmptyImpl());
}
template <class C>
PolymorphicMatcher<detail::ContainerEqImpl<detail::Bare<C>>> ContainerEq(const C& expected) {
    return MakePolymorphicMatcher(detail::ContainerEqImpl<detail::Bare<C>>(expected));
}

// The right side is stored as a vector whatever container it came in, so PointwiseImpl depends on
// its element type alone.
template <class M, class C>
detail::PointwiseMatcher<M, std::vector<detail::ElementOf<C>>> Pointwise(const M& pair_matcher,
                                                                         const C& rhs) {
    return detail::PointwiseMatcher<M, std::vector<detail::ElementOf<C>>>(pair_matcher,
                                                                          detail::vector_of(rhs));
}
template <class M, class T>
detail::PointwiseMatcher<M, std::vector<T>> Pointwise(const M& pair_matcher,
                                                      std::initializer_list<T> rhs) {
    return detail::PointwiseMatcher<M, std::vector<T>>(pair_matcher, std::vector<T>(rhs));
}

// The comparator is taken first and is called with two elements; std::sort receives a copy of it
// at each match.
template <class Comparator, class M>
detail::WhenSortedMatcher<Comparator, M> WhenSortedBy(const Comparator& comparator,
                                                      const M& inner) {
    return detail::WhenSortedMatcher<Comparator, M>(comparator, inner);
}
template <class M> detail::WhenSortedMatcher<detail::LessThan, M> WhenSorted(const M& inner) {
    return detail::WhenSortedMatcher<detail::LessThan, M>(detail::LessThan(), inner);
}

} // namespace testing
