/*
 * Cuts a type's spelling out of a compiler-written function signature: it finds the marker before
 * the type, then scans forward with a bracket count so that nested brackets stay part of the name.
 */
#include "test_runner/gtest/type_name.hpp"

#include <string_view>

namespace testing::detail {

std::string type_from_signature(const char* signature) {
    const std::string_view text(signature);
    std::size_t start = std::string_view::npos;
    for (const std::string_view opening :
         {std::string_view("[with T = "), std::string_view("[T = ")}) {
        if (const auto at = text.find(opening); at != std::string_view::npos) {
            start = at + opening.size();
            break;
        }
    }
    if (start == std::string_view::npos) {
        return "<type>";
    }
    // The type ends at the first ';' or ']' outside its own brackets.
    int depth = 0;
    std::size_t end = start;
    // With "[T = int[3]]" the inner '[' raises the depth to 1 and its ']' lowers it to 0; the last
    // ']' then ends the name "int[3]".
    for (; end < text.size(); ++end) {
        const char c = text[end];
        if (c == '<' || c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if ((c == '>' || c == ')' || c == '}' || c == ']') && depth > 0) {
            --depth;
        } else if (depth == 0 && (c == ';' || c == ']')) {
            break;
        }
    }
    if (end == start) {
        return "<type>";
    }
    return std::string(text.substr(start, end - start));
}

} // namespace testing::detail
