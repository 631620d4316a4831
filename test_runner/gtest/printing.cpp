/*
 * Produces the text of values for failure messages and holds the stream behind Message. The
 * header's templates choose a form for a value and pass plain data to the functions here. Wide
 * text has two outputs: units_text writes an escaped literal unit by unit for printed values,
 * while utf8_text converts to UTF-8 for streamed messages. Single wide characters and wide
 * literals share escape_of, printable and hex, so both escape alike.
 */
#include "test_runner/gtest/printing.hpp"

#include "test_runner/test_runner.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <string_view>

namespace testing {

Message::Message() : os_(std::make_unique<std::ostringstream>()) {}
// A stream cannot be copied, so the new message makes its own and writes the text collected so far
// into it.
Message::Message(const Message& other) : Message() { *os_ << other.GetString(); }
Message& Message::operator=(const Message& other) {
    os_->str(other.GetString());
    return *this;
}
Message::~Message() = default;
std::string Message::GetString() const { return os_->str(); }

} // namespace testing

namespace testing::detail {

// The two arguments must belong together: print casts the untyped pointer back to the type it was
// instantiated for.
std::string print_through(void (*print)(const void*, std::ostream&), const void* value) {
    std::ostringstream os;
    print(value, os);
    return std::move(os).str();
}

namespace {
// Kept generic because to_chars picks the digits by type: 0.1f gives "0.1", while the same value
// widened to double would need 0.10000000149011612.
template <class F> std::string shortest(F value) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    // The shortest text that reads back as the same value: two different values never look
    // alike in a failure message.
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc{} ? std::string(buffer, end) : std::string("?");
}
} // namespace

std::string float_text(double value) { return shortest(value); }
std::string float_text(float value) { return shortest(value); }

std::string char_text(char value) {
    const auto code = static_cast<unsigned char>(value);
    // debug_text puts the character in double quotes; the first and last characters are then
    // replaced by single ones.
    std::string text = test_runner::debug_text(std::string_view(&value, 1));
    // 'a' (97, 0x61), as GoogleTest shows a character.
    text.front() = '\'';
    text.back() = '\'';
    char numbers[32];
    // The decimal is the char's own value and the hexadecimal its byte, so where char is signed
    // the byte 0xFF shows as (-1, 0xFF).
    std::snprintf(numbers, sizeof numbers, " (%d, 0x%X)", static_cast<int>(value), code);
    return text + numbers;
}

std::string c_string_text(const char* text) {
    return text == nullptr ? std::string("NULL") : test_runner::debug_text(std::string_view(text));
}

std::string quoted_text(const char* text, std::size_t size) {
    return test_runner::debug_text(std::string_view(text, size));
}

namespace {

// The escape GoogleTest writes for a character in a literal, or null when it has none.
const char* escape_of(std::uint32_t code, char quote) {
    switch (code) {
    case '\\':
        return "\\\\";
    case '\a':
        return "\\a";
    case '\b':
        return "\\b";
    case '\f':
        return "\\f";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    case '\v':
        return "\\v";
    default:
        break;
    }
    // Only the quote that delimits the literal needs escaping: a double quote inside single quotes
    // stays bare.
    if (code == static_cast<unsigned char>(quote)) {
        return quote == '"' ? "\\\"" : "\\'";
    }
    return nullptr;
}

// Fixed to the ASCII range instead of asking isprint, so the result does not depend on the locale.
bool printable(std::uint32_t code) { return code >= 0x20 && code < 0x7F; }

std::string hex(std::uint32_t code) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%X", static_cast<unsigned>(code));
    return buffer;
}

// Works on code units, not characters: a UTF-8 é comes out as u8"\xC3\xA9". The size is given, so
// embedded zeros are shown, as \x0.
template <class C> std::string units_text(const char* prefix, const C* text, std::size_t size) {
    std::string out = std::string(prefix) + "\"";
    bool after_hex = false;
    for (std::size_t i = 0; i < size; ++i) {
        // Going through the unsigned type of the same width keeps a negative unit from being
        // sign-extended into a longer hex value.
        const auto code = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<C>>(text[i]));
        // isxdigit is defined only for unsigned char values and EOF, hence the range test in front
        // of it.
        const bool hex_digit = code < 0x80 && std::isxdigit(static_cast<int>(code)) != 0;
        // The units 0x1 and 'b' become u"\x1" u"b", because u"\x1b" would read as one unit.
        if (after_hex && hex_digit) {
            // A hex escape would swallow the digit: the literal goes on as a second one.
            out += "\" " + std::string(prefix) + "\"";
        }
        after_hex = false;
        if (const char* escape = escape_of(code, '"')) {
            out += escape;
        } else if (printable(code)) {
            out += static_cast<char>(code);
        } else {
            out += "\\x" + hex(code);
            after_hex = true;
        }
    }
    return out + "\"";
}

