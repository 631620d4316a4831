/*
 * Turns secret store errors into text in two forms: a short line made of name and message, and a
 * debug form whose message is quoted and escaped. The debug path walks the message from the front:
 * each step decodes one UTF-8 sequence, writes it plainly or as an escape, and drops the bytes it
 * consumed, so the loop ends for any input. Bytes that do not decode are escaped one at a time. No
 * state is kept between calls.
 */
#include "crates/service/src/secret_store_error.hpp"

#include "crates/text/src/unicode/grapheme_extend.hpp"

#include <cstddef>

namespace service {

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

// The code point of the well-formed UTF-8 sequence at the start of bytes and its length in
// bytes; length 0 when the first byte does not start one (overlong forms, surrogates and
// values above U+10FFFF are not well formed).
struct Decoded {
    char32_t code_point;
    std::size_t length;
};

// Reads bytes[0] unconditionally, so the caller must pass a non-empty view; quoted_debug does so
// through its loop condition.
Decoded decode_first(std::string_view bytes) noexcept {
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    if (b0 < 0x80) {
        return {b0, 1};
    }
    std::size_t length = 0;
    // These bounds apply to the second byte only. Narrowing them per lead byte rejects bad
    // sequences before any value is built: 0xE0 0x80 would be overlong, 0xED 0xA0 a surrogate,
    // 0xF4 0x90 above U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t value = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        value = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        value = b0 & 0x0Fu;
        low = b0 == 0xE0 ? 0xA0 : 0x80;
        high = b0 == 0xED ? 0x9F : 0xBF;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        value = b0 & 0x07u;
        low = b0 == 0xF0 ? 0x90 : 0x80;
        high = b0 == 0xF4 ? 0x8F : 0xBF;
    } else {
        // Lead bytes 0x80 to 0xC1 and 0xF5 to 0xFF end here: continuation bytes, leads that could
        // only be overlong, and leads beyond the Unicode range.
        return {0, 0};
    }
    if (bytes.size() < length) {
        return {0, 0};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) {
            return {0, 0};
        }
        // Each continuation byte adds six bits: 0xE2 0x82 0xAC gives 0x2, then 0x82, then 0x20AC.
        value = (value << 6) | (b & 0x3Fu);
    }
    return {value, length};
}

constexpr bool in(char32_t c, char32_t first, char32_t last) noexcept {
    return c >= first && c <= last;
}

// Characters that would be invisible, would move or reorder the text around them, or would
// attach themselves to a neighbour (every Grapheme_Extend code point).
bool needs_code_point_escape(char32_t c) noexcept {
    return c < 0x20 || in(c, 0x7F, 0x9F) || c == 0xAD || c == 0x61C || c == 0x180E ||
           in(c, 0x200B, 0x200F) || in(c, 0x2028, 0x202E) || in(c, 0x2060, 0x206F) || c == 0xFEFF ||
           in(c, 0xFFF9, 0xFFFB) || in(c, 0xFFFE, 0xFFFF) || in(c, 0xE0000, 0xE007F) ||
           ::text::unicode::is_grapheme_extend(c);
}

void append_code_point_escape(std::string& out, char32_t c) {
    char digits[8];
    std::size_t count = 0;
    do {
        digits[count++] = hex_digits[c & 0xFu];
        c >>= 4;
    } while (c != 0);
    out += "\\u{";
    while (count > 0) {
        out += digits[--count];
    }
    out += '}';
}

void append_byte_escape(std::string& out, unsigned char byte) {
    out += "\\x{";
    out += hex_digits[byte >> 4];
    out += hex_digits[byte & 0xFu];
    out += '}';
}

} // namespace

std::string_view display_name(SecretStoreErrorKind kind) noexcept {
    switch (kind) {
    case SecretStoreErrorKind::Missing:
        return "missing";
    case SecretStoreErrorKind::BackendUnavailable:
        return "backend_unavailable";
    case SecretStoreErrorKind::InvalidReference:
        return "invalid_reference";
    case SecretStoreErrorKind::WriteFailed:
        return "write_failed";
    }
    // Reached only by a value outside the four enumerators, for instance one made by a cast.
    return "unknown";
}

std::string_view enumerator_name(SecretStoreErrorKind kind) noexcept {
    switch (kind) {
    case SecretStoreErrorKind::Missing:
        return "Missing";
    case SecretStoreErrorKind::BackendUnavailable:
        return "BackendUnavailable";
    case SecretStoreErrorKind::InvalidReference:
        return "InvalidReference";
    case SecretStoreErrorKind::WriteFailed:
        return "WriteFailed";
    }
    return "Unknown";
}

std::string SecretStoreError::to_text() const {
    std::string text(display_name(kind));
    text += ": ";
    text += message;
    return text;
}

std::string SecretStoreError::debug_form() const {
    std::string text = "SecretStoreError { kind: ";
    text += enumerator_name(kind);
    text += ", message: ";
    text += quoted_debug(message);
    text += " }";
    return text;
}

std::string quoted_debug(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    while (!text.empty()) {
        const Decoded decoded = decode_first(text);
        if (decoded.length == 0) {
            append_byte_escape(out, static_cast<unsigned char>(text[0]));
            // Dropping one byte, not the length the lead byte promised, lets decoding resume at
            // the next byte: 0xE2 0x82 'A' becomes \x{e2}\x{82}A, and the valid 'A' is kept.
            text.remove_prefix(1);
            continue;
        }
        const char32_t c = decoded.code_point;
        switch (c) {
        case U'"':
            out += "\\\"";
            break;
        case U'\\':
            out += "\\\\";
            break;
        case U'\t':
            out += "\\t";
            break;
        case U'\r':
            out += "\\r";
            break;
        case U'\n':
            out += "\\n";
            break;
        case U'\0':
            out += "\\0";
            break;
        default:
            if (needs_code_point_escape(c)) {
                append_code_point_escape(out, c);
            } else {
                out.append(text.substr(0, decoded.length));
            }
        }
        text.remove_prefix(decoded.length);
    }
    out += '"';
    return out;
}

std::string debug_repr(const SecretStoreError& error) { return error.debug_form(); }

std::string debug_repr(SecretStoreErrorKind kind) { return std::string(enumerator_name(kind)); }

} // namespace service
