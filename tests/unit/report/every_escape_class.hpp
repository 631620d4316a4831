#pragma once

// An output that holds every kind of byte the report encodings treat apart, again and again at
// shifting offsets, so that pieces of any small size end inside every one of them.

#include "tests/unit/support/recording_output.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace report_test {

inline std::string every_escape_class_output(std::size_t size) {
    static constexpr std::array<std::string_view, 26> classes = {
        "plain text ",
        "\"quoted\" and \\backslash\\ ",
        "\n",
        "\r\n",
        "\n\n\r\r",
        "\t",
        std::string_view("\x00\x01\x08\x0B\x0C\x1B\x1F\x7F", 8),
        "]]>",
        "]]]]>>",
        "<?xml?>",
        "&amp; <tag> 'apostrophe'",
        "\xC3\xA9",                 // two bytes
        "\xE2\x82\xAC",             // three bytes
        "\xF0\x9F\x98\x80",         // four bytes
        "\xEF\xBF\xBE\xEF\xBF\xBF", // U+FFFE, U+FFFF
        "\xEF\xBB\xBF",             // U+FEFF
        "\xFF\xFE",                 // never valid
        "\xC3",                     // truncated two-byte sequence
        "\xE2\x82",                 // truncated three-byte sequence
        "\xF0\x9F\x98",             // truncated four-byte sequence
        "\x80\x80\x80\x80\x80",     // stray continuation bytes, more than a sequence holds
        "\xC0\xAF",                 // overlong
        "\xED\xA0\x80",             // surrogate
        "\xF4\x90\x80\x80",         // beyond U+10FFFF
        "thread 'x' panicked at src/lib.rs:1:1:\nmessage\n",
        "x",
    };
    std::string out;
    out.reserve(size + 64);
    for (std::size_t i = 0; out.size() < size; ++i) {
        out += classes[i % classes.size()];
        // A plain run whose length changes, so that the classes meet piece ends at every offset.
        out.append(i % 7, 'a' + static_cast<char>(i % 26));
    }
    out.resize(size);
    return out;
}

// The piece sizes the tests encode in: down to a byte, and sizes that are prime, so that piece
// ends fall everywhere.
inline constexpr std::array<std::size_t, 7> small_piece_sizes = {1, 2, 3, 5, 17, 101, 4099};

// Keeps the size of the largest single write besides what RecordingOutput keeps.
class LargestWriteOutput : public test_support::RecordingOutput {
public:
    LargestWriteOutput() : RecordingOutput(false) {}

    test_runner::IoResult write(std::string_view bytes) override {
        largest = std::max(largest, bytes.size());
        return RecordingOutput::write(bytes);
    }

    std::size_t largest = 0;
};

} // namespace report_test
