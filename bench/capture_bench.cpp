// Appending to one case's capture buffer from several threads at once (the case's worker and
// the threads it starts), directly and through std::cout; and filling a buffer of growing
// size, whose time per byte must stay the same. The shared-buffer benchmarks hand the bytes
// over every 64 KiB per thread, so that they measure the appends and the lock, not the page
// faults of an ever larger buffer (fill_and_take measures those).
#include "test_runner/run/capture.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <iostream>
#include <memory>
#include <string>

namespace {

constexpr std::size_t chunk_bytes = 128;

// The buffer that the threads of one benchmark run share; set up before and dropped after
// each run, outside the timed loop.
test_runner::CaptureTarget& shared_buffer() {
    static test_runner::CaptureTarget buffer;
    return buffer;
}
void make_buffer(const benchmark::State&) {
    shared_buffer() = std::make_shared<test_runner::CaptureBuffer>();
}
void drop_buffer(const benchmark::State&) { shared_buffer().reset(); }

std::string chunk() {
    std::string text(chunk_bytes - 1, 'x');
    text += '\n';
    return text;
}

constexpr std::size_t appends_per_take = 512;

void append(benchmark::State& state) {
    const std::string text = chunk();
    test_runner::CaptureBuffer& buffer = *shared_buffer();
    std::size_t count = 0;
    for (auto _ : state) {
        buffer.append(text);
        if (++count % appends_per_take == 0) {
            benchmark::DoNotOptimize(buffer.take());
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(chunk_bytes));
}
BENCHMARK(append)
    ->Name("capture/append")
    ->Setup(make_buffer)
    ->Teardown(drop_buffer)
    ->ThreadRange(1, 8)
    ->UseRealTime();

void print(benchmark::State& state) {
    test_runner::install_output_redirection();
    const std::string text = chunk();
    const test_runner::CaptureScope scope(shared_buffer());
    std::size_t count = 0;
    for (auto _ : state) {
        std::cout << text;
        if (++count % appends_per_take == 0) {
            benchmark::DoNotOptimize(shared_buffer()->take());
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(chunk_bytes));
}
BENCHMARK(print)
    ->Name("capture/std_cout")
    ->Setup(make_buffer)
    ->Teardown(drop_buffer)
    ->ThreadRange(1, 8)
    ->UseRealTime();

// A case that prints `size` bytes in lines of 128 and hands the bytes over.
void fill_and_take(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::string text = chunk();
    for (auto _ : state) {
        test_runner::CaptureBuffer buffer;
        for (std::size_t done = 0; done < size; done += chunk_bytes) {
            buffer.append(text);
        }
        std::string bytes = buffer.take();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(fill_and_take)
    ->Name("capture/fill_and_take")
    ->Arg(std::int64_t{1} << 20)
    ->Arg(std::int64_t{64} << 20)
    ->Arg(std::int64_t{256} << 20)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
