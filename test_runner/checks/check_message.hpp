#pragma once

// The optional trailing arguments of a check, written on a line after its standard message:
// texts (and single characters) as they are, a null C string as nullptr, every other value
// as debug_text shows it. TR_ASSERT_EQ(parse(row.text), row.want, "row ", i) adds "row 3".

#include "test_runner/values/debug_text.hpp"

#include <string>
#include <string_view>

namespace test_runner::detail {

template <class T> void append_message_part(std::string& out, const T& part) {
    if constexpr (CharPointer<T>) {
        out += part == nullptr ? std::string_view("nullptr") : std::string_view(part);
    } else if constexpr (Text<T>) {
        out += std::string_view(part);
    } else if constexpr (std::is_same_v<T, char>) {
        out += part;
    } else {
        out += debug_text(part);
    }
}

// The standard message, a line feed and the parts.
template <class... Parts>
std::string with_message_parts(std::string message, const Parts&... parts) {
    message += '\n';
    (append_message_part(message, parts), ...);
    return message;
}

} // namespace test_runner::detail
