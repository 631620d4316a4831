#pragma once

#include <string>
#include <string_view>

namespace test_runner {

// The quoted form of a text: between double quotes, with backslash escapes for quotes,
// backslashes, control characters, combining marks (Grapheme_Extend) and invalid bytes.
std::string quoted(std::string_view text);

} // namespace test_runner
