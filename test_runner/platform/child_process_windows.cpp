#include "test_runner/platform/platform.hpp"
#include "test_runner/platform/text_windows.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cwctype>
#include <string>
#include <thread>
#include <utility>

namespace test_runner::platform {

using detail::io_error_from_code;
using detail::widen;

namespace {

// A handle closed when it goes out of scope.
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() { reset(); }

    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    void reset() {
        if (*this) {
            ::CloseHandle(handle_);
        }
        handle_ = nullptr;
    }

private:
    HANDLE handle_ = nullptr;
};

std::string error_text(std::string_view what, DWORD code) {
    return std::string(what) + ": " + io_error_from_code(code).message;
}

// A pipe whose reading end stays here and whose writing end the child inherits.
struct ChildPipe {
    OwnedHandle read;
    OwnedHandle write;
};

std::expected<ChildPipe, std::string> make_child_pipe() {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!::CreatePipe(&read, &write, nullptr, 0)) {
        return std::unexpected(error_text("cannot make a pipe for the child", ::GetLastError()));
    }
    ChildPipe pipe{OwnedHandle(read), OwnedHandle(write)};
    if (!::SetHandleInformation(write, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
        return std::unexpected(error_text("cannot hand a pipe to the child", ::GetLastError()));
    }
    return pipe;
}

// The null device, for the child's standard input and output.
OwnedHandle open_null_device(DWORD access) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return OwnedHandle(::CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// One argument as the C runtime's parser reads it back: quoted when it holds a space, a tab or
// a quote (or is empty), a quote escaped, and backslashes doubled only before a quote.
void append_quoted(std::wstring& line, const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            line.append(backslashes * 2 + 1, L'\\');
        } else {
            line.append(backslashes, L'\\');
        }
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

std::expected<std::wstring, std::string> command_line(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        // What the process was started with, exactly: a front end may have rewritten argv.
        return std::wstring(::GetCommandLineW());
    }
    std::wstring line;
    for (const std::string& argument : arguments) {
        const auto wide = widen(argument);
        if (!wide) {
            return std::unexpected(std::string("an argument for the child is not valid UTF-8"));
        }
        if (!line.empty()) {
            line += L' ';
        }
        append_quoted(line, *wide);
    }
    return line;
}

bool same_name(std::wstring_view entry, std::wstring_view name) {
    if (entry.size() <= name.size() || entry[name.size()] != L'=') {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (std::towupper(entry[i]) != std::towupper(name[i])) {
            return false;
        }
    }
    return true;
}

// This process's environment with the variables added (a name already there takes the new
// value; names are compared without regard to case, as the system does), as the block that
// CreateProcessW takes: entries ended by a null, the block by another.
std::expected<std::wstring, std::string>
environment_block(const std::vector<std::pair<std::string, std::string>>& added) {
    std::vector<std::pair<std::wstring, std::wstring>> wide_added;
    for (const auto& [name, value] : added) {
        auto wide_name = widen(name);
        auto wide_value = widen(value);
        if (!wide_name || !wide_value) {
            return std::unexpected(std::string("a variable for the child is not valid UTF-8"));
        }
        wide_added.emplace_back(std::move(*wide_name), std::move(*wide_value));
    }
    std::vector<std::wstring> entries;
    if (wchar_t* strings = ::GetEnvironmentStringsW()) {
        for (const wchar_t* entry = strings; *entry != L'\0';) {
            const std::wstring_view text(entry);
            bool replaced = false;
            for (const auto& variable : wide_added) {
                replaced = replaced || same_name(text, variable.first);
            }
            if (!replaced) {
                entries.emplace_back(text);
            }
            entry += text.size() + 1;
        }
        ::FreeEnvironmentStringsW(strings);
    }
    for (const auto& [name, value] : wide_added) {
        entries.push_back(name + L'=' + value);
    }
    // The system keeps the block sorted by name without regard to case ("=C:" entries first).
    const auto name_of = [](const std::wstring& entry) {
        return std::wstring_view(entry).substr(0, entry.find(L'=', 1));
    };
    std::stable_sort(
        entries.begin(), entries.end(), [&](const std::wstring& a, const std::wstring& b) {
            const std::wstring_view x = name_of(a);
            const std::wstring_view y = name_of(b);
            return std::lexicographical_compare(
                x.begin(), x.end(), y.begin(), y.end(),
                [](wchar_t l, wchar_t r) { return std::towupper(l) < std::towupper(r); });
        });
    std::wstring block;
    for (const std::wstring& entry : entries) {
        block += entry;
        block += L'\0';
    }
    block += L'\0';
    return block;
}

std::expected<std::wstring, std::string> own_executable() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return std::unexpected(
                error_text("cannot find the executable to start", ::GetLastError()));
        }
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// A job that ends the child when this process ends, however it ends, so that no death check's
// child outlives the run. Nothing where the system refuses one.
OwnedHandle child_job() {
    OwnedHandle job(::CreateJobObjectW(nullptr, nullptr));
    if (!job) {
        return {};
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                   sizeof limits)) {
        return {};
    }
    return job;
}

void read_to_end(HANDLE pipe, std::string& out) {
    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        out.append(buffer, got);
    }
}

} // namespace

// Windows has no copy of a running process: the cases run in the process that started, and a
// crash ends the run there.
std::optional<std::span<std::byte>> map_shared_memory(std::size_t) { return std::nullopt; }

bool is_single_threaded() { return false; }

std::int64_t fork_process() { return -1; }

