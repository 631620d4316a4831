#include "test_runner/records/utf8.hpp"

namespace test_runner {

namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// Bytes of the maximal subpart of an ill-formed sequence at the start of bytes (at least 1).
std::size_t invalid_prefix_length(std::string_view bytes) {
    const Utf8Lead lead = utf8_lead(static_cast<unsigned char>(bytes[0]));
    return lead.length == 0 ? 1 : utf8_valid_prefix(bytes, lead);
}

// Length of the leading run of ASCII bytes.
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
