#pragma once

// Every operating-system call of the runner sits behind this header; one POSIX and one
// Windows source implement it, and no other file includes a system header.

#include "test_runner/records/byte_sink.hpp"
#include "test_runner/records/io_error.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_runner::platform {

// Once, before anything else: ignore SIGPIPE and put the null device, unusable, on closed
// standard handles (POSIX); binary standard streams (Windows).
void prepare_process();

// Ends the process at once with the status, without running static destructors, so that
// workers that still run cannot trip over torn-down state.
[[noreturn]] void exit_process(int status);

// The process arguments as UTF-8, program name first, or a message when one is not text.
std::expected<std::vector<std::string>, std::string> process_arguments();

// The arguments a suite's main hands on (argc, argv: its own, or what is left of them after it
// took its own out) as UTF-8 texts. POSIX: the bytes as they are. Windows, where main's argv is
// in the ANSI code page: each argument that is, in order, one of the process's own arguments
// (its ANSI form) is taken from the wide command line; any other is the suite's own text,
// taken as it is (UTF-8, as the compiler writes literals).
std::vector<std::string> main_arguments(int argc, const char* const* argv);

// The value of an environment variable, or nothing when it is unset or not valid text.
std::optional<std::string> env_text(const char* name);

// The value of an environment variable as it is set, text or not: POSIX its bytes; Windows its
// UTF-8 form, an unpaired surrogate written as the three bytes of its code point (so never valid
// UTF-8). Nothing when it is unset.
std::optional<std::string> env_bytes(const char* name);

// Sets an environment variable of the process (before the run starts: not thread-safe).
void set_env_text(const char* name, const std::string& value);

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
// False while the last text write_stderr wrote ended without a line break. Safe in a crash
// reporter.
bool stderr_at_line_start();

// True when the console-mode query succeeds for standard output (POSIX: a terminal).
bool stdout_has_console_mode();
// The name of the pipe behind standard output, when it is one whose name the system reports.
std::optional<std::string> stdout_pipe_name();
// The attribute word of the console screen buffer of standard output.
std::optional<std::uint16_t> stdout_console_attributes();
// Sets the console text attribute of standard output; failure is ignored.
void set_stdout_console_attributes(std::uint16_t attributes);
// The width in columns of the terminal or console window behind standard output.
std::optional<unsigned> stdout_columns();

// The bytes written to standard output when a request to end the process arrives (interrupt,
// termination, hang-up, quit), before the signal takes the course it had before: what takes a
// live line off the terminal. Empty: nothing is written. The first non-empty call installs the
// handlers (a signal ignored then stays ignored); bytes beyond 4 KiB are dropped. Thread-safe.
// False once write_interruption_output has run: the terminal is the crash report's from then
// on, and a live line is not drawn again.
bool set_interruption_output(std::string_view bytes);

// Writes those bytes now, once (they are cleared): what a crash's report calls first, so that
// it is not glued onto the live line. Async-signal-safe.
void write_interruption_output();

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

// Checks, before the first thread needs it, that a thread stack of the given size can be had:
// rounded up to whole pages with a guard page added, it must fit in a size_t and the system
// must grant it. POSIX keeps the stack for the first thread.
bool reserve_thread_stack(std::size_t stack_size);

// Starts a thread with a stack of the given size running the body. Stacks are owned by the
// runtime and reused once their thread is joined.
std::expected<Thread, SpawnError> spawn_thread(std::size_t stack_size,
                                               std::move_only_function<void()> body);

// --- threads that the suite creates -------------------------------------------------------

// What a thread created by code in the process inherits from the thread that created it.
class ThreadInheritance {
public:
    virtual ~ThreadInheritance() = default;
    // On the new thread: calls body(context) with the inheritance in place. Nothing but thread
    // cancellation escapes it, so an exception that ends the body ends only that thread.
    virtual void run(void (*body)(void*), void* context) = 0;
};

// Called on a thread that is about to create one: what the new thread inherits, or nothing
// when it inherits nothing (the thread is then created exactly as without the runner).
using ThreadInheritanceSource = std::unique_ptr<ThreadInheritance> (*)();

// Makes every thread creation of the process go through the source: std::thread,
// std::jthread, std::async and pthread_create, and on Windows CreateThread and _beginthreadex,
// as far as the link allows (docs/threads.md). Installed once, before cases run.
void set_thread_inheritance_source(ThreadInheritanceSource source);

