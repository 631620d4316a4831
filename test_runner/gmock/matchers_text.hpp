/*
 * Each factory function at the end wraps a small implementation object, TextImpl or RegexImpl, in
 * a polymorphic matcher, so one matcher serves several string types. When a value is matched, a
 * text_of overload first copies it into a std::string, and the comparison then works on that copy.
 * A null C string yields no text, and each implementation decides for itself what that means.
 * Negated matchers such as StrNe share the code of their positive forms and differ only in a flag.
 */
#pragma once

// Matchers of texts (std::string, C strings, std::string_view): equality with or without
// case, substrings, prefixes, suffixes and POSIX extended regular expressions.

#include "test_runner/gmock/matcher.hpp"

#include <memory>
#include <ostream>
#include <string>
#if __cplusplus >= 201703L
#include <string_view>
#endif

namespace testing {
namespace detail {

// The text a value stands for; a null C string stands for none.
inline bool text_of(const char* value, std::string& text) {
    // Building a std::string from a null pointer is undefined, so null is reported through the
    // result and text stays untouched. A char* argument also lands here, since adding const ranks
    // above a conversion to a class type.
    if (value == nullptr) {
        return false;
    }
    text = value;
    return true;
}
inline bool text_of(const std::string& value, std::string& text) {
    text = value;
    return true;
}
#if __cplusplus >= 201703L
inline bool text_of(std::string_view value, std::string& text) {
    // A view need not end in a NUL, so the size decides how much is copied, embedded NULs
    // included.
    text.assign(value.data(), value.size());
    return true;
}
#endif

bool equal_ignoring_case(const std::string& left, const std::string& right);

enum class TextRelation { Equal, Contains, StartsWith, EndsWith };

class TextImpl {
public:
    TextImpl(std::string text, TextRelation relation, bool expected, bool case_sensitive)
        : text_(std::move(text)), relation_(relation), expected_(expected),
          case_sensitive_(case_sensitive) {}

    template <class S> bool MatchAndExplain(const S& value, MatchResultListener*) const {
        std::string actual;
        if (!text_of(value, actual)) {
            // Null equals no text: StrNe and StrCaseNe accept it, while StrEq, HasSubstr,
            // StartsWith and EndsWith reject it.
            return !expected_ && relation_ == TextRelation::Equal;
        }
        // Comparing with expected_ does the negation: StrNe("a") on "a" has relates true and
        // expected_ false, so the match fails.
        return relates(actual) == expected_;
    }
    void DescribeTo(std::ostream* os) const { describe(os, expected_); }
    // Flipping expected_ keeps double negation readable: the negation of StrNe reads "is equal
    // to".
    void DescribeNegationTo(std::ostream* os) const { describe(os, !expected_); }

private:
    bool relates(const std::string& actual) const;
    void describe(std::ostream* os, bool positive) const;

    std::string text_;
    TextRelation relation_;
    bool expected_;
    // Read only for TextRelation::Equal; the other relations always compare case exactly.
    bool case_sensitive_;
};

// A compiled POSIX extended regular expression (as GoogleTest's on POSIX systems).
class Regex {
public:
    explicit Regex(const std::string& pattern);
    bool matches(const std::string& text, bool whole) const;
    const std::string& pattern() const { return pattern_; }

private:
    // Only declared here, which keeps <regex> out of this header; std::shared_ptr can hold a type
    // that is still incomplete.
    struct Compiled;
    std::string pattern_;
    // Set on both paths of the constructor, even for an invalid pattern, so matches can
    // dereference it unchecked. Copies of a Regex share this one immutable object instead of
    // compiling again.
    std::shared_ptr<const Compiled> compiled_;
};

class RegexImpl {
public:
    RegexImpl(const std::string& pattern, bool whole) : regex_(pattern), whole_(whole) {}
    template <class S> bool MatchAndExplain(const S& value, MatchResultListener*) const {
        std::string actual;
        // A null C string fails here without reaching the expression, even one that would match an
        // empty text.
        return text_of(value, actual) && regex_.matches(actual, whole_);
    }
    void DescribeTo(std::ostream* os) const {
        *os << (whole_ ? "matches" : "contains") << " regular expression "
            << value_text(regex_.pattern());
    }
    void DescribeNegationTo(std::ostream* os) const {
        *os << (whole_ ? "doesn't match" : "doesn't contain") << " regular expression "
            << value_text(regex_.pattern());
    }

private:
    Regex regex_;
    bool whole_;
};

} // namespace detail

using TextMatcher = PolymorphicMatcher<detail::TextImpl>;

inline TextMatcher StrEq(const std::string& text) {
    return TextMatcher(detail::TextImpl(text, detail::TextRelation::Equal, true, true));
}
inline TextMatcher StrNe(const std::string& text) {
    return TextMatcher(detail::TextImpl(text, detail::TextRelation::Equal, false, true));
}
inline TextMatcher StrCaseEq(const std::string& text) {
    return TextMatcher(detail::TextImpl(text, detail::TextRelation::Equal, true, false));
}
// StrCaseNe("Ab") rejects "aB" and accepts "abc".
inline TextMatcher StrCaseNe(const std::string& text) {
    return TextMatcher(detail::TextImpl(text, detail::TextRelation::Equal, false, false));
}
inline TextMatcher HasSubstr(const std::string& text) {
    return TextMatcher(detail::TextImpl(text, detail::TextRelation::Contains, true, true));
}
inline TextMatcher StartsWith(const std::string& text) {
    return TextMatcher(detail::TextImpl(text, detail::TextRelation::StartsWith, true, true));
}
inline TextMatcher EndsWith(const std::string& text) {
    return TextMatcher(detail::TextImpl(text, detail::TextRelation::EndsWith, true, true));
}

// The whole text matches the expression.
inline PolymorphicMatcher<detail::RegexImpl> MatchesRegex(const std::string& pattern) {
    return MakePolymorphicMatcher(detail::RegexImpl(pattern, true));
}
// Some part of the text matches the expression.
inline PolymorphicMatcher<detail::RegexImpl> ContainsRegex(const std::string& pattern) {
    return MakePolymorphicMatcher(detail::RegexImpl(pattern, false));
}

} // namespace testing
