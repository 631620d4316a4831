/*
 * Measures how far bytes are well-formed UTF-8 and builds the lossy decoder on that: it alternates
 * between copying a valid run and replacing one bad subpart.
 */
#include "test_runner/records/utf8.hpp"

#include "test_runner/records/byte_scan.hpp"

namespace test_runner {

namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

using NonAscii = scan::ByteSet<0>;

} // namespace

std::size_t utf8_valid_run_length(std::string_view bytes) {
    std::size_t i = 0;
    while (true) {
        i = scan::find<NonAscii>(bytes.data(), i, bytes.size());
        if (i == bytes.size()) {
            return i;
        }
        // Also 0 for a sequence cut short by the end of bytes, so the run stops before its lead
        // byte.
        const std::size_t length = utf8_sequence_length(bytes.substr(i));
        if (length == 0) {
            return i;
        }
        i += length;
    }
}

bool is_valid_utf8(std::string_view bytes) { return utf8_valid_run_length(bytes) == bytes.size(); }

std::string decode_utf8_lossy(std::string_view bytes) {
    std::string text;
    append_utf8_lossy(text, bytes);
    return text;
}

void append_utf8_lossy(std::string& text, std::string_view bytes) {
    std::size_t valid = utf8_valid_run_length(bytes);
    if (valid == bytes.size()) {
        text.append(bytes);
        return;
    }
    text.reserve(text.size() + bytes.size() + 16);
    while (true) {
        text.append(bytes.substr(0, valid));
        bytes.remove_prefix(valid);
        if (bytes.empty()) {
            break;
        }
        text.append(replacement_character);
        // Takes at least one byte, so the loop ends: E2 82 41 loses E2 82 to one replacement, and
        // 41 starts the next run.
        bytes.remove_prefix(utf8_invalid_subpart_length(bytes));
        valid = utf8_valid_run_length(bytes);
    }
}

} // namespace test_runner
