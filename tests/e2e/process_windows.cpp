/*
 * Runs a child through CreateProcessW and gathers its output and exit code. run_process prepares
 * inheritable handles for the child's standard streams, joins the arguments into one quoted
 * command line and packs the environment into one block. After the start it closes its copies of
 * the child's handles, and one thread per open pipe drains into the result while the main thread
 * waits for the process. The readers are joined before the result is returned, since they write
 * into it. Text is UTF-8 outside and UTF-16 towards the system, with widen and narrow between
 * them.
 */
#include "tests/e2e/process.hpp"

#include <algorithm>
#include <cwctype>
#include <thread>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace e2e {
namespace {

std::wstring widen(std::string_view text) {
    // The conversion call treats a length of 0 as an error, so empty text is answered here.
    if (text.empty()) {
        return {};
    }
    // The first call only measures. The explicit length keeps a terminator out of the count, so
    // the string has exactly the converted size.
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          size);
    return wide;
}

std::string narrow(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                          size, nullptr, nullptr);
    return bytes;
}

std::string last_error_text(const char* what) {
    // The code is read first, because later system calls may overwrite it.
    const DWORD code = ::GetLastError();
    wchar_t* message = nullptr;
    ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                         FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string text = std::string(what) + ": error " + std::to_string(code);
    // The message stays null when the system has no text for the code; the number is then all that
    // is reported.
    if (message != nullptr) {
        text += " " + narrow(message);
        ::LocalFree(message);
    }
    return text;
}

// A handle that closes itself.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle) {}
    // The source is left null, so the handle is closed by its new owner alone.
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }

    HANDLE get() const { return handle_; }
    void reset() {
        // Failed calls use two different marks: CreateFileW returns INVALID_HANDLE_VALUE, others
        // give null. Neither is a handle to close.
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle_);
        }
        handle_ = nullptr;
    }

private:
    HANDLE handle_ = nullptr;
};

struct Pipe {
    Handle read;
    Handle write; // inherited by the child
};

std::expected<Pipe, std::string> make_pipe() {
    // Both ends are created inheritable; the flag is then taken off the reading end.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!::CreatePipe(&read, &write, &inherit, 0)) {
        return std::unexpected(last_error_text("CreatePipe"));
    }
    // Only the child's end is inherited.
    ::SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    return Pipe{Handle(read), Handle(write)};
}

// Quotes one argument so that the child's command-line parser gives it back unchanged.
void append_quoted(std::wstring& line, std::wstring_view argument) {
    if (!line.empty()) {
        line += L' ';
    }
    // Arguments without blanks or quotes go in as they are, backslashes included. An empty one
    // needs its quotes, or it would vanish from the line.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
        line += argument;
        return;
    }
    line += L'"';
    // Backslashes are held back because their meaning depends on what follows: they are literal
    // unless a quote comes after the run.
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            // Each pending backslash is doubled and one more escapes the quote: a backslash and a
            // quote, as in \", become \\\".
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

// The variables without which Windows programs cannot start, copied from this process.
void append_system_variables(Environment& environment) {
    for (const char* name : {"SystemRoot", "SystemDrive", "windir", "TEMP", "TMP"}) {
        const std::wstring wide_name = widen(name);
        // The measuring call counts the terminator and the filling call does not: for C:\Windows
        // the size is 11 and written is 10, hence the resize. A size of 0 means the variable is
        // not set and is skipped.
        const DWORD size = ::GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
        if (size == 0) {
            continue;
        }
        std::wstring value(size, L'\0');
        const DWORD written = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
        value.resize(written);
        // A value the request gives under the same name wins over the parent's.
        const bool given = std::any_of(environment.begin(), environment.end(),
                                       [&](const auto& e) { return e.first == name; });
        if (!given) {
            environment.emplace_back(name, narrow(value));
        }
    }
}

// The parameter is a copy, so the added system variables do not reach the caller's request.
std::wstring environment_block(Environment environment) {
    append_system_variables(environment);
    std::vector<std::wstring> entries;
    for (const auto& [name, value] : environment) {
        entries.push_back(widen(name) + L"=" + widen(value));
    }
    // Windows expects the block sorted by name, without regard to case.
    std::sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](wchar_t x, wchar_t y) { return std::towupper(x) < std::towupper(y); });
    });
    // Each entry ends in a zero and one more zero closes the block: A=1 and B=2 give A=1, zero,
    // B=2, zero, zero.
    std::wstring block;
    for (const auto& entry : entries) {
        block += entry;
        block += L'\0';
    }
    block += L'\0';
    return block;
}

