#include "test_runner/platform/crash_handler.hpp"
#include "test_runner/platform/partial_file_slots.hpp"
#include "test_runner/platform/partial_files.hpp"
#include "test_runner/platform/platform.hpp"
#include "test_runner/platform/stack_size.hpp"
#include "test_runner/records/utf8.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <pthread.h>
#include <random>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace test_runner::platform {

namespace {

// ENOENT and EPIPE get a kind of their own; other codes share Other and differ only in the
// message. ENOENT, which is 2 on Linux, ends in "(os error 2)".
IoError io_error_from_errno(int code) {
    IoErrorKind kind = IoErrorKind::Other;
    if (code == ENOENT) {
        kind = IoErrorKind::NotFound;
    } else if (code == EPIPE) {
        kind = IoErrorKind::BrokenPipe;
    }
    return IoError{kind,
                   std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")"};
}

// The most one system call writes, so that a signal is handled, and a partial write resumed,
// after a bounded copy; above the reports' pieces of about 1 MiB, so those take one call each.
constexpr std::size_t write_step = std::size_t{2} << 20;

IoResult write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), std::min(bytes.size(), write_step));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::unexpected(io_error_from_errno(errno));
        }
        if (written == 0) {
            return std::unexpected(IoError{IoErrorKind::Other, "failed to write whole buffer"});
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// Steps over one UTF-8 sequence at a time; a length of 0 marks bytes that start no valid sequence.
// Empty text is valid.
bool valid_text(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t length = utf8_sequence_length(bytes);
        if (length == 0) {
            return false;
        }
        bytes.remove_prefix(length);
    }
    return true;
}

// glibc hands argc and argv to initialisers, which lets the runner read its arguments without
// the suite passing them on.
int saved_argc = 0;
// Points at the C runtime's own array; process_arguments copies the strings when it is called.
char** saved_argv = nullptr;

// Runs before main, among the static initialisers, so it only stores plain values and relies on no
// other object being constructed.
void save_arguments(int argc, char** argv, char**) {
    saved_argc = argc;
    saved_argv = argv;
}

// Nothing refers to this pointer, so gnu::used keeps the compiler from dropping it. Its place in
// .init_array is what makes the startup code call save_arguments.
[[gnu::used,
  gnu::section(".init_array")]] void (*const save_arguments_entry)(int, char**,
                                                                   char**) = &save_arguments;

} // namespace

namespace {

// The runner's own copies of descriptors 1 and 2, taken at start-up: its report keeps going
// where the user pointed the run while a case points 1 or 2 at a pipe or a file.
std::atomic<int> own_stdout{STDOUT_FILENO};
std::atomic<int> own_stderr{STDERR_FILENO};

void take_own_standard_descriptors() {
    for (auto [standard, own] :
         {std::pair{STDOUT_FILENO, &own_stdout}, std::pair{STDERR_FILENO, &own_stderr}}) {
        if (own->load(std::memory_order_relaxed) != standard) {
            continue; // taken already
        }
        const int copy = ::fcntl(standard, F_DUPFD_CLOEXEC, 3);
        if (copy >= 0) {
            own->store(copy, std::memory_order_relaxed);
        }
    }
}

} // namespace

void prepare_process() {
    // A standard handle the process was started without is given the null device, opened so
    // that using it fails as the closed handle did (EBADF): no file that the runner opens may
    // take its number, or a report would land in the log file.
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
            if (opened >= 0 && opened != fd) {
                ::dup2(opened, fd);
                ::close(opened);
            }
        }
    }
    std::signal(SIGPIPE, SIG_IGN);
    take_own_standard_descriptors();
}

void exit_process(int status) {
    // What went to a C stdio stream without a flush (stdout into a pipe or a file, a file a
    // case opened and never closed) is written first: _Exit leaves buffers as they are.
    (void)std::fflush(nullptr);
    // _Exit skips the atexit handlers, so the cleanup registered there has to be called directly.
    detail::remove_partial_files();
    std::_Exit(status);
}

std::expected<std::vector<std::string>, std::string> process_arguments() {
    std::vector<std::string> arguments;
    // A negative count cast to std::size_t would become a huge reservation, hence the lower bound
    // of 0.
    arguments.reserve(static_cast<std::size_t>(std::max(saved_argc, 0)));
    for (int i = 0; i < saved_argc; ++i) {
        arguments.emplace_back(saved_argv[i]);
    }
    return arguments;
}

std::vector<std::string> main_arguments(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(std::max(argc, 0)));
    for (int i = 0; i < argc; ++i) {
        // A std::string must not be built from a null pointer. An empty text in its place keeps
        // the later arguments at their positions.
        arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
    }
    return arguments;
}

