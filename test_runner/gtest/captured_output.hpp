#pragma once

// GoogleTest's CaptureStdout/GetCapturedStdout: as GoogleTest does, descriptor 1 (2 for
// stderr) points at a temporary file between the two calls, so that everything the process
// writes there is handed back: std::cout and C stdio (which follow a moved descriptor), raw
// writes, other threads. Where the platform cannot move the descriptor (Windows), the calling
// thread's output through the streams and C stdio is kept apart instead.

#include <string>

namespace testing {
namespace internal {

void CaptureStdout();
void CaptureStderr();
// The text written since the matching capture call; the descriptor points back where it did.
std::string GetCapturedStdout();
std::string GetCapturedStderr();

} // namespace internal
} // namespace testing
