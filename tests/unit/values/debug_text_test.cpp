/*
 * Checks the text form of values and the comparisons that report it. A table built by one function
 * pairs the output of debug_text with a literal expectation, and one test walks it; pointers have
 * their own test because an address has no fixed text. The later tests cover type-name shortening,
 * which the enum and placeholder rows also show, then the relations, and last the comparisons that
 * hand back both sides as text on failure. The sample types near the top differ in which printing
 * hook they offer, so a row shows which hook debug_text picks.
 */
#include "test_runner/checks/comparisons.hpp"
#include "test_runner/values/debug_text.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <expected>
#include <limits>
#include <list>
#include <map>
#include <numeric>
#include <optional>
#include <ostream>
#include <ranges>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

namespace shop {
struct Money {
    long cents;
};
std::string debug_repr(const Money& m) { return std::to_string(m.cents) + " cents"; }

// A type with both forms: the customisation point wins.
struct Tagged {
    int value;
};
// Declared alongside operator<< on purpose: the two return different words, so the row expecting
// "tagged" fails if streaming ever takes precedence.
std::string debug_repr(const Tagged&) { return "tagged"; }
std::ostream& operator<<(std::ostream& out, const Tagged&) { return out << "streamed"; }

// The one-byte underlying type must still print as a number: Blue is the third enumerator, so it
// shows as Color(2), not as a control character.
enum class Color : std::uint8_t { Red, Green, Blue };
enum Plain : int { PlainLow = -4 };
// An enum over char prints its numeric value, Letter(65), and not the quoted character that a
// plain char would give.
enum class Letter : char { A = 'A' };
} // namespace shop

namespace {

struct Point {
    int x;
    int y;
};
std::ostream& operator<<(std::ostream& out, const Point& p) {
    return out << "(" << p.x << ", " << p.y << ")";
}

// Has no debug_repr, operator<< or override, so debug_text has only the type's name to show, as
// <Opaque>.
struct Opaque {};

// Shown through the second customisation point, as a front end with its own printers would.
struct Printed {
    int value;
};

template <class T> struct Box {};

} // namespace

// The specialisation has to come before anything that instantiates DebugTextOverride<Printed>, so
// keep it above rows(). It also applies to elements inside containers: a vector holding Printed{7}
// gives "[printed 7]".
template <> struct test_runner::DebugTextOverride<Printed> {
    static std::string text(const Printed& p) { return "printed " + std::to_string(p.value); }
};

