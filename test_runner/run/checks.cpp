/*
 * Builds a comparison's failure text from operands already turned into strings, such as "assertion
 * `left == right` failed", then panics with it at the caller's location.
 */
#include "test_runner/run/checks.hpp"

namespace test_runner::detail {

void fail_equality(std::string_view op, const std::string& left, const std::string& right,
                   std::source_location where) {
    std::string message = "assertion `left ";
    message += op;
    message += " right` failed\n  left: ";
    message += left;
    message += "\n right: ";
    message += right;
    panic(std::move(message), where);
}

} // namespace test_runner::detail
