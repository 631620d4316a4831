#pragma once

// Every operating-system call of the runner sits behind this header; one POSIX and one
// Windows source implement it, and no other file includes a system header.

#include "test_runner/records/io_error.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_runner::platform {

// Once, before anything else: ignore SIGPIPE (POSIX), binary standard streams (Windows).
void prepare_process();

// Ends the process at once with the status, without running static destructors, so that
// workers that still run cannot trip over torn-down state.
[[noreturn]] void exit_process(int status);

// The process arguments as UTF-8, program name first, or a message when one is not text.
std::expected<std::vector<std::string>, std::string> process_arguments();

// The value of an environment variable, or nothing when it is unset or not valid text.
std::optional<std::string> env_text(const char* name);

// The user's home directory: USERPROFILE, else the system's profile directory (Windows) or
// HOME (elsewhere).
std::optional<std::string> home_directory();

// Logical processors the system reports; 0 when it reports none.
unsigned processor_count();

// --- standard streams ---------------------------------------------------------------------

// Writes every byte to standard output with no buffer in between (a console gets UTF-16).
IoResult write_stdout(std::string_view bytes);
// The same for standard error.
IoResult write_stderr(std::string_view bytes);

// True when the console-mode query succeeds for standard output (POSIX: a terminal).
bool stdout_has_console_mode();
// The name of the pipe behind standard output, when it is one whose name the system reports.
std::optional<std::string> stdout_pipe_name();
// The attribute word of the console screen buffer of standard output.
std::optional<std::uint16_t> stdout_console_attributes();
// Sets the console text attribute of standard output; failure is ignored.
void set_stdout_console_attributes(std::uint16_t attributes);

// --- threads ------------------------------------------------------------------------------

// The operating system's id of the calling thread.
std::uint64_t current_thread_id();

// Gives the calling thread a name the system shows (debuggers, process lists).
void set_current_thread_name(std::string_view name);

// Asks the system to run the calling thread ahead of the threads it starts, so that a thread
// that coordinates others is not left waiting behind them for a processor: Linux gives the
// thread nice -20 and has threads it starts from then on begin at the nice it had before;
// Windows gives it the highest priority of its class (new threads start at normal priority
// there anyway). Where that is not permitted nothing changes, silently. Returns whether the
// priority was raised; restore_current_thread_priority undoes it.
bool raise_current_thread_priority();
void restore_current_thread_priority();

// A started thread that must be joined exactly once.
class Thread {
public:
    Thread() = default;
    Thread(Thread&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}
    Thread& operator=(Thread&& other) noexcept {
        if (this != &other) {
            if (state_ != nullptr) {
                join();
            }
            state_ = std::exchange(other.state_, nullptr);
        }
        return *this;
    }
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread();

    // Waits for the thread to end; true when its body ended by an exception.
    bool join();
    bool joinable() const { return state_ != nullptr; }

    struct State;

private:
    explicit Thread(State* state) : state_(state) {}
    friend std::expected<Thread, struct SpawnError> spawn_thread(std::size_t,
                                                                 std::move_only_function<void()>);
    State* state_ = nullptr;
};

struct SpawnError {
    bool would_block = false; // a temporary resource limit: the caller may run the work itself
    std::string description;
};

// Starts a thread with a stack of the given size running the body. Stacks are owned by the
// runtime and reused once their thread is joined.
std::expected<Thread, SpawnError> spawn_thread(std::size_t stack_size,
                                               std::move_only_function<void()> body);

// --- files --------------------------------------------------------------------------------

// A file opened for writing (created or truncated), written without a buffer.
class OutputFile {
public:
    static std::expected<OutputFile, IoError> create(const std::string& path);

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    IoResult write(std::string_view bytes);

private:
    explicit OutputFile(std::intptr_t handle) : handle_(handle) {}
    std::intptr_t handle_ = -1;
};

// --- memory -------------------------------------------------------------------------------

// Asks the system to back the untouched pages of a large, freshly reserved buffer with huge
// pages, so that filling it costs a fraction of the page faults. Only a hint: does nothing where
// the system has no such request.
void advise_huge_pages(void* address, std::size_t length);

// --- diagnostics --------------------------------------------------------------------------

// A symbolic backtrace of the calling thread, one frame per line.
std::string capture_backtrace();

} // namespace test_runner::platform