std::optional<std::string> env_text(const char* name) {
    const char* value = std::getenv(name);
    // A value that is not valid UTF-8 counts as unset here; env_bytes still returns it. A variable
    // set to the empty string gives an empty text, not nullopt.
    if (value == nullptr || !valid_text(value)) {
        return std::nullopt;
    }
    return std::string(value);
}

std::optional<std::string> env_bytes(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

void set_env_text(const char* name, const std::string& value) {
    (void)::setenv(name, value.c_str(), 1);
}

std::optional<std::string> home_directory() {
    // USERPROFILE wins over HOME here too when it is set to valid text.
    if (auto profile = env_text("USERPROFILE")) {
        return profile;
    }
    return env_text("HOME");
}

unsigned processor_count() {
    // Asked once per run: the host's answer holds for its workers, which inherit it.
    static const unsigned count = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof(set), &set) == 0) {
            const int counted = CPU_COUNT(&set);
            if (counted > 0) {
                return static_cast<unsigned>(counted);
            }
        }
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        return online > 0 ? static_cast<unsigned>(online) : 0U;
    }();
    return count;
}

IoResult write_stdout(std::string_view bytes) {
    return write_all(own_stdout.load(std::memory_order_relaxed), bytes);
}

namespace {
// Whether the last text written to standard error ended without a line break.
std::atomic<bool> stderr_line_open{false};
} // namespace

IoResult write_stderr(std::string_view bytes) {
    if (!bytes.empty()) {
        stderr_line_open.store(bytes.back() != '\n', std::memory_order_relaxed);
    }
    return write_all(own_stderr.load(std::memory_order_relaxed), bytes);
}

bool stderr_at_line_start() { return !stderr_line_open.load(std::memory_order_relaxed); }

bool stdout_has_console_mode() { return ::isatty(STDOUT_FILENO) == 1; }

// Pipe names and console attributes are reported as absent on POSIX, and setting attributes does
// nothing.
std::optional<std::string> stdout_pipe_name() { return std::nullopt; }

std::optional<std::uint16_t> stdout_console_attributes() { return std::nullopt; }

void set_stdout_console_attributes(std::uint16_t) {}

std::optional<unsigned> stdout_columns() {
    winsize size{};
    // A terminal may answer with a width of 0 when it does not know its size; that counts as no
    // answer.
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
        return std::nullopt;
    }
    return size.ws_col;
}

namespace {

// Each thread asks the kernel once; the thread that forks is a new one in the child, which
// asks again.
constinit thread_local std::uint64_t cached_thread_id = 0;

void forget_thread_id_after_fork() { cached_thread_id = 0; }

} // namespace

std::uint64_t current_thread_id() {
    if (cached_thread_id == 0) {
        static std::once_flag fork_hook;
        std::call_once(fork_hook, [] {
            (void)::pthread_atfork(nullptr, nullptr, &forget_thread_id_after_fork);
        });
        cached_thread_id = static_cast<std::uint64_t>(::syscall(SYS_gettid));
    }
    return cached_thread_id;
}

