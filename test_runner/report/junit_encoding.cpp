#include "test_runner/report/junit_encoding.hpp"

#include "test_runner/records/utf8.hpp"

#include <array>
#include <cstdint>

namespace test_runner::report::junit {

namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";
constexpr std::string_view section_open = "<![CDATA[";
constexpr std::string_view section_close = "]]>";

// Bytes that end a run of plainly copied bytes. Besides each encoding's own specials, every
// encoding stops at bytes below 0x20 (control characters) and at 0xEF (lead byte of U+FFFE and
// U+FFFF), which XML 1.0 cannot carry.
enum Special : std::uint8_t { Plain = 0, Forbidden, LeadEF, Markup, LineBreak };

constexpr std::array<std::uint8_t, 256> base_table() {
    std::array<std::uint8_t, 256> table{};
    for (std::size_t b = 0; b < 0x20; ++b) {
        table[b] = Forbidden;
    }
    table['\t'] = Plain;
    table[0xEF] = LeadEF;
    return table;
}

constexpr std::array<std::uint8_t, 256> make_cdata_table() {
    auto table = base_table();
    table['>'] = Markup;
    table['?'] = Markup;
    table['\n'] = LineBreak;
    table['\r'] = LineBreak;
    return table;
}

constexpr std::array<std::uint8_t, 256> make_attribute_table() {
    auto table = base_table();
    for (const unsigned char c : {'&', '<', '>', '"', '\t', '\n', '\r'}) {
        table[c] = Markup;
    }
    return table;
}

constexpr auto cdata_table = make_cdata_table();
constexpr auto attribute_table = make_attribute_table();

// Length of the U+FFFE or U+FFFF sequence at position i, or 0 when another character starts
// there. The text is valid UTF-8, so 0xEF is always followed by two more bytes.
std::size_t noncharacter_length(std::string_view text, std::size_t i) {
    if (i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
        (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
        return 3;
    }
    return 0;
}

// Index of the first byte at or after i that the table marks.
std::size_t next_special(const std::array<std::uint8_t, 256>& table, std::string_view text,
                         std::size_t i) {
    while (i < text.size() && table[static_cast<unsigned char>(text[i])] == Plain) {
        ++i;
    }
    return i;
}

// Handles a Forbidden or LeadEF byte at i; returns the number of input bytes consumed.
std::size_t append_unrepresentable(std::string& out, std::string_view text, std::size_t i,
                                   std::uint8_t special) {
    if (special == Forbidden) {
        out += replacement_character;
        return 1;
    }
    if (const std::size_t length = noncharacter_length(text, i); length != 0) {
        out += replacement_character;
        return length;
    }
    out += text[i];
    return 1;
}

// The character data of valid UTF-8 text. The split pieces that the text needs are chosen by
// looking back at the input: a ">" after "]]" closes and reopens a section, so does a "?"
// after "<", and a line break closes the section, writes its reference and opens a new one,
// whose would-be empty predecessor is dropped when the previous character was a line break.
void append_cdata_valid(std::string& out, std::string_view text) {
    out += section_open;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t run_end = next_special(cdata_table, text, i);
        out.append(text, i, run_end - i);
        i = run_end;
        if (i == text.size()) {
            break;
        }
        const char c = text[i];
        const std::uint8_t special = cdata_table[static_cast<unsigned char>(c)];
        if (special == LineBreak) {
            const bool after_break = i > 0 && (text[i - 1] == '\n' || text[i - 1] == '\r');
            if (after_break) {
                out.resize(out.size() - section_open.size());
            } else {
                out += section_close;
            }
            out += c == '\n' ? "&#xA;" : "&#xD;";
            out += section_open;
            ++i;
        } else if (special == Markup) {
            const bool splits = c == '>' ? i >= 2 && text[i - 1] == ']' && text[i - 2] == ']'
                                         : i >= 1 && text[i - 1] == '<';
            if (splits) {
                out += section_close;
                out += section_open;
            }
            out += c;
            ++i;
        } else {
            i += append_unrepresentable(out, text, i, special);
        }
    }
    out += section_close;
}

void append_attribute_valid(std::string& out, std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t run_end = next_special(attribute_table, text, i);
        out.append(text, i, run_end - i);
        i = run_end;
        if (i == text.size()) {
            break;
        }
        const std::uint8_t special = attribute_table[static_cast<unsigned char>(text[i])];
        if (special != Markup) {
            i += append_unrepresentable(out, text, i, special);
            continue;
        }
        switch (text[i]) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\t':
            out += "&#x9;";
            break;
        case '\n':
            out += "&#xA;";
            break;
        default:
            out += "&#xD;";
            break;
        }
        ++i;
    }
}

constexpr bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

CaseNames unit_names(std::string_view name) {
    // The separator found last by a left-to-right scan, as splitting at every "::" finds it
    // (in "a:::b" that is the first two colons).
    std::size_t last = std::string_view::npos;
    for (std::size_t at = name.find("::"); at != std::string_view::npos;
         at = name.find("::", at + 2)) {
        last = at;
    }
    if (last == std::string_view::npos) {
        return {"crate", name};
    }
    return {name.substr(0, last), name.substr(last + 2)};
}

CaseNames doctest_names(std::string_view name) {
    const std::size_t at = name.find(" - ");
    if (at == std::string_view::npos) {
        return {"doctest", trimmed(name)};
    }
    return {trimmed(name.substr(0, at)), trimmed(name.substr(at + 3))};
}

} // namespace

void append_cdata(std::string& out, std::string_view output) {
    if (is_valid_utf8(output)) {
        append_cdata_valid(out, output);
    } else {
        append_cdata_valid(out, decode_utf8_lossy(output));
    }
}

void append_attribute(std::string& out, std::string_view text) {
    if (is_valid_utf8(text)) {
        append_attribute_valid(out, text);
    } else {
        append_attribute_valid(out, decode_utf8_lossy(text));
    }
}

CaseNames case_names(const TestDescriptor& descriptor) {
    switch (descriptor.case_kind) {
    case CaseKind::Integration:
        return {"integration", descriptor.name};
    case CaseKind::Unit:
        return unit_names(descriptor.name);
    case CaseKind::Doctest:
        return doctest_names(descriptor.name);
    case CaseKind::Unknown:
        break;
    }
    return {"unknown", descriptor.name};
}

} // namespace test_runner::report::junit