// --- files --------------------------------------------------------------------------------

// Whether an output file's path may be a symbolic link.
enum class Links { Follow, Refuse };

class ReplacingFile;

// A file opened for writing, written without a buffer. Opening never waits (a FIFO without a
// reader would block for ever): it is non-blocking, and only a regular file or a character device
// (/dev/null) is accepted; anything else is an error that says what stands at the path.
class OutputFile final : public ByteSink {
public:
    // Creates the file or truncates it (the log file).
    static std::expected<OutputFile, IoError> create(const std::string& path);
    // Creates the file, or truncates it when it is a regular file; a device is opened as it is.
    // With Links::Refuse a symbolic link at the path is an error, never followed.
    static std::expected<OutputFile, IoError> open(const std::string& path, Links links);

    // True when the path named a character device rather than a regular file.
    bool is_device() const { return is_device_; }
    // The device and file number of the opened file, to remove only this very file later.
    std::pair<std::uint64_t, std::uint64_t> identity() const { return identity_; }

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() override;

    IoResult write(std::string_view bytes) override;

private:
    friend class ReplacingFile;
    explicit OutputFile(std::intptr_t handle) : handle_(handle) {}
    std::intptr_t handle_ = -1;
    bool is_device_ = false;
    std::pair<std::uint64_t, std::uint64_t> identity_{};
};

// A report file that is complete or absent, never half: written under a temporary name in the
// final file's folder and renamed onto the final name by commit, so that a reader finds the old
// file, none, or the whole new one. A link at the final name is followed (the file it names is
// replaced) unless refused; a character device there is written directly. A temporary file that
// was not committed is removed by the destructor, and also when SIGINT or SIGTERM, exit() or
// a crash ends the process, or when exit_process ends it.
class ReplacingFile {
public:
    static std::expected<ReplacingFile, IoError> create(const std::string& path, Links links);

    ReplacingFile(ReplacingFile&& other) noexcept;
    ReplacingFile& operator=(ReplacingFile&&) = delete;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile();

    IoResult write(std::string_view bytes);
    // Puts the whole file under its final name; later writes fail.
    IoResult commit();

private:
    ReplacingFile(OutputFile file, std::string final_path, std::string temporary_path,
                  int partial_slot)
        : file_(std::move(file)), final_path_(std::move(final_path)),
          temporary_path_(std::move(temporary_path)), partial_slot_(partial_slot) {}

    std::optional<OutputFile> file_;
    std::string final_path_;
    std::string temporary_path_; // empty for a device
    int partial_slot_ = -1;
};

// What names a file, to tell whether two paths name the same one: its device and file number
// when it exists, else its absolute path; empty for a character device, which any number of
// writers may share.
std::string file_key(const std::string& path);

// Removes the file at the path only when it is still the file of that identity (not a link, not
// another file put in its place); a missing file is not an error.
IoResult remove_file_if_same(const std::string& path,
                             std::pair<std::uint64_t, std::uint64_t> identity);

// True when the path names an existing directory (a link to one included).
bool is_directory(const std::string& path);
// Creates the directory and every missing one above it; one that exists is not an error.
IoResult create_directories(const std::string& path);

// Reads at most `limit` bytes of the regular file at the UTF-8 path. Neither the open nor a read
// ever waits: the file is opened without blocking and its type checked on the opened handle, so a
// FIFO or a device put in its place (even between a check and the open) is an error, never a hang.
std::expected<std::string, IoError> read_regular_file(const std::string& path, std::size_t limit);
// Removes a file; one that does not exist is not an error.
IoResult remove_file(const std::string& path);

// --- memory -------------------------------------------------------------------------------

// Asks the system to back the untouched pages of a large, freshly reserved buffer with huge
// pages, so that filling it costs a fraction of the page faults. Only a hint: does nothing where
// the system has no such request.
void advise_huge_pages(void* address, std::size_t length);

// --- crashes ------------------------------------------------------------------------------

// Told on the faulting thread that a fault ends the process: a segmentation fault, bus error,
// illegal instruction, arithmetic fault, abort or stack overflow, described as, for example,
// "segmentation fault (SIGSEGV)". It runs inside a signal handler (POSIX) or an unhandled-
// exception filter (Windows): it may read memory and call write_crash_text, nothing else; no
// allocation, no lock.
using CrashReporter = void (*)(std::string_view fault);

