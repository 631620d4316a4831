// The credential layer's suite. The registry's spans point at the case identifiers below:
// keep their lines and columns when editing (a unit test checks them against this source).

#include "crates/service/src/bootstrap/credential_loader.hpp"
#include "crates/service/src/credential_config.hpp"
#include "crates/service/src/secret_store_error.hpp"
#include "crates/service/src/security/encrypted_fallback_store.hpp"
#include "crates/service/src/security/redaction.hpp"
#include "test_runner/checks/checks.hpp"
#include "test_runner/run/registration.hpp"

#include <map>
#include <string>

// Failed checks show store errors in their debug form (service::debug_repr, found by
// argument-dependent lookup) and texts in their quoted form, which for the ASCII samples
// below is the quoted debug form of the store error record.
using service::debug_repr;

#define TC(name) void name() // a case body, called through the registry below

namespace {

using service::CredentialConfig;
using service::SecretStoreError;
using service::security::EncryptedFallbackStore;

// Stands in for the Windows credential store: answers from memory, or not at all.
class MockWindowsStore {
public:
    explicit MockWindowsStore(bool available) : available_(available) {}

    std::expected<std::string, SecretStoreError> get(std::string_view reference) const {
        if (!available_) {
            return std::unexpected(SecretStoreError{
                service::SecretStoreErrorKind::BackendUnavailable, "mock unavailable"});
        }
        if (const auto found = values_.find(reference); found != values_.end()) {
            return found->second;
        }
        return std::unexpected(SecretStoreError{service::SecretStoreErrorKind::Missing, "missing"});
    }

private:
    std::map<std::string, std::string, std::less<>> values_;
    bool available_;
};

// Rendering a token as a named field keeps the name and hides the token's body.
TC(credential_config_tests_redacts_token_output) {
    const std::string redacted = service::security::redact_field("token", "zkqwv_864209753");
    TR_ASSERT(redacted.contains("token="));
    TR_ASSERT(!redacted.contains("864209753"));
}

// A well-formed GitHub OAuth configuration passes the format-only validation.
TC(credential_config_tests_enforces_format_only_validation) {
    const CredentialConfig cfg{
        .client_id = "client-id",
        .extra_text = std::nullopt,
        .secret_ref = "wincred:github/oauth",
        .client_id_optional = false,
    };
    TR_ASSERT(cfg.validate_format_only().is_ok());
}

// A Windows store that answers but holds nothing fails the resolution without disclosure.
TC(credential_config_tests_reports_missing_secret_without_disclosure) {
    const MockWindowsStore windows(true);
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
    const std::string expected = "zkq***ING";
    const std::string err = TR_EXPECT_ERR(loader.resolve(cfg), "missing secret must fail");

    TR_ASSERT(!err.contains(sample));
    TR_ASSERT_EQ(service::security::redact_secret(sample), expected);
}

// A secret written to the fallback store reads back unchanged.
TC(credential_config_tests_fallback_roundtrip) {
    EncryptedFallbackStore store(0x5C);
    const std::string reference = "encfile:shopify/token";
    const std::string token = "zkqwv_loopcheck";
    TR_EXPECT_OK(store.set(reference, token), "set");
    const std::string secret_read_back_from_store = TR_EXPECT_OK(store.get(reference), "get");
    TR_ASSERT_EQ(secret_read_back_from_store, token);
}

template <void (*Body)()> test_runner::CaseReturn entry() {
    Body();
    return {};
}

constexpr std::string_view source_path = "crates\\service\\tests\\credential_config_tests.cpp";

constexpr test_runner::TestDescriptor describe(std::string_view name, std::uint64_t line,
                                               test_runner::CaseEntry case_entry) {
    return test_runner::TestDescriptor{
        .name = name,
        .ignore = false,
        .ignore_message = std::nullopt,
        .source_path = source_path,
        .start_line = line,
        .start_col = 4,
        .end_line = line,
        .end_col = 4 + name.size(),
        .should_panic = test_runner::PanicExpectation::not_expected(),
        .expect_compile_failure = false,
        .compile_only = false,
        .case_kind = test_runner::CaseKind::Integration,
        .entry = case_entry,
    };
}

// Ordered by name, as the runner lists and starts them.
constexpr test_runner::TestDescriptor registry[] = {
    describe("credential_config_tests_enforces_format_only_validation", 57,
             &entry<&credential_config_tests_enforces_format_only_validation>),
    describe("credential_config_tests_fallback_roundtrip", 90,
             &entry<&credential_config_tests_fallback_roundtrip>),
    describe("credential_config_tests_redacts_token_output", 50,
             &entry<&credential_config_tests_redacts_token_output>),
    describe("credential_config_tests_reports_missing_secret_without_disclosure", 68,
             &entry<&credential_config_tests_reports_missing_secret_without_disclosure>),
};

} // namespace

int main() { return test_runner::run_main(registry); }
