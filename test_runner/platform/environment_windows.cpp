#include "test_runner/platform/partial_files.hpp"
#include "test_runner/platform/platform.hpp"
#include "test_runner/platform/text_windows.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <shlobj.h>

namespace test_runner::platform {

using detail::last_io_error;
using detail::narrow;
using detail::narrow_keeping_surrogates;
using detail::widen;

void prepare_process() {
    // Lines end in a bare line feed, as elsewhere, even for C stdio.
    for (std::FILE* stream : {stdout, stderr}) {
        const int descriptor = ::_fileno(stream);
        if (descriptor >= 0) {
            ::_setmode(descriptor, _O_BINARY);
        }
    }
    detail::keep_report_handles();
}

void exit_process(int status) {
    // What went to a C stdio stream without a flush (stdout into a pipe or a file, a file a
    // case opened and never closed) is written first: _Exit leaves buffers as they are.
    (void)std::fflush(nullptr);
    detail::remove_partial_files();
    std::_Exit(status);
}

std::expected<std::vector<std::string>, std::string> process_arguments() {
    int count = 0;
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
    std::wstring value(64, L'\0');
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        const DWORD length = ::GetEnvironmentVariableW(wide_name->c_str(), value.data(),
                                                       static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
                return std::nullopt;
            }
            return std::wstring(); // set, but empty
        }
        if (length < value.size()) {
            value.resize(length);
            return value;
        }
        value.resize(length); // too small: length is the size needed, terminator included
    }
}

} // namespace

std::optional<std::string> env_bytes(const char* name) {
    const auto value = env_wide(name);
    if (!value) {
        return std::nullopt;
    }
    return narrow_keeping_surrogates(*value);
}

std::optional<std::string> env_text(const char* name) {
    const auto value = env_wide(name);
    if (!value) {
        return std::nullopt;
    }
    return narrow(*value);
}

void set_env_text(const char* name, const std::string& value) {
    const auto wide_name = widen(name);
    const auto wide_value = widen(value);
    if (wide_name && wide_value) {
        (void)::SetEnvironmentVariableW(wide_name->c_str(), wide_value->c_str());
    }
}

std::optional<std::string> home_directory() {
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
    return static_cast<unsigned>(info.dwNumberOfProcessors);
}

} // namespace test_runner::platform
