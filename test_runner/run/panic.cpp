#include "test_runner/run/panic.hpp"

#include "test_runner/run/failure_report.hpp"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace test_runner {

std::optional<std::string_view> payload_text(const std::any& payload) {
    if (const auto* text = std::any_cast<std::string>(&payload)) {
        return std::string_view(*text);
    }
    if (const auto* text = std::any_cast<const char*>(&payload)) {
        return *text != nullptr ? std::string_view(*text) : std::string_view();
    }
    return std::nullopt;
}

std::string demangled_type_name(const std::type_info& type) {
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string payload_type_name(const std::any& payload) {
    return demangled_type_name(payload.type());
}

void panic(std::string message, std::source_location where) {
    panic_at(std::move(message), PanicLocation::from(where));
}

void panic_at(std::string message, PanicLocation where) {
    write_failure_report(message, where);
    throw Panic(std::any(std::move(message)));
}

void panic_any_at(std::any payload, PanicLocation where) {
    if (const auto text = payload_text(payload)) {
        write_failure_report(*text, where);
    } else {
        write_failure_report("panicked with a payload of type `" + payload_type_name(payload) + "`",
                             where);
    }
    throw Panic(std::move(payload));
}

} // namespace test_runner
