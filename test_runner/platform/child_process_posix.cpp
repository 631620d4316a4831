/*
 * Starts, signals and waits for child processes on POSIX systems and moves bytes through the pipes
 * between them. A child is either a plain fork, a forked worker with a command pipe, an event pipe
 * and a shared memory ring, or a fresh run of the own executable whose error output and channel
 * are collected. Signal handlers share their state with ordinary code through atomics, which are
 * filled before the handlers are installed. Start-up values are saved before `main()` for finding
 * the executable again, and a watch on termination requests is ended with the handle that began
 * it.
 */
#include "test_runner/platform/partial_files.hpp"
#include "test_runner/platform/platform.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifdef __linux__
#include <sys/prctl.h>
#endif

extern char** environ;

namespace test_runner::platform {

namespace {

constexpr int passed_on_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Zero means that no child is being waited for. The handler tests for a positive number because
// `kill` with 0 would signal this process's whole group.
std::atomic<pid_t> waited_child{0};

// A handler can run between a failed call and the check of its `errno`, so the value is put back
// before returning.
void pass_on(int signal_number) {
    const int errno_saved = errno;
    if (const pid_t child = waited_child.load(); child > 0) {
        ::kill(child, signal_number);
    }
    errno = errno_saved;
}

// The error number is a parameter because cleaning up may overwrite `errno` before the text is
// made. With ENOENT on Linux the ending is ": No such file or directory (os error 2)".
std::string error_text(std::string_view what, int error) {
    return std::string(what) + ": " + std::strerror(error) + " (os error " + std::to_string(error) +
           ")";
}

// Owns both ends of a pipe, with -1 for an end that is closed or was never opened. Copying is
// forbidden because two owners would close the same number twice, the second time perhaps hitting
// an unrelated descriptor. After a failed `pipe2` both ends stay at -1, so callers test just one.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    Pipe() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) == 0) {
            read = ends[0];
            write = ends[1];
        }
    }
    ~Pipe() {
        close_read();
        close_write();
    }
    void close_read() {
        if (read >= 0) {
            ::close(read);
            read = -1;
        }
    }
    void close_write() {
        if (write >= 0) {
            ::close(write);
            write = -1;
        }
    }
};

