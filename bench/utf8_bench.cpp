// The lossy UTF-8 decoder that every report applies to captured output: valid text of each
// width, and text full of invalid sequences. Each runs at 1 MiB and 64 MiB; time per byte
// must stay the same.
#include "test_runner/records/utf8.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

std::string repeated(std::string_view unit, std::size_t size) {
    std::string text;
    text.reserve(size + unit.size());
    while (text.size() < size) {
        text += unit;
    }
    text.resize(size);
    return text;
}

// Each generator fills whole units, so resizing may cut one sequence at the very end, which
// the decoder must then replace: realistic for output cut off mid-character.
std::string ascii(std::size_t size) { return repeated("test case output line 0123456789\n", size); }
std::string mixed(std::size_t size) {
    return repeated("caf\xC3\xA9 na\xC3\xAFve \xE2\x82\xAC 12 \xF0\x9F\x98\x80 ok\n", size);
}
std::string invalid(std::size_t size) {
    return repeated("ab\xFF\xC3(\xE2\x82\xED\xA0\x80\xF0\x9F\x98\n", size);
}

template <std::string (*Make)(std::size_t)> void decode(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::string input = Make(size);
    for (auto _ : state) {
        std::string out = test_runner::decode_utf8_lossy(input);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

template <std::string (*Make)(std::size_t)> void validate(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::string input = Make(size);
    for (auto _ : state) {
        benchmark::DoNotOptimize(test_runner::is_valid_utf8(input));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(std::int64_t{1} << 20)->Arg(std::int64_t{64} << 20)->Unit(benchmark::kMillisecond);
}

BENCHMARK(decode<ascii>)->Name("decode_utf8_lossy/ascii")->Apply(sizes);
BENCHMARK(decode<mixed>)->Name("decode_utf8_lossy/mixed")->Apply(sizes);
BENCHMARK(decode<invalid>)->Name("decode_utf8_lossy/invalid")->Apply(sizes);
BENCHMARK(validate<ascii>)->Name("is_valid_utf8/ascii")->Apply(sizes);
BENCHMARK(validate<mixed>)->Name("is_valid_utf8/mixed")->Apply(sizes);

} // namespace

BENCHMARK_MAIN();
