/*
 * Checks the order in which a CredentialLoader decides: the configuration first, then the Windows
 * role, and the fallback only when the Windows error kind is BackendUnavailable. The tests pair a
 * Windows role that gives a fixed answer with a real EncryptedFallbackStore, pass both to a loader
 * and compare the value or the exact error text that resolve gives back. The two roles hold
 * different secrets, so a returned value tells which one answered, while the call counter tells
 * whether Windows was asked at all. Both roles are declared before the loader and so outlive it.
 */
#include "crates/service/src/bootstrap/credential_loader.hpp"

#include <gtest/gtest.h>

#include <expected>
#include <string>
#include <string_view>

namespace {

using service::CredentialConfig;
using service::SecretStoreError;
using service::SecretStoreErrorKind;
using service::bootstrap::CredentialLoader;
using service::bootstrap::SecretBackend;
using service::security::EncryptedFallbackStore;

constexpr std::string_view windows_secret = "windows-secret-value";
constexpr std::string_view fallback_secret = "fallback-secret-value";
// Deliberately unlike the wording of the loader and the fallback, so that finding it in a result
// can only mean that the Windows message was carried over.
constexpr std::string_view windows_message = "windows-store-private-words";

// A Windows role with a fixed answer that records how it was asked.
struct RecordingBackend {
    std::expected<std::string, SecretStoreError> answer;
    // Mutable because get is const and the tests hold the backend as a const object. The tests
    // read the count from their own object, so it would stay 0 if the loader worked on a copy.
    mutable int calls = 0;
    mutable std::string last_reference{};