// Reads both pipes to their ends, whichever the child fills first.
void drain(Pipe& errors, Pipe& channel, std::string& error_text_out, std::string& channel_out) {
    char buffer[65536];
    while (errors.read >= 0 || channel.read >= 0) {
        // A closed pipe enters here as -1, which `poll` skips with `revents` at 0, so the other
        // pipe is still served. Reading one pipe to its end first could hang: the child may be
        // blocked on the other, full one.
        pollfd fds[2] = {{errors.read, POLLIN, 0}, {channel.read, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, not just POLLIN. A hang-up without data must reach the
            // read that returns 0, or the loop would spin on it.
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            Pipe& pipe = i == 0 ? errors : channel;
            std::string& text = i == 0 ? error_text_out : channel_out;
            const ssize_t got = ::read(pipe.read, buffer, sizeof buffer);
            if (got > 0) {
                text.append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                // The end and a real error both close the pipe, which is what ends the outer loop.
                // An interrupted read leaves it open for the next turn.
                pipe.close_read();
            }
        }
    }
}

// The termination requests that the report host takes in its loop.
constexpr int requests[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// Parallel to `requests`. The entries mean something while `watching` is true, so readers test
// that flag first.
struct sigaction dispositions_before[4];
std::atomic<bool> watching{false};
// Tells the first request from a later one; the atomic exchange in the handler lets exactly one
// signal count as the first.
std::atomic<bool> requested{false};
std::atomic<int> request_pipe{-1};
std::atomic<int> request_reading_end{-1};
// The worker that a second request kills; 0 means none.
std::atomic<pid_t> watched_worker{0};

// The first request is merely noted in the pipe for the host's loop to handle in its own time. A
// further one means that the loop has not finished, so the handler itself kills the worker,
// removes the partial files and lets the process die of the signal.
void on_request(int signal_number) {
    if (requested.exchange(true)) {
        if (const pid_t worker = watched_worker.load(); worker > 0) {
            ::kill(worker, SIGKILL);
        }
        detail::remove_partial_files();
        struct sigaction plain {};
        plain.sa_handler = SIG_DFL;
        ::sigemptyset(&plain.sa_mask);
        ::sigaction(signal_number, &plain, nullptr);
        // The signal being handled is blocked while its handler runs, so without unblocking it the
        // `raise` would stay pending until the handler returned.
        sigset_t unblocked;
        ::sigemptyset(&unblocked);
        ::sigaddset(&unblocked, signal_number);
        ::pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr);
        ::raise(signal_number);
        return;
    }
    const int saved = errno;
    // The signal number itself is the message, so SIGTERM arrives as a byte of value 15. The
    // pipe's writing end is non-blocking, so a full pipe cannot hang the handler.
    const char number = static_cast<char>(signal_number);
    (void)!::write(request_pipe.load(), &number, 1);
    errno = saved;
}

// In a new worker: the dispositions the host had before it watched (an ignored signal stays
// ignored).
void restore_dispositions() {
    if (!watching.load()) {
        return;
    }
    for (std::size_t i = 0; i < std::size(requests); ++i) {
        ::sigaction(requests[i], &dispositions_before[i], nullptr);
    }
    // This clears the worker's own copy of the flag; the host's memory is separate after the fork
    // and goes on watching.
    watching.store(false);
    // The host's pipe of requests is no worker's.
    for (const int end : {request_pipe.load(), request_reading_end.load()}) {
        if (end >= 0) {
            ::close(end);
        }
    }
}

// What the process started with, taken before main() so that neither a case's chdir() nor a
// front end that rewrites argv changes how the executable is found and started again.
struct StartUp {
    std::vector<std::string> arguments;
    // Stays empty when the directory could not be read; relative names are then used as they
    // stand.
    std::string directory;
    std::string path_variable;
};

// Never destroyed: a death check in a thread may still start a child while exit() runs.
StartUp& start_up() {
    // Created on first use, because `save_start_up` runs among the static initialisers, when a
    // global object of this type might not be constructed yet.
    static StartUp* const values = new StartUp;
    return *values;
}

void save_start_up(int argc, char** argv, char**) {
    StartUp& values = start_up();
    for (int i = 0; i < argc; ++i) {
        values.arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
    }
    // With a null buffer `getcwd` allocates the result itself, hence the `free`.
    if (char* directory = ::getcwd(nullptr, 0)) {
        values.directory = directory;
        std::free(directory);
    }
    if (const char* path = std::getenv("PATH")) {
        values.path_variable = path;
    }
}

// The start code calls the functions listed in this section with the arguments of `main()`.
// Nothing refers to the pointer by name, so without `used` it could be dropped and the start-up
// values would stay empty.
[[gnu::used,
  gnu::section(".init_array")]] void (*const save_start_up_entry)(int, char**,
                                                                  char**) = &save_start_up;

// The test for a regular file is needed because a directory one may enter also passes the X_OK
// check.
bool is_executable_file(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// Found as a shell found it: a name with a slash is a path from the start-up directory, any
// other is looked up in PATH (an empty entry is the start-up directory).
std::optional<std::string> executable_from_name(const StartUp& values) {
    if (values.arguments.empty() || values.arguments.front().empty()) {
        return std::nullopt;
    }
    const std::string& name = values.arguments.front();
    const auto from_start = [&](const std::string& path) {
        return path.starts_with('/') || values.directory.empty() ? path
                                                                 : values.directory + "/" + path;
    };
    if (name.contains('/')) {
        std::string path = from_start(name);
        return is_executable_file(path) ? std::optional(path) : std::nullopt;
    }
    // With PATH "/usr/bin::/opt" and the name "t", the places tried are "/usr/bin/t", "t" in the
    // start-up directory, and "/opt/t". An unset PATH counts as a single empty entry, so just the
    // start-up directory is searched.
    std::string_view entries = values.path_variable;
    while (true) {
        const std::size_t colon = entries.find(':');
        const std::string_view entry = entries.substr(0, colon);
        std::string path = from_start(entry.empty() ? name : std::string(entry) + "/" + name);
        if (is_executable_file(path)) {
            return path;
        }
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        entries.remove_prefix(colon + 1);
    }
}

// Moves a descriptor above the ones that a child's set-up gives fixed numbers, so that
// placing one of them never overwrites another.
int above_fixed_numbers(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 10); }

// The channel variable's value: "<channel> <lifeline>", descriptor numbers in the child.
std::pair<int, int> channel_numbers(const std::string& value) {
    const char* text = value.c_str();
    char* end = nullptr;
    const long channel = std::strtol(text, &end, 10);
    // "3 4" gives {3, 4} and "3" alone gives {3, -1}. Text that does not begin with a number gives
    // -1 for the channel, and callers take a negative number as absent.
    const long lifeline = *end == ' ' ? std::strtol(end + 1, nullptr, 10) : -1;
    return {end == text ? -1 : static_cast<int>(channel), static_cast<int>(lifeline)};
}

// An exit with code 101 becomes {false, 101}, and a death by SIGKILL becomes {true, 9}.
ProcessEnd decode(int status) {
    if (WIFSIGNALED(status)) {
        return ProcessEnd{true, WTERMSIG(status)};
    }
    return ProcessEnd{false, WIFEXITED(status) ? WEXITSTATUS(status) : 0};
}

} // namespace

