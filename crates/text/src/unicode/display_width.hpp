#pragma once

// How many columns of a terminal a code point takes: two for the East Asian Wide and Fullwidth
// ones (CJK, most emoji), none for the marks that attach to the character before them and the
// invisible joiners, one for every other printable one.

#include "crates/text/src/unicode/grapheme_extend.hpp"

#include <span>
#include <string_view>

namespace text::unicode {

// True when the code point's East_Asian_Width is Wide or Fullwidth.
bool is_wide(char32_t c);

// 0, 1 or 2; control characters take none (they are never shown as they are).
unsigned display_width(char32_t c);

// The wide ranges, sorted, disjoint and not adjacent.
std::span<const CodePointRange> wide_ranges();

// The Unicode version the table was generated from.
std::string_view wide_version();

} // namespace text::unicode
