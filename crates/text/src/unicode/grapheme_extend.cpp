#include "crates/text/src/unicode/grapheme_extend.hpp"

#include <algorithm>

namespace text::unicode {

bool is_grapheme_extend(char32_t c) {
    const auto ranges = grapheme_extend_ranges();
    // The first range that ends at or after c is the only one that can hold it.
    const auto found = std::lower_bound(
        ranges.begin(), ranges.end(), c,
        [](const CodePointRange& range, char32_t point) { return range.last < point; });
    return found != ranges.end() && found->first <= c;
}

} // namespace text::unicode
