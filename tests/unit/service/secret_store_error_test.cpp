/*
 * Fixes the exact texts that secret store errors produce, in a plain form for messages and a
 * quoted form for debugging. Tables pair each kind or input string with its expected output, and
 * the loops run the same checks over every row. The plain form joins the kind's display name and
 * the raw message, while the debug form uses the enumerator name and passes the message through
 * the escaping that the last table covers in detail.
 */
#include "crates/service/src/secret_store_error.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using service::SecretStoreError;
using service::SecretStoreErrorKind;

struct KindCase {
    SecretStoreErrorKind kind;
    std::uint8_t value;
    std::string_view display;
    std::string_view enumerator;
    // Expected to_text for the message "x", written out in full so that the separator is checked
    // and not rebuilt from display.
    std::string_view text_with_x;
};

// The numbers are written by hand and not taken from the enum, so reordering or inserting an
// enumerator makes the value test fail. A new kind needs a row of its own here, as nothing else
// brings it into the loops.
constexpr KindCase kind_cases[] = {
    {SecretStoreErrorKind::Missing, 0, "missing", "Missing", "missing: x"},
    {SecretStoreErrorKind::BackendUnavailable, 1, "backend_unavailable", "BackendUnavailable",
     "backend_unavailable: x"},
    {SecretStoreErrorKind::InvalidReference, 2, "invalid_reference", "InvalidReference",
     "invalid_reference: x"},
    {SecretStoreErrorKind::WriteFailed, 3, "write_failed", "WriteFailed", "write_failed: x"},
};

TEST(SecretStoreErrorKind, IsOneByteWithValuesInDeclarationOrder) {
    // Checked while compiling, so a wider underlying type stops the build before the loop runs.
    static_assert(sizeof(SecretStoreErrorKind) == 1);
    for (const KindCase& c : kind_cases) {
        EXPECT_EQ(static_cast<std::uint8_t>(c.kind), c.value) << c.enumerator;
    }
}

TEST(SecretStoreErrorKind, NamesAndTextForms) {
    for (const KindCase& c : kind_cases) {
        SCOPED_TRACE(std::string(c.enumerator));
        EXPECT_EQ(service::display_name(c.kind), c.display);
        EXPECT_EQ(service::enumerator_name(c.kind), c.enumerator);
        // The extra parentheses are needed because the preprocessor does not treat braces as
        // grouping and would split the macro's arguments at the comma inside them.
        EXPECT_EQ((SecretStoreError{c.kind, "x"}.to_text()), c.text_with_x);
        EXPECT_EQ((SecretStoreError{c.kind, "x"}.debug_form()),
                  "SecretStoreError { kind: " + std::string(c.enumerator) + ", message: \"x\" }");
    }
}

TEST(SecretStoreError, EmptyMessageLeavesOnlyTheNameAndSeparator) {
    // The separator stays even with nothing after it, so text before the first ": " is the kind
    // name whether or not there is a message.
    EXPECT_EQ((SecretStoreError{SecretStoreErrorKind::Missing, ""}.to_text()), "missing: ");
    EXPECT_EQ((SecretStoreError{SecretStoreErrorKind::Missing, ""}.debug_form()),
              "SecretStoreError { kind: Missing, message: \"\" }");
}

TEST(SecretStoreError, DebugFormOfTheStoresExample) {
    const SecretStoreError error{SecretStoreErrorKind::Missing, "missing"};
    EXPECT_EQ(error.debug_form(), "SecretStoreError { kind: Missing, message: \"missing\" }");
    EXPECT_EQ(service::debug_repr(error), error.debug_form());
    // For a bare kind the debug text is the enumerator name, not the display name
    // "backend_unavailable".
    EXPECT_EQ(service::debug_repr(SecretStoreErrorKind::BackendUnavailable), "BackendUnavailable");
}

TEST(SecretStoreError, QuoteIsEscapedInDebugFormOnly) {
    const SecretStoreError error{SecretStoreErrorKind::WriteFailed, "say \"hi\""};
    // The plain form copies the quotes as they are, so only the debug form shows clearly where a
    // message begins and ends.
    EXPECT_EQ(error.to_text(), "write_failed: say \"hi\"");
    EXPECT_EQ(error.debug_form(),
              "SecretStoreError { kind: WriteFailed, message: \"say \\\"hi\\\"\" }");
}