// The mapping is shared, so after a fork both processes see each other's writes. Its pages start
// zeroed, and no swap space is reserved for them up front.
std::optional<std::span<std::byte>> map_shared_memory(std::size_t size) {
    void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED) {
        return std::nullopt;
    }
    return std::span<std::byte>(static_cast<std::byte*>(memory), size);
}

void unmap_shared_memory(std::span<std::byte> memory) {
    // A worker whose ring could not be mapped carries an empty span, and `munmap` refuses a length
    // of 0.
    if (!memory.empty()) {
        ::munmap(memory.data(), memory.size());
    }
}

// Answers false whenever the count cannot be read, so true means that exactly one thread was seen.
bool is_single_threaded() {
#ifdef __linux__
    // The thread count is the twentieth field of the process's status line, after the
    // parenthesised name, which may itself hold spaces and parentheses.
    const int file = ::open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return false;
    }
    char text[1024];
    const ssize_t got = ::read(file, text, sizeof text - 1);
    ::close(file);
    if (got <= 0) {
        return false;
    }
    text[got] = '\0';
    const char* field = std::strrchr(text, ')');
    if (field == nullptr) {
        return false;
    }
    // Field 3 follows the name; the thread count is field 20.
    int index = 2;
    // Counting starts after the closing parenthesis: the first space leads to field 3, so the
    // eighteenth leads to field 20.
    for (const char* p = field + 1; *p != '\0'; ++p) {
        if (*p == ' ') {
            ++index;
            if (index == 20) {
                return std::strtol(p + 1, nullptr, 10) == 1;
            }
        }
    }
    return false;
#else
    return false;
#endif
}

std::int64_t fork_process() {
    // Taken before the fork so that the child can compare it with its parent. If the parent died
    // before the death signal was requested, no signal will come, and the changed parent number is
    // the only trace.
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
#ifdef __linux__
        // A child left behind would go on writing the run's report after whoever started it
        // has seen the run end.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) {
            std::_Exit(101);
        }
#endif
        (void)parent;
    }
    return child;
}

ProcessEnd wait_for_child(std::int64_t child) {
    // Stored before the handlers are installed, so a signal that arrives right after finds the
    // child to pass itself on to.
    waited_child.store(static_cast<pid_t>(child));
    struct sigaction forward {};
    forward.sa_handler = &pass_on;
    ::sigemptyset(&forward.sa_mask);
    forward.sa_flags = SA_RESTART;
    for (const int signal_number : passed_on_signals) {
        ::sigaction(signal_number, &forward, nullptr);
    }
    int status = 0;
    while (::waitpid(static_cast<pid_t>(child), &status, 0) < 0) {
        if (errno != EINTR) {
            // An exit code sits in the second byte of a wait status, so this decodes as an
            // ordinary exit with 101.
            status = 101 << 8;
            break;
        }
    }
    // Once the child has been reaped, its number may be given to another process, so the handler
    // must stop using it before anything else happens.
    waited_child.store(0);
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    ::sigemptyset(&plain.sa_mask);
    for (const int signal_number : passed_on_signals) {
        ::sigaction(signal_number, &plain, nullptr);
    }
    return decode(status);
}

