#pragma once

// GoogleTest's CaptureStdout/GetCapturedStdout on this runner's per-thread capture: what the
// calling thread (and the threads it starts) writes through std::cout, std::cerr and std::clog
// between the two calls is kept apart and handed back. Unlike GoogleTest, which redirects the
// process's file descriptor, C stdio is not seen, and both capture calls take the output of
// all three streams.

#include <string>

namespace testing {
namespace internal {

void CaptureStdout();
void CaptureStderr();
// The text written since the matching capture call; the earlier target gets the output again.
std::string GetCapturedStdout();
std::string GetCapturedStderr();

} // namespace internal
} // namespace testing
