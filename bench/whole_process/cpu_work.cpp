#include "bench/whole_process/cpu_work.hpp"

namespace whole_process {

namespace {
// Calibrated on a 2.6 GHz EPYC (one round is a multiply and two shifts, fully dependent).
constexpr std::uint64_t rounds = 530'000;
} // namespace

std::uint64_t about_a_millisecond_of_work(std::uint64_t seed) {
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ULL + 1;
    for (std::uint64_t i = 0; i < rounds; ++i) {
        x ^= x >> 33;
        x *= 0xFF51AFD7ED558CCDULL;
        x ^= x >> 29;
    }
    return x | 1;
}

} // namespace whole_process
