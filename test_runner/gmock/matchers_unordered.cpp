/*
 * Judges whether container elements and matchers can be paired off one to one, in any order, and
 * explains the outcome. explain_unordered first looks for matchers or elements with no possible
 * partner, since those give the clearest message, and only then asks maximum_matching for the
 * largest pairing. The requirement decides which side must be covered completely: Superset the
 * matchers, Subset the elements. describe_unordered words the same requirement without looking at
 * a container.
 */
#include "test_runner/gmock/matchers_unordered.hpp"

namespace testing::detail {

namespace {

// Kuhn's augmenting paths: containers in tests are small, so O(V * E) is plenty.
bool augment(const MatchMatrix& matrix, std::size_t element, std::vector<char>& seen,
             std::vector<std::size_t>& element_of_matcher) {
    // The largest std::size_t marks a matcher that no element holds yet; maximum_matching must use
    // the same value.
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    for (std::size_t matcher = 0; matcher != matrix.matchers(); ++matcher) {
        if (!matrix.edge(element, matcher) || seen[matcher] != 0) {
            continue;
        }
        // Marked before the recursion, so a chain of displaced elements cannot return to this
        // matcher. That bounds the depth by the number of matchers.
        seen[matcher] = 1;
        // Take the matcher if it is free or if its holder can move elsewhere. Say element 0 fits
        // matchers 0 and 1 and holds 0, and element 1 fits only 0: the recursion moves element 0
        // to matcher 1, and element 1 gets matcher 0.
        if (element_of_matcher[matcher] == none ||
            augment(matrix, element_of_matcher[matcher], seen, element_of_matcher)) {
            // A former holder has already been entered under another matcher, so overwriting loses
            // no pairing. Writes happen only on success; a failed search leaves the table as it
            // was.
            element_of_matcher[matcher] = element;
            return true;
        }
    }
    return false;
}

void write_pairs(const std::vector<std::pair<std::size_t, std::size_t>>& pairs,
                 MatchResultListener* listener) {
    *listener << "{";
    const char* separator = "";
    for (const auto& pair : pairs) {
        *listener << separator << "\n  (element #" << pair.first << ", matcher #" << pair.second
                  << ")";
        separator = ",";
    }
    *listener << "\n}";
}

} // namespace

// Returns a largest possible set of pairs (element, matcher), in which no element and no matcher
// occurs twice.
std::vector<std::pair<std::size_t, std::size_t>> maximum_matching(const MatchMatrix& matrix) {
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::vector<std::size_t> element_of_matcher(matrix.matchers(), none);
    for (std::size_t element = 0; element != matrix.elements(); ++element) {
        // The marks belong to one search; left over from an earlier element, they would hide
        // matchers that this one may still claim.
        std::vector<char> seen(matrix.matchers(), 0);
        // The result can be ignored: an element that finds no place stays out of the table, and
        // the pairings made so far keep their number.
        augment(matrix, element, seen, element_of_matcher);
    }
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    // The table is indexed by matcher, so it is searched once per element to list the pairs in
    // element order.
    for (std::size_t element = 0; element != matrix.elements(); ++element) {
        for (std::size_t matcher = 0; matcher != matrix.matchers(); ++matcher) {
            if (element_of_matcher[matcher] == element) {
                pairs.emplace_back(element, matcher);
            }
        }
    }
    return pairs;
}

// Returns whether the requirement holds and writes the reason to listener. matcher_descriptions
// needs an entry for each matcher, as it is indexed unchecked; element_texts may be shorter, and a
// missing text prints as empty.
bool explain_unordered(const MatchMatrix& matrix, Requirement requirement,
                       const std::vector<std::string>& element_texts,
                       const std::vector<std::string>& matcher_descriptions,
                       MatchResultListener* listener) {
    // With nothing on either side there is nothing left to pair or explain.
    if (matrix.elements() == 0 && matrix.matchers() == 0) {
        return true;
    }
    std::vector<char> element_matched(matrix.elements(), 0);
    std::vector<char> matcher_matched(matrix.matchers(), 0);
    for (std::size_t e = 0; e != matrix.elements(); ++e) {
        for (std::size_t m = 0; m != matrix.matchers(); ++m) {
            if (matrix.edge(e, m)) {
                element_matched[e] = 1;
                matcher_matched[m] = 1;
            }
        }
    }
    bool result = true;
    if (requires_(requirement, Requirement::Superset)) {
        const char* separator = "where the following matchers don't match any elements:\n";
        for (std::size_t m = 0; m != matcher_matched.size(); ++m) {
            if (matcher_matched[m] == 0) {
                result = false;
                *listener << separator << "matcher #" << m << ": " << matcher_descriptions[m];
                separator = ",\n";
            }
        }
    }
    if (requires_(requirement, Requirement::Subset)) {
        const char* separator = "where the following elements don't match any matchers:\n";
        // If the matcher list above was written, result is already false and "and" joins the two
        // lists. It is cleared after the first element so that it appears once.
        const char* outer = result ? "" : "\nand ";
        for (std::size_t e = 0; e != element_matched.size(); ++e) {
            if (element_matched[e] == 0) {
                result = false;
                *listener << outer << separator << "element #" << e << ": "
                          << (e < element_texts.size() ? element_texts[e] : std::string());
                separator = ",\n";
                outer = "";
            }
        }
    }
    if (!result) {
        return false;
    }
    // A partner for everyone is not yet a pairing. If elements 0 and 1 fit only matcher 0, and
    // element 2 fits matchers 1 and 2, nobody is without an edge, yet only 2 of 3 can be paired.
    const auto pairs = maximum_matching(matrix);
    if (requires_(requirement, Requirement::Superset) && pairs.size() < matrix.matchers()) {
        *listener << "where no permutation of the elements can satisfy all matchers, and the "
                     "closest match is "
                  << pairs.size() << " of " << matrix.matchers()
                  << " matchers with the pairings:\n";
        write_pairs(pairs, listener);
        return false;
    }
    // Two elements that both fit a single matcher give 1 pair: enough to cover the matchers, but
    // fewer than the 2 elements.
    if (requires_(requirement, Requirement::Subset) && pairs.size() < matrix.elements()) {
        *listener << "where not all elements can be matched, and the closest match is "
                  << pairs.size() << " of " << matrix.matchers()
                  << " matchers with the pairings:\n";
        write_pairs(pairs, listener);
        return false;
    }
    // A pairing is spelled out only from two pairs on; with fewer there is no choice of order to
    // show.
    if (pairs.size() > 1) {
        const char* separator = "where:\n";
        for (const auto& pair : pairs) {
            *listener << separator << " - element #" << pair.first << " is matched by matcher #"
                      << pair.second;
            separator = ",\n";
        }
    }
    return true;
}

// Negation changes only the opening phrase; the matcher descriptions below it are printed as
// given.
void describe_unordered(std::ostream* os, Requirement requirement,
                        const std::vector<std::string>& matcher_descriptions, bool negation) {
    const bool exact = requirement == Requirement::Exact;
    // An exact match against no matchers just means an empty container, so the permutation wording
    // is skipped.
    if (exact && matcher_descriptions.empty()) {
        *os << (negation ? "isn't empty" : "is empty");
        return;
    }
    if (exact) {
        *os << (negation ? "doesn't have " : "has ") << elements_text(matcher_descriptions.size())
            << (negation ? ", or there exists no permutation of elements such that:\n"
                         : " and there exists some permutation of elements such that:\n");
    } else if (requirement == Requirement::Superset) {
        *os << (negation ? "no surjection" : "a surjection")
            << " from elements to requirements exists such that:\n";
    } else {
        *os << (negation ? "no injection" : "an injection")
            << " from elements to requirements exists such that:\n";
    }
    const char* separator = "";
    for (std::size_t i = 0; i != matcher_descriptions.size(); ++i) {
        *os << separator;
        // The number is the matcher's index, meaning a place in the permuted order, not the
        // element's position in the container.
        if (exact) {
            *os << " - element #" << i << " ";
            separator = ", and\n";
        } else {
            *os << " - an element ";
            separator = "\n";
        }
        *os << matcher_descriptions[i];
    }
}

} // namespace testing::detail
