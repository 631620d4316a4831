#pragma once

// Between the Windows platform sources; not part of the runner's seam: the name of an
// exception's code as a crash report gives it.

#include <string>

namespace test_runner::platform::detail {

// "access violation (exception 0xC0000005)"; a code of no fault named by its number.
std::string fault_description(unsigned long code);

} // namespace test_runner::platform::detail