void end_like(const ProcessEnd& end) {
    // Removed first, because neither death by a signal nor `_Exit` runs destructors or exit
    // handlers.
    detail::remove_partial_files();
    if (end.signalled) {
        struct sigaction plain {};
        plain.sa_handler = SIG_DFL;
        ::sigemptyset(&plain.sa_mask);
        ::sigaction(end.code, &plain, nullptr);
        // No core file of this process: the child's was the one that told something.
        sigset_t unblocked;
        ::sigemptyset(&unblocked);
        ::sigaddset(&unblocked, end.code);
        ::sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
        ::raise(end.code);
        // Reached when the raised signal did not end the process. The code follows the shell's
        // convention: SIGTERM, number 15, gives 143.
        std::_Exit(128 + end.code);
    }
    std::_Exit(end.code);
}

std::expected<StartedWorker, std::string> start_worker_process(void (*worker_main)(WorkerPipes),
                                                               const FirstCommands& before_start) {
    int commands[2];
    int events[2];
    if (::pipe2(commands, O_CLOEXEC) != 0) {
        return std::unexpected(error_text("cannot make a pipe for a worker process", errno));
    }
    if (::pipe2(events, O_CLOEXEC) != 0) {
        // Kept before the two closes, which may change `errno`.
        const int error = errno;
        ::close(commands[0]);
        ::close(commands[1]);
        return std::unexpected(error_text("cannot make a pipe for a worker process", error));
    }
    // The events cross in memory that both processes map: the worker writes a frame there
    // without a system call, and the pipe only wakes a host that sleeps, and ends with the
    // worker. Without that memory, they go through the pipe.
    const std::span<std::byte> ring =
        map_shared_memory(events_ring_size).value_or(std::span<std::byte>{});
#ifdef F_SETPIPE_SZ
    if (ring.empty()) {
        // Large outputs cross in fewer, larger reads; refused above the system's limit,
        // harmlessly.
        ::fcntl(events[1], F_SETPIPE_SZ, 1 << 20);
    }
#endif
    if (before_start) {
        // An empty pipe takes its capacity without blocking; a page less, in case the system
        // counts the frames' pieces in pages of their own.
        std::size_t room = 0;
#ifdef F_GETPIPE_SZ
        // A capacity of 65536 leaves 61440 bytes of room. A failed query returns -1 and ends as 0,
        // as does a pipe of a single 4096-byte page.
        const int capacity = ::fcntl(commands[1], F_GETPIPE_SZ);
        room = capacity > 4096 ? static_cast<std::size_t>(capacity) - 4096 : 0;
#endif
        // The first commands wait in the pipe for a worker that does not exist yet. Since nobody
        // reads at this point, writing more than `room` could block the host for good.
        before_start(commands[1], room);
    }
    const pid_t host = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        for (const int end : {commands[0], commands[1], events[0], events[1]}) {
            ::close(end);
        }
        unmap_shared_memory(ring);
        return std::unexpected(error_text("cannot start a worker process (fork)", error));
    }
    if (child == 0) {
#ifdef __linux__
        // A worker left behind would go on running cases for a run whose host has gone.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != host) {
            std::_Exit(101);
        }
#endif
        (void)host;
        // Its own process group: a terminal's interrupt goes to the host, which ends it.
        ::setpgid(0, 0);
        restore_dispositions();
        detail::forget_partial_files();
        detail::claim_crash_handler();
        ::close(commands[1]);
        ::close(events[0]);
        // The worker has just closed its copies of the host's ends. Had it kept the writing end of
        // its own command pipe, it would never see that pipe end.
        worker_main(WorkerPipes{commands[0], events[1], ring});
        std::_Exit(101); // not reached: a worker ends itself
    }
    ::close(commands[0]);
    ::close(events[1]);
    // The host gets the opposite ends: it reads events and writes commands. It has closed its copy
    // of the events' writing end, without which its reads could not reach the end of that pipe.
    return StartedWorker{child, WorkerPipes{events[0], commands[1], ring}};
}

