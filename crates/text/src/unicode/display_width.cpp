#include "crates/text/src/unicode/display_width.hpp"

#include <algorithm>

namespace text::unicode {

bool is_wide(char32_t c) {
    const auto ranges = wide_ranges();
    const auto after = std::upper_bound(
        ranges.begin(), ranges.end(), c,
        [](char32_t value, const CodePointRange& range) { return value < range.first; });
    return after != ranges.begin() && c <= std::prev(after)->last;
}

unsigned display_width(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
        return 0;
    }
    // The zero-width space, non-joiner, joiner and direction marks, the word joiner and the
    // byte order mark.
    if ((c >= 0x200B && c <= 0x200F) || c == 0x2060 || c == 0xFEFF || is_grapheme_extend(c)) {
        return 0;
    }
    return is_wide(c) ? 2 : 1;
}

} // namespace text::unicode
