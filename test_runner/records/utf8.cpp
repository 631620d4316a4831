#include "test_runner/records/utf8.hpp"

namespace test_runner {

namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// Bytes of the maximal subpart of an ill-formed sequence at the start of bytes (at least 1).
std::size_t invalid_prefix_length(std::string_view bytes) {
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    std::size_t expected = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        expected = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        expected = 3;
        low = b0 == 0xE0 ? 0xA0 : 0x80;
        high = b0 == 0xED ? 0x9F : 0xBF;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        expected = 4;
        low = b0 == 0xF0 ? 0x90 : 0x80;
        high = b0 == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 1;
    }
    std::size_t taken = 1;
    while (taken < expected && taken < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[taken]);
        if (b < (taken == 1 ? low : 0x80) || b > (taken == 1 ? high : 0xBF)) {
            break;
        }
        ++taken;
    }
    return taken;
}

// Length of the leading run of ASCII bytes, eight at a time where possible.
std::size_t ascii_run(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) {
        ++i;
    }
    return i;
}

} // namespace

bool is_valid_utf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t ascii = ascii_run(bytes);
        bytes.remove_prefix(ascii);
        if (bytes.empty()) {
            break;
        }
        const std::size_t length = utf8_sequence_length(bytes);
        if (length == 0) {
            return false;
        }
        bytes.remove_prefix(length);
    }
    return true;
}

std::string decode_utf8_lossy(std::string_view bytes) {
    if (is_valid_utf8(bytes)) {
        return std::string(bytes);
    }
    std::string text;
    text.reserve(bytes.size() + 16);
    while (!bytes.empty()) {
        const std::size_t ascii = ascii_run(bytes);
        text.append(bytes.substr(0, ascii));
        bytes.remove_prefix(ascii);
        if (bytes.empty()) {
            break;
        }
        if (const std::size_t length = utf8_sequence_length(bytes); length != 0) {
            text.append(bytes.substr(0, length));
            bytes.remove_prefix(length);
        } else {
            text.append(replacement_character);
            bytes.remove_prefix(invalid_prefix_length(bytes));
        }
    }
    return text;
}

} // namespace test_runner
