#include "test_runner/report/junit_encoding.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace {

using namespace std::literals;
using test_runner::CaseKind;
using test_runner::TestDescriptor;
namespace junit = test_runner::report::junit;

constexpr std::string_view fffd = "\xEF\xBF\xBD";

std::string cdata(std::string_view text) {
    std::string out;
    junit::append_cdata(out, text);
    return out;
}

std::string attribute(std::string_view text) {
    std::string out;
    junit::append_attribute(out, text);
    return out;
}

// Every occurrence of `from`, left to right, without looking at replaced text again.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    std::string result;
    std::size_t at = 0;
    for (std::size_t found = text.find(from); found != std::string_view::npos;
         found = text.find(from, at)) {
        result.append(text, at, found - at);
        result += to;
        at = found + from.size();
    }
    result.append(text, at);
    return result;
}

// The four whole-text passes and the wrapping, done the slow and obvious way. The line-feed
// pass also carries carriage returns, which changes nothing for text without them.
std::string reference_cdata(std::string_view text) {
    std::string t = replace_all(text, "]]>", "]]]]><![CDATA[>");
    t = replace_all(t, "<?", "<]]><![CDATA[?");
    t = replace_all(t, "\n", "]]>&#xA;<![CDATA[");
    t = replace_all(t, "\r", "]]>&#xD;<![CDATA[");
    t = replace_all(t, "<![CDATA[]]>", "");
    return "<![CDATA[" + t + "]]>";
}

// Reads character data back as an XML parser would: CDATA sections and the two references,
// nothing else between them. Empty when the form is broken.
std::optional<std::string> read_back(std::string_view data) {
    std::string text;
    while (!data.empty()) {
        if (data.starts_with("<![CDATA[")) {
            data.remove_prefix(9);
            const std::size_t end = data.find("]]>");
            if (end == std::string_view::npos) {
                return std::nullopt;
            }
            text.append(data.substr(0, end));
            data.remove_prefix(end + 3);
        } else if (data.starts_with("&#xA;")) {
            text += '\n';
            data.remove_prefix(5);
        } else if (data.starts_with("&#xD;")) {
            text += '\r';
            data.remove_prefix(5);
        } else {
            return std::nullopt;
        }
    }
    return text;
}

struct TextCase {
    std::string_view input;
    std::string_view expected;
};

TEST(JunitCdata, SplitsMarkersAndCarriesLineBreaksAsReferences) {
    const TextCase cases[] = {
        {"a]]>b\n", "<![CDATA[a]]]]><![CDATA[>b]]>&#xA;<![CDATA[]]>"},
        {"\n\n", "<![CDATA[]]>&#xA;&#xA;<![CDATA[]]>"},
        {"x<?y", "<![CDATA[x<]]><![CDATA[?y]]>"},
        {"", "<![CDATA[]]>"},
        {"plain text", "<![CDATA[plain text]]>"},
        {"]]]>", "<![CDATA[]]]]]><![CDATA[>]]>"},
        {"]]>]]>", "<![CDATA[]]]]><![CDATA[>]]]]><![CDATA[>]]>"},
        {"<<??", "<![CDATA[<<]]><![CDATA[??]]>"},
        {"a\nb", "<![CDATA[a]]>&#xA;<![CDATA[b]]>"},
        {"\n\n\nx", "<![CDATA[]]>&#xA;&#xA;&#xA;<![CDATA[x]]>"},
        // A carriage return inside CDATA would be normalised away, so it travels as a reference.
        {"a\r\nb", "<![CDATA[a]]>&#xD;&#xA;<![CDATA[b]]>"},
        {"\r", "<![CDATA[]]>&#xD;<![CDATA[]]>"},
        {"tab\there", "<![CDATA[tab\there]]>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cdata(c.input), c.expected) << "input: " << c.input;
    }
}

TEST(JunitCdata, ReplacesWhatXmlCannotCarry) {
    const TextCase cases[] = {
        {"a\x01"
         "b",
         "<![CDATA[a\xEF\xBF\xBD"
         "b]]>"},
        {"\0"sv, "<![CDATA[\xEF\xBF\xBD]]>"},
        {"\x1b[31m", "<![CDATA[\xEF\xBF\xBD[31m]]>"},
        {"\xEF\xBF\xBE|\xEF\xBF\xBF", "<![CDATA[\xEF\xBF\xBD|\xEF\xBF\xBD]]>"}, // U+FFFE, U+FFFF
        {"\xEF\xBF\xBD\xEF\xBC\x81", "<![CDATA[\xEF\xBF\xBD\xEF\xBC\x81]]>"},   // kept as they are
        {"bad \xFF\xFE end\n", "<![CDATA[bad \xEF\xBF\xBD\xEF\xBF\xBD end]]>&#xA;<![CDATA[]]>"},
        {"\x7f\xC2\x85", "<![CDATA[\x7f\xC2\x85]]>"}, // allowed in XML 1.0
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cdata(c.input), c.expected) << "input: " << c.input;
    }
}

// Literal "<![CDATA[" text right before a line break stays: dropping it as an empty section
// would lose it from what a parser reads back.
TEST(JunitCdata, KeepsLiteralSectionOpeningBeforeALineBreak) {
    EXPECT_EQ(cdata("x<![CDATA[\ny"), "<![CDATA[x<![CDATA[]]>&#xA;<![CDATA[y]]>");
    EXPECT_EQ(read_back(cdata("x<![CDATA[\ny")), "x<![CDATA[\ny");
}

