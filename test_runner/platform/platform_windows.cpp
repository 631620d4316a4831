/*
 * Gives the test runner its Windows services: console and pipe output, arguments and environment,
 * threads, output files and backtraces. Text is UTF-8 on the caller's side and UTF-16 at the
 * system calls, so paths, names and console text pass through widen on the way in, and most
 * strings from the system pass through narrow on the way out. System failures become IoError
 * values by way of io_error_from_code. A ReplacingFile writes to a temporary file that commit
 * renames into place. Until then its path sits in a shared slot table, which exit_process, an
 * atexit function and a console handler go through to delete leftovers.
 */
#include "test_runner/platform/crash_handler.hpp"
#include "test_runner/platform/partial_files.hpp"
#include "test_runner/platform/platform.hpp"
#include "test_runner/platform/stack_size.hpp"
#include "test_runner/records/utf8.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <shlobj.h>

namespace test_runner::platform {

namespace {

// --- text ---------------------------------------------------------------------------------

// UTF-16 from the system as UTF-8, an unpaired surrogate written as its own code point (the
// three bytes that no valid UTF-8 holds).
std::string narrow_keeping_surrogates(std::wstring_view wide) {
    // Joins a valid pair into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // U+1F600. A lone D800 is written by hand as ED A0 80. Unlike narrow this cannot fail, but the
    // result may not be valid UTF-8, so it suits callers that want the bytes and not text.
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t c = static_cast<char16_t>(wide[i]);
        if (c >= 0xD800 && c <= 0xDFFF) {
            const char32_t low = i + 1 < wide.size() ? static_cast<char16_t>(wide[i + 1]) : 0;
            if (c <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            } else {
                out += static_cast<char>(0xE0 | (c >> 12));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
                continue;
            }
        }
        append_utf8(out, c);
    }
    return out;
}

// UTF-16 from the system as UTF-8, or nothing when it holds an unpaired surrogate.
std::optional<std::string> narrow(std::wstring_view wide) {
    // Strict counterpart of narrow_keeping_surrogates: a high surrogate at the very end, one
    // without a low surrogate after it, or a low surrogate on its own makes the whole string fail,
    // and no partial text is returned. Empty input gives an empty string, not nothing.
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t c = static_cast<char16_t>(wide[i]);
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 == wide.size()) {
                return std::nullopt;
            }
            const char32_t low = static_cast<char16_t>(wide[i + 1]);
            if (low < 0xDC00 || low > 0xDFFF) {
                return std::nullopt;
            }
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return std::nullopt;
        }
        append_utf8(out, c);
    }
    return out;
}

// Length of the maximal subpart of a sequence at the start of bytes that is not well formed
// (at least 1): the bytes that one U+FFFD stands for, as Unicode recommends.
std::size_t invalid_prefix_length(std::string_view bytes) {
    // Reads bytes[0] unconditionally, so the input must not be empty; widen calls it only inside
    // its loop over remaining bytes.
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        // The second byte has a narrower range after some lead bytes: E0 needs A0 or more (below
        // is an overlong form), ED needs 9F or less (above are surrogates), F0 needs 90 or more
        // (overlong) and F4 needs 8F or less (past U+10FFFF).
        low = b0 == 0xE0 ? 0xA0 : 0x80;
        high = b0 == 0xED ? 0x9F : 0xBF;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        low = b0 == 0xF0 ? 0x90 : 0x80;
        high = b0 == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 1;
    }
    std::size_t taken = 1;
    // Counts the bytes that could still have begun a valid sequence. E2 82 41 gives 2, so one
    // U+FFFD stands for E2 82 and 41 is decoded afresh; ED A0 80 gives 1, since A0 is above the
    // limit of 9F, and ends up as three U+FFFD.
    while (taken < length && taken < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[taken]);
        if (b < (taken == 1 ? low : 0x80) || b > (taken == 1 ? high : 0xBF)) {
            break;
        }
        ++taken;
    }
    return taken;
}

// UTF-8 as UTF-16: nothing when the bytes are not well formed, unless lossy, where each
// maximal invalid subpart becomes U+FFFD (as captured output shows everywhere else).
std::optional<std::wstring> widen(std::string_view bytes, bool lossy = false) {
    std::wstring out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const std::size_t length = utf8_sequence_length(bytes);
        if (length == 0) {
            if (!lossy) {
                return std::nullopt;
            }
            // The invalid part is at least one byte long, so each round shortens the input and the
            // loop ends.
            out += L'\uFFFD';
            bytes.remove_prefix(invalid_prefix_length(bytes));
            continue;
        }
        const auto b0 = static_cast<unsigned char>(bytes[0]);
        // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. Each continuation byte then adds six bits.
        char32_t c = length == 1 ? b0 : b0 & (0xFFU >> (length + 1));
        for (std::size_t i = 1; i < length; ++i) {
            c = (c << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3FU);
        }
        // A code point past U+FFFF needs two UTF-16 units. For U+1F600 the rest is 0xF600, whose
        // upper ten bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (c >> 10));
            out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<wchar_t>(c);
        }
        bytes.remove_prefix(length);
    }
    return out;
}

// The dereference needs no check: with lossy set, widen has no path that returns nothing.
std::wstring widen_lossy(std::string_view bytes) { return *widen(bytes, true); }

// --- errors -------------------------------------------------------------------------------

IoError io_error_from_code(DWORD code) {
    // Callers branch on the kind, so only the codes they can act on get one of their own; two
    // codes mean a missing name and two mean that the reader of a pipe has gone. The rest is
    // Other, told apart by the number in the message.
    IoErrorKind kind = IoErrorKind::Other;
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
        kind = IoErrorKind::NotFound;
    } else if (code == ERROR_BROKEN_PIPE || code == ERROR_NO_DATA) {
        kind = IoErrorKind::BrokenPipe;
    }
    std::string text;
    wchar_t* message = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    // FormatMessageW allocates the buffer and LocalFree must release it. When the system has no
    // text for the code, message stays null, text stays empty and the fallback word below is used.
    if (message != nullptr) {
        text = narrow(std::wstring_view(message, length)).value_or("");
        ::LocalFree(message);
    }
    // System messages end in a line break, which would tear the number in parentheses off onto a
    // line of its own.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    if (text.empty()) {
        text = "error";
    }
    return IoError{kind, text + " (os error " + std::to_string(code) + ")"};
}

