#pragma once

#include <expected>
#include <optional>
#include <string>

namespace service {

// The broken rule of a configuration: field is "secret_ref" or "client_id".
struct ConfigValidationError {
    std::string field{};
    std::string message{};

    bool operator==(const ConfigValidationError&) const = default;
};

// Success or the first broken rule.
class ValidationResult : public std::expected<void, ConfigValidationError> {
public:
    using std::expected<void, ConfigValidationError>::expected;

    bool is_ok() const noexcept { return has_value(); }
    bool is_err() const noexcept { return !has_value(); }
};

// Where the secret of one outside credential lives, and for a GitHub OAuth application which
// client id goes with it. Plain data owned by whoever builds it.
struct CredentialConfig {
    std::optional<std::string> client_id{};  // absent and empty are treated alike
    std::optional<std::string> extra_text{}; // carried along; nothing reads it
    std::string secret_ref{};                // "wincred:..." or "encfile:..."
    bool client_id_optional = false;         // waives the client-id rule

    // Checks well-formedness only: no store is asked, so it never tells whether the secret
    // exists. Rules, first failure wins: secret_ref not blank; secret_ref (untrimmed) starts
    // with "wincred:" or "encfile:"; client_id not blank unless client_id_optional.
    // Blank means empty or made only of Unicode White_Space characters.
    [[nodiscard]] ValidationResult validate_format_only() const;
};

} // namespace service