TEST(JunitCdata, MatchesTheFourPassesOnTheMarkerAlphabet) {
    constexpr std::string_view alphabet = "]><?![CDAT\na";
    std::mt19937 random(20240517);
    for (int round = 0; round < 100000; ++round) {
        std::string text(random() % 24, ' ');
        for (char& c : text) {
            c = alphabet[random() % alphabet.size()];
        }
        ASSERT_EQ(cdata(text), reference_cdata(text)) << "input: " << text;
    }
}

// Whole markers and line breaks side by side, where the passes interact most. The one place
// that deliberately differs from the passes (literal "<![CDATA[" before a line break) is
// left out of the comparison and checked by reading back instead.
TEST(JunitCdata, MatchesThePassesOnMarkerTokensAndReadsBackExactly) {
    constexpr std::array<std::string_view, 14> tokens = {
        "]]>", "<?", "<![CDATA[", "]]", "<![CDATA[]]>", "\n",      "\r", "]",
        ">",   "<",  "?",         "a",  "&#xA;",        "\xC3\xA9"};
    std::mt19937 random(7);
    int compared = 0;
    for (int round = 0; round < 100000; ++round) {
        std::string text;
        for (auto n = random() % 12; n > 0; --n) {
            text += tokens[random() % tokens.size()];
        }
        const std::string encoded = cdata(text);
        ASSERT_EQ(read_back(encoded), text) << "input: " << text;
        ASSERT_FALSE(encoded.contains('\n') || encoded.contains('\r'));
        if (!text.contains("<![CDATA[\n") && !text.contains("<![CDATA[\r")) {
            ASSERT_EQ(encoded, reference_cdata(text)) << "input: " << text;
            ++compared;
        }
    }
    EXPECT_GT(compared, 90000);
}

// Long texts are encoded in pieces; what a character writes must not change where a piece
// ends, whether it looks back, looks ahead or spans the border.
TEST(JunitCdata, LongTextsEncodeAsShortOnesDo) {
    for (std::size_t before : {4093u, 4094u, 4095u, 4096u, 8191u}) {
        const std::string lead(before, 'a');
        for (std::string_view tail : {"]]>b"sv, "<?b"sv, "\n\nb"sv, "\r\n\n"sv,
                                      "\xEF\xBF\xBE"
                                      "b"sv,
                                      "\xEF\xBF\xBD"
                                      "b"sv,
                                      "\x01"
                                      "b"sv}) {
            const std::string text = lead + std::string(tail);
            ASSERT_EQ(cdata(text), "<![CDATA[" + lead + cdata(tail).substr(9)) << before;
        }
    }
    constexpr std::array<std::string_view, 9> tokens = {
        "]]>", "<?", "<![CDATA[", "]]", "\n", "\r", "\n\n", "plain text", "\xC3\xA9"};
    std::mt19937 random(11);
    for (int round = 0; round < 50; ++round) {
        std::string text;
        while (text.size() < 20000) {
            text += tokens[random() % tokens.size()];
        }
        const std::string encoded = cdata(text);
        ASSERT_EQ(read_back(encoded), text);
        if (!text.contains("<![CDATA[\n") && !text.contains("<![CDATA[\r")) {
            ASSERT_EQ(encoded, reference_cdata(text));
        }
    }
}

TEST(JunitAttribute, EscapesMarkupAndLineBreaks) {
    const TextCase cases[] = {
        {"credential_config_tests_fallback_roundtrip",
         "credential_config_tests_fallback_roundtrip"},
        {R"(a&b<c>d"e'f)", "a&amp;b&lt;c&gt;d&quot;e'f"},
        {"line\nnext\r\tend", "line&#xA;next&#xD;&#x9;end"},
        {"\x02\xEF\xBF\xBF\xFF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(attribute(c.input), c.expected) << "input: " << c.input;
    }
}

TEST(JunitAttribute, LongTextsEncodeAsShortOnesDo) {
    const std::string lead(4095, 'x');
    EXPECT_EQ(attribute(lead + "\"&\n"), lead + "&quot;&amp;&#xA;");
    EXPECT_EQ(attribute(lead + "\xEF\xBF\xBF"
                               "y"),
              lead + "\xEF\xBF\xBD"
                     "y");
}

struct NamesCase {
    CaseKind kind;
    std::string_view name;
    std::string_view class_name;
    std::string_view test_name;
};

TEST(JunitCaseNames, ByCaseKind) {
    const NamesCase cases[] = {
        {CaseKind::Integration, "credential_config_tests_fallback_roundtrip", "integration",
         "credential_config_tests_fallback_roundtrip"},
        {CaseKind::Integration, "a::b", "a", "b"}, // a group or fixture is the class
        {CaseKind::Integration, "parser::Fixture::name", "parser::Fixture", "name"},
        {CaseKind::Unit, "store::tests::round_trip", "store::tests", "round_trip"},
        {CaseKind::Unit, "round_trip", "crate", "round_trip"},
        {CaseKind::Unit, "a:::b", "a", ":b"}, // split at every "::" from the left
        {CaseKind::Unit, "a::::b", "a::", "b"},
        {CaseKind::Unit, "::b", "", "b"},
        {CaseKind::Unit, "a::", "a", ""},
        {CaseKind::Doctest, "src/lib.rs - store::open (line 12)", "src/lib.rs",
         "store::open (line 12)"},
        {CaseKind::Doctest, "  a.rs  -  b - c \t", "a.rs", "b - c"},
        {CaseKind::Doctest, " no separator ", "doctest", "no separator"},
        {CaseKind::Unknown, "x::y", "unknown", "x::y"},
    };
    for (const auto& c : cases) {
        TestDescriptor d;
        d.name = c.name;
        d.case_kind = c.kind;
        const junit::CaseNames names = junit::case_names(d);
        EXPECT_EQ(names.class_name, c.class_name) << c.name;
        EXPECT_EQ(names.test_name, c.test_name) << c.name;
    }
}

} // namespace
