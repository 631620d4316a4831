// The four credential cases written as GoogleTest tests, with the same bodies as
// crates/service/tests/credential_config_tests.cpp: the baseline for the runner's start-up
// and per-case cost on the real suite.

#include "crates/service/src/bootstrap/credential_loader.hpp"
#include "crates/service/src/credential_config.hpp"
#include "crates/service/src/secret_store_error.hpp"
#include "crates/service/src/security/encrypted_fallback_store.hpp"
#include "crates/service/src/security/redaction.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using service::CredentialConfig;
using service::SecretStoreError;
using service::security::EncryptedFallbackStore;

// Checks redaction, format validation, a lookup that must fail, and a set followed by a get, each
// as a GoogleTest case with its own objects and no shared state. The mock takes the place of the
// loader's windows store as its template argument and offers just a const get. It has no way to
// add a value, so an available mock answers each reference with Missing and an unavailable one
// with BackendUnavailable.
class MockWindowsStore {
public:
    explicit MockWindowsStore(bool available) : available_(available) {}

    std::expected<std::string, SecretStoreError> get(std::string_view reference) const {
        if (!available_) {
            return std::unexpected(SecretStoreError{
                service::SecretStoreErrorKind::BackendUnavailable, "mock unavailable"});
        }
        // std::less<> in the map's type lets find take the string_view as it is, without building
        // a std::string.
        if (const auto found = values_.find(reference); found != values_.end()) {
            return found->second;
        }
        return std::unexpected(SecretStoreError{service::SecretStoreErrorKind::Missing, "missing"});
    }

private:
    std::map<std::string, std::string, std::less<>> values_;
    bool available_;
};

TEST(CredentialConfigTests, redacts_token_output) {
    const std::string redacted = service::security::redact_field("token", "zkqwv_864209753");
    // The field's name must stay readable while the digits of its value must be gone.
    ASSERT_TRUE(redacted.contains("token="));
    ASSERT_FALSE(redacted.contains("864209753"));
}

TEST(CredentialConfigTests, enforces_format_only_validation) {
    const CredentialConfig cfg{
        .client_id = "client-id",
        .extra_text = std::nullopt,
        .secret_ref = "wincred:github/oauth",
        .client_id_optional = false,
    };
    // Works on the config alone: no store or loader exists in this case, so the reference is never
    // looked up.
    ASSERT_TRUE(cfg.validate_format_only().is_ok());
}

TEST(CredentialConfigTests, reports_missing_secret_without_disclosure) {
    const MockWindowsStore windows(true);
    // Nothing is set in this store and the mock is empty too, so the reference has no value to
    // resolve to.
    const EncryptedFallbackStore fallback(0x2A);
    const CredentialConfig cfg{
        .client_id = std::nullopt,
        .extra_text = std::nullopt,
        .secret_ref = "encfile:shopify/token",
        .client_id_optional = true,
    };
    const service::bootstrap::CredentialLoader<MockWindowsStore> loader{
        .windows = windows,
        .fallback = fallback,
    };
    const std::string sample = "zkqwv_HIDDEN_THING";
    // The first and last three characters stay and the twelve between them become three asterisks,
    // so the result does not show the secret's length.
    const std::string expected = "zkq***ING";
    const auto resolved = loader.resolve(cfg);
    // A failed ASSERT leaves the test body, so error() below is read only when there is an error.
    ASSERT_FALSE(resolved.has_value()) << "missing secret must fail";
    const std::string& err = resolved.error();

    ASSERT_FALSE(err.contains(sample));
    ASSERT_EQ(service::security::redact_secret(sample), expected);
}

TEST(CredentialConfigTests, fallback_roundtrip) {
    EncryptedFallbackStore store(0x5C);
    const std::string reference = "encfile:shopify/token";
    const std::string token = "zkqwv_loopcheck";
    ASSERT_TRUE(store.set(reference, token).has_value()) << "set";
    const auto read_back = store.get(reference);
    // Must come before the comparison, which dereferences read_back and may do so only if it holds
    // a value.
    ASSERT_TRUE(read_back.has_value()) << "get";
    ASSERT_EQ(*read_back, token);
}

} // namespace
