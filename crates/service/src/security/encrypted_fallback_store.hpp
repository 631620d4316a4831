#pragma once

#include "crates/service/src/secret_store_error.hpp"

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace service::security {

// The in-memory secret store the credential loader falls back to. Each secret is kept masked:
// every byte is stored exclusive-or the key, so get returns exactly the bytes that set stored,
// whatever they are and whatever the key. The mask only keeps secrets out of plain sight in
// memory; it is no encryption. A key of 0 stores the clear value.
//
// References are opaque, compared byte for byte. No lock: set needs exclusive access, any
// number of get calls may run at once while no set runs.
class EncryptedFallbackStore {
public:
    explicit EncryptedFallbackStore(std::uint8_t key) noexcept : key_(key) {}

    // Stores the masked value under the reference, replacing any earlier one. Never fails.
    std::expected<void, SecretStoreError> set(std::string_view reference, std::string_view value);

    // The value stored under the reference, or Missing with
    // "fallback secret not found: " + reference.
    [[nodiscard]] std::expected<std::string, SecretStoreError>
    get(std::string_view reference) const;

    // The masked bytes held for the reference, for inspection; never unmasks.
    [[nodiscard]] std::optional<std::string> stored_form(std::string_view reference) const;

private:
    std::string mask(std::string_view bytes) const;

    std::map<std::string, std::string, std::less<>> values_;
    std::uint8_t key_;
};

} // namespace service::security
