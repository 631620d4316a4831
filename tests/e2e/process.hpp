#pragma once

// Starts an executable as a child process with a hermetic environment and collects what it
// writes. Test code only: the implementation talks to the operating system directly.

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace e2e {

using Environment = std::vector<std::pair<std::string, std::string>>;

enum class StdinMode {
    Null,   // the null device: reads see end of file at once
    Closed, // no standard input at all
};

enum class StdoutMode {
    Capture,    // a pipe that the parent reads into ProcessResult::out
    ClosedPipe, // a pipe whose reading end is closed before the child starts
    File,       // the file ProcessRequest::stdout_file, opened for writing
    Closed,     // no standard output at all
};

enum class StderrMode {
    Capture, // a pipe that the parent reads into ProcessResult::err
    Closed,  // no standard error at all
};

struct ProcessRequest {
    std::filesystem::path program;
    // The child's first argument; the program path when absent.
    std::optional<std::string> argv0;
    std::vector<std::string> arguments;
    // The child's whole environment, apart from the few variables Windows needs to start a
    // process at all (SystemRoot and friends, copied from the parent).
    Environment environment;
    StdinMode stdin_mode = StdinMode::Null;
    StdoutMode stdout_mode = StdoutMode::Capture;
    std::filesystem::path stdout_file;
    StderrMode stderr_mode = StderrMode::Capture;
    // The child is killed when it runs longer.
    std::chrono::milliseconds timeout{120'000};
};

struct ProcessResult {
    std::string out;
    std::string err;
    // The exit status when the child exited; -1 otherwise.
    int status = -1;
    // The signal that ended the child (POSIX only).
    std::optional<int> signal;
    bool timed_out = false;
};

// Runs the request to the child's end. An error describes why the child could not be started.
std::expected<ProcessResult, std::string> run_process(const ProcessRequest& request);

// The directory that holds the running executable.
std::filesystem::path own_executable_directory();

// An executable built next to the running one, with the platform's suffix added.
std::filesystem::path sibling_executable(std::string_view name);

} // namespace e2e
