// Reading a compiled terminal description (from memory and from a file) and expanding its
// parameterized capabilities, as the colour terminal does for every coloured word.
#include "test_runner/terminal/capability_expansion.hpp"
#include "test_runner/terminal/capability_names.hpp"
#include "test_runner/terminal/terminfo_reader.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace terminal = test_runner::terminal;

// Times parsing a compiled entry in memory, reading the same entry from a file, and expanding
// single capabilities. compiled_entry() lays out the bytes by the counts and names of
// capability_names.hpp, and both reading benchmarks start from its result. The three strings here
// go into that entry and are also the direct input of expand. Each benchmark tries its step once
// before the loop and skips with an error if that fails, so a failure is never timed.
constexpr std::string_view setaf =
    "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
constexpr std::string_view sgr = "%?%p9%t\x1b(0%e\x1b(B%;\x1b[0%?%p6%t;1%;%?%p5%t;2%;%?%p2%t;4%;"
                                 "%?%p1%p3%|%t;7%;%?%p4%t;5%;%?%p7%t;8%;m";
constexpr std::string_view cup = "\x1b[%i%p1%d;%p2%dH";

// Writes the low byte first whatever the host's byte order, as the format demands: 0432 is 0x011A
// and becomes 0x1A, 0x01.
void put_u16(std::string& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<char>(value & 0xFF));
    bytes.push_back(static_cast<char>(value >> 8));
}

std::size_t string_index(std::string_view name) {
    const auto& names = terminal::string_capability_names;
    // A name that is not in the list gives names.size(), one past the last valid index.
    return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

// A legacy compiled entry of the size of xterm-256color: every boolean and number slot, and
// every string slot up to setaf, most of them filled with short escape sequences.
std::string compiled_entry() {
    const std::string names = "bench-256color|a terminal described for the benchmark";
    const std::size_t booleans = terminal::boolean_capability_count;
    const std::size_t numbers = terminal::number_capability_count;
    // An index counts from 0, so one is added to give setaf a slot of its own, the last one.
    const std::size_t strings = string_index("setaf") + 1;

    // 0xFFFF is -1 as a signed 16-bit value and marks a capability as absent; slots that the loop
    // skips keep it.
    std::vector<std::uint16_t> offsets(strings, 0xFFFF);
    std::string table;
    for (std::size_t i = 0; i < strings; ++i) {
        std::string value;
        if (i == string_index("setaf")) {
            value = setaf;
        } else if (i == string_index("sgr")) {
            value = sgr;
        } else if (i == string_index("cup")) {
            value = cup;
        } else if (i % 3 != 2) {
            value = "\x1b[" + std::to_string(i) + "~";
        } else {
            // Leaves slots 2, 5, 8 and so on absent, unless they hold one of the three named
            // strings; they take no room in the table.
            continue;
        }
        // Taken before the value is appended, so it points at the value's first byte, counted from
        // the start of the table.
        offsets[i] = static_cast<std::uint16_t>(table.size());
        table += value;
        table.push_back('\0');
    }

    std::string bytes;
    // The magic number of the legacy format with 16-bit numbers, in octal. The five sizes must
    // follow in this order, because a reader finds the sections by them.
    put_u16(bytes, 0432);
    // The size of the names section includes its closing NUL.
    put_u16(bytes, static_cast<std::uint16_t>(names.size() + 1));
    put_u16(bytes, static_cast<std::uint16_t>(booleans));
    put_u16(bytes, static_cast<std::uint16_t>(numbers));
    put_u16(bytes, static_cast<std::uint16_t>(strings));
    put_u16(bytes, static_cast<std::uint16_t>(table.size()));
    bytes += names;
    bytes.push_back('\0');
    for (std::size_t i = 0; i < booleans; ++i) {
        bytes.push_back(static_cast<char>(i % 2));
    }
    // The numbers must start at an even offset, so an odd total of header, names and booleans gets
    // one byte of padding.
    if (bytes.size() % 2 != 0) {
        bytes.push_back('\0');
    }
    for (std::size_t i = 0; i < numbers; ++i) {
        // Numbers 0, 4, 8 and so on are absent; the others hold eight times their index.
        put_u16(bytes, i % 4 == 0 ? 0xFFFF : static_cast<std::uint16_t>(i * 8));
    }
    for (const std::uint16_t offset : offsets) {
        put_u16(bytes, offset);
    }
    return bytes + table;
}

void parse_in_memory(benchmark::State& state) {
    const std::string bytes = compiled_entry();
    if (!terminal::parse_description(bytes)) {
        state.SkipWithError("the compiled entry does not parse");
        return;
    }
    for (auto _ : state) {
        auto description = terminal::parse_description(bytes);
        benchmark::DoNotOptimize(description);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(parse_in_memory)->Name("terminfo/parse_description");

// A file of its own in the system's temporary directory, removed at the end.
class EntryFile {
public:
    explicit EntryFile(std::string_view bytes) {
        std::random_device random;
        path_ =
            std::filesystem::temp_directory_path() / ("terminfo-bench-" + std::to_string(random()));
        // The stream closes when the constructor ends, so the bytes are in the file before
        // read_description opens it.
        std::ofstream file(path_, std::ios::binary);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // A copy would remove the same path a second time, and the first removal would take the file
    // from the other object.
    EntryFile(const EntryFile&) = delete;
    EntryFile& operator=(const EntryFile&) = delete;
    ~EntryFile() {
        // The overload with an error code reports a failed removal without throwing, which a
        // destructor must not do.
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

void read_from_file(benchmark::State& state) {
    const EntryFile file(compiled_entry());
    if (!terminal::read_description(file.path())) {
        state.SkipWithError("the compiled entry does not read back");
        return;
    }
    for (auto _ : state) {
        auto description = terminal::read_description(file.path());
        benchmark::DoNotOptimize(description);
    }
}
BENCHMARK(read_from_file)->Name("terminfo/read_description");

void expand(benchmark::State& state, std::string_view capability,
            std::vector<std::int32_t> parameters) {
    terminal::ExpansionVariables variables;
    if (!terminal::expand_capability(capability, parameters, variables)) {
        state.SkipWithError("the capability does not expand");
        return;
    }
    for (auto _ : state) {
        // New for each expansion, so that nothing one expansion stores can reach the next; making
        // it is part of the time.
        terminal::ExpansionVariables fresh;
        auto bytes = terminal::expand_capability(capability, parameters, fresh);
        benchmark::DoNotOptimize(bytes);
    }
}
// The three colours take the three branches of setaf: 2 is below 8 and gives ESC[32m, 12 is below
// 16 and gives ESC[94m (12 - 8 = 4), and 196 gives ESC[38;5;196m.
BENCHMARK_CAPTURE(expand, setaf_basic_colour, setaf, {2});
BENCHMARK_CAPTURE(expand, setaf_bright_colour, setaf, {12});
BENCHMARK_CAPTURE(expand, setaf_256_colour, setaf, {196});
// Parameter 9 selects ESC(0, 6 adds ;1, 5 adds ;2, and 1 or 3 adds ;7, so the result is ESC(0
// followed by ESC[0;1;2;7m.
BENCHMARK_CAPTURE(expand, sgr_nine_parameters, sgr, {1, 0, 1, 0, 1, 1, 0, 0, 1});
// %i adds one to both parameters, which count from 0, so 23 and 79 give ESC[24;80H.
BENCHMARK_CAPTURE(expand, cup, cup, {23, 79});

} // namespace

BENCHMARK_MAIN();