bool worker_processes_supported() { return true; }

// Workers here are forks that go straight into `worker_main`, so no process starts out in the
// worker role and both functions answer with nothing.
std::optional<WorkerPipes> worker_role() { return std::nullopt; }

std::optional<WorkerPipes> become_worker() { return std::nullopt; }

// Gives the soft limit in bytes. When it is unlimited or cannot be read, 8 << 20, that is 8388608
// bytes, stands in for it.
std::size_t main_thread_stack_limit() {
    constexpr std::size_t when_unlimited = std::size_t{8} << 20;
    rlimit limit{};
    if (::getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return when_unlimited;
    }
    return static_cast<std::size_t>(limit.rlim_cur);
}

// A result of 0 is the end of the pipe, given a buffer that is not empty. A read may return less
// than the buffer holds, so callers cannot count on whole messages.
std::expected<std::size_t, IoError> read_handle(Handle handle, std::span<char> buffer) {
    for (;;) {
        const ssize_t got = ::read(static_cast<int>(handle), buffer.data(), buffer.size());
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            return std::unexpected(
                IoError{IoErrorKind::Other, error_text("read from a worker process", errno)});
        }
    }
}

// Goes on after a partial write until all bytes are out. On false, some of the bytes may already
// have been delivered.
bool write_handle(Handle handle, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(static_cast<int>(handle), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool write_handle_gathered(Handle handle, std::span<const std::string_view> pieces) {
    // The pieces go to the kernel a batch at a time from a buffer on the stack; a write the
    // reader took only part of goes on from where it stopped.
    constexpr std::size_t batch = 64;
    iovec vectors[batch];
    // Entries from `first` up to `count` are still to be written; `next` is the first piece not
    // yet put into a batch.
    std::size_t first = 0;
    std::size_t count = 0;
    std::size_t next = 0;
    for (;;) {
        if (first == count) {
            first = 0;
            count = 0;
            for (; next < pieces.size() && count < batch; ++next) {
                // Empty pieces are left out, so a batch holds at least one byte and a `writev`
                // result of 0 can be treated as a failure.
                if (!pieces[next].empty()) {
                    vectors[count++] =
                        iovec{const_cast<char*>(pieces[next].data()), pieces[next].size()};
                }
            }
            if (count == 0) {
                return true;
            }
        }
        const ssize_t written =
            ::writev(static_cast<int>(handle), vectors + first, static_cast<int>(count - first));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        // With pieces of 5 and 10 bytes and 8 written, the first entry is dropped, 3 are left
        // over, and the second entry moves on by 3 with 7 still to go.
        auto left = static_cast<std::size_t>(written);
        while (left > 0) {
            if (left >= vectors[first].iov_len) {
                left -= vectors[first].iov_len;
                ++first;
            } else {
                vectors[first].iov_base = static_cast<char*>(vectors[first].iov_base) + left;
                vectors[first].iov_len -= left;
                left = 0;
            }
        }
    }
}

void close_handle(Handle handle) {
    if (handle != no_handle) {
        ::close(static_cast<int>(handle));
    }
}

namespace {

// The index of the first handle that is readable, or nothing when the time ran out; a
// negative timeout waits for ever.
std::optional<std::size_t> poll_readable(std::span<const Handle> handles,
                                         std::chrono::nanoseconds timeout) {
    // A few handles, the usual case, fit on the stack: a wait allocates nothing.
    std::array<pollfd, 32> few;
    std::vector<pollfd> many;
    // Up to 32 handles use the array; the 33rd makes the vector necessary. Below, an empty vector
    // is the sign that the array is in use.
    if (handles.size() > few.size()) {
        many.resize(handles.size());
    }
    const std::span<pollfd> fds =
        many.empty() ? std::span(few.data(), handles.size()) : std::span(many);
    for (std::size_t i = 0; i < handles.size(); ++i) {
        fds[i] = pollfd{static_cast<int>(handles[i]), POLLIN, 0};
    }
    const bool forever = timeout < std::chrono::nanoseconds::zero();
    // Fixed once before the loop, so that interrupted waits do not lengthen the total.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int milliseconds = -1;
        if (!forever) {
            const auto left = std::max(deadline - std::chrono::steady_clock::now(),
                                       std::chrono::steady_clock::duration::zero());
            // Rounded up, because a remainder of less than a millisecond would otherwise become 0
            // and the loop would spin until the deadline. The cap keeps the value within an `int`;
            // a longer wait simply takes another turn of the loop.
            const auto rounded_up = std::chrono::ceil<std::chrono::milliseconds>(left).count();
            milliseconds = static_cast<int>(std::min<std::int64_t>(rounded_up, 1 << 30));
        }
        const int ready = ::poll(fds.data(), fds.size(), milliseconds);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return 0;
        }
        // When several handles are ready the lowest index wins. Hang-ups and errors count as ready
        // too, so the caller's read gets to see them.
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].revents != 0) {
                return i;
            }
        }
        // Tested after the poll, so even a timeout of zero looks at the handles once.
        if (!forever && std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
    }
}

} // namespace

