#pragma once

// How a failed GoogleTest check reads in a case's output: GoogleTest's own "file:line: Failure"
// line, the form compilers' and IDEs' problem matchers read, then the failure's text. Inside the
// front end's library only (C++23).

#include "test_runner/gtest/source_place.hpp"

#include <string>
#include <string_view>

namespace testing::detail {

// "\nfile:line: Failure\ntext\n": the empty line's line feed puts the place at a line's start
// whatever the case printed before.
std::string failure_report_text(const SourcePlace& where, std::string_view text);

// The failure as GoogleTest's XML report gives it as a message: "file:line\ntext".
std::string failure_message_text(const SourcePlace& where, std::string_view text);

// Writes the report into the calling thread's case output and counts it as a failed check of
// the case; the running case keeps the first one's message. Outside every case the failure
// ends the calling code by a panic, as a failed check of the runner does.
void report_failure(const SourcePlace& where, const std::string& text);

} // namespace testing::detail