// Catches the faults above for the whole process and gives the calling thread a stack to report
// a stack overflow on (threads that spawn_thread starts get one of their own). After the
// reporter, the process ends with the fault's own status: the signal with its default action
// (POSIX), the exception code (Windows).
void install_crash_handler(CrashReporter reporter);

// Writes to standard error from a crash reporter: no allocation, no lock.
void write_crash_text(std::string_view bytes);

// --- child processes ------------------------------------------------------------------
// Crash recovery runs the cases in a child of the process that started; a death check runs
// its statement in a new run of the executable.

// How a child process ended: its exit status, or the signal that ended it (POSIX only).
struct ProcessEnd {
    bool signalled = false;
    int code = 0;
};

// Zero-filled memory that a child made by fork_process shares with this process; its pages
// are taken only as they are written. Empty where the system has no such memory.
std::optional<std::span<std::byte>> map_shared_memory(std::size_t size);
// Gives back memory that map_shared_memory gave (in this process; the others keep theirs).
void unmap_shared_memory(std::span<std::byte> memory);

// A word in memory that processes share, for one to sleep on until another changes it (Linux:
// a futex). Waits while the word holds expected, at most the timeout; it may return early, so
// the caller checks again. Safe in a crash reporter.
void wait_on_shared_word(const std::uint32_t& word, std::uint32_t expected,
                         std::chrono::nanoseconds timeout);
// Wakes whoever waits on the word. Safe in a crash reporter.
void wake_shared_word(const std::uint32_t& word);

// True when the calling thread is the only thread of the process.
bool is_single_threaded();

// A copy of this single-threaded process: 0 in the child, the child's id in the parent, -1
// where it cannot be made (always on Windows). The child ends when the parent does.
std::int64_t fork_process();

// Waits for a child of fork_process to end. A request to end the process (interrupt,
// termination, hang-up, quit) that arrives meanwhile is passed on to the child.
ProcessEnd wait_for_child(std::int64_t child);

// Ends this process the way the child ended: the same exit status, or the same signal.
[[noreturn]] void end_like(const ProcessEnd& end);

// --- worker processes -------------------------------------------------------------------
// The report host runs the cases in worker processes and hears from each through a pipe.

// One end of a pipe (a descriptor on POSIX, a HANDLE on Windows).
using Handle = std::intptr_t;
inline constexpr Handle no_handle = -1;

// The ends of the two pipes between the report host and one worker, as one side holds them.
// Where the system shares memory with a fork (POSIX), the worker's events go through a ring in
// memory that both map, made for that worker alone, and the events pipe only wakes the host
// (and ends with the worker); else the ring is empty and the events go through the pipe.
struct WorkerPipes {
    Handle read = no_handle;
    Handle write = no_handle;
    std::span<std::byte> events_ring{};
};
// The size of a worker's events ring where there is one: its header and a power of two bytes.
inline constexpr std::size_t events_ring_size = (std::size_t{1} << 20) + 4096;

struct StartedWorker {
    std::int64_t process = -1;
    WorkerPipes host_side;
};

// Starts a worker process that runs worker_main with its side of the pipes; worker_main never
// returns. POSIX: a fork of this process, which holds no report file open for the worker to
// remove. Windows: the executable started again with its command line, inherited handles and a
// variable naming the role (see worker_role), in its own process group. The worker ends when
// this process does. before_start, when given, is called with the host's end of the commands
// pipe and how many bytes it takes without blocking, before the worker starts (Windows: once it
// has started, with no bound): what it writes there the worker reads at once, with no wait for
// the host.
using FirstCommands = std::function<void(Handle commands, std::size_t room)>;
std::expected<StartedWorker, std::string>
start_worker_process(void (*worker_main)(WorkerPipes), const FirstCommands& before_start = {});
// The stack size limit of a process's main thread (POSIX RLIMIT_STACK; 8 MiB when unlimited),
// which a worker's case threads get at least; 0 where there is none to follow.
std::size_t main_thread_stack_limit();
// Called on the process's main thread: whether it can run cases that need stack_size bytes of
// stack (it may grow that far). When it can, a fault just past its limit is told as a stack
// overflow from then on, as on the stacks of the runner's threads.
bool main_thread_takes_cases(std::size_t stack_size);
// Whether start_worker_process can start one here.
bool worker_processes_supported();
// The pipes of the worker this process was started as, which then runs worker_main with them
// once it has made the host's selection (Windows: the executable started again, named a worker
// by a variable that is then removed); nothing in any other process. POSIX: always nothing, a
// worker is a fork that starts in worker_main.
std::optional<WorkerPipes> worker_role();
// Takes the worker role: worker_role's pipes, with this process's standard output and error
// now the host's (Windows: until then they are the null device, so that what a suite's own
// main prints before the runner's run is printed once, by the host). POSIX: always nothing.
std::optional<WorkerPipes> become_worker();