// Must be called straight after the call that failed, since other system calls in between may
// overwrite the thread's last error code.
IoError last_io_error() { return io_error_from_code(::GetLastError()); }

// --- writing ------------------------------------------------------------------------------

IoResult write_file_all(HANDLE handle, std::string_view bytes) {
    // WriteFile takes a 32-bit count and may write less than asked, so the text goes out in chunks
    // of at most 1 GiB and the loop moves on by what was really written. Empty input succeeds
    // without a system call.
    while (!bytes.empty()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
        DWORD written = 0;
        if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr)) {
            return std::unexpected(last_io_error());
        }
        // A call that succeeds but writes nothing would otherwise repeat forever.
        if (written == 0) {
            return std::unexpected(IoError{IoErrorKind::Other, "failed to write whole buffer"});
        }
        bytes.remove_prefix(written);
    }
    return {};
}

IoResult write_console_all(HANDLE handle, std::string_view bytes) {
    // The console takes UTF-16, so the output does not depend on its code page. Invalid bytes show
    // as U+FFFD instead of failing the write. The conversion sees only this one call's bytes, so a
    // character split over two calls is replaced in both.
    const std::wstring wide = widen_lossy(bytes);
    std::wstring_view rest = wide;
    while (!rest.empty()) {
        // Old consoles refuse large writes; a chunk never splits a surrogate pair.
        std::size_t chunk = std::min<std::size_t>(rest.size(), 8192);
        // With more than 8192 units left and a high surrogate at index 8191, the chunk shrinks to
        // 8191 and the pair opens the next one. A chunk that holds all the rest needs no such cut.
        if (chunk < rest.size() && rest[chunk - 1] >= 0xD800 && rest[chunk - 1] <= 0xDBFF) {
            --chunk;
        }
        DWORD written = 0;
        if (!::WriteConsoleW(handle, rest.data(), static_cast<DWORD>(chunk), &written, nullptr)) {
            return std::unexpected(last_io_error());
        }
        if (written == 0) {
            return std::unexpected(IoError{IoErrorKind::Other, "failed to write whole buffer"});
        }
        rest.remove_prefix(written);
    }
    return {};
}

bool is_console(HANDLE handle) {
    // GetConsoleMode succeeds for console handles only, so its success is the test and the mode
    // itself is not used.
    DWORD mode = 0;
    return ::GetConsoleMode(handle, &mode) != 0;
}

IoResult write_standard(DWORD which, std::string_view bytes) {
    // Looked up on each write and not cached, so a later redirection with SetStdHandle takes
    // effect. The handle belongs to the process and must not be closed here.
    const HANDLE handle = ::GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        // A process started without this stream: the text has nowhere to go.
        return {};
    }
    // A console gets converted text; a file or pipe gets the caller's bytes unchanged, including
    // any that are not valid UTF-8.
    return is_console(handle) ? write_console_all(handle, bytes) : write_file_all(handle, bytes);
}

template <typename Function> Function kernel32_function(const char* name) {
    // Finds a function that older systems may not export. The result is null when it is missing,
    // so callers must test it before the call. kernel32 is loaded in every Windows process, so its
    // handle needs no reference of its own.
    const HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
    if (kernel32 == nullptr) {
        return nullptr;
    }
    // The detour through a generic function pointer keeps GCC's cast warning quiet.
    return reinterpret_cast<Function>(
        reinterpret_cast<void (*)()>(::GetProcAddress(kernel32, name)));
}

} // namespace

void prepare_process() {
    // Lines end in a bare line feed, as elsewhere, even for C stdio.
    for (std::FILE* stream : {stdout, stderr}) {
        const int descriptor = ::_fileno(stream);
        // A stream with no file behind it, as in a program without a console, has a negative
        // descriptor, which must not reach _setmode.
        if (descriptor >= 0) {
            ::_setmode(descriptor, _O_BINARY);
        }
    }
}

void exit_process(int status) {
    // What went to a C stdio stream without a flush (stdout into a pipe or a file, a file a
    // case opened and never closed) is written first: _Exit leaves buffers as they are.
    (void)std::fflush(nullptr);
    // std::_Exit runs neither atexit functions nor destructors, so the atexit cleanup and
    // ~ReplacingFile do not get their turn; the temporary files have to be removed by hand at this
    // point.
    detail::remove_partial_files();
    std::_Exit(status);
}

std::expected<std::vector<std::string>, std::string> process_arguments() {
    // Reads the system's own UTF-16 command line, because the arguments that main receives have
    // gone through the ANSI code page and may have lost characters. One argument with an unpaired
    // surrogate fails the whole call, with its index in the message.
    int count = 0;
    // CommandLineToArgvW returns one block that holds the array and its strings; a single
    // LocalFree releases it, on the error path too.
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) {
        return std::unexpected("the command line cannot be read: " + last_io_error().message);
    }
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        auto text = narrow(wide[i]);
        if (!text) {
            ::LocalFree(wide);
            return std::unexpected("argument " + std::to_string(i) + " is not valid Unicode text");
        }
        arguments.push_back(std::move(*text));
    }
    ::LocalFree(wide);
    return arguments;
}

namespace {
// The text in the ANSI code page, as the C runtime makes main's arguments from it.
std::string ansi_form(const wchar_t* wide) {
    // With a length of -1 the size includes the terminator: "ab" gives 3, and the string is cut
    // back to 2 at the end. A failed conversion gives an empty string.
    const int size = ::WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return {};
    }
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, wide, -1, out.data(), size, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(size) - 1);
    return out;
}
} // namespace

