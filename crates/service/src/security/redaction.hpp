#pragma once

#include <string>
#include <string_view>

namespace service::security {

// A form of a secret that may be printed or logged. Below 7 bytes the whole value is replaced
// by "***REDACTED***"; otherwise at most the first three and last three bytes remain, around
// "***". Cuts that would fall inside a UTF-8 character move so that less is shown (the head
// ends at the previous character boundary, the tail starts at the next), which keeps valid
// UTF-8 input valid. Pure function.
std::string redact_secret(std::string_view value);

// name, "=", redact_secret(value). The name is copied as it is.
std::string redact_field(std::string_view name, std::string_view value);

} // namespace service::security
