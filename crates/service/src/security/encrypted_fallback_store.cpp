#include "crates/service/src/security/encrypted_fallback_store.hpp"

#include <utility>

namespace service::security {

// The same transform masks and unmasks. Working on bytes, not code points, keeps every value
// exact: a masked byte is one byte, never a two-byte character.
std::string EncryptedFallbackStore::mask(std::string_view bytes) const {
    std::string masked(bytes);
    for (char& byte : masked) {
        byte = static_cast<char>(static_cast<unsigned char>(byte) ^ key_);
    }
    return masked;
}

std::expected<void, SecretStoreError> EncryptedFallbackStore::set(std::string_view reference,
                                                                  std::string_view value) {
    values_.insert_or_assign(std::string(reference), mask(value));
    return {};
}

std::expected<std::string, SecretStoreError>
EncryptedFallbackStore::get(std::string_view reference) const {
    const auto entry = values_.find(reference);
    if (entry == values_.end()) {
        std::string message = "fallback secret not found: ";
        message += reference;
        return std::unexpected(SecretStoreError{SecretStoreErrorKind::Missing, std::move(message)});
    }
    return mask(entry->second);
}

std::optional<std::string> EncryptedFallbackStore::stored_form(std::string_view reference) const {
    const auto entry = values_.find(reference);
    if (entry == values_.end()) {
        return std::nullopt;
    }
    return entry->second;
}

} // namespace service::security
