/*
 * Decides whether exception checks failed and words the messages of relation, closeness and
 * exception checks. What an expression threw is first recorded as a Thrown value; the failure
 * functions turn that into nothing when the check passes and a message when it fails. The macros
 * hand the message to one of two reporters, which convert the source location and either panic or
 * return.
 */
#include "test_runner/checks/checks.hpp"

#include "test_runner/values/quoted.hpp"

#include <cxxabi.h>
#include <exception>
#include <typeinfo>

namespace test_runner {

std::string_view relation_symbol(Relation relation) {
    switch (relation) {
    case Relation::Equal:
        return "==";
    case Relation::NotEqual:
        return "!=";
    case Relation::Less:
        return "<";
    case Relation::LessEqual:
        return "<=";
    case Relation::Greater:
        return ">";
    case Relation::GreaterEqual:
        break;
    }
    // With no default label, a compiler can warn when a Relation is added without a case; until
    // then it would print as ">=".
    return ">=";
}

namespace detail {

void assertion_failed(std::string message, const std::source_location& where) {
    panic_at(std::move(message), PanicLocation::from(where));
}

void check_failed(std::string message, const std::source_location& where) {
    report_failed_check(message, PanicLocation::from(where));
}

// The padding lines up the colons: Less with 3 and 2 gives "  left: 3" above " right: 2".
std::string relation_message(Relation relation, const SideTexts& sides) {
    std::string message = "assertion `left ";
    message += relation_symbol(relation);
    message += " right` failed\n  left: ";
    message += sides.left;
    message += "\n right: ";
    message += sides.right;
    return message;
}

std::string near_message(const NearTexts& texts) {
    return "assertion `|left - right| <= tolerance` failed\n       left: " + texts.left +
           "\n      right: " + texts.right + "\n difference: " + texts.difference +
           "\n  tolerance: " + texts.tolerance;
}

// Must be called inside a catch handler: the bare throw raises the current exception again to sort
// it by type, and with none being handled it ends in std::terminate.
Thrown thrown_other() {
    try {
        throw;
    } catch (const Panic&) {
        // A panic passes through, so a fatal check failing inside the expression is not recorded
        // as an ordinary exception.
        throw;
    } catch (const abi::__forced_unwind&) {
        // glibc unwinds cancelled threads with this and aborts the process if a handler swallows
        // it.
        throw;
    } catch (const std::exception& error) {
        return Thrown{Thrown::Kind::Other, std::string(error.what()),
                      demangled_type_name(typeid(error)) + " with what() " + quoted(error.what())};
    } catch (...) {
        // Reached for types outside std::exception, such as int after `throw 42`; the pointer can
        // be null for a foreign exception.
        const std::type_info* type = abi::__cxa_current_exception_type();
        return Thrown{Thrown::Kind::Other, std::nullopt,
                      type != nullptr ? demangled_type_name(*type) : std::string("<unknown>")};
    }
}

namespace {

std::string expectation(std::string_view expression, std::string_view type) {
    std::string text = "expected `";
    text += expression;
    text += "` to throw ";
    text += type;
    return text;
}

} // namespace

std::optional<std::string> throws_failure(const Thrown& thrown, std::string_view expression,
                                          std::string_view type) {
    switch (thrown.kind) {
    case Thrown::Kind::Expected:
        return std::nullopt;
    case Thrown::Kind::Nothing:
        return expectation(expression, type) + ", but it threw nothing";
    case Thrown::Kind::Other:
        break;
    }
    return expectation(expression, type) + ", but it threw " + thrown.description;
}

std::optional<std::string> throws_failure(const Thrown& thrown, std::string_view expression,
                                          std::string_view type, std::string_view contained) {
    // The contained text matters only once the type has matched; other outcomes share the plain
    // message.
    if (thrown.kind != Thrown::Kind::Expected) {
        return throws_failure(thrown, expression, type);
    }
    if (thrown.what && thrown.what->find(contained) != std::string::npos) {
        return std::nullopt;
    }
    std::string message =
        expectation(expression, type) + " with what() containing " + quoted(contained) + ", but ";
    message += thrown.what ? "its what() is " + quoted(*thrown.what) : "it has no what()";
    return message;
}

std::optional<std::string> no_throw_failure(const Thrown& thrown, std::string_view expression) {
    if (thrown.kind == Thrown::Kind::Nothing) {
        return std::nullopt;
    }
    std::string message = "expected `";
    message += expression;
    message += "` not to throw, but it threw ";
    message += thrown.description;
    return message;
}

} // namespace detail

} // namespace test_runner
