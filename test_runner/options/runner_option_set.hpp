#pragma once

#include "test_runner/options/option_set.hpp"

namespace test_runner::options {

// The runner's 23 documented options, in the order of the usage block. Parsing adds the
// hidden "nocapture" spelling after them; help never shows it.
OptionSet runner_option_set();

} // namespace test_runner::options