std::vector<std::string> main_arguments(int argc, const char* const* argv) {
    // Recovers the full Unicode text of arguments that main received in the ANSI code page. Each
    // wide argument is converted the same way, and the result is compared with what main passed;
    // on a match the wide original is used.
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> ansi;
    for (int j = 0; wide != nullptr && j < count; ++j) {
        ansi.push_back(ansi_form(wide[j]));
    }
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(std::max(argc, 0)));
    // A main that takes its own arguments out keeps the order of the rest, so each argument is
    // looked for after the one matched before it.
    std::size_t next = 0;
    for (int i = 0; i < argc; ++i) {
        const std::string_view given = argv[i] != nullptr ? argv[i] : "";
        std::optional<std::string> text;
        // For a command line of four arguments from which main took out the second, the rest match
        // at indices 0, 2 and 3. An argument without a match, such as one main made up itself, is
        // kept as given and leaves next where it was, so later ones can still match.
        for (std::size_t j = next; j < ansi.size() && !text; ++j) {
            if (ansi[j] == given) {
                text = narrow(wide[j]);
                next = j + 1;
            }
        }
        arguments.push_back(text ? std::move(*text) : std::string(given));
    }
    if (wide != nullptr) {
        ::LocalFree(wide);
    }
    return arguments;
}

namespace {

// The wide value of an environment variable; nothing when it is unset.
std::optional<std::wstring> env_wide(const char* name) {
    const auto wide_name = widen(name);
    if (!wide_name) {
        return std::nullopt;
    }
    // A first guess that saves the second call for short values. The value may also grow between
    // two calls, hence a loop and not a single retry.
    std::wstring value(64, L'\0');
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        const DWORD length = ::GetEnvironmentVariableW(wide_name->c_str(), value.data(),
                                                       static_cast<DWORD>(value.size()));
        // Zero means either an unset variable or an empty value, and only the error code tells
        // them apart. It is cleared before the call so that a stale code from earlier cannot make
        // an empty value look unset.
        if (length == 0) {
            if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
                return std::nullopt;
            }
            return std::wstring(); // set, but empty
        }
        // On success the length excludes the terminator, on a short buffer it includes it. A value
        // of 100 characters first returns 101, the buffer grows to 101, and the next call returns
        // 100, which is below the size.
        if (length < value.size()) {
            value.resize(length);
            return value;
        }
        value.resize(length); // too small: length is the size needed, terminator included
    }
}

} // namespace

std::optional<std::string> env_bytes(const char* name) {
    // For values that must survive even when they are not valid Unicode; env_text gives nothing
    // for those.
    const auto value = env_wide(name);
    if (!value) {
        return std::nullopt;
    }
    return narrow_keeping_surrogates(*value);
}

std::optional<std::string> env_text(const char* name) {
    // Nothing can mean two things here: the variable is unset, or its value holds an unpaired
    // surrogate. A caller that must tell them apart can ask env_bytes.
    const auto value = env_wide(name);
    if (!value) {
        return std::nullopt;
    }
    return narrow(*value);
}

void set_env_text(const char* name, const std::string& value) {
    const auto wide_name = widen(name);
    const auto wide_value = widen(value);
    // A name or value that is not valid UTF-8 leaves the environment as it was, and the caller is
    // not told.
    if (wide_name && wide_value) {
        (void)::SetEnvironmentVariableW(wide_name->c_str(), wide_value->c_str());
    }
}

std::optional<std::string> home_directory() {
    // The variable comes first, so a changed environment can redirect the home directory. The
    // shell is asked only when the variable is unset or not valid Unicode.
    if (auto profile = env_text("USERPROFILE")) {
        return profile;
    }
    // In shell32, which every mingw program links, and without COM's allocator.
    std::array<wchar_t, MAX_PATH> path{};
    if (::SHGetFolderPathW(nullptr, CSIDL_PROFILE, nullptr, SHGFP_TYPE_CURRENT, path.data()) !=
        S_OK) {
        return std::nullopt;
    }
    return narrow(path.data());
}

unsigned processor_count() {
    SYSTEM_INFO info{};
    ::GetSystemInfo(&info);
    // Counts logical processors of the current processor group only, so the result is at most 64
    // even on larger machines.
    return static_cast<unsigned>(info.dwNumberOfProcessors);
}

IoResult write_stdout(std::string_view bytes) { return write_standard(STD_OUTPUT_HANDLE, bytes); }

namespace {
// Whether the last text written to standard error ended without a line break.
std::atomic<bool> stderr_line_open{false};
} // namespace

IoResult write_stderr(std::string_view bytes) {
    if (!bytes.empty()) {
        // Empty text leaves the flag alone, since it does not move the cursor. The flag is set
        // before the write and whether or not the write succeeds. Relaxed order is enough because
        // no other data is published through it.
        stderr_line_open.store(bytes.back() != '\n', std::memory_order_relaxed);
    }
    return write_standard(STD_ERROR_HANDLE, bytes);
}

// Knows only of text that went through write_stderr; what other code writes to standard error
// directly does not change the answer. True before the first write.
bool stderr_at_line_start() { return !stderr_line_open.load(std::memory_order_relaxed); }

bool stdout_has_console_mode() { return is_console(::GetStdHandle(STD_OUTPUT_HANDLE)); }

std::optional<std::string> stdout_pipe_name() {
    const HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        ::GetFileType(handle) != FILE_TYPE_PIPE) {
        return std::nullopt;
    }
    // FILE_NAME_INFO: a byte count followed by that many bytes of UTF-16, not terminated.
    constexpr std::size_t name_capacity = 1024;
    struct {
        DWORD length;
        wchar_t name[name_capacity];
    } info{};
    // The name goes into a fixed buffer of 1024 units; if the query fails, there is no name to
    // report.
    if (!::GetFileInformationByHandleEx(handle, FileNameInfo, &info, sizeof info)) {
        return std::nullopt;
    }
    // The length is in bytes, so 40 means 20 UTF-16 units. The clamp keeps the view inside the
    // buffer whatever length was reported.
    const std::size_t length = std::min<std::size_t>(info.length / sizeof(wchar_t), name_capacity);
    return narrow(std::wstring_view(info.name, length));
}