void set_current_thread_name(std::string_view name) {
    // The kernel keeps 15 bytes; cut at a character boundary so the name stays text. A short
    // ASCII name, the common case, needs no cut.
    std::size_t length = name.size();
    // Long names and names with non-ASCII bytes are measured character by character. Four 4-byte
    // characters take 16 bytes, so the loop stops at 12 after three of them and does not split the
    // fourth.
    if (length > 15 || std::any_of(name.begin(), name.end(),
                                   [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        length = 0;
        while (length < name.size()) {
            // An invalid byte has sequence length 0; counting it as 1 keeps the loop moving.
            const std::size_t next =
                std::max<std::size_t>(utf8_sequence_length(name.substr(length)), 1);
            if (length + next > 15) {
                break;
            }
            length += next;
        }
    }
    // The array is zero-filled and at most 15 bytes are copied, so the terminator is in place
    // whatever the name. pthread_setname_np rejects anything longer.
    char shortened[16] = {};
    std::memcpy(shortened, name.data(), std::min<std::size_t>(length, 15));
    ::pthread_setname_np(::pthread_self(), shortened);
}

// --- threads ------------------------------------------------------------------------------

namespace {

// Stacks that the runner owns. glibc releases a stack it allocated itself when its thread
// exits, which costs every CPU a TLB flush; a stack handed back here is reused instead.
class StackPool {
public:
    // Describes a mapping; copies refer to the same memory. One holder at a time, the pool or a
    // thread's State, may use it.
    struct Stack {
        void* base = nullptr; // start of the mapping, guard page included
        std::size_t mapped = 0;
        // mapped minus usable is the size of the guard, so base plus that difference is the lowest
        // usable address.
        std::size_t usable = 0;
        detail::SignalStack signal_stack; // the crash handler's, reused with the stack
    };

    std::expected<Stack, int> take(const StackSize& size) {
        {
            const std::lock_guard lock(mutex_);
            const auto found = std::find_if(free_.begin(), free_.end(), [&](const Stack& s) {
                return s.usable == size.usable;
            });
            if (found != free_.end()) {
                const Stack stack = *found;
                *found = free_.back();
                free_.pop_back();
                return stack;
            }
        }
        // One mapping for the thread's stack and the crash handler's, from the bottom: a guard
        // page, the signal stack, the stack's guard page, the stack. Each stack overflows into
        // a guard of its own.
        const std::size_t guard = size.mapped - size.usable;
        const std::size_t signal_size = detail::signal_stack_size();
        const std::size_t below = guard + signal_size;
        if (size.mapped > std::numeric_limits<std::size_t>::max() - below) {
            return std::unexpected(ENOMEM);
        }
        void* mapping = ::mmap(nullptr, below + size.mapped, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (mapping == MAP_FAILED) {
            return std::unexpected(errno);
        }
        char* const bottom = static_cast<char*>(mapping);
        char* const base = bottom + below;
        if (::mprotect(bottom, guard, PROT_NONE) != 0 || ::mprotect(base, guard, PROT_NONE) != 0) {
            const int code = errno;
            ::munmap(mapping, below + size.mapped);
            return std::unexpected(code);
        }
        return Stack{base, size.mapped, size.usable, {bottom + guard, signal_size}};
    }

    // The stack may be handed out again at once, so its thread must have been joined or never
    // started.
    void give_back(const Stack& stack) {
        const std::lock_guard lock(mutex_);
        free_.push_back(stack);
    }

private:
    std::mutex mutex_;
    // Only take removes entries, so mappings are kept for reuse and the list grows to the largest
    // number of stacks free at one time.
    std::vector<Stack> free_;
};

StackPool& stack_pool() {
    static StackPool* pool = new StackPool(); // never destroyed: workers may outlive main
    return *pool;
}

std::optional<StackSize> round_stack_size(std::size_t requested) {
    // Asked once: every case's thread needs the same answers.
    static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // At least 64 KiB, or the system's own minimum where that is larger.
    static const std::size_t minimum = std::max<std::size_t>(PTHREAD_STACK_MIN, 64 * 1024);
    return stack_size_for(requested, page, minimum);
}

// Set while the coordinating thread runs at a raised priority: the nice that threads started
// from it must run at, and whether they have to set it themselves (the system resets a
// negative nice to 0 at thread creation once the thread has asked for SCHED_RESET_ON_FORK;
// every other case needs a call in the new thread).
std::atomic<bool> priority_raised{false};
std::atomic<int> normal_nice{0};
// True when the system's reset at creation does not bring a new thread back to normal_nice by
// itself.
std::atomic<bool> threads_reset_themselves{false};

// On Linux the nice value belongs to the thread, and the priority calls accept a thread id where
// POSIX speaks of a process.
int current_tid() { return static_cast<int>(::syscall(SYS_gettid)); }

} // namespace

bool raise_current_thread_priority() {
#if defined(__linux__)
    // A second raise must not read the nice value again: it would find -20 and lose the one to
    // restore.
    if (priority_raised.load()) {
        return true;
    }
    // getpriority can return -1 as a real nice value, so only errno, cleared beforehand, tells an
    // error from an answer.
    errno = 0;
    const int before = ::getpriority(PRIO_PROCESS, static_cast<id_t>(current_tid()));
    if (errno != 0 || ::setpriority(PRIO_PROCESS, static_cast<id_t>(current_tid()), -20) != 0) {
        return false; // not permitted: run as before
    }
    // Threads inherit their creator's nice on Linux: ask for it to be reset at creation, and
    // where that does not give them the nice from before, they set it themselves.
    sched_param param{};
    const bool reset_on_fork =
        ::sched_setscheduler(0, SCHED_OTHER | SCHED_RESET_ON_FORK, &param) == 0;
    normal_nice.store(before);
    // If the nice was 0 and the flag was accepted, new threads start at 0 and need no call. If it
    // was 5, the reset still gives 0, so each new thread sets 5 itself.
    threads_reset_themselves.store(!reset_on_fork || before != 0);
    // Stored after the two values it announces. Starting a thread passes all three on to it, which
    // is why thread_main can read them with relaxed loads.
    priority_raised.store(true);
    return true;
#else
    return false;
#endif
}

void restore_current_thread_priority() {
#if defined(__linux__)
    if (!priority_raised.load()) {
        return;
    }
    // Sets the policy again without the reset flag, then the earlier nice. Both calls act on the
    // calling thread, so this must run on the thread that raised its priority.
    sched_param param{};
    ::sched_setscheduler(0, SCHED_OTHER, &param);
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(current_tid()), normal_nice.load());
    // Threads started from here on simply inherit the restored nice.
    priority_raised.store(false);
#endif
}

// Shared by the Thread handle and the running thread. join deletes it once the thread has ended;
// spawn_thread deletes it when no thread could be started.
struct Thread::State {
    std::move_only_function<void()> body;
    // Needs no atomic: the thread writes it before it ends, and join reads it after pthread_join,
    // which orders the two.
    bool panicked = false;
    pthread_t handle{};
    StackPool::Stack stack;
};

namespace {

void* thread_main(void* argument) {
    auto* state = static_cast<Thread::State*>(argument);
    // The guard runs from base up to the first usable byte. With one 4096-byte guard page and
    // 65,536 usable bytes, it is the first 4096 of 69,632. The crash handler is given these bounds
    // before the body runs.
    char* const guard = static_cast<char*>(state->stack.base);
    detail::prepare_thread_for_crashes(state->stack.signal_stack, guard,
                                       guard + (state->stack.mapped - state->stack.usable));
    if (priority_raised.load(std::memory_order_relaxed) &&
        threads_reset_themselves.load(std::memory_order_relaxed)) {
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(current_tid()),
                      normal_nice.load(std::memory_order_relaxed));
    }
    try {
        state->body();
    } catch (...) {
        // An exception that left the thread function would terminate the process; it is recorded
        // instead, and join returns it as true.
        state->panicked = true;
    }
    state->body = nullptr; // release what the body holds before the joiner looks
    return nullptr;
}

} // namespace

// The State stays allocated along with the stack, because thread_main may still be using both;
// join is the way to get them reused.
Thread::~Thread() {
    if (state_ != nullptr) {
        // An unjoined thread may still run on its stack: let it go and keep the stack.
        ::pthread_detach(state_->handle);
        state_ = nullptr;
    }
}

bool Thread::join() {
    // Taking the pointer first makes a second join, or one on an empty Thread, return false
    // without touching anything.
    State* state = std::exchange(state_, nullptr);
    if (state == nullptr) {
        return false;
    }
    ::pthread_join(state->handle, nullptr);
    // Read before the State is deleted. The stack goes to the pool only now that pthread_join has
    // shown that nothing runs on it.
    const bool panicked = state->panicked;
    stack_pool().give_back(state->stack);
    delete state;
    return panicked;
}

bool main_thread_takes_cases(std::size_t stack_size) {
#if defined(__linux__)
    // A suite's own main may have started the runner on a thread of its own, whose stack is
    // what its creator gave it.
    if (current_tid() != ::getpid()) {
        return false;
    }
    rlimit limit{};
    // Unlimited, the stack has no bottom to tell an overflow by: a thread of known size then.
    if (::getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur < stack_size) {
        return false;
    }
    pthread_attr_t attributes;
    if (::pthread_getattr_np(::pthread_self(), &attributes) != 0) {
        return false;
    }
    void* lowest = nullptr;
    std::size_t size = 0;
    const bool known = ::pthread_attr_getstack(&attributes, &lowest, &size) == 0;
    ::pthread_attr_destroy(&attributes);
    // The size given leaves out what lies above the program's first frame (its arguments and
    // environment): the stack as a whole is the limit.
    if (!known || size == 0) {
        return false;
    }
    // The stack cannot grow below its lowest address: the page under it serves as its guard,
    // and one page above it too, for a limit that the system rounds.
    static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    char* const bottom = static_cast<char*>(lowest);
    detail::prepare_thread_for_crashes(detail::SignalStack{}, bottom - page, bottom + page);
    return true;
#else
    (void)stack_size;
    return false;
#endif
}

bool reserve_thread_stack(std::size_t stack_size) {
    const auto size = round_stack_size(stack_size);
    if (!size) {
        return false;
    }
    // This stack goes into the pool whatever the probe's outcome, so the first spawn_thread of the
    // same size finds it ready.
    auto stack = stack_pool().take(*size);
    if (!stack) {
        return false;
    }
    // A thread that does nothing on it shows that the system takes it as a thread's stack (a
    // sanitizer, say, may need more than the system's minimum). A temporary shortage of
    // threads says nothing about the size.
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    // The address passed is the lowest usable byte, above the guard. pthreads adds no guard of its
    // own to a stack supplied by the caller.
    int code = ::pthread_attr_setstack(
        &attributes, static_cast<char*>(stack->base) + (stack->mapped - stack->usable),
        stack->usable);
    if (code == 0) {
        pthread_t probe{};
        code = ::pthread_create(
            &probe, &attributes, [](void*) -> void* { return nullptr; }, nullptr);
        if (code == 0) {
            ::pthread_join(probe, nullptr);
        }
    }
    ::pthread_attr_destroy(&attributes);
    stack_pool().give_back(*stack);
    // EAGAIN is a shortage of threads and so counts as success; any other code means the stack
    // itself was not accepted.
    return code == 0 || code == EAGAIN;
}

std::expected<Thread, SpawnError> spawn_thread(std::size_t stack_size,
                                               std::move_only_function<void()> body) {
    const auto size = round_stack_size(stack_size);
    if (!size) {
        return std::unexpected(SpawnError{false, io_error_from_errno(ENOMEM).message});
    }
    auto stack = stack_pool().take(*size);
    if (!stack) {
        // Running out of memory for the mapping is also treated as temporary, so the caller may
        // run the work itself.
        return std::unexpected(SpawnError{stack.error() == EAGAIN || stack.error() == ENOMEM,
                                          io_error_from_errno(stack.error()).message});
    }
    // True for a fresh mapping and for the stack that reserve_thread_stack left in the pool.
    if (stack->signal_stack.base == nullptr) {
        stack->signal_stack = detail::map_signal_stack();
    }
    auto* state = new Thread::State{std::move(body), false, {}, *stack};
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    int code = ::pthread_attr_setstack(
        &attributes, static_cast<char*>(stack->base) + (stack->mapped - stack->usable),
        stack->usable);
    if (code == 0) {
        // The new thread may already be running before the handle has been stored, so thread_main
        // must not read it.
        code = ::pthread_create(&state->handle, &attributes, &thread_main, state);
    }
    ::pthread_attr_destroy(&attributes);
    // No thread was started, so nothing else uses the stack or the State. The body is destroyed
    // with the State; a caller that wants to run the work itself needs its own way to do so.
    if (code != 0) {
        stack_pool().give_back(state->stack);
        delete state;
        return std::unexpected(SpawnError{code == EAGAIN, io_error_from_errno(code).message});
    }
    return Thread(state);
}

// --- files --------------------------------------------------------------------------------

IoResult remove_file(const std::string& path) {
    // unlink removes a symbolic link itself, not the file it names.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        return std::unexpected(io_error_from_errno(errno));
    }
    return {};
}

