/*
 * Decides whether a text stands in a given relation to an expected one, words that relation for
 * messages, and runs regular expressions. TextImpl::relates gives the raw answer and leaves
 * negation to its caller, while describe picks its wording from the positive argument. Regex
 * compiles its pattern once, in the constructor, and matches only reads that result.
 */
#include "test_runner/gmock/matchers_text.hpp"

#include <algorithm>
#include <regex>

namespace testing::detail {

namespace {
// Folds only ASCII A to Z, whatever the locale; the bytes of a non-ASCII UTF-8 letter pass through
// unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
} // namespace

bool equal_ignoring_case(const std::string& left, const std::string& right) {
    // The sizes must be compared first: this form of std::equal takes no end for right and would
    // read past it if left were longer.
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(),
                      [](char a, char b) { return lower(a) == lower(b); });
}

bool TextImpl::relates(const std::string& actual) const {
    switch (relation_) {
    case TextRelation::Equal:
        return case_sensitive_ ? actual == text_ : equal_ignoring_case(actual, text_);
    case TextRelation::Contains:
        // An empty text_ is found at position 0, so it is contained in every text.
        return actual.find(text_) != std::string::npos;
    case TextRelation::StartsWith:
        return actual.starts_with(text_);
    case TextRelation::EndsWith:
        return actual.ends_with(text_);
    }
    return false;
}

void TextImpl::describe(std::ostream* os, bool positive) const {
    const std::string shown = PrintToString(text_);
    switch (relation_) {
    case TextRelation::Equal:
        *os << (positive ? "is equal to " : "isn't equal to ")
            << (case_sensitive_ ? "" : "(ignoring case) ") << shown;
        return;
    case TextRelation::Contains:
        *os << (positive ? "has substring " : "has no substring ") << shown;
        return;
    case TextRelation::StartsWith:
        *os << (positive ? "starts with " : "doesn't start with ") << shown;
        return;
    case TextRelation::EndsWith:
        *os << (positive ? "ends with " : "doesn't end with ") << shown;
        return;
    }
}

struct Regex::Compiled {
    std::regex regex;
    bool valid;
};

Regex::Regex(const std::string& pattern) : pattern_(pattern) {
    // An invalid expression matches nothing, as GoogleTest's does once it has reported it.
    try {
        compiled_ = std::make_shared<const Compiled>(
            Compiled{std::regex(pattern, std::regex::extended), true});
    } catch (const std::regex_error&) {
        // The default regex is only a filler: valid being false makes matches return before using
        // it.
        compiled_ = std::make_shared<const Compiled>(Compiled{std::regex(), false});
    }
}

bool Regex::matches(const std::string& text, bool whole) const {
    if (!compiled_->valid) {
        return false;
    }
    // For pattern b and text abc the search succeeds, but the whole match fails.
    return whole ? std::regex_match(text, compiled_->regex)
                 : std::regex_search(text, compiled_->regex);
}

} // namespace testing::detail