std::optional<std::uint16_t> stdout_console_attributes() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    // Fails when standard output is not a console, which makes this the test for whether colours
    // can be set by attribute. The value can go back unchanged to set_stdout_console_attributes to
    // restore them.
    if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_OUTPUT_HANDLE), &info)) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(info.wAttributes);
}

void set_stdout_console_attributes(std::uint16_t attributes) {
    ::SetConsoleTextAttribute(::GetStdHandle(STD_OUTPUT_HANDLE), attributes);
}

std::optional<unsigned> stdout_columns() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_OUTPUT_HANDLE), &info) ||
        info.srWindow.Right < info.srWindow.Left) {
        return std::nullopt;
    }
    // Measures the visible window and not the screen buffer, which may be wider. Both edges are
    // inclusive: left 0 and right 119 make 120 columns.
    return static_cast<unsigned>(info.srWindow.Right - info.srWindow.Left + 1);
}

std::uint64_t current_thread_id() { return ::GetCurrentThreadId(); }

void set_current_thread_name(std::string_view name) {
    // Windows 10 1607 and later; older systems simply show no name.
    using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    // Looked up on the first call only; a null result is remembered as well, so an older system is
    // not asked again.
    static const auto set_description =
        kernel32_function<SetThreadDescriptionFunction>("SetThreadDescription");
    if (set_description != nullptr) {
        const std::wstring wide = widen_lossy(name);
        set_description(::GetCurrentThread(), wide.c_str());
    }
}

// --- threads ------------------------------------------------------------------------------

namespace {

// The priority the coordinating thread had before it raised its own, while it is raised.
std::optional<int> priority_before_raise;

} // namespace

bool raise_current_thread_priority() {
    // A second raise must not record the raised priority as the one to go back to, so it changes
    // nothing and reports success.
    if (priority_before_raise) {
        return true;
    }
    const HANDLE self = ::GetCurrentThread();
    const int before = ::GetThreadPriority(self);
    // Nothing is recorded on failure, so a later restore does nothing.
    if (before == THREAD_PRIORITY_ERROR_RETURN ||
        ::SetThreadPriority(self, THREAD_PRIORITY_HIGHEST) == 0) {
        return false;
    }
    // New threads start at normal priority whatever their creator's is.
    priority_before_raise = before;
    return true;
}

void restore_current_thread_priority() {
    // Acts on the calling thread, so it must be called from the thread that raised its priority.
    // The stored value is a plain variable without a lock, which relies on a single thread using
    // the pair. Without an earlier raise this does nothing.
    if (priority_before_raise) {
        ::SetThreadPriority(::GetCurrentThread(), *priority_before_raise);
        priority_before_raise.reset();
    }
}

// Shared by the new thread and the Thread object. The thread uses body and panicked, the owner
// uses handle. No lock is needed, since join reads panicked only after the thread has ended.
struct Thread::State {
    std::move_only_function<void()> body;
    bool panicked = false;
    HANDLE handle = nullptr;
};

namespace {

DWORD WINAPI thread_main(LPVOID argument) {
    // Entry point of each thread that spawn_thread starts. It does not free the state: join does
    // that once the thread has ended.
    auto* state = static_cast<Thread::State*>(argument);
    detail::prepare_thread_for_crashes();
    try {
        state->body();
    } catch (...) {
        state->panicked = true;
    }
    state->body = nullptr; // release what the body holds before the joiner looks
    return 0;
}

bool is_resource_shortage(DWORD code) {
    // Fills the flag in SpawnError, which separates a passing lack of memory or threads from other
    // failures to start a thread.
    return code == ERROR_NOT_ENOUGH_MEMORY || code == ERROR_OUTOFMEMORY ||
           code == ERROR_COMMITMENT_LIMIT || code == ERROR_MAX_THRDS_REACHED;
}

// The system reserves stacks in units of its allocation granularity, a guard page included.
std::optional<StackSize> round_stack_size(std::size_t requested) {
    constexpr std::size_t granularity = 64 * 1024;
    return stack_size_for(requested, granularity, granularity);
}

} // namespace

Thread::~Thread() {
    if (state_ != nullptr) {
        // An unjoined thread may still use its state: let it run and keep the state.
        ::CloseHandle(state_->handle);
        state_ = nullptr;
    }
}

bool Thread::join() {
    // Taking the pointer out first makes a second join harmless: it finds null and returns false.
    // False therefore means that the body ended without an exception or that there was nothing to
    // join.
    State* state = std::exchange(state_, nullptr);
    if (state == nullptr) {
        return false;
    }
    ::WaitForSingleObject(state->handle, INFINITE);
    ::CloseHandle(state->handle);
    // The wait guarantees that the thread has finished with the state, so it can be read and then
    // deleted without a race.
    const bool panicked = state->panicked;
    delete state;
    return panicked;
}

bool reserve_thread_stack(std::size_t stack_size) {
    // Tests whether a stack of this size can be had, by reserving the address space and giving it
    // back at once. No memory is committed, and nothing stays set aside for a later spawn_thread.
    const auto size = round_stack_size(stack_size);
    if (!size) {
        return false;
    }
    // Address space for it must exist; the reservation itself is the thread's own.
    void* reserved = ::VirtualAlloc(nullptr, size->mapped, MEM_RESERVE, PAGE_READWRITE);
    if (reserved == nullptr) {
        return false;
    }
    ::VirtualFree(reserved, 0, MEM_RELEASE);
    return true;
}

