#pragma once

#include <string>
#include <string_view>

namespace test_runner {

// Thrown to end the running case as ignored, for layers whose cases decide at run time that
// they do not apply (GoogleTest's GTEST_SKIP). Like Panic it does not derive from
// std::exception, so a case's own catch (const std::exception&) cannot swallow it.
class CaseSkipped {
public:
    explicit CaseSkipped(std::string_view message) : message_(message) {}

    // Empty when the case gave no reason; the text lives for the whole process.
    std::string_view message() const { return message_; }

private:
    std::string_view message_;
};

// Ends the running case as ignored with the reason (empty: none). The case's outcome is then
// Ignored with the reason as its ignore message, unless a check of the case failed before.
[[noreturn]] void skip_case(std::string reason);

} // namespace test_runner
