// Throughput of the encoders of captured output: the JSON string escape and the JUnit
// character data. Each runs at 1 MiB and at 64 MiB; time per byte must stay the same.
//
// The encoder benchmarks reuse their result buffer, so they time the encoding alone. The
// reporter benchmarks allocate as a run does; at 64 MiB glibc hands out fresh pages for every
// block and the first touch of each page adds kernel time per byte. To see the reporters' own
// cost stay flat, keep freed memory in the heap:
//   GLIBC_TUNABLES=glibc.malloc.mmap_max=0:glibc.malloc.trim_threshold=4000000000 bench_encoders
#include "test_runner/records/terminal_output.hpp"
#include "test_runner/report/json_encoding.hpp"
#include "test_runner/report/json_reporter.hpp"
#include "test_runner/report/junit_encoding.hpp"
#include "test_runner/report/junit_reporter.hpp"
#include "tests/unit/support/reference_encoders.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using test_runner::report::JsonReporter;
using test_runner::report::JunitReporter;
namespace json = test_runner::report::json;
namespace junit = test_runner::report::junit;

constexpr std::int64_t one_mib = std::int64_t{1} << 20;
constexpr std::int64_t sixty_four_mib = std::int64_t{64} << 20;

// Output as cases print it: short lines, a CDATA end marker and a "<?" now and then, quotes
// and some non-ASCII text.
std::string typical_output(std::size_t size) {
    std::string text;
    text.reserve(size + 128);
    for (std::uint64_t line = 0; text.size() < size; ++line) {
        text += "case line ";
        text += std::to_string(line);
        text += line % 3 == 0 ? " ]]> end marker" : " \"quoted\" value";
        text += line % 5 == 0 ? " <?xml?> caf\xC3\xA9" : " tab\there";
        text += '\n';
    }
    text.resize(size);
    return text;
}

// What the whole-process benchmark prints: 127 letters and a line feed per line.
std::string line_output(std::size_t size) {
    std::string line(127, 'x');
    line += '\n';
    std::string text;
    text.reserve(size + line.size());
    while (text.size() < size) {
        text += line;
    }
    text.resize(size);
    return text;
}

// Typical output with an invalid byte in every line, so that U+FFFD replacement is on the
// path.
std::string invalid_output(std::size_t size) {
    std::string text = typical_output(size);
    for (std::size_t at = 17; at < text.size(); at += 61) {
        text[at] = '\xFF';
    }
    return text;
}

// The worst case: every byte needs special treatment.
std::string dense_output(std::size_t size) {
    std::string text;
    text.reserve(size + 8);
    while (text.size() < size) {
        text += "]]>\n<?\n\"\\";
    }
    text.resize(size);
    return text;
}

void report_bytes(benchmark::State& state, std::size_t size) {
    const auto bytes = static_cast<double>(state.iterations()) * static_cast<double>(size);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["time_per_byte"] =
        benchmark::Counter(bytes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <void (*Encode)(std::string&, std::string_view), std::string (*Make)(std::size_t)>
void encoder(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::string input = Make(size);
    std::string out;
    Encode(out, input); // the room for the result is made before timing starts
    for (auto _ : state) {
        out.clear();
        Encode(out, input);
        benchmark::DoNotOptimize(out.data());
    }
    report_bytes(state, size);
}

// Accepts every write and drops it, so that only the reporters' own work is measured.
class DiscardingOutput final : public test_runner::TerminalOutput {
public:
    test_runner::IoResult write(std::string_view bytes) override {
        benchmark::DoNotOptimize(bytes.data());
        return {};
    }
    test_runner::IoResult flush() override { return {}; }
    std::expected<bool, test_runner::IoError> set_foreground(test_runner::TerminalColor) override {
        return false;
    }
    std::expected<bool, test_runner::IoError> reset() override { return false; }
};

void json_case_finished(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::string output = typical_output(size);
    DiscardingOutput out;
    JsonReporter reporter{out};
    test_runner::TestDescriptor descriptor;
    descriptor.name = "credential_config_tests_fallback_roundtrip";
    const test_runner::RunSummary summary;
    for (auto _ : state) {
        auto result = reporter.case_finished(descriptor, test_runner::TestOutcome::failed(),
                                             std::nullopt, output, summary);
        benchmark::DoNotOptimize(result);
    }
    report_bytes(state, size);
}

void junit_run(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::string output = typical_output(size);
    DiscardingOutput out;
    JunitReporter reporter{out};
    test_runner::TestDescriptor descriptor;
    descriptor.name = "credential_config_tests_fallback_roundtrip";
    test_runner::RunSummary summary;
    summary.total = 1;
    summary.failed = 1;
    for (auto _ : state) {
        auto stored = reporter.case_finished(descriptor, test_runner::TestOutcome::failed(),
                                             std::nullopt, output, summary);
        auto written = reporter.run_finished(summary);
        benchmark::DoNotOptimize(stored);
        benchmark::DoNotOptimize(written);
    }
    report_bytes(state, size);
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(one_mib)->Arg(sixty_four_mib)->Unit(benchmark::kMillisecond);
}

// Each encoder beside the one-byte-per-step encoder it replaced ("old").
#define ENCODER_PAIR(name, current, old, input)                                                    \
    BENCHMARK(encoder<current, input>)->Name(name "/" #input)->Apply(sizes);                       \
    BENCHMARK(encoder<old, input>)->Name(name "_old/" #input)->Apply(sizes)

ENCODER_PAIR("json_escape", json::append_escaped, reference::json::append_escaped, line_output);
ENCODER_PAIR("json_escape", json::append_escaped, reference::json::append_escaped, typical_output);
ENCODER_PAIR("json_escape", json::append_escaped, reference::json::append_escaped, invalid_output);
ENCODER_PAIR("json_escape", json::append_escaped, reference::json::append_escaped, dense_output);
ENCODER_PAIR("junit_cdata", junit::append_cdata, reference::junit::append_cdata, line_output);
ENCODER_PAIR("junit_cdata", junit::append_cdata, reference::junit::append_cdata, typical_output);
ENCODER_PAIR("junit_cdata", junit::append_cdata, reference::junit::append_cdata, invalid_output);
ENCODER_PAIR("junit_cdata", junit::append_cdata, reference::junit::append_cdata, dense_output);
ENCODER_PAIR("utf8_lossy", test_runner::append_utf8_lossy, reference::append_utf8_lossy,
             line_output);
ENCODER_PAIR("utf8_lossy", test_runner::append_utf8_lossy, reference::append_utf8_lossy,
             invalid_output);
BENCHMARK(json_case_finished)->Name("json_reporter/case_finished")->Apply(sizes);
BENCHMARK(junit_run)->Name("junit_reporter/run")->Apply(sizes);

} // namespace

BENCHMARK_MAIN();