std::expected<Thread, SpawnError> spawn_thread(std::size_t stack_size,
                                               std::move_only_function<void()> body) {
    // The system reserves the stack and commits pages as they are touched; unlike glibc it
    // keeps no cache to defeat, so a plain thread per case is enough.
    const auto size = round_stack_size(stack_size);
    // A size that cannot be rounded gets the system's out-of-memory text, but the shortage flag
    // stays false, unlike when CreateThread itself runs short.
    if (!size) {
        return std::unexpected(
            SpawnError{false, io_error_from_code(ERROR_NOT_ENOUGH_MEMORY).message});
    }
    // Owned by this function until the thread exists, then by the returned Thread. It lives on the
    // heap because the new thread may outlast this call and any move of the Thread object.
    auto* state = new Thread::State{std::move(body), false, nullptr};
    // Without the reservation flag the size would be the amount committed at the start, and the
    // reserve would come from the program's header instead.
    const HANDLE handle = ::CreateThread(nullptr, size->usable, &thread_main, state,
                                         STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (handle == nullptr) {
        // Saved before the delete, which may change the last error code.
        const DWORD code = ::GetLastError();
        delete state;
        return std::unexpected(
            SpawnError{is_resource_shortage(code), io_error_from_code(code).message});
    }
    // The thread may already be running at this point; that does no harm, since thread_main does
    // not read the handle.
    state->handle = handle;
    return Thread(state);
}

// --- files --------------------------------------------------------------------------------

IoResult remove_file(const std::string& path) {
    const auto wide = widen(path);
    if (!wide) {
        return std::unexpected(IoError{IoErrorKind::InvalidData, "path is not valid UTF-8"});
    }
    if (::DeleteFileW(wide->c_str()) == 0) {
        const DWORD code = ::GetLastError();
        // A file that is already gone counts as removed, so cleanup may run twice or for a file
        // that was never made.
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) {
            return std::unexpected(io_error_from_code(code));
        }
    }
    return {};
}

namespace {

IoError refused(std::string_view what) {
    return IoError{IoErrorKind::InvalidData, std::string(what)};
}

IoError not_a_path() { return IoError{IoErrorKind::InvalidData, "path is not valid UTF-8"}; }

// Sharing for deletion matters most: it lets remove_partial_files delete a temporary file while
// this process still holds it open for writing.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The volume serial number with the 64-bit file index names a file whatever path led to it. An
// index with high part 1 and low part 5 becomes 0x100000005. A failed query gives zeros for both,
// which file_key takes as unknown.
std::pair<std::uint64_t, std::uint64_t> identity_of(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(handle, &information)) {
        return {};
    }
    return {information.dwVolumeSerialNumber,
            (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

// Opens for writing and checks on the handle what it is: a disk file or a character device
// (NUL, CON). Opening a named pipe by name never waits on Windows; it is refused all the same.
std::expected<HANDLE, IoError> open_for_writing(const std::wstring& path, DWORD disposition,
                                                bool refuse_links, bool truncate) {
    // Asked before the open so that a link or a directory gets a clear message and not the
    // system's general refusal. A path that does not exist yet has no attributes and goes straight
    // on to the open.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (refuse_links && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            return std::unexpected(refused("is a symbolic link, which is not followed"));
        }
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return std::unexpected(refused("is a directory, not a regular file"));
        }
    }
    // When links are refused, the open flag makes CreateFileW open a link itself and not its
    // target, so a link that appears after the attribute check is not followed either.
    const HANDLE handle = ::CreateFileW(
        path.c_str(), GENERIC_WRITE, share_all, nullptr, disposition,
        FILE_ATTRIBUTE_NORMAL | (refuse_links ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::unexpected(last_io_error());
    }
    // Closes the handle on each refusal after the open. The error is built before the call, so
    // closing cannot disturb the last error code it was made from.
    const auto fail = [handle](IoError error) {
        ::CloseHandle(handle);
        return std::unexpected(std::move(error));
    };
    const DWORD type = ::GetFileType(handle);
    if (type == FILE_TYPE_PIPE) {
        return fail(refused("is a named pipe, not a regular file"));
    }
    if (type != FILE_TYPE_DISK && type != FILE_TYPE_CHAR) {
        return fail(refused("is not a regular file"));
    }
    // Emptied only now that the handle is known to be a disk file; with OPEN_ALWAYS the old
    // content survives the open, so a refused target is left as it was. A device has no length to
    // cut.
    if (truncate && type == FILE_TYPE_DISK) {
        LARGE_INTEGER zero{};
        if (!::SetFilePointerEx(handle, zero, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle)) {
            return fail(last_io_error());
        }
    }
    return handle;
}

// --- temporary files that an abnormal end removes -----------------------------------------

constexpr int partial_slots = 16;
// Paths of the temporary files now in use; null marks a free slot. Each string is a _wcsdup copy
// owned by its slot. The slots are atomic because the console handler reads them on a thread of
// its own, while other threads may be adding files.
std::atomic<wchar_t*> partial_paths[partial_slots];

void remove_partial_files_at_exit() { detail::remove_partial_files(); }

BOOL WINAPI on_console_event(DWORD) {
    // The system calls this on a separate thread for Ctrl+C, Ctrl+Break, closing the window and
    // the like.
    detail::remove_partial_files();
    return FALSE; // the next handler (by default: the process ends) takes the event
}

void install_partial_file_cleanup() {
    // Registered on the first temporary file, so a run that makes none installs no handlers, and
    // once only, however many files follow.
    static std::once_flag once;
    std::call_once(once, [] {
        // (The toolchain's C runtime offers no at_quick_exit to register with.)
        std::atexit(remove_partial_files_at_exit);
        ::SetConsoleCtrlHandler(on_console_event, TRUE);
    });
}

int remember_partial_file(const std::wstring& path) {
    // Returns the slot to hand to forget_partial_file, or -1 when all 16 are taken or no copy
    // could be made. That is no error: ~ReplacingFile still deletes the file, and only an abnormal
    // end would leave it behind.
    install_partial_file_cleanup();
    for (int slot = 0; slot < partial_slots; ++slot) {
        if (partial_paths[slot].load() == nullptr) {
            wchar_t* copy = ::_wcsdup(path.c_str());
            wchar_t* expected = nullptr;
            // Another thread may take the slot between the load and this exchange. The exchange
            // then fails, the copy is freed and the search goes on with the next slot.
            if (copy != nullptr && partial_paths[slot].compare_exchange_strong(expected, copy)) {
                return slot;
            }
            std::free(copy);
        }
    }
    return -1;
}

void forget_partial_file(int slot) {
    // Frees the slot and its string but does not touch the file. The slot -1, from a full table or
    // a device, is accepted and ignored.
    if (slot >= 0) {
        std::free(partial_paths[slot].exchange(nullptr));
    }
}

std::size_t last_separator(const std::string& path) { return path.find_last_of("/\\"); }

// The file a link leads to, or the path itself when it cannot be told.
std::wstring final_path_of(const std::wstring& path) {
    // No access rights are needed to ask for a path, and the backup flag allows the open to
    // succeed on directories too. The open follows links, so the handle is that of the target.
    const HANDLE handle = ::CreateFileW(path.c_str(), 0, share_all, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return path;
    }
    std::wstring resolved(32768, L'\0');
    const DWORD length = ::GetFinalPathNameByHandleW(
        handle, resolved.data(), static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
    ::CloseHandle(handle);
    // Zero is a failure, and a length not below the buffer size means that the path did not fit.
    // In both cases the caller goes on with the path it had.
    if (length == 0 || length >= resolved.size()) {
        return path;
    }
    resolved.resize(length);
    return resolved;
}

} // namespace

namespace detail {

void remove_partial_files() noexcept {
    // Leaves the slots filled, so it can run more than once, as when a console event is followed
    // by a normal exit; deleting a file that is gone simply fails. Files that were committed are
    // no longer in the table.
    for (auto& slot : partial_paths) {
        if (const wchar_t* path = slot.load()) {
            ::DeleteFileW(path);
        }
    }
}

} // namespace detail

std::expected<OutputFile, IoError> OutputFile::create(const std::string& path) {
    const auto wide = widen(path);
    if (!wide) {
        return std::unexpected(not_a_path());
    }
    // CREATE_ALWAYS empties an existing file as part of the open, so no separate truncation is
    // asked for. Links are followed.
    auto handle = open_for_writing(*wide, CREATE_ALWAYS, false, false);
    if (!handle) {
        return std::unexpected(std::move(handle.error()));
    }
    // From here the object owns the handle and closes it in its destructor.
    OutputFile file(reinterpret_cast<std::intptr_t>(*handle));
    file.is_device_ = ::GetFileType(*handle) == FILE_TYPE_CHAR;
    file.identity_ = identity_of(*handle);
    return file;
}

std::expected<OutputFile, IoError> OutputFile::open(const std::string& path, Links links) {
    const auto wide = widen(path);
    if (!wide) {
        return std::unexpected(not_a_path());
    }
    // OPEN_ALWAYS keeps the old content at first; open_for_writing empties the file after it has
    // checked what it opened.
    auto handle = open_for_writing(*wide, OPEN_ALWAYS, links == Links::Refuse, true);
    if (!handle) {
        return std::unexpected(std::move(handle.error()));
    }
    OutputFile file(reinterpret_cast<std::intptr_t>(*handle));
    file.is_device_ = ::GetFileType(*handle) == FILE_TYPE_CHAR;
    file.identity_ = identity_of(*handle);
    return file;
}

// The value -1 marks an object without a handle, so the moved-from one closes nothing. It is also
// the value of INVALID_HANDLE_VALUE.
OutputFile::OutputFile(OutputFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), is_device_(other.is_device_),
      identity_(other.identity_) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    // Moving an object onto itself would otherwise close the handle it is about to keep.
    if (this != &other) {
        if (handle_ != -1) {
            ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
        }
        handle_ = std::exchange(other.handle_, -1);
        is_device_ = other.is_device_;
        identity_ = other.identity_;
    }
    return *this;
}

