#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace e2e {

// The bytes of a compiled terminfo entry in the legacy format: the names ("name|description"),
// no booleans, the numbers given (0xFFFF for an absent one) and the strings given by their
// index in the standard order ("cr" is 2, "sgr0" 39...).
std::string
compiled_terminfo_entry(std::string_view names, const std::vector<std::uint16_t>& numbers,
                        std::initializer_list<std::pair<std::size_t, std::string_view>> strings);

} // namespace e2e
