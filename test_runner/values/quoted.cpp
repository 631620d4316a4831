/*
 * Writes a byte string in its quoted form in one pass. Each round takes either one UTF-8 sequence,
 * decoded to its scalar value to choose between an escape and the original bytes, or a single byte
 * that begins no valid sequence. The input therefore need not be valid UTF-8.
 */
#include "test_runner/values/quoted.hpp"

#include "crates/text/src/unicode/grapheme_extend.hpp"
#include "test_runner/records/utf8.hpp"

namespace test_runner {

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

// Appends lowercase hex without leading zeros. Digits come out lowest first, so each goes in at
// the front: 0x301 gives 1, 0, 3 and reads "301". The do loop makes zero print as "0" instead of
// nothing.
void append_hex(std::string& out, std::uint32_t value) {
    std::string digits;
    do {
        digits.insert(digits.begin(), hex_digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    out += digits;
}

// Needs a complete, valid sequence, since neither the length nor the continuation bytes are
// checked here.
std::uint32_t decode_scalar(std::string_view sequence) {
    const auto b0 = static_cast<unsigned char>(sequence[0]);
    if (sequence.size() == 1) {
        return b0;
    }
    // The mask drops the length bits of the lead byte: for two bytes 0xFF >> 3 is 0x1F. So C3 A9
    // starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
    std::uint32_t value = b0 & (0xFF >> (sequence.size() + 1));
    for (std::size_t i = 1; i < sequence.size(); ++i) {
        value = (value << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3F);
    }
    return value;
}

} // namespace

std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    while (!text.empty()) {
        const std::size_t length = utf8_sequence_length(text);
        // Zero means no valid sequence starts here. Only one byte is consumed, so the next byte
        // gets its own chance to start a sequence.
        if (length == 0) {
            out += "\\x";
            const auto byte = static_cast<unsigned char>(text[0]);
            out += hex_digits[byte >> 4];
            out += hex_digits[byte & 0xF];
            text.remove_prefix(1);
            continue;
        }
        const std::uint32_t c = decode_scalar(text.substr(0, length));
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case 0:
            out += "\\0";
            break;
        default:
            // A combining mark would attach itself to the quote or escape before it.
            if (c < 0x20 || (c >= 0x7F && c < 0xA0) || ::text::unicode::is_grapheme_extend(c)) {
                out += "\\u{";
                append_hex(out, c);
                out += '}';
            } else {
                out.append(text.substr(0, length));
            }
        }
        text.remove_prefix(length);
    }
    out += '"';
    return out;
}

} // namespace test_runner
