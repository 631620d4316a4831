/*
 * Starts panics and turns whatever a case throws into a PanicPayload. The panic functions write
 * the failure report first and throw Panic afterwards, so payload_of_current_exception() writes a
 * report only for other exceptions. A failed check that lets its case continue is reported and
 * counted instead of thrown.
 */
#include "test_runner/run/panic.hpp"

#include "test_runner/run/capture.hpp"
#include "test_runner/run/failure_report.hpp"

#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>

namespace test_runner {

// The view points into the payload or at the characters its pointer names, so it must not outlive
// them. The match is on the exact type: a char* payload gives nothing, while a null const char*
// gives an empty text.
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
    // The demangler allocates its result with malloc, hence std::free as the deleter. If it fails,
    // the mangled name is returned.
    const std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string payload_type_name(const std::any& payload) {
    return demangled_type_name(payload.type());
}

// Rethrows the current exception to sort it by type. The forced unwind clause must stay ahead of
// the catch-all, which would otherwise swallow a thread's cancellation.
PanicPayload payload_of_current_exception(const PanicLocation& report_location) {
    try {
        throw;
    } catch (const Panic& panic) {
        const auto text = payload_text(panic.payload());
        return PanicPayload{text ? std::optional<std::string>(*text) : std::nullopt,
                            payload_type_name(panic.payload())};
    } catch (const abi::__forced_unwind&) {
        throw;
    } catch (const std::exception& error) {
        // typeid of the reference gives the dynamic type, so a thrown std::out_of_range is named
        // as such, not as std::exception.
        std::string type = demangled_type_name(typeid(error));
        write_failure_report("uncaught exception of type " + type + ": " + error.what(),
                             report_location);
        // Its what() is its text, so that a case expecting a panic with a text can expect it.
        return PanicPayload{std::string(error.what()), std::move(type)};
    } catch (...) {
        // There is no static type to name here, so the runtime is asked; a thrown 42 is reported
        // as int.
        const std::type_info* type = abi::__cxa_current_exception_type();
        std::string name = type != nullptr ? demangled_type_name(*type) : "<unknown>";
        write_failure_report("uncaught exception of type " + name, report_location);
        return PanicPayload{std::nullopt, std::move(name)};
    }
}

void panic(std::string message, std::source_location where) {
    panic_at(std::move(message), PanicLocation::from(where));
}

void panic_at(std::string message, PanicLocation where) {
    write_failure_report(message, where);
    throw Panic(std::any(std::move(message)));
}

void report_failed_check(std::string_view message, PanicLocation where) {
    const ThreadFailuresHandle& failures = current_thread_failures();
    if (!failures) {
        // Does not return, so failures is set whenever the lines below run.
        panic_at(std::string(message), where);
    }
    write_failure_report(message, where);
    failures->count_failed_check();
}

void panic_any_at(std::any payload, PanicLocation where) {
    if (const auto text = payload_text(payload)) {
        write_failure_report(*text, where);
    } else {
        write_failure_report("panicked with a payload of type `" + payload_type_name(payload) + "`",
                             where);
    }
    // Moved only now, because text above may view the payload's own string.
    throw Panic(std::move(payload));
}

} // namespace test_runner