// Reads what is there, at most buffer.size() bytes, waiting for some; 0 at the end of the
// stream (every writer gone).
std::expected<std::size_t, IoError> read_handle(Handle handle, std::span<char> buffer);
// Writes every byte. Safe in a crash reporter: no allocation, no lock. False when it failed.
bool write_handle(Handle handle, std::string_view bytes);
// Writes every byte of the pieces, in order, as one write where the system can (POSIX: one
// gathering call unless the reader takes part of it); Windows: small pieces copied together
// first. Safe in a crash reporter: no allocation, no lock. False when it failed.
bool write_handle_gathered(Handle handle, std::span<const std::string_view> pieces);
void close_handle(Handle handle);

// Waits until one of the handles can be read (or has reached its end): that one's index.
std::size_t wait_for_readable(std::span<const Handle> handles);
// The same, waiting at most for the timeout (rounded up to whole milliseconds): nothing when
// none of them became readable by then.
std::optional<std::size_t> wait_for_readable(std::span<const Handle> handles,
                                             std::chrono::nanoseconds timeout);

// From now on the termination requests that are not ignored (interrupt, termination, hang-up,
// quit) are noted, not obeyed: each one puts its signal number, one byte, on the returned
// handle, for the report host's loop to act on. A second one ends the process at once by its
// signal, after ending the watched worker and removing the temporary report files. Workers
// started later get the dispositions this process had before. Windows: the console's Ctrl+C
// (SIGINT), Ctrl+Break (SIGBREAK) and close (SIGTERM), which the workers leave to this process.
std::expected<Handle, std::string> watch_termination_requests();
// Obeys them again as before the watch (whose handle it closes); one that came meanwhile is
// obeyed now.
void stop_watching_termination_requests(Handle requests);
// The worker that a second termination request ends too (below 0: none).
void set_watched_worker(std::int64_t process);

// Waits for a worker process to end.
ProcessEnd wait_for_process(std::int64_t process);
// Ends a worker process at once.
void kill_process(std::int64_t process);
// The calling process's id: a process that a case starts by forking has another one.
std::int64_t current_process_id();
// Parks the calling thread for good: another thread is ending the process. Safe in a crash
// reporter.
[[noreturn]] void wait_forever();
// A description of the signal (POSIX) that ended a process, as a crash report names it, for
// example "segmentation fault (SIGSEGV)".
std::string signal_description(int signal_number);

// What a new run of the own executable left: how it ended, what it wrote to standard error,
// and what it wrote to the channel named in its environment (see write_child_channel).
struct ChildRun {
    ProcessEnd end;
    std::string error_output;
    std::string channel;
};

// Starts the own executable with the arguments (the first is the program name as given; none:
// the arguments the process was started with) and the variables added to this process's
// environment; its standard output goes to the null device. The variable named channel_variable
// tells the child where write_child_channel writes.
std::expected<ChildRun, std::string>
run_own_executable(const std::vector<std::string>& arguments,
                   const std::vector<std::pair<std::string, std::string>>& environment,
                   const char* channel_variable);

// Writes to the channel of a child started by run_own_executable, named by the variable's value.
void write_child_channel(const std::string& channel, std::string_view bytes);

// In a child of run_own_executable, given the channel variable's value: the child ends as soon
// as the process that started it does, however that one ends (killed included), so that a
// statement that hangs never outlives the run. The channel is not passed on to what it starts.
void end_with_parent(const std::string& channel);

// The path that starts this executable again: the system's own link where there is one,
// otherwise the program name as started, resolved against the start-up directory or PATH.
std::expected<std::string, std::string> own_executable_path();

// Takes the variable out of this process's environment.
void unset_env(const char* name);

// Nanoseconds of the steady clock; safe in a crash reporter.
std::int64_t monotonic_nanoseconds();

// --- diagnostics --------------------------------------------------------------------------

// A symbolic backtrace of the calling thread, one frame per line.
std::string capture_backtrace();

} // namespace test_runner::platform
