/*
 * Converts between UTF-16 and UTF-8, turns system error codes into IoError values and writes whole
 * buffers to handles. The converters walk their input once, joining or splitting surrogate pairs
 * by hand, and differ in what they do with malformed text: keep it, refuse it or replace it. The
 * error path builds on them, since the system's message arrives as UTF-16 and passes through the
 * strict conversion, and a failed write reports through that same path.
 */
#include "test_runner/platform/text_windows.hpp"

#include "test_runner/records/utf8.hpp"

#include <algorithm>

namespace test_runner::platform::detail {

std::string narrow_keeping_surrogates(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t c = static_cast<char16_t>(wide[i]);
        if (c >= 0xD800 && c <= 0xDFFF) {
            // At the end of the input low is 0, which fails the range check below, so a trailing
            // high surrogate counts as unpaired.
            const char32_t low = i + 1 < wide.size() ? static_cast<char16_t>(wide[i + 1]) : 0;
            if (c <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600. The extra increment skips the low half just used.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            } else {
                // The three-byte pattern is written by hand for a lone surrogate: D800 becomes ED
                // A0 80.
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

std::optional<std::string> narrow(std::wstring_view wide) {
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
            // A low surrogate met by the next branch is therefore always unpaired, because a
            // paired one is consumed here.
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return std::nullopt;
        }
        append_utf8(out, c);
    }
    return out;
}

namespace {

// Length of the maximal subpart of a sequence at the start of bytes that is not well formed
// (at least 1): the bytes that one U+FFFD stands for, as Unicode recommends.
std::size_t invalid_prefix_length(std::string_view bytes) {
    // The input must not be empty. The lead byte fixes the expected length and the range of the
    // second byte; later bytes may be anything from 80 to BF.
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        // The narrower ranges shut out overlong forms (E0, F0), surrogates (ED) and values above
        // 10FFFF (F4).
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
    // E2 82 41 stops at 41 and gives 2, while ED A0 80 gives 1 because A0 is above 9F.
    while (taken < length && taken < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[taken]);
        if (b < (taken == 1 ? low : 0x80) || b > (taken == 1 ? high : 0xBF)) {
            break;
        }
        ++taken;
    }
    return taken;
}

} // namespace

std::optional<std::wstring> widen(std::string_view bytes, bool lossy) {
    std::wstring out;
    // Enough for any input, as no byte yields more than one UTF-16 unit.
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const std::size_t length = utf8_sequence_length(bytes);
        if (length == 0) {
            if (!lossy) {
                return std::nullopt;
            }
            out += L'\uFFFD';
            // At least one byte goes each time, so the loop always ends.
            bytes.remove_prefix(invalid_prefix_length(bytes));
            continue;
        }
        const auto b0 = static_cast<unsigned char>(bytes[0]);
        // The mask drops the length marker: for E2 82 AC it is 0x0F, leaving 2, and the loop then
        // builds 0x20AC.
        char32_t c = length == 1 ? b0 : b0 & (0xFFU >> (length + 1));
        for (std::size_t i = 1; i < length; ++i) {
            c = (c << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3FU);
        }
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

// The dereference is sound because the lossy mode never returns nullopt.
std::wstring widen_lossy(std::string_view bytes) { return *widen(bytes, true); }

IoError io_error_from_code(DWORD code) {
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
    if (message != nullptr) {
        // The system allocated this buffer, so it is copied out before LocalFree. A message that
        // cannot be converted counts as empty and ends up as "error" below.
        text = narrow(std::wstring_view(message, length)).value_or("");
        ::LocalFree(message);
    }
    // System messages usually end in a line break, which would split the line before the code is
    // appended.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    if (text.empty()) {
        text = "error";
    }
    return IoError{kind, text + " (os error " + std::to_string(code) + ")"};
}

// Call it straight after the failing call, since another system call may overwrite the thread's
// last error.
IoError last_io_error() { return io_error_from_code(::GetLastError()); }

// --- writing ------------------------------------------------------------------------------

IoResult write_file_all(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        // A partial write is resumed after a bounded copy; the reports' pieces of about 1 MiB
        // take one call each.
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 2U << 20));
        DWORD written = 0;
        if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr)) {
            return std::unexpected(last_io_error());
        }
        // Without this check a write that succeeds with no progress would repeat forever.
        if (written == 0) {
            return std::unexpected(IoError{IoErrorKind::Other, "failed to write whole buffer"});
        }
        bytes.remove_prefix(written);
    }
    return {};
}

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    // The mode itself is unused: the query fails for a file or a pipe, and that is the test.
    return ::GetConsoleMode(handle, &mode) != 0;
}

} // namespace test_runner::platform::detail