TEST(SecretStoreError, CombiningMarkIsEscapedInDebugForm) {
    const SecretStoreError error{SecretStoreErrorKind::Missing, "x\xD2\x83"};
    // The bytes D2 83 decode to U+0483: 0x12 shifted left by six bits gives 0x480, plus 3. The
    // escape is written in lower-case hex without leading zeros.
    EXPECT_EQ(error.debug_form(), R"(SecretStoreError { kind: Missing, message: "x\u{483}" })");
}

TEST(SecretStoreError, ComparesKindAndMessage) {
    const SecretStoreError error{SecretStoreErrorKind::Missing, "m"};
    EXPECT_EQ(error, (SecretStoreError{SecretStoreErrorKind::Missing, "m"}));
    // This pair differs only in kind and the next only in message, so a comparison that ignored
    // either member would fail one of them.
    EXPECT_NE(error, (SecretStoreError{SecretStoreErrorKind::BackendUnavailable, "m"}));
    EXPECT_NE(error, (SecretStoreError{SecretStoreErrorKind::Missing, "n"}));
}

struct QuoteCase {
    // Labels the row in a failure report, where the input itself may be invisible or not valid
    // UTF-8.
    std::string_view name;
    std::string_view text;
    std::string_view quoted;
};

constexpr QuoteCase quote_cases[] = {
    {"empty", "", R"("")"},
    {"plain", "fallback secret not found: encfile:x", R"("fallback secret not found: encfile:x")"},
    {"quote and backslash", R"(a"b\c)", R"("a\"b\\c")"},
    {"named escapes", std::string_view("\t\r\n\0", 4), R"("\t\r\n\0")"},
    {"single quote is kept", "it's", R"("it's")"},
    {"other C0 controls", "\x01\x1b\x1f", R"("\u{1}\u{1b}\u{1f}")"},
    {"DEL", "\x7f", R"("\u{7f}")"},
    {"C1 controls", "\xc2\x80\xc2\x85\xc2\x9f", R"("\u{80}\u{85}\u{9f}")"},
    {"soft hyphen",
     "a\xc2\xad"
     "b",
     R"("a\u{ad}b")"},
    {"zero width space and bidi override", "\xe2\x80\x8b\xe2\x80\xae", R"("\u{200b}\u{202e}")"},
    {"line separator", "\xe2\x80\xa8", R"("\u{2028}")"},
    {"word joiner and isolate", "\xe2\x81\xa0\xe2\x81\xa6", R"("\u{2060}\u{2066}")"},
    {"byte order mark", "\xef\xbb\xbf", R"("\u{feff}")"},
    {"tag character", "\xf3\xa0\x81\x81", R"("\u{e0041}")"},
    {"combining acute", "e\xcc\x81", R"("e\u{301}")"},
    {"combining blocks", "\xe1\xaa\xb0\xe1\xb7\x80\xe2\x83\x90\xef\xb8\xa0",
     R"("\u{1ab0}\u{1dc0}\u{20d0}\u{fe20}")"},
    // Marks outside the combining blocks: Cyrillic titlo and enclosing sign, Hebrew accent,
    // Arabic fathatan, Devanagari nukta, Thai mai han-akat, kana voicing mark, musical sign.
    {"marks of other scripts",
     "\xd2\x83\xd2\x88\xd6\x91\xd9\x8b\xe0\xa4\xbc\xe0\xb8\xb1\xe3\x82\x99\xf0\x9d\x85\xa7",
     R"("\u{483}\u{488}\u{591}\u{64b}\u{93c}\u{e31}\u{3099}\u{1d167}")"},
    {"printable non-ASCII is copied", "\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80\xc2\xa0",
     "\"\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80\xc2\xa0\""},
    {"lone high byte",
     "a\xff"
     "b",
     R"("a\x{ff}b")"},
    {"lone continuation", "\x80", R"("\x{80}")"},
    {"truncated sequence", "\xe2\x82", R"("\x{e2}\x{82}")"},
    {"overlong slash", "\xc0\xaf", R"("\x{c0}\x{af}")"},
    {"encoded surrogate", "\xed\xa0\x80", R"("\x{ed}\x{a0}\x{80}")"},
    {"above U+10FFFF", "\xf4\x90\x80\x80", R"("\x{f4}\x{90}\x{80}\x{80}")"},
};

TEST(QuotedDebug, EscapesByTable) {
    for (const QuoteCase& c : quote_cases) {
        // EXPECT, not ASSERT, lets the remaining rows run after a mismatch, so one run reports
        // every row that is wrong.
        EXPECT_EQ(service::quoted_debug(c.text), c.quoted) << c.name;
    }
}

} // namespace
