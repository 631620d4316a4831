#pragma once

#include <cstdint>

namespace whole_process {

// About a millisecond of dependent arithmetic on this kind of machine, in registers only, so
// that cases on different processors do not compete for memory. Never returns 0.
std::uint64_t about_a_millisecond_of_work(std::uint64_t seed);

} // namespace whole_process
