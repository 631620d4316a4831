#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace test_runner {

// What a lead byte announces: the sequence length (0 for a byte that cannot start one) and the
// range that the second byte must lie in (later bytes lie in 0x80..0xBF).
struct Utf8Lead {
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

constexpr Utf8Lead utf8_lead(unsigned char b0) {
    if (b0 < 0x80) {
        return {1, 0x80, 0xBF};
    }
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        return {2, 0x80, 0xBF};
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        return {3, static_cast<unsigned char>(b0 == 0xE0 ? 0xA0 : 0x80),
                static_cast<unsigned char>(b0 == 0xED ? 0x9F : 0xBF)};
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        return {4, static_cast<unsigned char>(b0 == 0xF0 ? 0x90 : 0x80),
                static_cast<unsigned char>(b0 == 0xF4 ? 0x8F : 0xBF)};
    }
    return {};
}

// How many bytes from the start of bytes continue the sequence that bytes[0] leads, up to its
// announced length: the whole sequence when it is well formed, else its maximal valid prefix.
constexpr std::size_t utf8_valid_prefix(std::string_view bytes, const Utf8Lead& lead) {
    std::size_t taken = 1;
    while (taken < lead.length && taken < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[taken]);
        if (b < (taken == 1 ? lead.low : 0x80) || b > (taken == 1 ? lead.high : 0xBF)) {
            break;
        }
        ++taken;
    }
    return taken;
}

// Length of the well-formed UTF-8 sequence at the start of bytes, or 0 when it is not one.
constexpr std::size_t utf8_sequence_length(std::string_view bytes) {
    if (bytes.empty()) {
        return 0;
    }
    const Utf8Lead lead = utf8_lead(static_cast<unsigned char>(bytes[0]));
    if (lead.length == 0) {
        return 0;
    }
    return utf8_valid_prefix(bytes, lead) == lead.length ? lead.length : 0;
}

// Length of the maximal subpart of the ill-formed sequence at the start of bytes (at least 1):
// what one U+FFFD replaces. bytes must not be empty nor start with a well-formed sequence.
constexpr std::size_t utf8_invalid_subpart_length(std::string_view bytes) {
    const Utf8Lead lead = utf8_lead(static_cast<unsigned char>(bytes[0]));
    return lead.length == 0 ? 1 : utf8_valid_prefix(bytes, lead);
}

// Length of the longest prefix of bytes that is well-formed UTF-8.
std::size_t utf8_valid_run_length(std::string_view bytes);

// True when every byte belongs to a well-formed UTF-8 sequence.
bool is_valid_utf8(std::string_view bytes);

// The bytes with every maximal invalid subpart replaced by U+FFFD, as Unicode recommends.
std::string decode_utf8_lossy(std::string_view bytes);

// The same, appended to text.
void append_utf8_lossy(std::string& text, std::string_view bytes);

// Appends the UTF-8 encoding of a Unicode scalar value.
inline void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace test_runner