namespace {

IoError refused(std::string_view what) {
    return IoError{IoErrorKind::InvalidData, std::string(what)};
}

// What stands at a path, for a refusal that says why.
const char* kind_of(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return "is a named pipe (FIFO), not a regular file";
    }
    if (S_ISDIR(mode)) {
        return "is a directory, not a regular file";
    }
    if (S_ISSOCK(mode)) {
        return "is a socket, not a regular file";
    }
    if (S_ISBLK(mode)) {
        return "is a block device, not a regular file";
    }
    // Only a mode from lstat can say this; stat and fstat describe the target of a link.
    if (S_ISLNK(mode)) {
        return "is a symbolic link, which is not followed";
    }
    // Also the answer for a character device that commit finds at the final name.
    return "is not a regular file";
}

bool writable_kind(mode_t mode) { return S_ISREG(mode) || S_ISCHR(mode); }

// Opens without waiting, then checks on the opened descriptor what it is, so that a FIFO or a
// directory put at the path between a look and the open is refused all the same.
std::expected<int, IoError> open_for_writing(const std::string& path, int flags, bool truncate,
                                             struct stat& status) {
    // O_NOCTTY keeps a terminal from becoming the controlling one, and O_CLOEXEC keeps the
    // descriptor out of programs started later. The mode 0666 is narrowed by the umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | flags, 0666);
    if (fd < 0) {
        // Saved because the stat calls below may overwrite errno.
        const int code = errno;
        struct stat seen {};
        // A FIFO without a reader refuses a non-blocking open (ENXIO); say what it is instead.
        if ((code == ENXIO || code == EISDIR) && ::stat(path.c_str(), &seen) == 0 &&
            !writable_kind(seen.st_mode)) {
            return std::unexpected(refused(kind_of(seen.st_mode)));
        }
        // ELOOP can also mean a circle of links further up the path, so lstat confirms that the
        // last component is itself a link before saying so.
        if (code == ELOOP && (flags & O_NOFOLLOW) != 0 && ::lstat(path.c_str(), &seen) == 0 &&
            S_ISLNK(seen.st_mode)) {
            return std::unexpected(refused(kind_of(seen.st_mode)));
        }
        return std::unexpected(io_error_from_errno(code));
    }
    // The error passed in is built before close runs, so close cannot disturb the errno it came
    // from.
    const auto fail = [fd](IoError error) {
        ::close(fd);
        return std::unexpected(std::move(error));
    };
    if (::fstat(fd, &status) != 0) {
        return fail(io_error_from_errno(errno));
    }
    // A FIFO that does have a reader opens without error and is turned away here.
    if (!writable_kind(status.st_mode)) {
        return fail(refused(kind_of(status.st_mode)));
    }
    // Truncating after the type check means that only a file known to be regular is emptied.
    if (truncate && S_ISREG(status.st_mode) && ::ftruncate(fd, 0) != 0) {
        return fail(io_error_from_errno(errno));
    }
    // Writes to a terminal or another device wait as usual.
    const int file_flags = ::fcntl(fd, F_GETFL);
    // If O_NONBLOCK stayed on, a busy device would answer EAGAIN, which write_all does not retry
    // but returns as an error.
    if (file_flags != -1) {
        (void)::fcntl(fd, F_SETFL, file_flags & ~O_NONBLOCK);
    }
    return fd;
}

