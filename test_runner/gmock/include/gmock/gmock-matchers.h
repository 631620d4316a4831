#pragma once

// Part of gmock/gmock.h, for suites that include it alone.
#include <gmock/gmock.h>
