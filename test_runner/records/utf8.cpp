#include "test_runner/records/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace test_runner {

namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// Bytes of the maximal subpart of an ill-formed sequence at the start of bytes (at least 1).
std::size_t invalid_prefix_length(std::string_view bytes) {
    const Utf8Lead lead = utf8_lead(static_cast<unsigned char>(bytes[0]));
    return lead.length == 0 ? 1 : utf8_valid_prefix(bytes, lead);
}

// Length of the leading run of ASCII bytes, eight at a time while no byte has its high bit.
std::size_t ascii_run(std::string_view bytes) {
    std::size_t i = 0;
    while (i + 8 <= bytes.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i, 8);
        if ((word & 0x8080808080808080ULL) != 0) {
            break;
        }
        i += 8;
    }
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
    std::string text;
    append_utf8_lossy(text, bytes);
    return text;
}

void append_utf8_lossy(std::string& text, std::string_view bytes) {
    if (is_valid_utf8(bytes)) {
        text.append(bytes);
        return;
    }
    text.reserve(text.size() + bytes.size() + 16);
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
}

} // namespace test_runner
