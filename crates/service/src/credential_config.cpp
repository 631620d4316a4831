#include "crates/service/src/credential_config.hpp"

#include <array>
#include <string_view>

namespace service {

namespace {

// The UTF-8 forms of the characters with the Unicode White_Space property.
constexpr std::array<std::string_view, 25> white_space = {
    "\x09",         "\x0A",         "\x0B",         "\x0C",         "\x0D",
    "\x20",         "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80",
    "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85",
    "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A",
    "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

// True when nothing is left once white space is trimmed from both ends, that is when the text
// is a sequence of white space characters. Matching whole UTF-8 forms from the start is the
// same as decoding: each form begins with a lead byte, so a match is never part of another
// character.
bool is_blank(std::string_view text) noexcept {
    while (!text.empty()) {
        bool matched = false;
        for (const std::string_view space : white_space) {
            if (text.starts_with(space)) {
                text.remove_prefix(space.size());
                matched = true;
                break;
            }
        }
        if (!matched) {
            return false;
        }
    }
    return true;
}

ValidationResult failure(std::string_view field, std::string_view message) {
    return std::unexpected(ConfigValidationError{std::string(field), std::string(message)});
}

} // namespace

ValidationResult CredentialConfig::validate_format_only() const {
    if (is_blank(secret_ref)) {
        return failure("secret_ref", "secret_ref is required");
    }
    // The scheme is compared as stored: a leading space or another letter case is an error.
    if (!secret_ref.starts_with("wincred:") && !secret_ref.starts_with("encfile:")) {
        return failure("secret_ref", "secret_ref must start with wincred: or encfile:");
    }
    if (!client_id_optional &&
        is_blank(client_id ? std::string_view(*client_id) : std::string_view())) {
        return failure("client_id", "github oauth client_id is required");
    }
    return {};
}

} // namespace service
