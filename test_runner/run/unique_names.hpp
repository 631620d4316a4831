#pragma once

#include "test_runner/records/test_descriptor.hpp"

#include <optional>
#include <string>

namespace test_runner {

// The error line (without "error: " and the line feed) that names the first name, in byte
// order, that two cases of the registry share, with the positions of the first two of them in
// source order; nothing when every name is unique.
std::optional<std::string> duplicate_name_message(Registry registry);

} // namespace test_runner
