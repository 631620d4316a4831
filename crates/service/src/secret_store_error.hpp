#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace service {

// What went wrong in a secret store. The values 0 to 3 follow the declaration order.
enum class SecretStoreErrorKind : std::uint8_t {
    Missing,            // the store works but holds nothing under the reference
    BackendUnavailable, // the store itself cannot be used; the only kind that allows a fallback
    InvalidReference,   // the store cannot accept the reference
    WriteFailed,        // the store failed to store a secret
};

// The lower-case name used in error texts, e.g. "backend_unavailable".
std::string_view display_name(SecretStoreErrorKind kind) noexcept;

// The enumerator's own name, e.g. "BackendUnavailable", used by the debug form.
std::string_view enumerator_name(SecretStoreErrorKind kind) noexcept;

// The error record of every secret store. Plain data: it owns its message and may be moved
// between threads. The message is in the store's words and never holds a secret value.
struct SecretStoreError {
    SecretStoreErrorKind kind = SecretStoreErrorKind::Missing;
    std::string message{};

    // Display name, ": ", message; e.g. "missing: missing".
    std::string to_text() const;

    // SecretStoreError { kind: Missing, message: "missing" }
    std::string debug_form() const;

    bool operator==(const SecretStoreError&) const = default;
};

// The text between double quotes, escaped so that every byte of it can be seen:
//   - backslash before '"' and '\\'; \t \r \n \0 for tab, carriage return, line feed and NUL;
//   - \u{hex} (lower case, no leading zeros) for the other non-printable characters: C0 and C1
//     controls, DEL, format characters (U+00AD, U+061C, U+180E, U+200B-U+200F, U+2028-U+202E,
//     U+2060-U+206F, U+FEFF, U+FFF9-U+FFFB, U+E0000-U+E007F) and the noncharacters U+FFFE and
//     U+FFFF;
//   - \u{hex} for combining marks, so that none attaches itself to the quote or a neighbour:
//     U+0300-U+036F, U+1AB0-U+1AFF, U+1DC0-U+1DFF, U+20D0-U+20FF, U+FE20-U+FE2F;
//   - \x{hh} for each byte that is not part of well-formed UTF-8.
// Every other character is copied as it is.
std::string quoted_debug(std::string_view text);

// Found by argument-dependent lookup, so that checks show errors in their debug form.
std::string debug_repr(const SecretStoreError& error);
std::string debug_repr(SecretStoreErrorKind kind);

} // namespace service
