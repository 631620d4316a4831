/*
 * Runs a child through posix_spawn and gathers its output, exit status or ending signal.
 * run_process makes both pipes, describes the child's standard descriptors as file actions, and
 * builds the argument and environment arrays before it spawns. It then closes its own writing
 * ends, lets collect_output read until both pipes end or the deadline forces a kill, and only then
 * reaps the child with waitpid. The small owning classes release descriptors and spawn objects on
 * the early returns too. sibling_executable builds on the directory that own_executable_directory
 * finds.
 */
#include "tests/e2e/process.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {
namespace {

// The code is a parameter because posix_spawn returns its error number, while the other calls here
// leave theirs in errno.
std::string errno_text(const char* what, int code) {
    return std::string(what) + ": " + std::strerror(code);
}

// A file descriptor that closes itself.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    // The source is left at -1, so its destructor closes nothing and the descriptor has one owner.
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        // Without this check a self-move would close the descriptor it is meant to keep.
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_ = -1;
};

struct Pipe {
    Fd read;
    Fd write;
};

std::expected<Pipe, std::string> make_pipe() {
    int fds[2];
    // Close-on-exec keeps every other child from inheriting the ends; the child's own copies
    // made by dup2 do not carry the flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return std::unexpected(errno_text("pipe2", errno));
    }
    return Pipe{Fd(fds[0]), Fd(fds[1])};
}

// The child performs the actions in the order they were added, before the program starts. Copying
// is deleted because the object must be destroyed once.
class FileActions {
public:
    FileActions() { ::posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
public:
    SpawnAttributes() { ::posix_spawnattr_init(&attributes_); }
    ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t* get() { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};

// Reads both pipes as data arrives, so that a child filling one of them never blocks while the
// parent waits on the other. Kills the child when the deadline passes.
void collect_output(int out_fd, int err_fd, pid_t child,
                    std::chrono::steady_clock::time_point deadline, ProcessResult& result) {
    // A descriptor of -1 marks a pipe that is finished or was not asked for; poll skips it and the
    // loop ends when both are -1.
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    char buffer[65536];
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        // Minus one waits without a limit. That is used once the child has been killed, when what
        // remains is to read up to the end of the pipes.
        int wait_ms = -1;
        if (!result.timed_out) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // The cast drops fractions, so with 0.4 ms left the count is 0 and the child is killed
            // now.
            if (left.count() <= 0) {
                ::kill(child, SIGKILL);
                result.timed_out = true;
            } else {
                wait_ms = static_cast<int>(left.count());
            }
        }
        const int ready = ::poll(fds, 2, wait_ms);
        // An interrupted poll is not an error: ready is -1, the loop below is skipped, and the
        // next round works out the remaining time afresh.
        if (ready < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 2 && ready > 0; ++i) {
            // Any event leads to a read, not just POLLIN: a hang-up without data is reported as
            // POLLHUP, and the read then returns 0 and retires the pipe.
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                fds[i].fd = -1; // end of file: poll ignores negative descriptors
            }
        }
    }
}

} // namespace

std::expected<ProcessResult, std::string> run_process(const ProcessRequest& request) {
    // Both pipes are made whatever the modes are. One the child does not use ends at once after
    // the parent closes its writing end, and leaves its text empty.
    auto out_pipe = make_pipe();
    auto err_pipe = make_pipe();
    if (!out_pipe) {
        return std::unexpected(out_pipe.error());
    }
    if (!err_pipe) {
        return std::unexpected(err_pipe.error());
    }

    FileActions actions;
    if (request.stdin_mode == StdinMode::Null) {
        ::posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
    } else {
        ::posix_spawn_file_actions_addclose(actions.get(), 0);
    }
    switch (request.stdout_mode) {
    case StdoutMode::Capture:
        ::posix_spawn_file_actions_adddup2(actions.get(), out_pipe->write.get(), 1);
        break;
    case StdoutMode::ClosedPipe:
        // Nobody will ever read: the child's first write to standard output fails.
        out_pipe->read.reset();
        ::posix_spawn_file_actions_adddup2(actions.get(), out_pipe->write.get(), 1);
        break;
    case StdoutMode::File:
        ::posix_spawn_file_actions_addopen(actions.get(), 1, request.stdout_file.c_str(),
                                           O_WRONLY | O_CREAT | O_TRUNC, 0644);
        break;
    case StdoutMode::Closed:
        ::posix_spawn_file_actions_addclose(actions.get(), 1);
        break;
    }
    if (request.stderr_mode == StderrMode::Capture) {
        ::posix_spawn_file_actions_adddup2(actions.get(), err_pipe->write.get(), 2);
    } else {
        ::posix_spawn_file_actions_addclose(actions.get(), 2);
    }

    // The child starts with default signal dispositions and nothing blocked, whatever this
    // process set up, so that it shows its own handling (of SIGPIPE, say).
    SpawnAttributes attributes;
    sigset_t all_signals;
    sigset_t no_signals;
    ::sigfillset(&all_signals);
    ::sigemptyset(&no_signals);
    ::posix_spawnattr_setsigdefault(attributes.get(), &all_signals);
    ::posix_spawnattr_setsigmask(attributes.get(), &no_signals);
    ::posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // All the texts are in place before any pointer is taken: a later push_back could move the
    // strings and leave argv pointing at freed memory.
    std::vector<std::string> argument_texts;
    argument_texts.push_back(request.argv0.value_or(request.program.string()));
    argument_texts.insert(argument_texts.end(), request.arguments.begin(), request.arguments.end());
    std::vector<char*> argv;
    for (auto& text : argument_texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    std::vector<std::string> environment_texts;
    for (const auto& [name, value] : request.environment) {
        environment_texts.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (auto& text : environment_texts) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);

    // The clock starts before the spawn, so the time it takes to start the child counts towards
    // the timeout.
    const auto deadline = std::chrono::steady_clock::now() + request.timeout;
    pid_t child = 0;
    // The program path is used as given, without a search through PATH, and argv[0] may differ
    // from it.
    const int spawned = ::posix_spawn(&child, request.program.c_str(), actions.get(),
                                      attributes.get(), argv.data(), envp.data());
    if (spawned != 0) {
        return std::unexpected(errno_text(request.program.c_str(), spawned));
    }
    // The parent must give up its writing ends, or the reads would not see end of file after the
    // child is gone.
    out_pipe->write.reset();
    err_pipe->write.reset();

    ProcessResult result;
    // With ClosedPipe the reading end is already closed, and -1 tells the collector to skip it.
    collect_output(out_pipe->read ? out_pipe->read.get() : -1, err_pipe->read.get(), child,
                   deadline, result);

    int wait_status = 0;
    while (::waitpid(child, &wait_status, 0) < 0) {
        if (errno != EINTR) {
            return std::unexpected(errno_text("waitpid", errno));
        }
    }
    if (WIFEXITED(wait_status)) {
        result.status = WEXITSTATUS(wait_status);
    } else if (WIFSIGNALED(wait_status)) {
        // The status stays -1 here; a child killed at its deadline arrives with SIGKILL.
        result.signal = WTERMSIG(wait_status);
    }
    return result;
}

std::filesystem::path own_executable_directory() {
#if defined(__linux__)
    // The link names the running file itself, so the result depends on neither argv[0] nor the
    // working directory.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
#else
#error "own_executable_directory: no way to find the running executable on this system"
#endif
}

std::filesystem::path sibling_executable(std::string_view name) {
    return own_executable_directory() / std::string(name);
}

} // namespace e2e
