#include "test_runner/platform/platform.hpp"
#include "test_runner/platform/text_windows.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace test_runner::platform {

namespace {

std::string hex(std::uintptr_t value) {
    std::array<char, 2 * sizeof(std::uintptr_t)> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value, 16).ptr;
    return "0x" + std::string(digits.data(), end);
}

// "name.exe+0x1234" for an address inside a loaded module: what a symboliser needs.
std::string module_offset(void* address) {
    HMODULE module = nullptr;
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
    return detail::narrow(name).value_or("?") + "+" +
           hex(reinterpret_cast<std::uintptr_t>(address) -
               reinterpret_cast<std::uintptr_t>(module));
}

} // namespace

void advise_huge_pages(void*, std::size_t) {}

std::string capture_backtrace() {
    // Addresses only: symbols would need the debug help library and files beside the program.
    std::array<void*, 62> frames{};
    const WORD count =
        ::RtlCaptureStackBackTrace(0, static_cast<DWORD>(frames.size()), frames.data(), nullptr);
    std::string text = "stack backtrace:\n";
    // A null frame ends the walk: what follows it is not a return address.
    for (WORD i = 0; i < count && frames[i] != nullptr; ++i) {
        text += "  " + std::to_string(i) + ": " + hex(reinterpret_cast<std::uintptr_t>(frames[i]));
        if (const std::string where = module_offset(frames[i]); !where.empty()) {
            text += " (" + where + ")";
        }
        text += '\n';
    }
    return text;
}

} // namespace test_runner::platform
