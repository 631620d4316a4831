#pragma once

// MockFunction<R(Args...)>: a mock of a free function or callback, with Call() to expect on and
// AsStdFunction() to hand to the code under test.

#include "test_runner/gmock/mock_method.hpp"

#include <functional>

namespace testing {

template <class F> class MockFunction;

template <class R, class... Args> class MockFunction<R(Args...)> {
public:
    MockFunction() = default;
    MockFunction(const MockFunction&) = delete;
    MockFunction& operator=(const MockFunction&) = delete;

    std::function<R(Args...)> AsStdFunction() {
        return [this](Args... args) -> R { return this->Call(std::forward<Args>(args)...); };
    }

    R Call(Args... args) {
        mocker_.SetOwnerAndName(this, "Call", __FILE__, __LINE__);
        return mocker_.Invoke(std::forward<Args>(args)...);
    }
    MockSpec<R(Args...)> gmock_Call(const Matcher<Args>&... matchers) {
        mocker_.RegisterOwner(this);
        return mocker_.With(matchers...);
    }
    MockSpec<R(Args...)> gmock_Call(const internal::WithoutMatchers&, R (*)(Args...)) {
        return this->gmock_Call(::testing::A<Args>()...);
    }

private:
    FunctionMocker<R(Args...)> mocker_;
};

} // namespace testing
