#pragma once

// NiceMock, NaggyMock and StrictMock: a mock class whose calls that no EXPECT_CALL was set for
// pass silently, warn (the default of every mock), or fail the case.

#include "test_runner/gmock/mock_registry.hpp"

#include <utility>

namespace testing {

namespace internal {
// Sets the reaction after the mock class is constructed and forgets it before it is
// destroyed, keyed by the mock class's own address (the `this` of its methods).
template <class MockClass, void (*Set)(const void*)> class WithReaction : public MockClass {
public:
    WithReaction() { Set(as_mock()); }
    template <class A, EnableIf<!std::is_same<Decay<A>, WithReaction>::value> = 0>
    explicit WithReaction(A&& argument) : MockClass(std::forward<A>(argument)) {
        Set(as_mock());
    }
    template <class A1, class A2, class... A>
    WithReaction(A1&& first, A2&& second, A&&... more)
        : MockClass(std::forward<A1>(first), std::forward<A2>(second), std::forward<A>(more)...) {
        Set(as_mock());
    }
    ~WithReaction() { Mock::UnregisterCallReaction(as_mock()); }
    WithReaction(const WithReaction&) = delete;
    WithReaction& operator=(const WithReaction&) = delete;

private:
    const void* as_mock() const { return static_cast<const MockClass*>(this); }
};
} // namespace internal

template <class MockClass>
class NiceMock : public internal::WithReaction<MockClass, &Mock::AllowUninterestingCalls> {
    using Base = internal::WithReaction<MockClass, &Mock::AllowUninterestingCalls>;

public:
    using Base::Base;
    NiceMock() = default;
};

template <class MockClass>
class NaggyMock : public internal::WithReaction<MockClass, &Mock::WarnUninterestingCalls> {
    using Base = internal::WithReaction<MockClass, &Mock::WarnUninterestingCalls>;

public:
    using Base::Base;
    NaggyMock() = default;
};

template <class MockClass>
class StrictMock : public internal::WithReaction<MockClass, &Mock::FailUninterestingCalls> {
    using Base = internal::WithReaction<MockClass, &Mock::FailUninterestingCalls>;

public:
    using Base::Base;
    StrictMock() = default;
};

} // namespace testing