// A file number is unique only within its device, so both are needed.
std::pair<std::uint64_t, std::uint64_t> identity_of(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// --- temporary files that an abnormal end removes -----------------------------------------

constinit detail::PartialFileSlots<char> partial_paths;

constexpr int cleanup_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int cleanup_signal_count = 4;
struct sigaction previous_actions[cleanup_signal_count];

void on_termination_signal(int signal_number) {
    detail::remove_partial_files();
    // The signal stays blocked until this handler returns; then it takes its earlier course
    // (by default: the process ends by it).
    for (int i = 0; i < cleanup_signal_count; ++i) {
        if (cleanup_signals[i] == signal_number) {
            ::sigaction(signal_number, &previous_actions[i], nullptr);
        }
    }
    ::raise(signal_number);
}

void remove_partial_files_at_exit() { detail::remove_partial_files(); }

// Once, when the first temporary file is made: runs that write no report file keep the
// signals' behaviour untouched. A signal that is ignored (a background job's SIGINT) stays so.
void install_partial_file_cleanup() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::atexit(remove_partial_files_at_exit);
        std::at_quick_exit(remove_partial_files_at_exit);
        // The report host takes these signals itself, and removes the files when one ends the
        // run: a handler over its own would remove them from a run that goes on.
        if (detail::termination_requests_watched()) {
            return;
        }
        for (int i = 0; i < cleanup_signal_count; ++i) {
            struct sigaction action {};
            action.sa_handler = on_termination_signal;
            ::sigemptyset(&action.sa_mask);
            if (::sigaction(cleanup_signals[i], nullptr, &previous_actions[i]) == 0 &&
                previous_actions[i].sa_handler != SIG_IGN) {
                ::sigaction(cleanup_signals[i], &action, nullptr);
            }
        }
    });
}

