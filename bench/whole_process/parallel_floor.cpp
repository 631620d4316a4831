// The machine's floor for the parallel CPU-bound scenario, as a program of its own: one
// long-lived thread per processor takes the next of N cases of about a millisecond of work
// until none is left, with no thread per case and no report. The runner's wall time for the
// same cases can only approach this; it is the yardstick, not part of the runner.
//
//     whole_parallel_floor [CASES]     (default 1000)

#include "bench/whole_process/cpu_work.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    const long cases = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
    const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<long> next{0};
    std::atomic<std::uint64_t> sink{0};
    {
        std::vector<std::jthread> threads;
        for (unsigned w = 0; w < workers; ++w) {
            threads.emplace_back([&] {
                std::uint64_t mine = 0;
                for (long i = next++; i < cases; i = next++) {
                    mine ^=
                        whole_process::about_a_millisecond_of_work(static_cast<std::uint64_t>(i));
                }
                sink ^= mine;
            });
        }
    }
    // Keeps the work from being optimised away.
    return sink.load() == 0 ? 1 : 0;
}
