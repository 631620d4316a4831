#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <typeinfo>

namespace test_runner {

// Where a panic began: a path relative to the project root, a line and a column.
struct PanicLocation {
    std::string_view file;
    std::uint64_t line = 0;
    std::uint64_t column = 0;

    static PanicLocation from(const std::source_location& where) {
        return {where.file_name(), where.line(), where.column()};
    }
};

// The exception that carries a panic out of a case. It deliberately does not derive from
// std::exception, so that a case's own catch (const std::exception&) cannot swallow it.
class Panic {
public:
    explicit Panic(std::any payload) : payload_(std::move(payload)) {}

    const std::any& payload() const { return payload_; }

private:
    std::any payload_;
};

// The payload's text when it is a text (std::string or const char*), else nothing.
std::optional<std::string_view> payload_text(const std::any& payload);

// The readable (demangled) name of a type.
std::string demangled_type_name(const std::type_info& type);

// A readable name of the payload's type, for reports about payloads that are not text.
std::string payload_type_name(const std::any& payload);

// How a case or one of its threads ended when it did not succeed: a text payload (a panic's
// text, or the what() of a std::exception), or the name of the type of any other payload.
struct PanicPayload {
    std::optional<std::string> text;
    std::string type_name;
};

// The payload of the exception being handled (call it inside a catch block). A panic has
// written its failure report already; for any other exception the report, naming its type
// and its what(), is written here, at the given location. Thread cancellation is rethrown.
PanicPayload payload_of_current_exception(const PanicLocation& report_location);

// Writes the failure report through the process-wide failure hook, then throws Panic with the
// message as payload.
[[noreturn]] void panic(std::string message,
                        std::source_location where = std::source_location::current());
[[noreturn]] void panic_at(std::string message, PanicLocation where);

// Writes the failure report of a check that lets its case go on and counts the failure
// against the case of the calling thread, which then fails when it ends. Outside every case
// (no failures record) it panics instead, so that the failure cannot be lost.
void report_failed_check(std::string_view message, PanicLocation where);

// The same with a payload of any type; the report then names the payload's type.
[[noreturn]] void panic_any_at(std::any payload, PanicLocation where);

template <class T>
[[noreturn]] void panic_any(T payload,
                            std::source_location where = std::source_location::current()) {
    panic_any_at(std::any(std::move(payload)), PanicLocation::from(where));
}

} // namespace test_runner
