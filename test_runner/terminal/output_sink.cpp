/*
 * Sends each write straight to the platform's standard output and returns its result unchanged.
 */
#include "test_runner/terminal/output_sink.hpp"

#include "test_runner/platform/platform.hpp"

namespace test_runner::terminal {

IoResult StdoutSink::write(std::string_view bytes) { return platform::write_stdout(bytes); }

} // namespace test_runner::terminal
