/*
 * Shortens a secret to its first and last few bytes around a fixed mask, or hides a short one
 * entirely, and can put a field name before the result.
 */
#include "crates/service/src/security/redaction.hpp"

#include <cstddef>

namespace service::security {

namespace {

constexpr std::size_t shown_bytes = 3;
// At 7 bytes, 3 + 3 shown bytes still leave one hidden, and the ends cannot overlap.
constexpr std::size_t shortest_partly_shown = 7;

// A UTF-8 continuation byte never starts a character.
constexpr bool is_continuation(char byte) noexcept {
    return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u;
}

} // namespace

std::string redact_secret(std::string_view value) {
    const std::size_t n = value.size();
    if (n < shortest_partly_shown) {
        return "***REDACTED***";
    }
    std::size_t head_end = shown_bytes;
    // value[head_end] is the first byte left out; if it continues a character, the cut moves back
    // to that character's start. For 'a', 'b', 0xC3, 0xA9, head_end drops from 3 to 2.
    while (head_end > 0 && is_continuation(value[head_end])) {
        --head_end;
    }
    std::size_t tail_start = n - shown_bytes;
    while (tail_start < n && is_continuation(value[tail_start])) {
        ++tail_start;
    }
    std::string masked;
    masked.reserve(head_end + 3 + (n - tail_start));
    masked.append(value.substr(0, head_end));
    masked += "***";
    masked.append(value.substr(tail_start));
    return masked;
}

std::string redact_field(std::string_view name, std::string_view value) {
    const std::string masked = redact_secret(value);
    std::string field;
    field.reserve(name.size() + 1 + masked.size());
    field.append(name);
    field += '=';
    field += masked;
    return field;
}

} // namespace service::security
