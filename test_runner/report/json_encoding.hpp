#pragma once

#include "test_runner/records/durations.hpp"

#include <cstdint>
#include <string>
#include <string_view>

// Value encodings of the JSON event stream.
namespace test_runner::report::json {

// Appends text as the inside of a JSON string (no quotes). Invalid UTF-8 becomes U+FFFD; the
// double quote, the backslash, every byte below 0x20 and 0x7F are escaped; every other byte,
// multi-byte sequences included, is copied unchanged. Linear in the size of the text.
void append_escaped(std::string& out, std::string_view text);
// The most bytes append_escaped writes for one byte of text ("\u00XX").
inline constexpr std::size_t max_escape_growth = 6;

// Appends a duration as seconds: the shortest decimal that reads back to the same double,
// never with an exponent and without a fraction when whole ("0.5", "2", "0.0000001").
void append_seconds(std::string& out, Duration duration);

// Appends an unsigned integer in decimal.
void append_unsigned(std::string& out, std::uint64_t value);

} // namespace test_runner::report::json