    std::expected<std::string, SecretStoreError> get(std::string_view reference) const {
        ++calls;
        // Copies the bytes into a string, so the recorded reference stays readable after the view
        // passed by the loader has ended.
        last_reference = reference;
        return answer;
    }
};

static_assert(SecretBackend<RecordingBackend>);
static_assert(SecretBackend<EncryptedFallbackStore>);
// The negative case shows that the concept really demands something; a concept that accepted every
// type would pass the two checks above.
static_assert(!SecretBackend<int>);

RecordingBackend holding_secret() {
    return RecordingBackend{.answer = std::string(windows_secret)};
}

RecordingBackend failing_with(SecretStoreErrorKind kind, std::string_view message) {
    return RecordingBackend{.answer =
                                std::unexpected(SecretStoreError{kind, std::string(message)})};
}

CredentialConfig config_for(std::string secret_ref) {
    // The members are given by position, so a change in their order in CredentialConfig must be
    // followed here and in the table of invalid configurations. The client id is always present,
    // which leaves secret_ref as the only part that varies.
    return CredentialConfig{"client-id", std::nullopt, std::move(secret_ref), false};
}

// A fallback that holds its own secret under the reference: if the loader asked it when it must
// not, the result would show that secret.
EncryptedFallbackStore fallback_holding(std::string_view reference) {
    EncryptedFallbackStore store(0x33);
    // ADD_FAILURE is used because the ASSERT macros return without a value and do not compile in a
    // function that returns a store. The test goes on after it, but is already marked as failed.
    if (!store.set(reference, fallback_secret)) {
        ADD_FAILURE() << "fallback set failed";
    }
    return store;
}

TEST(CredentialLoader, InvalidConfigurationIsReportedBeforeAnyStore) {
    struct Case {
        CredentialConfig config;
        std::string_view error;
    };
    // Each row breaks one member only: the first three have a good client id, the last two a good
    // secret_ref. Which error wins when both are wrong is therefore not fixed by this table.
    const Case cases[] = {
        {{"client-id", std::nullopt, "   ", false}, "invalid secret_ref: secret_ref is required"},
        {{"client-id", std::nullopt, "", false}, "invalid secret_ref: secret_ref is required"},
        {{"client-id", std::nullopt, "vault:x", false},
         "invalid secret_ref: secret_ref must start with wincred: or encfile:"},
        {{std::nullopt, std::nullopt, "encfile:shopify/token", false},
         "invalid client_id: github oauth client_id is required"},
        {{" ", std::nullopt, "wincred:github/oauth", false},
         "invalid client_id: github oauth client_id is required"},
    };
    for (const Case& c : cases) {
        const RecordingBackend windows = holding_secret();
        // The secret is stored under the invalid reference itself, even a blank one, so both roles
        // could answer. A loader that skipped validation would return a secret and fail the first
        // assertion below.
        const EncryptedFallbackStore fallback = fallback_holding(c.config.secret_ref);
        const CredentialLoader loader{windows, fallback};
        const auto result = loader.resolve(c.config);
        ASSERT_FALSE(result.has_value()) << c.error;
        EXPECT_EQ(result.error(), c.error);
        EXPECT_EQ(windows.calls, 0) << c.error;
    }
}

TEST(CredentialLoader, WindowsSecretIsReturnedWithoutTheFallback) {
    // Either scheme goes to the Windows role first, with the reference exactly as stored.
    const std::string_view references[] = {"wincred:github/oauth", "encfile:shopify/token",
                                           "encfile:shopify/token \t"};
    for (const std::string_view reference : references) {
        const RecordingBackend windows = holding_secret();
        const EncryptedFallbackStore fallback = fallback_holding(reference);
        const CredentialLoader loader{windows, fallback};
        const auto result = loader.resolve(config_for(std::string(reference)));
        // The streamed text is evaluated only when the assertion fails, so error() is not called
        // on a result that holds a value.
        ASSERT_TRUE(result.has_value()) << reference << ": " << result.error();
        EXPECT_EQ(*result, windows_secret);
        EXPECT_EQ(windows.calls, 1);
        // The third reference ends in a space and a tab. A loader that trimmed it before the
        // lookup would still return the right secret, and only this comparison would notice.
        EXPECT_EQ(windows.last_reference, reference);
    }
}

TEST(CredentialLoader, UnavailableWindowsFallsBackToTheSameReference) {
    const std::string reference = "encfile:shopify/token";
    const RecordingBackend windows =
        failing_with(SecretStoreErrorKind::BackendUnavailable, windows_message);
    const EncryptedFallbackStore fallback = fallback_holding(reference);
    const CredentialLoader loader{windows, fallback};
    const auto result = loader.resolve(config_for(reference));
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(*result, fallback_secret);
    EXPECT_EQ(windows.calls, 1);
    EXPECT_EQ(windows.last_reference, reference);
}

TEST(CredentialLoader, UnavailableWindowsAndEmptyFallbackReportTheFallbackError) {
    const RecordingBackend windows =
        failing_with(SecretStoreErrorKind::BackendUnavailable, windows_message);
    // The fallback holds a secret, but under another reference.
    const EncryptedFallbackStore fallback = fallback_holding("encfile:other/token");
    const CredentialLoader loader{windows, fallback};
    const auto result = loader.resolve(config_for("encfile:shopify/token"));
    ASSERT_FALSE(result.has_value());
    // The text is built in layers: the loader's prefix with the reference, then the kind name
    // "missing", then the store's own message, which names the reference again.
    EXPECT_EQ(result.error(), "fallback secret resolution failed for encfile:shopify/token: "
                              "missing: fallback secret not found: encfile:shopify/token");
    // When both roles fail, the Windows error is dropped and not joined to the fallback's.
    EXPECT_FALSE(result.error().contains(windows_message));
    EXPECT_FALSE(result.error().contains(fallback_secret));
}

TEST(CredentialLoader, OtherWindowsErrorsArePassedOnWithoutTheFallback) {
    struct Case {
        SecretStoreErrorKind kind;
        std::string_view message;
        std::string_view error;
    };
    // These are the kinds other than BackendUnavailable. The last row has an empty message, so its
    // expected text ends right after the colon and space.
    const Case cases[] = {
        {SecretStoreErrorKind::Missing, "missing",
         "windows secret resolution failed for encfile:shopify/token: missing: missing"},
        {SecretStoreErrorKind::InvalidReference, "bad path",
         "windows secret resolution failed for encfile:shopify/token: invalid_reference: bad "
         "path"},
        {SecretStoreErrorKind::WriteFailed, "",
         "windows secret resolution failed for encfile:shopify/token: write_failed: "},
    };
    const std::string reference = "encfile:shopify/token";
    for (const Case& c : cases) {
        const RecordingBackend windows = failing_with(c.kind, c.message);
        const EncryptedFallbackStore fallback = fallback_holding(reference);
        const CredentialLoader loader{windows, fallback};
        const auto result = loader.resolve(config_for(reference));
        // Reading *result here is valid because it happens only on failure, when the result does
        // hold a value.
        ASSERT_FALSE(result.has_value()) << c.error << " gave " << *result;
        EXPECT_EQ(result.error(), c.error);
        EXPECT_FALSE(result.error().contains(fallback_secret));
        EXPECT_EQ(windows.calls, 1);
    }
}

TEST(CredentialLoader, ResolvesRepeatedlyWithTheSameAnswer) {
    const RecordingBackend windows = failing_with(SecretStoreErrorKind::BackendUnavailable, "x");
    const EncryptedFallbackStore fallback = fallback_holding("wincred:github/oauth");
    const CredentialLoader loader{windows, fallback};
    const CredentialConfig config = config_for("wincred:github/oauth");
    EXPECT_EQ(loader.resolve(config).value(), fallback_secret);
    EXPECT_EQ(loader.resolve(config).value(), fallback_secret);
    // Two calls for two resolves: the loader does not remember that Windows was unavailable, so a
    // backend that recovers would be used on the next resolve.
    EXPECT_EQ(windows.calls, 2);
}

} // namespace
