#pragma once

// gMock's interface on this runner: matchers and EXPECT_THAT on the GoogleTest front end, so
// that a suite written for GoogleTest and gMock compiles unchanged and runs here.

// clang-format off
#if defined(GOOGLEMOCK_INCLUDE_GMOCK_GMOCK_H_) || defined(GMOCK_INCLUDE_GMOCK_GMOCK_H_)
#error "the real gMock's gmock/gmock.h is already included: link either GTest::gmock or test_runner::gmock, not both"
#endif
// clang-format on
#define TEST_RUNNER_GMOCK_GMOCK_H_ 1

#include <gtest/gtest.h>

#include "test_runner/gmock/expect_that.hpp"
#include "test_runner/gmock/flags.hpp"
#include "test_runner/gmock/matcher.hpp"
#include "test_runner/gmock/matcher_macros.hpp"
#include "test_runner/gmock/matchers_comparison.hpp"
#include "test_runner/gmock/matchers_containers.hpp"
#include "test_runner/gmock/matchers_floating.hpp"
#include "test_runner/gmock/matchers_logic.hpp"
#include "test_runner/gmock/matchers_members.hpp"
#include "test_runner/gmock/matchers_text.hpp"
#include "test_runner/gmock/matchers_unordered.hpp"
#include "test_runner/gmock/mocks.hpp"