std::size_t wait_for_readable(std::span<const Handle> handles) {
    return poll_readable(handles, std::chrono::nanoseconds(-1)).value_or(0);
}

std::optional<std::size_t> wait_for_readable(std::span<const Handle> handles,
                                             std::chrono::nanoseconds timeout) {
    // A negative timeout is raised to zero here, because `poll_readable` would take it as waiting
    // for ever.
    return poll_readable(handles, std::max(timeout, std::chrono::nanoseconds::zero()));
}

std::expected<Handle, std::string> watch_termination_requests() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return std::unexpected(error_text("cannot make a pipe for termination requests", errno));
    }
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    // The pipe must be in place before any handler is installed, since the handler writes to it
    // without a check.
    request_pipe.store(ends[1]);
    request_reading_end.store(ends[0]);
    // All four dispositions are saved before `watching` becomes true, as that flag tells
    // `restore_dispositions` that the array may be used.
    for (std::size_t i = 0; i < std::size(requests); ++i) {
        ::sigaction(requests[i], nullptr, &dispositions_before[i]);
    }
    watching.store(true);
    for (std::size_t i = 0; i < std::size(requests); ++i) {
        if (dispositions_before[i].sa_handler == SIG_IGN) {
            continue; // ignored at start (nohup, a background job): stays so
        }
        struct sigaction action {};
        action.sa_handler = &on_request;
        ::sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(requests[i], &action, nullptr);
    }
    return ends[0];
}

namespace detail {

bool termination_requests_watched() noexcept { return watching.load(); }

} // namespace detail

void stop_watching_termination_requests(Handle handle) {
    // The exchange makes a second call do nothing, so the handle is not closed twice.
    if (!watching.exchange(false)) {
        return;
    }
    for (std::size_t i = 0; i < std::size(requests); ++i) {
        ::sigaction(requests[i], &dispositions_before[i], nullptr);
    }
    // The old dispositions are back by now, so new signals no longer go to the handler that writes
    // into the pipe about to be closed.
    const int read_end = static_cast<int>(handle);
    const int write_end = request_pipe.exchange(-1);
    request_reading_end.store(-1);
    ::fcntl(read_end, F_SETFL, O_NONBLOCK);
    char number = 0;
    // The reading end was just made non-blocking, so an empty pipe returns at once. A byte found
    // here is a request that the host's loop did not take; it is raised again below under the
    // restored disposition and so is not lost.
    const bool came = ::read(read_end, &number, 1) == 1;
    ::close(read_end);
    ::close(write_end);
    // Reset so that the first signal of a later watch counts as a first request again.
    requested.store(false);
    if (came) {
        ::raise(number);
    }
}

void set_watched_worker(std::int64_t process) { watched_worker.store(static_cast<pid_t>(process)); }

// Unlike `wait_for_child`, this leaves the signal handlers alone. A failed wait is reported as an
// exit with 101.
ProcessEnd wait_for_process(std::int64_t process) {
    int status = 0;
    while (::waitpid(static_cast<pid_t>(process), &status, 0) < 0) {
        if (errno != EINTR) {
            return ProcessEnd{false, 101};
        }
    }
    return decode(status);
}

