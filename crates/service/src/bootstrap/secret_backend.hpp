#pragma once

#include "crates/service/src/secret_store_error.hpp"

#include <concepts>
#include <expected>
#include <string>
#include <string_view>

namespace service::bootstrap {

// The store the credential loader asks first (the Windows credential store role), bound at
// compile time. get returns the secret or an error whose kind carries the contract:
// BackendUnavailable means the whole store cannot be used now; Missing means it works and
// holds nothing under the reference; the other kinds are passed on like Missing.
template <class T>
concept SecretBackend = requires(const T& backend, std::string_view reference) {
    { backend.get(reference) } -> std::same_as<std::expected<std::string, SecretStoreError>>;
};

} // namespace service::bootstrap
