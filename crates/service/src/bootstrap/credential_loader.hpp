#pragma once

#include "crates/service/src/bootstrap/secret_backend.hpp"
#include "crates/service/src/credential_config.hpp"
#include "crates/service/src/secret_store_error.hpp"
#include "crates/service/src/security/encrypted_fallback_store.hpp"

#include <expected>
#include <string>
#include <utility>

namespace service::bootstrap {

// Turns a configuration into its secret: validate, ask the Windows role, and only when that
// role cannot be used ask the fallback store. Borrows both stores and must not outlive them;
// only reads them, so several threads may resolve at once while nobody sets the fallback.
template <SecretBackend Windows> struct CredentialLoader {
    const Windows& windows;
    const security::EncryptedFallbackStore& fallback;

    // The secret, or one line of text built from fixed words, the field name, the reference
    // and the stores' messages: never from a secret.
    [[nodiscard]] std::expected<std::string, std::string>
    resolve(const CredentialConfig& config) const {
        if (auto valid = config.validate_format_only(); !valid) {
            return std::unexpected("invalid " + valid.error().field + ": " + valid.error().message);
        }
        // The whole reference goes to the stores; its scheme does not choose one.
        const std::string& reference = config.secret_ref;
        auto secret = windows.get(reference);
        if (secret) {
            return std::move(*secret);
        }
        if (secret.error().kind != SecretStoreErrorKind::BackendUnavailable) {
            return std::unexpected("windows secret resolution failed for " + reference + ": " +
                                   secret.error().to_text());
        }
        // The unavailable store's own words are dropped: only the fallback's answer counts.
        auto fallback_secret = fallback.get(reference);
        if (fallback_secret) {
            return std::move(*fallback_secret);
        }
        return std::unexpected("fallback secret resolution failed for " + reference + ": " +
                               fallback_secret.error().to_text());
    }
};

template <SecretBackend Windows>
CredentialLoader(const Windows&, const security::EncryptedFallbackStore&)
    -> CredentialLoader<Windows>;

} // namespace service::bootstrap