namespace {

using test_runner::debug_text;

// The shown text is computed while the table is being built, so a row keeps no reference to the
// value it came from.
struct Row {
    const char* label;
    std::string shown;
    std::string expected;
};

std::vector<Row> rows() {
    const char* null_text = nullptr;
    const char* text = "a\"b";
    char buffer[] = "mutable";
    const int* null_int = nullptr;
    std::vector<int> forty(40);
    std::iota(forty.begin(), forty.end(), 0);
    std::string forty_shown = "[";
    // A sequence is cut after 32 elements. For the forty values 0 to 39, the text lists 0 to 31
    // and then counts the 40 - 32 = 8 left over.
    for (int i = 0; i < 32; ++i) {
        forty_shown += (i == 0 ? "" : ", ") + std::to_string(i);
    }
    // Taken before the next line appends its own ending, because both texts share the prefix "[0,
    // 1, ..., 31". A view with no end cannot be counted to the finish, so its remainder is given
    // as 1000000+.
    const std::string endless_shown = forty_shown + ", ... (1000000+ more)]";
    forty_shown += ", ... (8 more)]";
    const std::vector<bool> bits = {true, false};
    const std::array<int, 3> numbers = {4, 5, 6};
    // A filter view has no const begin(), and this one is const, so debug_text needs a non-const
    // copy to iterate it.
    const auto even =
        std::views::iota(0, 10) | std::views::filter([](int i) { return i % 2 == 0; });
    std::expected<int, std::string> failed = std::unexpected(std::string("bad"));
    // Default construction of an expected<void, int> means success, hence the "(void)" row.
    std::expected<void, int> fine;
    // Rows sit next to their near neighbours to pin the boundaries: char is quoted while signed
    // and unsigned char are numbers, and 0.1 + 0.2 needs all 17 digits to round-trip while 0.3
    // does not.
    return {
        {"customisation point", debug_text(shop::Money{250}), "250 cents"},
        {"customisation point before operator<<", debug_text(shop::Tagged{1}), "tagged"},
        {"std::string", debug_text(std::string("a\tb")), "\"a\\tb\""},
        {"string_view", debug_text(std::string_view("x")), "\"x\""},
        {"C string", debug_text(text), "\"a\\\"b\""},
        {"mutable C string", debug_text(static_cast<char*>(buffer)), "\"mutable\""},
        {"character array", debug_text("lit"), "\"lit\""},
        {"null C string", debug_text(null_text), "nullptr"},
        {"char", debug_text('a'), "'a'"},
        {"char escaped", debug_text('\n'), "'\\n'"},
        {"char quote", debug_text('\''), "'\\''"},
        {"char double quote", debug_text('"'), "'\"'"},
        {"char NUL", debug_text('\0'), "'\\0'"},
        {"char invalid byte", debug_text('\xff'), "'\\xff'"},
        {"char32_t", debug_text(U'\u00e9'), "'\xC3\xA9'"},
        {"char32_t control", debug_text(U'\x1b'), "'\\u{1b}'"},
        {"char16_t surrogate", debug_text(u'\xd800'), "'\\u{d800}'"},
        {"bool", debug_text(true), "true"},
        {"int", debug_text(-42), "-42"},
        {"unsigned char is a number", debug_text(static_cast<unsigned char>(200)), "200"},
        {"signed char is a number", debug_text(static_cast<signed char>(-1)), "-1"},
        {"uint64 max", debug_text(std::numeric_limits<std::uint64_t>::max()),
         "18446744073709551615"},
        {"int64 min", debug_text(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {"double shortest", debug_text(0.1 + 0.2), "0.30000000000000004"},
        {"double short", debug_text(0.3), "0.3"},
        {"double whole", debug_text(2.0), "2"},
        {"double large", debug_text(1e300), "1e+300"},
        {"float", debug_text(0.1f), "0.1"},
        {"infinity", debug_text(-std::numeric_limits<double>::infinity()), "-inf"},
        {"nan", debug_text(std::numeric_limits<double>::quiet_NaN()), "nan"},
        {"nullptr", debug_text(nullptr), "nullptr"},
        {"null pointer", debug_text(null_int), "nullptr"},
        {"scoped enum", debug_text(shop::Color::Blue), "Color(2)"},
        {"plain enum", debug_text(shop::PlainLow), "Plain(-4)"},
        {"enum of char", debug_text(shop::Letter::A), "Letter(65)"},
        {"optional empty", debug_text(std::optional<int>()), "none"},
        {"optional value", debug_text(std::optional<std::string>("v")), "\"v\""},
        {"nullopt", debug_text(std::nullopt), "none"},
        {"variant", debug_text(std::variant<int, std::string>("s")), "\"s\""},
        {"pair", debug_text(std::pair{1, 'c'}), "(1, 'c')"},
        {"tuple", debug_text(std::tuple{1, 2.5, std::string("t")}), "(1, 2.5, \"t\")"},
        {"empty tuple", debug_text(std::tuple<>{}), "()"},
        {"expected value", debug_text(std::expected<int, std::string>(3)), "3"},
        {"expected error", debug_text(failed), "unexpected(\"bad\")"},
        {"expected void", debug_text(fine), "(void)"},
        {"unexpected", debug_text(std::unexpected(4)), "unexpected(4)"},
        {"vector", debug_text(std::vector<int>{1, 2}), "[1, 2]"},
        {"empty vector", debug_text(std::vector<int>{}), "[]"},
        {"vector capped", debug_text(forty), forty_shown},
        {"vector<bool>", debug_text(bits), "[true, false]"},
        {"array", debug_text(numbers), "[4, 5, 6]"},
        {"span", debug_text(std::span<const int>(numbers).subspan(1)), "[5, 6]"},
        {"list", debug_text(std::list<char>{'x', 'y'}), "['x', 'y']"},
        {"set", debug_text(std::set<std::string>{"b", "a"}), "[\"a\", \"b\"]"},
        {"map", debug_text(std::map<std::string, int>{{"a", 1}, {"b", 2}}), "{\"a\": 1, \"b\": 2}"},
        {"empty map", debug_text(std::map<int, int>{}), "{}"},
        {"view", debug_text(std::views::iota(1, 4)), "[1, 2, 3]"},
        {"view iterating only when not const", debug_text(even), "[0, 2, 4, 6, 8]"},
        {"endless view", debug_text(std::views::iota(0)), endless_shown},
        {"nested",
         debug_text(std::vector<std::optional<shop::Color>>{shop::Color::Green, std::nullopt}),
         "[Color(1), none]"},
        {"map of vectors of pairs",
         debug_text(std::map<int, std::vector<std::pair<char, bool>>>{{1, {{'a', true}}}}),
         "{1: [('a', true)]}"},
        {"operator<<", debug_text(Point{1, 2}), "(1, 2)"},
        {"override", debug_text(std::vector<Printed>{{7}}), "[printed 7]"},
        {"placeholder", debug_text(Opaque{}), "<Opaque>"},
        {"placeholder of a template", debug_text(Box<int>{}), "<Box<int>>"},
    };
}

TEST(DebugText, ShowsEachKindOfValue) {
    for (const Row& row : rows()) {
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the label
        // tells which row failed.
        EXPECT_EQ(row.shown, row.expected) << row.label;
    }
}

TEST(DebugText, PointersShowTheirAddress) {
    const int value = 0;
    const std::string shown = debug_text(&value);
    EXPECT_TRUE(shown.starts_with("0x")) << shown;
    EXPECT_EQ(shown, debug_text(static_cast<const void*>(&value)));
    // One past a single object is a valid pointer to form but not to read, so this also relies on
    // debug_text printing the address without dereferencing it.
    EXPECT_NE(shown, debug_text(&value + 1));
}

TEST(TypeName, DropsNamespacesAndEnclosingScopes) {
    struct Local {};
    using test_runner::detail::short_type_name;
    using test_runner::detail::type_name;
    EXPECT_EQ(type_name<shop::Money>(), "shop::Money");
    EXPECT_EQ(short_type_name(type_name<shop::Money>()), "Money");
    EXPECT_EQ(short_type_name(type_name<Opaque>()), "Opaque");
    // Only qualifiers outside the angle brackets are dropped; the template argument keeps its
    // shop:: prefix.
    EXPECT_EQ(short_type_name(type_name<Box<shop::Money>>()), "Box<shop::Money>");
    EXPECT_EQ(short_type_name(type_name<Local>()), "Local");
    EXPECT_EQ(short_type_name(type_name<int>()), "int");
    // The run-time spelling of the same names works as well.
    EXPECT_EQ(short_type_name("(anonymous namespace)::Box<int>"), "Box<int>");
    EXPECT_EQ(short_type_name("f()::Local"), "Local");
}

using test_runner::holds;
using test_runner::Relation;

// The built-in operators would convert -1 to the largest unsigned value, making -1 < 0u false and
// -1 equal to that maximum. The char and bool cases matter too, since std::cmp_equal and its
// siblings reject those types.
TEST(Holds, IntegersCompareByValueWhateverTheirSignedness) {
    EXPECT_TRUE(holds<Relation::Less>(-1, 0u));
    EXPECT_FALSE(holds<Relation::Equal>(-1, std::numeric_limits<unsigned>::max()));
    EXPECT_TRUE(holds<Relation::GreaterEqual>(std::size_t{9}, 8));
    EXPECT_TRUE(holds<Relation::Less>(static_cast<signed char>(-1), static_cast<unsigned char>(1)));
    EXPECT_TRUE(holds<Relation::Equal>('a', 97u));
    EXPECT_TRUE(holds<Relation::NotEqual>(true, false));
}

TEST(Holds, CStringsCompareByContentAndNullSafely) {
    const char* a = "ab";
    // A separate array with the same letters, so comparing addresses instead of contents would
    // fail the first expectation.
    char b[] = "ab";
    const char* null_text = nullptr;
    EXPECT_TRUE(holds<Relation::Equal>(a, static_cast<char*>(b)));
    EXPECT_TRUE(holds<Relation::Equal>(a, std::string("ab")));
    EXPECT_TRUE(holds<Relation::Equal>(std::string_view("ab"), a));
    EXPECT_FALSE(holds<Relation::Equal>(a, null_text));
    // Null is distinct from the empty string: it equals only another null and orders before "".
    // The null check has to precede any conversion to a string, which would read through the
    // pointer.
    EXPECT_FALSE(holds<Relation::Equal>(null_text, std::string("")));
    EXPECT_TRUE(holds<Relation::Equal>(null_text, null_text));
    EXPECT_TRUE(holds<Relation::Less>(null_text, ""));
    EXPECT_TRUE(holds<Relation::Less>(a, "ac"));
}

TEST(Compare, GivesBothSidesOnlyWhenTheRelationFails) {
    EXPECT_FALSE(test_runner::compare<Relation::Equal>(1, 1));
    EXPECT_FALSE(test_runner::compare<Relation::Less>(std::string("a"), "b"));
    const auto failed = test_runner::compare<Relation::LessEqual>(std::size_t{9}, 8);
    // ASSERT stops the test here if the result is empty, before the lines below dereference it.
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->left, "9");
    EXPECT_EQ(failed->right, "8");
}

TEST(CompareNear, ShowsValuesDifferenceAndTolerance) {
    EXPECT_FALSE(test_runner::compare_near(1.0, 1.05, 0.1));
    // Infinity minus infinity is NaN, which is within no tolerance, so equal values have to be
    // accepted without relying on the difference. Two NaNs, by contrast, are reported as a failure
    // even with a tolerance of 1.0.
    EXPECT_FALSE(test_runner::compare_near(std::numeric_limits<double>::infinity(),
                                           std::numeric_limits<double>::infinity(), 0.0));
    EXPECT_TRUE(test_runner::compare_near(std::nan(""), std::nan(""), 1.0));
    // The two doubles differ by 2^-54, about 5.55e-17, which is enough to fail with a tolerance of
    // zero.
    const auto far = test_runner::compare_near(0.1 + 0.2, 0.3, 0.0);
    ASSERT_TRUE(far);
    EXPECT_EQ(far->left, "0.30000000000000004");
    EXPECT_EQ(far->right, "0.3");
    EXPECT_EQ(far->difference, "5.551115123125783e-17");
    EXPECT_EQ(far->tolerance, "0");
    // Subtracting in unsigned arithmetic would wrap 2u - 7 to a huge number; the expected
    // difference is the plain distance, 5, which exceeds the tolerance of 1.
    const auto integers = test_runner::compare_near(2u, 7, 1);
    ASSERT_TRUE(integers);
    EXPECT_EQ(integers->difference, "5");
}

} // namespace