void kill_process(std::int64_t process) {
    // The test matters because `kill` takes 0 as the whole process group and -1 as every process
    // it may signal.
    if (process > 0) {
        ::kill(static_cast<pid_t>(process), SIGKILL);
    }
}

std::int64_t current_process_id() { return ::getpid(); }

// `pause` returns after each handled signal, hence the loop.
void wait_forever() {
    for (;;) {
        ::pause();
    }
}

// The names are matched by constant because numbers differ between systems: SIGBUS is 7 on Linux
// for x86 and 10 on macOS.
std::string signal_description(int signal_number) {
    switch (signal_number) {
    case SIGSEGV:
        return "segmentation fault (SIGSEGV)";
    case SIGBUS:
        return "bus error (SIGBUS)";
    case SIGILL:
        return "illegal instruction (SIGILL)";
    case SIGFPE:
        return "arithmetic fault (SIGFPE)";
    case SIGABRT:
        return "abort (SIGABRT)";
    case SIGKILL:
        return "killed (SIGKILL)";
    case SIGTERM:
        return "terminated (SIGTERM)";
    case SIGTRAP:
        return "trace trap (SIGTRAP)";
    case SIGSYS:
        return "bad system call (SIGSYS)";
    case SIGALRM:
        return "alarm clock (SIGALRM)";
    case SIGXCPU:
        return "processor time limit exceeded (SIGXCPU)";
    case SIGXFSZ:
        return "file size limit exceeded (SIGXFSZ)";
    case SIGUSR1:
        return "user signal 1 (SIGUSR1)";
    case SIGUSR2:
        return "user signal 2 (SIGUSR2)";
    case SIGINT:
        return "interrupt (SIGINT)";
    case SIGHUP:
        return "hang-up (SIGHUP)";
    case SIGQUIT:
        return "quit (SIGQUIT)";
    case SIGPIPE:
        return "broken pipe (SIGPIPE)";
    default:
        return "signal " + std::to_string(signal_number);
    }
}

// Starts the program again, collects its error output and channel until both end, then waits for
// it. The error result covers failures to start or wait; a child that fails or crashes is still a
// successful result, with its end in `run.end`.
std::expected<ChildRun, std::string>
run_own_executable(const std::vector<std::string>& arguments,
                   const std::vector<std::pair<std::string, std::string>>& environment,
                   const char* channel_variable) {
    const auto executable = own_executable_path();
    if (!executable) {
        return std::unexpected(executable.error());
    }
    Pipe errors;
    Pipe channel;
    // The child holds the read end and the parent the write end, which closes however the
    // parent ends: the child sees the end of the pipe and ends too.
    Pipe lifeline;
    if (errors.read < 0 || channel.read < 0 || lifeline.read < 0) {
        return std::unexpected(error_text("cannot make a pipe for the child", errno));
    }
    // The copies are numbered 10 or higher, so they differ from 2, 3 and 4. Placing them in the
    // child therefore makes real duplicates, which do not carry close-on-exec.
    const int channel_source = above_fixed_numbers(channel.write);
    const int lifeline_source = above_fixed_numbers(lifeline.read);
    const int error_source = above_fixed_numbers(errors.write);
    const auto close_sources = [&] {
        for (const int fd : {channel_source, lifeline_source, error_source}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    };
    if (channel_source < 0 || lifeline_source < 0 || error_source < 0) {
        const int error = errno;
        close_sources();
        return std::unexpected(error_text("cannot make a pipe for the child", error));
    }
    // Close-on-exec is dropped only on these numbers in the child.
    constexpr int channel_fd = 3;
    constexpr int lifeline_fd = 4;
    std::vector<std::string> variables;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        variables.emplace_back(*entry);
    }
    for (const auto& [name, value] : environment) {
        variables.push_back(name + "=" + value);
    }
    // The value is "3 4", which `channel_numbers` takes apart in the child.
    variables.push_back(std::string(channel_variable) + "=" + std::to_string(channel_fd) + " " +
                        std::to_string(lifeline_fd));
    // Pointers are taken after the last string was added: a growing vector moves its strings, and
    // the text of a short one lies inside the string object itself.
    std::vector<char*> env_pointers;
    for (std::string& variable : variables) {
        env_pointers.push_back(variable.data());
    }
    env_pointers.push_back(nullptr);
    // The caller's arguments come first, then those of the start-up. The fixed name is a last
    // resort that gives the child a program name in any case.
    std::vector<std::string> argument_copies(arguments);
    if (argument_copies.empty()) {
        argument_copies = start_up().arguments;
    }
    if (argument_copies.empty()) {
        argument_copies.emplace_back("test");
    }
    std::vector<char*> argument_pointers;
    for (std::string& argument : argument_copies) {
        argument_pointers.push_back(argument.data());
    }
    argument_pointers.push_back(nullptr);

    // The child keeps descriptors 2, 3 and 4 from these actions, while the close-on-exec originals
    // vanish at the start of the new program. Its standard output is discarded.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, error_source, STDERR_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, channel_source, channel_fd);
    ::posix_spawn_file_actions_adddup2(&actions, lifeline_source, lifeline_fd);
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, executable->c_str(), &actions, nullptr,
                                      argument_pointers.data(), env_pointers.data());
    ::posix_spawn_file_actions_destroy(&actions);
    close_sources();
    // `posix_spawn` returns the error number directly, so `errno` is not consulted.
    if (spawned != 0) {
        return std::unexpected(
            error_text("cannot start the child process " + *executable, spawned));
    }
    // The parent must give up its own writing ends, or `drain` would wait for ever for pipes that
    // it holds open itself. The lifeline's writing end stays open until this function returns.
    errors.close_write();
    channel.close_write();
    lifeline.close_read();
    ChildRun run;
    drain(errors, channel, run.error_output, run.channel);
    // Waiting comes after draining, because a child blocked on a full pipe could not exit.
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return std::unexpected(error_text("cannot wait for the child process", errno));
        }
    }
    run.end = decode(status);
    return run;
}