int remember_partial_file(const std::string& path) {
    install_partial_file_cleanup();
    return partial_paths.remember(path);
}

void forget_partial_file(int slot) { partial_paths.forget(slot); }

// "a/b/c" gives "a/b", "/x" gives "/", and a bare "x" gives "." for the current directory.
std::string parent_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Resolves links to an absolute path. It fails when the path does not exist, and errno still holds
// the reason for the caller.
std::optional<std::string> real_path(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return std::nullopt;
    }
    std::string text(resolved);
    std::free(resolved);
    return text;
}

} // namespace

namespace detail {

void remove_partial_files() noexcept {
    partial_paths.remove_all([](const char* path) { ::unlink(path); });
}

void forget_partial_files() noexcept { partial_paths.drop_all(); }

} // namespace detail

std::expected<OutputFile, IoError> OutputFile::create(const std::string& path) {
    struct stat status {};
    // O_TRUNC empties the file as it is opened, so the separate truncation step is off. Links are
    // followed.
    auto fd = open_for_writing(path, O_CREAT | O_TRUNC, false, status);
    if (!fd) {
        return std::unexpected(std::move(fd.error()));
    }
    // From here the object owns the descriptor and closes it on every way out.
    OutputFile file(*fd);
    file.is_device_ = S_ISCHR(status.st_mode);
    file.identity_ = identity_of(status);
    return file;
}

std::expected<OutputFile, IoError> OutputFile::open(const std::string& path, Links links) {
    struct stat status {};
    // Truncation is left to open_for_writing, which does it after checking the type.
    auto fd =
        open_for_writing(path, O_CREAT | (links == Links::Refuse ? O_NOFOLLOW : 0), true, status);
    if (!fd) {
        return std::unexpected(std::move(fd.error()));
    }
    OutputFile file(*fd);
    file.is_device_ = S_ISCHR(status.st_mode);
    file.identity_ = identity_of(status);
    return file;
}