ProcessEnd wait_for_child(std::int64_t) { return ProcessEnd{false, 101}; }

void end_like(const ProcessEnd& end) { std::_Exit(end.code); }

// Worker processes are not started here yet: the report host runs the cases in its own
// process on Windows.
std::expected<StartedWorker, std::string> start_worker_process(void (*)(WorkerPipes)) {
    return std::unexpected(std::string("worker processes are not supported on Windows yet"));
}

bool worker_processes_supported() { return false; }

std::size_t main_thread_stack_limit() { return 0; }

std::expected<std::size_t, IoError> read_handle(Handle, std::span<char>) {
    return std::unexpected(
        IoError{IoErrorKind::Other, "worker processes are not supported on Windows yet"});
}

bool write_handle(Handle, std::string_view) { return false; }

void close_handle(Handle) {}

std::size_t wait_for_readable(std::span<const Handle>) { return 0; }

std::expected<Handle, std::string> watch_termination_requests() {
    return std::unexpected(std::string("worker processes are not supported on Windows yet"));
}

void set_watched_worker(std::int64_t) {}

ProcessEnd wait_for_process(std::int64_t) { return ProcessEnd{false, 101}; }

void kill_process(std::int64_t) {}

std::int64_t current_process_id() { return 0; }

void wait_forever() {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::hours(1));
    }
}

std::string signal_description(int signal_number) {
    return "signal " + std::to_string(signal_number);
}

std::expected<ChildRun, std::string>
run_own_executable(const std::vector<std::string>& arguments,
                   const std::vector<std::pair<std::string, std::string>>& environment,
                   const char* channel_variable) {
    const auto program = own_executable();
    if (!program) {
        return std::unexpected(program.error());
    }
    auto line = command_line(arguments);
    if (!line) {
        return std::unexpected(line.error());
    }
    auto errors = make_child_pipe();
    if (!errors) {
        return std::unexpected(errors.error());
    }
    auto channel = make_child_pipe();
    if (!channel) {
        return std::unexpected(channel.error());
    }
    const OwnedHandle input = open_null_device(GENERIC_READ);
    const OwnedHandle output = open_null_device(GENERIC_WRITE);
    if (!input || !output) {
        return std::unexpected(error_text("cannot open the null device", ::GetLastError()));
    }
    // The child learns the channel by the number of the handle it inherits.
    std::vector<std::pair<std::string, std::string>> variables = environment;
    variables.emplace_back(channel_variable,
                           std::to_string(reinterpret_cast<std::uintptr_t>(channel->write.get())));
    auto block = environment_block(variables);
    if (!block) {
        return std::unexpected(block.error());
    }

    // Only these handles go to the child, so that a child started meanwhile by another case's
    // check does not keep this child's pipes open.
    HANDLE inherited[] = {input.get(), output.get(), errors->write.get(), channel->write.get()};
    SIZE_T attribute_size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &attribute_size);
    std::vector<std::byte> attribute_memory(attribute_size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attribute_memory.data());
    if (!::InitializeProcThreadAttributeList(attributes, 1, 0, &attribute_size)) {
        return std::unexpected(error_text("cannot prepare the child process", ::GetLastError()));
    }
    const bool listed =
        ::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                    sizeof inherited, nullptr, nullptr);

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input.get();
    startup.StartupInfo.hStdOutput = output.get();
    startup.StartupInfo.hStdError = errors->write.get();
    startup.lpAttributeList = listed ? attributes : nullptr;
    const OwnedHandle job = child_job();
    PROCESS_INFORMATION started{};
    const DWORD flags =
        CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED | (listed ? EXTENDED_STARTUPINFO_PRESENT : 0);
    const BOOL created =
        ::CreateProcessW(program->c_str(), line->data(), nullptr, nullptr, TRUE, flags,
                         block->data(), nullptr, &startup.StartupInfo, &started);
    const DWORD create_error = ::GetLastError();
    ::DeleteProcThreadAttributeList(attributes);
    if (!created) {
        return std::unexpected(error_text("cannot start the child process", create_error));
    }
    const OwnedHandle process(started.hProcess);
    const OwnedHandle thread(started.hThread);
    if (job) {
        (void)::AssignProcessToJobObject(job.get(), process.get());
    }
    ::ResumeThread(thread.get());
    // Only the child holds the writing ends now: each read ends when the child does.
    errors->write.reset();
    channel->write.reset();

    ChildRun run;
    // The channel carries a few bytes, which the pipe holds whole while standard error is read.
    read_to_end(errors->read.get(), run.error_output);
    read_to_end(channel->read.get(), run.channel);
    ::WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 0;
    if (!::GetExitCodeProcess(process.get(), &code)) {
        return std::unexpected(
            error_text("cannot learn how the child process ended", ::GetLastError()));
    }
    // An exception code (0xC0000005) reads as the negative number a 32-bit int makes of it.
    run.end = ProcessEnd{false, static_cast<int>(code)};
    return run;
}

void write_child_channel(const std::string& channel, std::string_view bytes) {
    std::uintptr_t value = 0;
    const auto [end, ec] = std::from_chars(channel.data(), channel.data() + channel.size(), value);
    if (ec != std::errc{} || end != channel.data() + channel.size() || value == 0) {
        return;
    }
    const auto handle = reinterpret_cast<HANDLE>(value);
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                         nullptr) ||
            written == 0) {
            return;
        }
        bytes.remove_prefix(written);
    }
}

std::int64_t monotonic_nanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace test_runner::platform
