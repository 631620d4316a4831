#pragma once

// Helpers shared by the terminal tests: temporary directories, an injected environment,
// compiled entries built byte by byte, and the ncurses tools when the machine has them.

#include "test_runner/terminal/output_sink.hpp"
#include "test_runner/terminal/terminfo_finder.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace terminal_test {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = fs::temp_directory_path() /
                    ("terminal-test-" + std::to_string(random()) + std::to_string(attempt));
            if (fs::create_directory(path_)) {
                return;
            }
        }
        throw std::runtime_error("cannot create a temporary directory");
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A path from UTF-8 text, on every platform.
inline fs::path utf8_path(std::string_view text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

inline void write_file(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// An environment of exactly the given variables.
inline test_runner::terminal::EnvironmentLookup
environment_of(std::map<std::string, std::string> variables) {
    return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
        const auto found = variables.find(std::string(name));
        if (found == variables.end()) {
            return std::nullopt;
        }
        return found->second;
    };
}

// The process's own environment, for tests that must agree with the system's tools.
inline test_runner::terminal::EnvironmentLookup process_environment() {
    return [](std::string_view name) -> std::optional<std::string> {
        const char* value = std::getenv(std::string(name).c_str());
        if (value == nullptr) {
            return std::nullopt;
        }
        return std::string(value);
    };
}

// Keeps what a terminal writes; can be told to fail its writes.
class RecordingSink final : public test_runner::terminal::OutputSink {
public:
    explicit RecordingSink(std::string& bytes, std::vector<std::string>* events = nullptr,
                           bool fail = false)
        : bytes_(bytes), events_(events), fail_(fail) {}

    test_runner::IoResult write(std::string_view bytes) override {
        if (fail_) {
            return std::unexpected(
                test_runner::IoError{test_runner::IoErrorKind::BrokenPipe, "Broken pipe"});
        }
        bytes_ += bytes;
        if (events_ != nullptr) {
            events_->push_back("write " + std::string(bytes));
        }
        return {};
    }
    test_runner::IoResult flush() override {
        if (events_ != nullptr) {
            events_->push_back("flush");
        }
        return {};
    }

private:
    std::string& bytes_;
    std::vector<std::string>* events_;
    bool fail_;
};

// A compiled entry assembled field by field, so tests can break any one of them.
struct EntryImage {
    std::uint16_t magic = 0432;
    std::string names = "test|test terminal";
    std::vector<std::uint8_t> booleans;
    std::vector<std::uint32_t> numbers;
    std::vector<std::uint16_t> string_offsets;
    std::string string_table;
    // Overrides of the five header counts (names size, booleans, numbers, strings, table).
    std::optional<std::int16_t> names_size;
    std::optional<std::int16_t> boolean_count;
    std::optional<std::int16_t> number_count;
    std::optional<std::int16_t> string_count;
    std::optional<std::int16_t> table_size;
    std::string trailer; // after the string table, e.g. an extended section

    std::string bytes() const {
        std::string out;
        const auto put16 = [&](std::uint32_t value) {
            out += static_cast<char>(value & 0xFF);
            out += static_cast<char>((value >> 8) & 0xFF);
        };
        const auto put32 = [&](std::uint32_t value) {
            put16(value & 0xFFFF);
            put16(value >> 16);
        };
        const auto count = [](std::optional<std::int16_t> override, std::size_t actual) {
            return static_cast<std::uint16_t>(override ? *override
                                                       : static_cast<std::int16_t>(actual));
        };
        put16(magic);
        const std::size_t name_bytes = names.size() + 1;
        put16(count(names_size, name_bytes));
        put16(count(boolean_count, booleans.size()));
        put16(count(number_count, numbers.size()));
        put16(count(string_count, string_offsets.size()));
        put16(count(table_size, string_table.size()));
        out += names;
        out += '\0';
        for (const std::uint8_t b : booleans) {
            out += static_cast<char>(b);
        }
        if ((name_bytes + booleans.size()) % 2 != 0) {
            out += '\0';
        }
        for (const std::uint32_t n : numbers) {
            if (magic == 01036) {
                put32(n);
            } else {
                put16(n);
            }
        }
        for (const std::uint16_t offset : string_offsets) {
            put16(offset);
        }
        out += string_table;
        out += trailer;
        return out;
    }
};

// Positions of the capabilities the runner reads.
inline constexpr std::size_t colors_position = 13;
inline constexpr std::size_t sgr0_position = 39;
inline constexpr std::size_t sgr_position = 131;
inline constexpr std::size_t op_position = 297;
inline constexpr std::size_t setaf_position = 359;
inline constexpr std::size_t setab_position = 360;

// An entry with the given strings (position -> value) and colours; absent positions are
// 0xFFFF.
inline EntryImage entry_with(std::uint32_t colors,
                             const std::map<std::size_t, std::string>& strings) {
    EntryImage image;
    image.numbers.assign(colors_position + 1, 0xFFFF);
    image.numbers[colors_position] = colors;
    std::size_t last = 0;
    for (const auto& [position, value] : strings) {
        last = std::max(last, position + 1);
    }
    image.string_offsets.assign(last, 0xFFFF);
    for (const auto& [position, value] : strings) {
        image.string_offsets[position] = static_cast<std::uint16_t>(image.string_table.size());
        image.string_table += value;
        image.string_table += '\0';
    }
    return image;
}

// The program's path when it is on PATH.
inline std::optional<fs::path> find_program(std::string_view name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) {
        return std::nullopt;
    }
    std::string_view rest = path;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const fs::path candidate = fs::path(rest.substr(0, colon)) / name;
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) {
            return candidate;
        }
        if (colon == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

inline std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Compiles terminfo source text with ncurses' tic into `database`; false when tic fails.
inline bool compile_terminfo(const fs::path& tic, std::string_view source,
                             const fs::path& database) {
    const fs::path source_file = database.parent_path() / "source.ti";
    write_file(source_file, source);
    fs::create_directories(database);
    const std::string command =
        quoted(tic) + " -o " + quoted(database) + " " + quoted(source_file) + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

} // namespace terminal_test
