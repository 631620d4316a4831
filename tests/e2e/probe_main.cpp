// A small program for the process helper's own tests: it reports its arguments, environment
// and standard input, floods its outputs, sleeps or exits with a given status.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
// POSIX leaves it to the program to declare this variable; unistd.h need not do so.
extern char** environ;
#endif

namespace {

// One unbuffered write to a standard handle (1 or 2); false when it failed.
bool write_all(int handle, std::string_view bytes) {
#ifdef _WIN32
    HANDLE h = ::GetStdHandle(handle == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    // A write may take only part of the bytes, so the loop drops what was taken and goes on with
    // the rest.
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
            return false;
        }
        bytes.remove_prefix(written);
    }
#else
    while (!bytes.empty()) {
        const ssize_t written = ::write(handle, bytes.data(), bytes.size());
        if (written < 0) {
            // A signal interrupted the call before any byte was written, so the same write is
            // tried again.
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
#endif
    return true;
}

// The entries come back sorted, so a test can compare them with fixed text whatever order the
// system keeps them in.
std::vector<std::string> environment_entries() {
    std::vector<std::string> entries;
#ifdef _WIN32
    wchar_t* block = ::GetEnvironmentStringsW();
    // The block is a run of zero-terminated strings closed by an empty one, so the step skips an
    // entry and its terminator.
    for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        const int wide_length = static_cast<int>(std::wcslen(entry));
        const int size =
            ::WideCharToMultiByte(CP_UTF8, 0, entry, wide_length, nullptr, 0, nullptr, nullptr);
        std::string text(static_cast<std::size_t>(size), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, entry, wide_length, text.data(), size, nullptr, nullptr);
        if (!text.empty() && text[0] != '=') { // skip the per-drive "=C:=..." entries
            entries.push_back(text);
        }
    }
    ::FreeEnvironmentStringsW(block);
#else
    for (char** entry = environ; *entry != nullptr; ++entry) {
        entries.emplace_back(*entry);
    }
#endif
    std::sort(entries.begin(), entries.end());
    return entries;
}

bool stdin_is_open() {
#ifdef _WIN32
    const HANDLE h = ::GetStdHandle(STD_INPUT_HANDLE);
    return h != nullptr && h != INVALID_HANDLE_VALUE;
#else
    // Reading the descriptor's flags fails when the descriptor is not open, and it takes nothing
    // from the input.
    return ::fcntl(0, F_GETFD) != -1;
#endif
}

// Text without leading digits gives 0.
unsigned long number(const char* text) { return std::strtoul(text, nullptr, 10); }

} // namespace

// Commands that need a number fall through to the unknown-command branch when it is missing, so
// "sleep" alone exits with 2, not with a sleep of 0.
int main(int argc, char** argv) {
    if (argc < 2) {
        write_all(2, "usage: e2e_probe args|env|stdin|flood N|write-stdout|sleep MS|exit N\n");
        return 2;
    }
    const std::string_view command = argv[1];
    if (command == "args") {
        for (int i = 2; i < argc; ++i) {
            // The brackets make an empty argument and inner or trailing spaces visible: "" is
            // reported as [].
            write_all(1, std::string("[") + argv[i] + "]\n");
        }
    } else if (command == "env") {
        for (const auto& entry : environment_entries()) {
            write_all(1, entry + "\n");
        }
    } else if (command == "stdin") {
        write_all(1, stdin_is_open() ? "open\n" : "closed\n");
    } else if (command == "flood" && argc > 2) {
        // Alternating chunks: a parent that reads one pipe only would block the other.
        const std::string out_chunk(4096, 'o');
        const std::string err_chunk(4096, 'e');
        // The last round may be short: 5000 bytes go out as 4096 and then 904 on each output.
        for (unsigned long left = number(argv[2]); left > 0;) {
            const auto n = std::min<unsigned long>(left, 4096);
            write_all(1, std::string_view(out_chunk).substr(0, n));
            write_all(2, std::string_view(err_chunk).substr(0, n));
            left -= n;
        }
    } else if (command == "write-stdout") {
        // The failure is told on standard error because standard output is the broken one. Where a
        // broken pipe raises SIGPIPE with its default action, the process ends inside the write
        // and status 3 is not reached.
        if (!write_all(1, "x\n")) {
            write_all(2, "write failed\n");
            return 3;
        }
    } else if (command == "sleep" && argc > 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(number(argv[2])));
    } else if (command == "exit" && argc > 2) {
        return static_cast<int>(number(argv[2]));
    } else {
        write_all(2, "unknown command\n");
        return 2;
    }
    return 0;
}