// The source is left with -1, so its destructor closes nothing.
OutputFile::OutputFile(OutputFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), is_device_(other.is_device_),
      identity_(other.identity_) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        // The file held until now is closed first; its descriptor would otherwise leak.
        if (handle_ >= 0) {
            ::close(static_cast<int>(handle_));
        }
        handle_ = std::exchange(other.handle_, -1);
        is_device_ = other.is_device_;
        identity_ = other.identity_;
    }
    return *this;
}

OutputFile::~OutputFile() {
    if (handle_ >= 0) {
        ::close(static_cast<int>(handle_));
    }
}

IoResult OutputFile::write(std::string_view bytes) {
    return write_all(static_cast<int>(handle_), bytes);
}

std::expected<ReplacingFile, IoError> ReplacingFile::create(const std::string& path, Links links) {
    std::string final_path = path;
    struct stat seen {};
    if (::lstat(path.c_str(), &seen) == 0) {
        if (S_ISLNK(seen.st_mode)) {
            if (links == Links::Refuse) {
                return std::unexpected(refused(kind_of(seen.st_mode)));
            }
            auto target = real_path(path);
            if (!target) {
                return std::unexpected(io_error_from_errno(errno));
            }
            final_path = std::move(*target);
            if (::stat(final_path.c_str(), &seen) != 0) {
                return std::unexpected(io_error_from_errno(errno));
            }
        }
        if (S_ISCHR(seen.st_mode)) {
            auto device = OutputFile::open(final_path, Links::Refuse);
            if (!device) {
                return std::unexpected(std::move(device.error()));
            }
            return ReplacingFile(std::move(*device), std::move(final_path), {}, -1);
        }
        if (!S_ISREG(seen.st_mode)) {
            return std::unexpected(refused(kind_of(seen.st_mode)));
        }
    } else if (errno != ENOENT) {
        return std::unexpected(io_error_from_errno(errno));
    }
    // A random part, not the process id alone, that another process (one in another PID
    // namespace, one killed before it could remove its file) cannot have taken: the name is
    // taken with exclusive creation, and another is tried when it exists. The final name is cut
    // so that the temporary one stays within the system's limit on a name.
    constexpr std::size_t kept_name_bytes = 200;
    const std::string base = base_of(final_path).substr(0, kept_name_bytes);
    static std::random_device entropy;
    std::expected<int, IoError> fd = std::unexpected(IoError{});
    std::string temporary;
    struct stat status {};
    for (int attempt = 0; attempt < 64; ++attempt) {
        const std::uint64_t random = (std::uint64_t{entropy()} << 32) ^ entropy();
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random));
        temporary = parent_of(final_path) + "/." + base + "." + suffix + ".partial";
        fd = open_for_writing(temporary, O_CREAT | O_EXCL | O_NOFOLLOW, false, status);
        if (fd || errno != EEXIST) {
            break;
        }
    }
    if (!fd) {
        fd.error().message =
            "cannot create the temporary file `" + temporary + "`: " + fd.error().message;
        return std::unexpected(std::move(fd.error()));
    }
    OutputFile file(*fd);
    const int slot = remember_partial_file(temporary);
    return ReplacingFile(std::move(file), std::move(final_path), temporary, slot);
}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : file_(std::move(other.file_)), final_path_(std::move(other.final_path_)),
      temporary_path_(std::move(other.temporary_path_)),
      partial_slot_(std::exchange(other.partial_slot_, -1)) {
    // A moved-from optional still holds a value, and a moved-from string has unspecified content.
    // Both are emptied so that the source's destructor cannot unlink the file that now belongs to
    // the new object.
    other.file_.reset();
    other.temporary_path_.clear();
}

ReplacingFile::~ReplacingFile() {
    // Closes, then unlinks, and gives up the slot last, so a signal in between still finds the
    // path. After a commit, and for a device, the temporary path is empty and nothing is removed.
    file_.reset();
    if (!temporary_path_.empty()) {
        ::unlink(temporary_path_.c_str());
    }
    forget_partial_file(partial_slot_);
}

IoResult ReplacingFile::write(std::string_view bytes) {
    // The file is gone after a call to commit, even one that failed.
    if (!file_) {
        return std::unexpected(IoError{IoErrorKind::Other, "the file is already complete"});
    }
    return file_->write(bytes);
}

IoResult ReplacingFile::commit() {
    file_.reset();
    if (temporary_path_.empty()) {
        return {};
    }
    // A FIFO or device put at the final name meanwhile is not replaced.
    struct stat seen {};
    // No file at the final name is the normal case for a new report and goes straight on to the
    // rename.
    if (::lstat(final_path_.c_str(), &seen) == 0 && !S_ISREG(seen.st_mode)) {
        return std::unexpected(refused(kind_of(seen.st_mode)));
    }
    // On failure the temporary path is kept, so the destructor still removes the file.
    if (::rename(temporary_path_.c_str(), final_path_.c_str()) != 0) {
        return std::unexpected(io_error_from_errno(errno));
    }
    temporary_path_.clear();
    // Setting the slot to -1 matters: another file may take it at once, and the destructor must
    // not clear that entry.
    forget_partial_file(std::exchange(partial_slot_, -1));
    return {};
}

