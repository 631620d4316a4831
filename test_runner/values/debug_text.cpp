/*
 * Holds the non-template workers that debug_text calls once it has picked a form for a value's
 * type. Numbers go through to_chars, characters through the same escaping as texts, and type names
 * are cut down to their last component. ListText gathers a range's elements one at a time and adds
 * the brackets and the count of omitted elements only at the end.
 */
#include "test_runner/values/debug_text.hpp"

#include "test_runner/records/utf8.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <sstream>

namespace test_runner::detail {

namespace {

template <class Number> std::string chars_of(Number value) {
    // Wide enough for the shortest round-trip form of a long double.
    std::array<char, 64> buffer{};
    // No NUL is written, so result.ptr is what marks the end of the text.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

// A character between single quotes, escaped as texts are, except that the single quote is
// escaped and the double quote is not.
std::string single_quoted(std::string_view encoded) {
    if (encoded == "'") {
        return "'\\''";
    }
    if (encoded == "\"") {
        return "'\"'";
    }
    // Relies on quoted putting exactly one double quote at each end; those two are dropped and
    // single quotes take their place.
    const std::string text = quoted(encoded);
    return "'" + text.substr(1, text.size() - 2) + "'";
}

template <class Number> std::string hex_text(Number value) {
    // Two digits per byte is exactly enough for an unsigned value with all bits set.
    std::array<char, 2 * sizeof(value)> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, 16);
    return std::string(buffer.data(), result.ptr);
}

} // namespace

std::string character_text(char32_t code_point) {
    if (code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
        // Not a character: the code unit's value, in the escape form of texts.
        return "'\\u{" + hex_text(static_cast<std::uint32_t>(code_point)) + "}'";
    }
    std::string encoded;
    append_utf8(encoded, code_point);
    return single_quoted(encoded);
}

// The byte is not encoded first, so one above 0x7F reaches quoted as an incomplete UTF-8 sequence.
std::string byte_character_text(char byte) { return single_quoted(std::string_view(&byte, 1)); }

std::string signed_text(long long value) { return chars_of(value); }
std::string unsigned_text(unsigned long long value) { return chars_of(value); }
std::string floating_text(float value) { return chars_of(value); }
std::string floating_text(double value) { return chars_of(value); }
std::string floating_text(long double value) { return chars_of(value); }

std::string address_text(const volatile void* address) {
    return "0x" + hex_text(reinterpret_cast<std::uintptr_t>(address));
}

std::string c_string_text(const char* text) {
    return text == nullptr ? std::string("nullptr") : quoted(text);
}

std::string short_type_name(std::string_view name) {
    // The name begins after the last "::" outside template arguments and parentheses.
    std::size_t start = 0;
    // Counts open brackets of all kinds together. In "shop::Box<shop::Money>" the first "::" sets
    // start to 6, and the one inside the angle brackets is ignored at depth 1. An unmatched
    // closing bracket leaves the depth at zero.
    int depth = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '<' || c == '(' || c == '{' || c == '[') {
            ++depth;
        } else if ((c == '>' || c == ')' || c == '}' || c == ']') && depth > 0) {
            --depth;
        } else if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            start = i + 2;
            ++i;
        }
    }
    return std::string(name.substr(start));
}

std::string enum_text(std::string_view qualified_name, std::string underlying) {
    return short_type_name(qualified_name) + "(" + underlying + ")";
}

std::string placeholder_text(std::string_view qualified_name) {
    return "<" + short_type_name(qualified_name) + ">";
}

// The value's type is erased: write must cast the pointer back to the type it was taken from.
std::string streamed_text(const void* value, void (*write)(std::ostream&, const void*)) {
    std::ostringstream out;
    write(out, value);
    return std::move(out).str();
}

// The limit is not enforced here; the caller asks wants_more before each element.
void ListText::add(const std::string& element) {
    if (shown_ > 0) {
        text_ += ", ";
    }
    text_ += element;
    ++shown_;
}

void ListText::add_entry(const std::string& key, const std::string& value) {
    if (shown_ > 0) {
        text_ += ", ";
    }
    text_ += key;
    text_ += ": ";
    text_ += value;
    ++shown_;
}

std::string ListText::finish() && {
    std::string out(1, open_);
    out += text_;
    // For a range of 40 with a known size, 32 are shown and the text ends in "... (8 more)". When
    // counting stopped at its bound with elements left, the number gets a plus sign.
    if (skipped_ > 0 || more_) {
        out += ", ... (";
        out += chars_of(skipped_);
        out += more_ ? "+ more)" : " more)";
    }
    out += close_;
    return out;
}

} // namespace test_runner::detail
