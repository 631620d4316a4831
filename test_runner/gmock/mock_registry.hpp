#pragma once

// The untyped half of a mocked function and the registry of mock objects: which functions of
// which object have expectations, how an object answers calls nobody expected (nice, naggy,
// strict), and the verification of expectations when a function is destroyed, when a suite
// asks (Mock::VerifyAndClearExpectations) and when the case that set them ends.

#include "test_runner/gmock/expectation.hpp"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace testing {
namespace internal {

enum CallReaction { kAllow, kWarn, kFail };

class UntypedFunctionMockerBase {
public:
    UntypedFunctionMockerBase() = default;
    virtual ~UntypedFunctionMockerBase();
    UntypedFunctionMockerBase(const UntypedFunctionMockerBase&) = delete;
    UntypedFunctionMockerBase& operator=(const UntypedFunctionMockerBase&) = delete;

    // EXPECT_CALL and ON_CALL: the function belongs to this object (for Mock:: and the
    // object's reaction to uninteresting calls).
    void RegisterOwner(const void* mock_object);
    // Each call: the object, the function's name and where MOCK_METHOD declared it.
    void SetOwnerAndName(const void* mock_object, const char* name, const char* file, int line) {
        mock_object_.store(mock_object, std::memory_order_relaxed);
        name_.store(name, std::memory_order_relaxed);
        file_.store(file, std::memory_order_relaxed);
        line_.store(line, std::memory_order_relaxed);
    }
    const void* MockObject() const { return mock_object_.load(std::memory_order_relaxed); }
    const char* Name() const {
        const char* name = name_.load(std::memory_order_relaxed);
        return name != nullptr ? name : "";
    }

    // Reports every expectation that is not satisfied, then forgets them all; true when all
    // were satisfied.
    bool VerifyAndClearExpectations();
    // Forgets the ON_CALL defaults.
    void ClearDefaultActions();

    // With the lock held: the expectations that belong to the case, verified unless
    // `verify` is false, then forgotten. Their destruction is left to the caller, outside
    // the lock.
    bool verify_and_clear_owned_by(const CaseOwner* owner, bool verify,
                                   std::vector<std::shared_ptr<ExpectationBase>>* removed);

    // With the lock held: every expectation.
    bool verify_and_clear_locked(std::vector<std::shared_ptr<ExpectationBase>>* removed);

protected:
    virtual void clear_default_actions_locked() = 0;
    // Where the failures of calls that no expectation answers are reported: the MOCK_METHOD.
    const char* declaration_file() const { return file_.load(std::memory_order_relaxed); }
    int declaration_line() const { return line_.load(std::memory_order_relaxed); }
    // Called by the typed destructor, which must run it before its own members go.
    void verify_and_unregister();

    std::vector<std::shared_ptr<ExpectationBase>> expectations_;

private:
    std::atomic<const void*> mock_object_{nullptr};
    std::atomic<const char*> name_{nullptr};
    std::atomic<const char*> file_{nullptr};
    std::atomic<int> line_{0};
    bool registered_ = false;
};

// Reports a failed expectation in its owner's case, at the EXPECT_CALL's file and line.
void report_expectation_failure(const CaseOwner* owner, const char* file, int line,
                                const std::string& message);
// Reports a failure of the calling thread's case (a call nobody expected).
void report_call_failure(const char* file, int line, const std::string& message);
// "GMOCK WARNING:" and the text, into the calling thread's output, when warnings are shown.
void log_warning(const std::string& message);
bool warnings_visible();
bool info_visible();
// The reaction of an object to calls no expectation was set for.
CallReaction reaction_on_uninteresting_calls(const void* mock_object);
void report_uninteresting_call(CallReaction reaction, const char* file, int line,
                               const std::string& message);

} // namespace internal

// Verification and nice/strict state of mock objects, by address.
class Mock {
public:
    // The object's expectations are not verified when its case ends (it may outlive it).
    static void AllowLeak(const void* mock_object);
    static bool VerifyAndClearExpectations(void* mock_object);
    // Also forgets the ON_CALL defaults.
    static bool VerifyAndClear(void* mock_object);
    static bool IsNaggy(void* mock_object);
    static bool IsNice(void* mock_object);
    static bool IsStrict(void* mock_object);

    // Used by NiceMock, NaggyMock and StrictMock.
    static void AllowUninterestingCalls(const void* mock_object);
    static void WarnUninterestingCalls(const void* mock_object);
    static void FailUninterestingCalls(const void* mock_object);
    static void UnregisterCallReaction(const void* mock_object);
};

} // namespace testing