OutputFile::~OutputFile() {
    if (handle_ != -1) {
        ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    }
}

IoResult OutputFile::write(std::string_view bytes) {
    return write_file_all(reinterpret_cast<HANDLE>(handle_), bytes);
}

std::expected<ReplacingFile, IoError> ReplacingFile::create(const std::string& path, Links links) {
    // Writes go to a temporary file beside the target, and commit renames it over the target, so
    // readers see the old content or the whole new one. An object destroyed without a commit
    // leaves the target as it was.
    auto wide = widen(path);
    if (!wide) {
        return std::unexpected(not_a_path());
    }
    std::wstring final_path = *wide;
    const DWORD attributes = ::GetFileAttributesW(final_path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            if (links == Links::Refuse) {
                return std::unexpected(refused("is a symbolic link, which is not followed"));
            }
            // The link is resolved so that commit replaces the file it leads to; a rename onto the
            // link's own path would replace the link.
            final_path = final_path_of(final_path);
        }
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return std::unexpected(refused("is a directory, not a regular file"));
        }
    }
    // A device (NUL) or a pipe answers an open of an existing name; a disk file is replaced.
    const HANDLE existing = ::CreateFileW(final_path.c_str(), GENERIC_WRITE, share_all, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A failed open is no error here, since the target usually does not exist yet. The steps below
    // go on and report their own failures.
    if (existing != INVALID_HANDLE_VALUE) {
        const DWORD type = ::GetFileType(existing);
        if (type == FILE_TYPE_CHAR) {
            // A device cannot be replaced by a rename, so it is written directly. The empty
            // temporary path and slot -1 tell commit and the destructor that there is nothing to
            // rename, delete or forget.
            OutputFile device(reinterpret_cast<std::intptr_t>(existing));
            device.is_device_ = true;
            return ReplacingFile(std::move(device), path, {}, -1);
        }
        ::CloseHandle(existing);
        if (type != FILE_TYPE_DISK) {
            return std::unexpected(refused(type == FILE_TYPE_PIPE
                                               ? "is a named pipe, not a regular file"
                                               : "is not a regular file"));
        }
    }
    // For C:\out\report.xml the folder is C:\out and the base report.xml; with process 4242 and
    // counter 0 the temporary file is C:\out\.report.xml.4242.0.partial. It must be in the
    // target's folder, because MoveFileExW is not allowed to copy and so cannot cross volumes.
    const std::string final_text = narrow(final_path).value_or(path);
    const auto separator = last_separator(final_text);
    const std::string folder =
        separator == std::string::npos ? std::string(".") : final_text.substr(0, separator);
    const std::string base =
        separator == std::string::npos ? final_text : final_text.substr(separator + 1);
    // The process id keeps apart runs that write the same target at once, the counter keeps apart
    // files within one process.
    static std::atomic<unsigned> counter{0};
    const std::string temporary = folder + "\\." + base + "." +
                                  std::to_string(::GetCurrentProcessId()) + "." +
                                  std::to_string(counter.fetch_add(1)) + ".partial";
    const auto wide_temporary = widen(temporary);
    if (!wide_temporary) {
        return std::unexpected(not_a_path());
    }
    // CREATE_NEW fails when the name is already taken, so a file of someone else's is not
    // overwritten.
    auto handle = open_for_writing(*wide_temporary, CREATE_NEW, true, false);
    if (!handle) {
        return std::unexpected(std::move(handle.error()));
    }
    OutputFile file(reinterpret_cast<std::intptr_t>(*handle));
    const int slot = remember_partial_file(*wide_temporary);
    return ReplacingFile(std::move(file), final_text, temporary, slot);
}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : file_(std::move(other.file_)), final_path_(std::move(other.final_path_)),
      temporary_path_(std::move(other.temporary_path_)),
      partial_slot_(std::exchange(other.partial_slot_, -1)) {
    // Moving from an optional leaves it engaged, and a moved-from string may keep its text. Both
    // are cleared explicitly, or the old object's destructor could delete the temporary file that
    // the new one is still writing.
    other.file_.reset();
    other.temporary_path_.clear();
}