std::string file_key(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        if (S_ISCHR(status.st_mode)) {
            return {};
        }
        const auto [device, index] = identity_of(status);
        // The prefixes "file " and "path " keep a device and file number from ever equalling a
        // path.
        return "file " + std::to_string(device) + ":" + std::to_string(index);
    }
    // The file does not exist, so only its folder can be resolved: "out/a.xml" and "./out/a.xml"
    // then get the same key. If the folder is missing too, the path is used as given.
    if (auto parent = real_path(parent_of(path))) {
        return "path " + *parent + "/" + base_of(path);
    }
    return "path " + path;
}

IoResult remove_file_if_same(const std::string& path,
                             std::pair<std::uint64_t, std::uint64_t> identity) {
    struct stat seen {};
    if (::lstat(path.c_str(), &seen) != 0) {
        return errno == ENOENT ? IoResult{} : std::unexpected(io_error_from_errno(errno));
    }
    // Another file or a link now stands at the path; it is left alone and the call still succeeds.
    if (!S_ISREG(seen.st_mode) || identity_of(seen) != identity) {
        return {};
    }
    return remove_file(path);
}

bool is_directory(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

IoResult create_directories(const std::string& path) {
    std::string prefix;
    std::size_t position = 0;
    // For "a/b/c" this makes "a", "a/b" and "a/b/c" in turn. A leading slash gives an empty
    // prefix, which is skipped, and a trailing or doubled slash only repeats a directory that
    // already exists.
    while (position <= path.size()) {
        const auto slash = path.find('/', position);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        prefix = path.substr(0, end);
        if (!prefix.empty() && ::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
            return std::unexpected(io_error_from_errno(errno));
        }
        if (slash == std::string::npos) {
            break;
        }
        position = slash + 1;
    }
    // mkdir also answers EEXIST when a plain file has the name, so the result is checked at the
    // end. An empty path fails here too.
    if (!is_directory(path)) {
        return std::unexpected(refused("is not a directory"));
    }
    return {};
}

std::expected<std::string, IoError> read_regular_file(const std::string& path, std::size_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return std::unexpected(io_error_from_errno(errno));
    }
    // Wrapped in a lambda so that the one close below serves every way out.
    const auto result = [&]() -> std::expected<std::string, IoError> {
        struct stat status {};
        if (::fstat(fd, &status) != 0) {
            return std::unexpected(io_error_from_errno(errno));
        }
        if (!S_ISREG(status.st_mode)) {
            return std::unexpected(IoError{IoErrorKind::InvalidData, "not a regular file"});
        }
        std::string bytes;
        char buffer[8192];
        // A longer file is cut off at the limit without an error. With a limit of 10,000 the first
        // read asks for 8192 bytes and, if it gets them, the second for 1808.
        while (bytes.size() < limit) {
            const std::size_t wanted = std::min(sizeof buffer, limit - bytes.size());
            const ssize_t got = ::read(fd, buffer, wanted);
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return std::unexpected(io_error_from_errno(errno));
            }
            if (got == 0) {
                break;
            }
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
        return bytes;
    }();
    ::close(fd);
    return result;
}

// --- memory -------------------------------------------------------------------------------

void advise_huge_pages(void* address, std::size_t length) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t huge_page = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(address);
    // Only whole 2 MiB pages inside the range are advised: the start is rounded up and the end
    // down. A range from 3 to 9 MiB gives 4 to 8 MiB, and one that holds no whole page gives
    // nothing.
    const std::uintptr_t first = (begin + huge_page - 1) & ~(huge_page - 1);
    const std::uintptr_t last = (begin + length) & ~(huge_page - 1);
    if (last > first) {
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
#else
    (void)address;
    (void)length;
#endif
}

// --- diagnostics --------------------------------------------------------------------------

std::string capture_backtrace() {
    // Deeper stacks are cut off after 128 frames.
    void* frames[128];
    const int count = ::backtrace(frames, 128);
    char** symbols = ::backtrace_symbols(frames, count);
    std::string text = "stack backtrace:\n";
    for (int i = 0; i < count; ++i) {
        text += "  " + std::to_string(i) + ": ";
        // backtrace_symbols returns null when it cannot allocate; the frames are then still
        // numbered, without names.
        text += symbols != nullptr ? symbols[i] : "<unknown>";
        text += '\n';
    }
    // The array and its strings are one allocation, so this single free releases them all.
    std::free(symbols);
    return text;
}

} // namespace test_runner::platform
