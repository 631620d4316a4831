#include "test_runner/platform/platform.hpp"

namespace test_runner::platform {

// A console's Ctrl-C ends the process without a handler of the runner's: nothing to write.
bool set_interruption_output(std::string_view) { return true; }

void write_interruption_output() {}

} // namespace test_runner::platform
