#include "test_runner/terminal/terminfo_finder.hpp"

#include "test_runner/records/utf8.hpp"

#include <system_error>

namespace test_runner::terminal {

namespace {

constexpr std::string_view default_directory = "/usr/share/terminfo";

std::string lower_hex(std::uint32_t value) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string text;
    do {
        text.insert(text.begin(), digits[value & 0xFU]);
        value >>= 4;
    } while (value != 0);
    return text;
}

// The code point of the well-formed UTF-8 sequence of `length` bytes at the start.
std::uint32_t code_point(std::string_view bytes, std::size_t length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (length == 1) {
        return byte(0);
    }
    std::uint32_t value = byte(0) & (0x7FU >> length);
    for (std::size_t i = 1; i < length; ++i) {
        value = (value << 6) | (byte(i) & 0x3FU);
    }
    return value;
}

// Only a plain file name may be joined to a directory: anything else would let the
// terminal type name a file outside the database.
bool is_single_component(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string_view::npos;
}

// Environment values and terminal names are UTF-8; on Windows a narrow path would be read in
// the ANSI code page instead.
std::filesystem::path utf8_path(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

bool is_existing_directory(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

bool path_exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

} // namespace

std::vector<std::filesystem::path> search_directories(const EnvironmentLookup& environment,
                                                      const std::optional<std::string>& home) {
    std::vector<std::filesystem::path> directories;
    if (auto terminfo = environment("TERMINFO")) {
        directories.push_back(utf8_path(*terminfo));
    }
    if (auto dirs = environment("TERMINFO_DIRS")) {
        std::string_view rest = *dirs;
        while (true) {
            const std::size_t colon = rest.find(':');
            const std::string_view piece = rest.substr(0, colon);
            directories.push_back(utf8_path(piece.empty() ? default_directory : piece));
            if (colon == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(colon + 1);
        }
        return directories;
    }
    if (home) {
        directories.push_back(utf8_path(*home) / ".terminfo");
    }
    for (const std::string_view directory :
         {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo", "/boot/system/data/terminfo"}) {
        directories.push_back(utf8_path(directory));
    }
    return directories;
}

std::expected<std::filesystem::path, IoError>
find_description(std::string_view term_name, const EnvironmentLookup& environment,
                 const std::optional<std::string>& home) {
    const IoError not_found{IoErrorKind::NotFound, "terminfo file not found"};
    if (!is_single_component(term_name)) {
        return std::unexpected(not_found);
    }
    // A name that does not start with a character still gets its first byte as the folder.
    const std::size_t length = std::max<std::size_t>(utf8_sequence_length(term_name), 1);
    const std::string first(term_name.substr(0, length));
    const std::string hex = lower_hex(code_point(term_name, length));
    for (const auto& directory : search_directories(environment, home)) {
        if (!is_existing_directory(directory)) {
            continue;
        }
        for (const std::string& folder : {first, hex}) {
            auto candidate = directory / utf8_path(folder) / utf8_path(term_name);
            if (path_exists(candidate)) {
                return candidate;
            }
        }
    }
    return std::unexpected(not_found);
}

} // namespace test_runner::terminal