void write_child_channel(const std::string& channel, std::string_view bytes) {
    // Without a usable number the bytes are dropped silently, as they are after a failed write;
    // the caller is not told.
    const int fd = channel_numbers(channel).first;
    if (fd < 0) {
        return;
    }
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void end_with_parent(const std::string& channel) {
    const auto [channel_fd, lifeline_fd] = channel_numbers(channel);
    // The descriptors arrived without close-on-exec. Setting it keeps them from programs that this
    // child starts, which could otherwise hold the channel open and keep the parent reading after
    // the child has ended.
    for (const int fd : {channel_fd, lifeline_fd}) {
        if (fd >= 0) {
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
#ifdef __linux__
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    if (lifeline_fd < 0) {
        return;
    }
    // Nothing is ever written to the lifeline: it becomes readable only at its end, when the
    // parent has gone, whether before this call or after.
    std::thread([lifeline_fd] {
        pollfd watched{lifeline_fd, POLLIN, 0};
        while (::poll(&watched, 1, -1) < 0 && errno == EINTR) {
        }
        // Called from the watcher thread, this ends the whole process at once, without exit
        // handlers or static destructors.
        std::_Exit(101);
    }).detach();
}

std::expected<std::string, std::string> own_executable_path() {
#ifdef __linux__
    // The link leads to the running program even if its file has been renamed. The spawned child
    // that resolves it still runs the same program at that moment, so it starts the right one.
    if (::access("/proc/self/exe", X_OK) == 0) {
        return std::string("/proc/self/exe");
    }
#endif
    if (auto found = executable_from_name(start_up())) {
        return *std::move(found);
    }
    const auto& arguments = start_up().arguments;
    return std::unexpected(
        "cannot find the executable to start again: " +
        (arguments.empty() ? std::string("no program name") : "`" + arguments.front() + "`") +
        " is not an executable file from the start-up directory or PATH");
}

void unset_env(const char* name) { (void)::unsetenv(name); }

std::int64_t monotonic_nanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // The seconds are widened before the multiplication so that it is done in 64 bits: 2 s and 5
    // ns give 2000000005. The clock does not jump when the wall time is set, so differences are
    // usable as durations.
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace test_runner::platform
