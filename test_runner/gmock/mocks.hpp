#pragma once

// Mock objects on the gMock layer: MOCK_METHOD, ON_CALL and EXPECT_CALL with their clauses,
// the cardinalities and actions, sequences, NiceMock/NaggyMock/StrictMock, MockFunction and
// testing::Mock. Expectations are verified when the mock is destroyed, when a suite asks, and
// at the end of the case that set them; their failures are that case's.

#include "test_runner/gmock/action.hpp"
#include "test_runner/gmock/action_macros.hpp"
#include "test_runner/gmock/actions.hpp"
#include "test_runner/gmock/cardinalities.hpp"
#include "test_runner/gmock/default_value.hpp"
#include "test_runner/gmock/expectation.hpp"
#include "test_runner/gmock/function_mocker.hpp"
#include "test_runner/gmock/mock_function.hpp"
#include "test_runner/gmock/mock_method.hpp"
#include "test_runner/gmock/mock_registry.hpp"
#include "test_runner/gmock/nice_strict.hpp"