template <class C> std::string c_units_text(const C* text) {
    if (text == nullptr) {
        return "NULL";
    }
    std::size_t size = 0;
    // Counts units up to the terminator, which the text must have; the wide_text overload for C
    // then supplies the prefix.
    while (text[size] != C{}) {
        ++size;
    }
    return wide_text(text, size);
}

// Takes one to four bytes by the size of the code, six bits to each trailing byte. 0x20AC falls in
// the three-byte range and gives E2 82 AC.
void append_utf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

std::string wide_char_text(const char* prefix, std::uint32_t code) {
    std::string out = std::string(prefix) + "'";
    // Zero has no entry in escape_of and would otherwise come out as \x0 with a number behind it.
    if (code == 0) {
        return out + "\\0'";
    }
    char numbers[48];
    if (const char* escape = escape_of(code, '\'')) {
        out += escape;
    } else if (printable(code)) {
        out += static_cast<char>(code);
    } else {
        // The escape already shows the hexadecimal value.
        std::snprintf(numbers, sizeof numbers, " (%u)", static_cast<unsigned>(code));
        return out + "\\x" + hex(code) + "'" + numbers;
    }
    // Codes 1 to 9 read the same in hexadecimal: shown once.
    if (code <= 9) {
        // Only 7, 8 and 9 get here, through their named escapes; 1 to 6 have already returned in
        // the \x form.
        std::snprintf(numbers, sizeof numbers, " (%u)", static_cast<unsigned>(code));
    } else {
        std::snprintf(numbers, sizeof numbers, " (%u, 0x%X)", static_cast<unsigned>(code),
                      static_cast<unsigned>(code));
    }
    return out + "'" + numbers;
}

std::string wide_text(const wchar_t* text, std::size_t size) { return units_text("L", text, size); }
std::string wide_text(const char16_t* text, std::size_t size) {
    return units_text("u", text, size);
}
std::string wide_text(const char32_t* text, std::size_t size) {
    return units_text("U", text, size);
}
std::string wide_text(const char8_t* text, std::size_t size) {
    return units_text("u8", text, size);
}
std::string wide_c_string_text(const wchar_t* text) { return c_units_text(text); }
std::string wide_c_string_text(const char16_t* text) { return c_units_text(text); }
std::string wide_c_string_text(const char32_t* text) { return c_units_text(text); }
std::string wide_c_string_text(const char8_t* text) { return c_units_text(text); }

std::string utf8_text(const wchar_t* text, std::size_t size) {
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        auto code = static_cast<std::uint32_t>(text[i]);
        // wchar_t is UTF-16 on Windows: a surrogate pair is one character.
        if (sizeof(wchar_t) == 2 && code >= 0xD800 && code < 0xDC00 && i + 1 < size) {
            const auto low = static_cast<std::uint32_t>(text[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600. The extra step of i then passes over the low half.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        append_utf8(out, code);
    }
    return out;
}

void stream_wide(std::ostream& os, const wchar_t* text) {
    // wcslen needs a real text, so null is answered first, and as "(null)" where the printed form
    // says NULL.
    if (text == nullptr) {
        os << "(null)";
        return;
    }
    os << utf8_text(text, std::wcslen(text));
}

std::string bytes_text(const unsigned char* bytes, std::size_t size) {
    // GoogleTest's form: pairs of bytes joined by '-', and of a large object only both ends.
    constexpr std::size_t threshold = 132;
    constexpr std::size_t chunk = 64;
    std::string out = std::to_string(size) + "-byte object <";
    const auto append = [&](std::size_t from, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (i != 0) {
                // The separator follows the offset in the object, not the count: a dash before an
                // odd offset, a space before an even one.
                out += (from + i) % 2 == 0 ? ' ' : '-';
            }
            char byte[4];
            std::snprintf(byte, sizeof byte, "%02X", static_cast<unsigned>(bytes[from + i]));
            out += byte;
        }
    };
    if (size < threshold) {
        append(0, size);
    } else {
        append(0, chunk);
        out += " ... ";
        // Rounded up to an even offset so that the tail starts on a whole pair. For 133 bytes this
        // is 70, leaving 63 bytes to show; for 132 it is 68, leaving 64.
        const std::size_t resume = (size - chunk + 1) / 2 * 2;
        append(resume, size - resume);
    }
    return out + ">";
}

std::string pointer_text(const void* pointer) {
    // What %p writes for null differs between platforms, so null gets a fixed text.
    if (pointer == nullptr) {
        return "NULL";
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%p", pointer);
    return buffer;
}

} // namespace testing::detail