void drain(HANDLE pipe, std::string& sink) {
    char buffer[65536];
    DWORD got = 0;
    // ReadFile fails once the last writing end is closed and the pipe is empty; that is the normal
    // way out of this loop.
    while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        sink.append(buffer, got);
    }
}

} // namespace

std::expected<ProcessResult, std::string> run_process(const ProcessRequest& request) {
    auto out_pipe = make_pipe();
    auto err_pipe = make_pipe();
    if (!out_pipe) {
        return std::unexpected(out_pipe.error());
    }
    if (!err_pipe) {
        return std::unexpected(err_pipe.error());
    }
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};

    // With StdinMode::Closed this stays null, and the child is given no standard input handle.
    Handle input;
    if (request.stdin_mode == StdinMode::Null) {
        input = Handle(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     &inherit, OPEN_EXISTING, 0, nullptr));
    }
    Handle output_file;
    HANDLE output = out_pipe->write.get();
    switch (request.stdout_mode) {
    case StdoutMode::Capture:
        break;
    case StdoutMode::ClosedPipe:
        // Closed before the child starts, so its first write already finds no reader. The empty
        // handle also means that no reader thread is started below.
        out_pipe->read.reset();
        break;
    case StdoutMode::File:
        output_file = Handle(::CreateFileW(request.stdout_file.c_str(), GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (output_file.get() == INVALID_HANDLE_VALUE) {
            return std::unexpected(last_error_text("CreateFileW"));
        }
        output = output_file.get();
        break;
    case StdoutMode::Closed:
        out_pipe->read.reset();
        output = nullptr;
        break;
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Without this flag the three handles that follow are ignored.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.get();
    startup.hStdOutput = output;
    startup.hStdError =
        request.stderr_mode == StderrMode::Capture ? err_pipe->write.get() : nullptr;

    std::wstring command_line;
    // The child's parser takes the first word as its argv[0]. The program that runs is chosen by
    // the path passed to CreateProcessW, so the two may differ.
    append_quoted(command_line, request.argv0 ? widen(*request.argv0) : request.program.wstring());
    for (const auto& argument : request.arguments) {
        append_quoted(command_line, widen(argument));
    }
    std::wstring environment = environment_block(request.environment);

    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets a mutable buffer. TRUE lets the
    // child inherit the marked handles, and CREATE_UNICODE_ENVIRONMENT says that the block is wide
    // text.
    if (!::CreateProcessW(request.program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                          CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(),
                          nullptr, &startup, &process)) {
        return std::unexpected(last_error_text("CreateProcessW"));
    }
    const Handle process_handle(process.hProcess);
    const Handle thread_handle(process.hThread);
    // While the parent holds a writing end, the readers would not see their pipes end and the
    // joins below would hang.
    out_pipe->write.reset();
    err_pipe->write.reset();
    output_file.reset();
    input.reset();

    ProcessResult result;
    // One reader per pipe, so that a child filling one of them never blocks.
    std::thread out_reader;
    if (out_pipe->read.get() != nullptr) {
        out_reader = std::thread(drain, out_pipe->read.get(), std::ref(result.out));
    }
    std::thread err_reader(drain, err_pipe->read.get(), std::ref(result.err));

    const auto timeout_ms = static_cast<DWORD>(request.timeout.count());
    // Termination is only requested by the call, so a second wait follows it. The killed process
    // was given exit code 1, which then shows up as the status beside timed_out.
    if (::WaitForSingleObject(process_handle.get(), timeout_ms) == WAIT_TIMEOUT) {
        ::TerminateProcess(process_handle.get(), 1);
        result.timed_out = true;
        ::WaitForSingleObject(process_handle.get(), INFINITE);
    }
    // Joining a thread that was not started would throw. After the joins the texts are complete
    // and no other thread touches the result.
    if (out_reader.joinable()) {
        out_reader.join();
    }
    err_reader.join();

    DWORD code = 0;
    if (::GetExitCodeProcess(process_handle.get(), &code)) {
        result.status = static_cast<int>(code);
    }
    return result;
}

std::filesystem::path own_executable_directory() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // When the path does not fit, the call returns the full buffer size, so only a smaller
        // length means success. The buffer doubles until then, from 260 to 520 and on.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return std::filesystem::path(path).parent_path();
}

std::filesystem::path sibling_executable(std::string_view name) {
    return own_executable_directory() / (std::string(name) + ".exe");
}

} // namespace e2e