ReplacingFile::~ReplacingFile() {
    // A temporary path that is still set means no commit succeeded, so the file is deleted. The
    // handle is closed first, and the slot is given up last, so that an abnormal end in between
    // still knows the path.
    file_.reset();
    if (!temporary_path_.empty()) {
        if (const auto wide = widen(temporary_path_)) {
            ::DeleteFileW(wide->c_str());
        }
    }
    forget_partial_file(partial_slot_);
}

IoResult ReplacingFile::write(std::string_view bytes) {
    // The file is gone after a commit, even one that failed, and after a move.
    if (!file_) {
        return std::unexpected(IoError{IoErrorKind::Other, "the file is already complete"});
    }
    return file_->write(bytes);
}

IoResult ReplacingFile::commit() {
    // Closed before the rename, so that the handle no longer holds the file. For a device this is
    // all there is to do.
    file_.reset();
    if (temporary_path_.empty()) {
        return {};
    }
    const auto from = widen(temporary_path_);
    const auto to = widen(final_path_);
    if (!from || !to) {
        return std::unexpected(not_a_path());
    }
    // On failure the temporary path and its slot are kept: commit can be called again, and
    // otherwise the destructor deletes the file. The target keeps its old content.
    if (!::MoveFileExW(from->c_str(), to->c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return std::unexpected(last_io_error());
    }
    // Cleared only after the rename, since from here on the destructor must not delete anything.
    temporary_path_.clear();
    forget_partial_file(std::exchange(partial_slot_, -1));
    return {};
}

std::string file_key(const std::string& path) {
    // Makes a key that tells whether two paths mean the same file. An existing file gives "file
    // volume:index", equal for hard links and for a link and its target. A path that cannot be
    // opened gives "path" and its full lower-case form. The two forms never compare equal, so keys
    // should be taken while the file is in the same state.
    const auto wide = widen(path);
    if (!wide) {
        return "path " + path;
    }
    const HANDLE handle = ::CreateFileW(wide->c_str(), 0, share_all, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        const bool device = ::GetFileType(handle) == FILE_TYPE_CHAR;
        const auto [volume, index] = identity_of(handle);
        ::CloseHandle(handle);
        // The empty key stands for a device, which several outputs may share without overwriting
        // one another.
        if (device) {
            return {};
        }
        if (volume != 0 || index != 0) {
            return "file " + std::to_string(volume) + ":" + std::to_string(index);
        }
    }
    // Makes relative and absolute spellings agree, and lower case makes Out.txt and OUT.TXT one
    // key, as Windows file names usually ignore case. Should the conversion fail, the path as
    // given is the key.
    std::wstring full(32768, L'\0');
    const DWORD length =
        ::GetFullPathNameW(wide->c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size()) {
        return "path " + path;
    }
    full.resize(length);
    ::CharLowerBuffW(full.data(), static_cast<DWORD>(full.size()));
    return "path " + narrow(full).value_or(path);
}

IoResult remove_file_if_same(const std::string& path,
                             std::pair<std::uint64_t, std::uint64_t> identity) {
    const auto wide = widen(path);
    if (!wide) {
        return std::unexpected(not_a_path());
    }
    // Opened without following a link, so a link that now has the name is compared by its own
    // identity and not by its target's.
    const HANDLE handle =
        ::CreateFileW(wide->c_str(), 0, share_all, nullptr, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        // A name that is already gone is a success, as in remove_file.
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND
                   ? IoResult{}
                   : std::unexpected(io_error_from_code(code));
    }
    const bool same = ::GetFileType(handle) == FILE_TYPE_DISK && identity_of(handle) == identity;
    ::CloseHandle(handle);
    // Another file under the name is left alone and also reported as success; only a failed open
    // or a failed removal is an error. The handle is closed before the removal.
    return same ? remove_file(path) : IoResult{};
}

bool is_directory(const std::string& path) {
    const auto wide = widen(path);
    if (!wide) {
        return false;
    }
    // False covers a missing path and a path that is not valid UTF-8 as well, so false does not
    // mean that something else has the name.
    const DWORD attributes = ::GetFileAttributesW(wide->c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

IoResult create_directories(const std::string& path) {
    std::size_t position = 0;
    // Creates each parent in turn: C:\a\b tries C:\a and then C:\a\b. A leading separator gives an
    // empty prefix, which is skipped. A doubled or trailing separator only names a directory that
    // was just made, which counts as existing.
    while (position <= path.size()) {
        const auto separator = path.find_first_of("/\\", position);
        const std::size_t end = separator == std::string::npos ? path.size() : separator;
        const std::string prefix = path.substr(0, end);
        // Skip the root and a drive ("C:").
        if (!prefix.empty() && !(prefix.size() == 2 && prefix[1] == ':')) {
            const auto wide = widen(prefix);
            if (!wide) {
                return std::unexpected(not_a_path());
            }
            // The same error code comes back when a plain file has the name, so it is let through
            // here and the check after the loop decides for the full path.
            if (!::CreateDirectoryW(wide->c_str(), nullptr) &&
                ::GetLastError() != ERROR_ALREADY_EXISTS) {
                return std::unexpected(last_io_error());
            }
        }
        if (separator == std::string::npos) {
            break;
        }
        position = separator + 1;
    }
    // Also catches an empty path, for which the loop creates nothing.
    if (!is_directory(path)) {
        return std::unexpected(refused("is not a directory"));
    }
    return {};
}

std::expected<std::string, IoError> read_regular_file(const std::string& path, std::size_t limit) {
    const auto wide = widen(path);
    if (!wide) {
        return std::unexpected(IoError{IoErrorKind::InvalidData, "path is not valid UTF-8"});
    }
    // Opening a pipe or device by name does not wait here, and only a disk file is read.
    const HANDLE handle = ::CreateFileW(wide->c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::unexpected(last_io_error());
    }
    // The reading is in a lambda so that each of its returns, errors included, comes back to the
    // one CloseHandle below. Errors are built inside it, before closing can change the last error
    // code.
    const auto result = [&]() -> std::expected<std::string, IoError> {
        BY_HANDLE_FILE_INFORMATION information{};
        if (::GetFileType(handle) != FILE_TYPE_DISK ||
            !::GetFileInformationByHandle(handle, &information) ||
            (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return std::unexpected(IoError{IoErrorKind::InvalidData, "not a regular file"});
        }
        std::string bytes;
        std::array<char, 8192> buffer{};
        // Stops at limit bytes: with a limit of 10000 the first read asks for 8192 and the next
        // for at most 1808. A longer file is cut there without an error, and a limit of 0 gives an
        // empty string.
        while (bytes.size() < limit) {
            const auto wanted =
                static_cast<DWORD>(std::min<std::size_t>(buffer.size(), limit - bytes.size()));
            DWORD got = 0;
            if (!::ReadFile(handle, buffer.data(), wanted, &got, nullptr)) {
                return std::unexpected(last_io_error());
            }
            if (got == 0) {
                break;
            }
            bytes.append(buffer.data(), got);
        }
        return bytes;
    }();
    ::CloseHandle(handle);
    return result;
}

// --- diagnostics --------------------------------------------------------------------------

namespace {

std::string hex(std::uintptr_t value) {
    // Two digits for each byte hold the largest value exactly; to_chars adds no terminator, so
    // none needs room. Leading zeros are not written.
    std::array<char, 2 * sizeof(std::uintptr_t)> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value, 16).ptr;
    return "0x" + std::string(digits.data(), end);
}

// "name.exe+0x1234" for an address inside a loaded module: what a symboliser needs.
std::string module_offset(void* address) {
    HMODULE module = nullptr;
    // The refcount flag leaves the module's load count alone, so there is nothing to release
    // afterwards. An address outside every module, such as generated code, gives an empty string.
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                  GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              static_cast<LPCWSTR>(address), &module)) {
        return {};
    }
    std::array<wchar_t, MAX_PATH> path{};
    const DWORD length = ::GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    std::wstring_view name(path.data(), std::min<std::size_t>(length, path.size()));
    if (const auto slash = name.find_last_of(L"\\/"); slash != std::wstring_view::npos) {
        name.remove_prefix(slash + 1);
    }
    // A module handle is the address the module is loaded at, so the difference stays the same
    // from run to run even when the load address changes. Loaded at 0x7ff600000000, the address
    // 0x7ff600001234 gives +0x1234.
    return narrow(name).value_or("?") + "+" +
           hex(reinterpret_cast<std::uintptr_t>(address) -
               reinterpret_cast<std::uintptr_t>(module));
}

} // namespace

// Does nothing on this platform, so callers need no condition around the call.
void advise_huge_pages(void*, std::size_t) {}

std::string capture_backtrace() {
    // Addresses only: symbols would need the debug help library and files beside the program.
    std::array<void*, 62> frames{};
    // Frames come innermost first, and none are skipped, so the top ones belong to the capture
    // itself. A stack deeper than 62 frames is cut off at its outer end.
    const WORD count =
        ::RtlCaptureStackBackTrace(0, static_cast<DWORD>(frames.size()), frames.data(), nullptr);
    std::string text = "stack backtrace:\n";
    // A null frame ends the walk: what follows it is not a return address.
    for (WORD i = 0; i < count && frames[i] != nullptr; ++i) {
        text += "  " + std::to_string(i) + ": " + hex(reinterpret_cast<std::uintptr_t>(frames[i]));
        // An address outside any module still gets its line, only without the part in parentheses.
        if (const std::string where = module_offset(frames[i]); !where.empty()) {
            text += " (" + where + ")";
        }
        text += '\n';
    }
    return text;
}

} // namespace test_runner::platform
