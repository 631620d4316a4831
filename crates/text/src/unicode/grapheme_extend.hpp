#pragma once

// The code points whose Unicode property Grapheme_Extend is set: the marks that attach to the
// character before them. Quoted forms escape them, so that a mark never merges with the quote
// or the escape in front of it and stays visible.

#include <span>
#include <string_view>

namespace text::unicode {

struct CodePointRange {
    char32_t first;
    char32_t last; // included
};

// True when the code point has the Grapheme_Extend property.
bool is_grapheme_extend(char32_t c);

// The property's ranges, sorted, disjoint and not adjacent.
std::span<const CodePointRange> grapheme_extend_ranges();

// The Unicode version the table was generated from.
std::string_view grapheme_extend_version();

} // namespace text::unicode
