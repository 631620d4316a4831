#pragma once

// GoogleTest's TestPartResult, TestPartResultArray and TestPartResultReporterInterface.
#include <gtest/gtest.h>

#include "test_runner/gtest/test_part_result.hpp"
