#pragma once

// The checks moved to their own module; this include keeps older suites building.
#include "test_runner/checks/checks.hpp"
