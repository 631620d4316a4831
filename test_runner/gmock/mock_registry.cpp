/*
 * Keeps two process-wide tables under one recursive mutex: the function mockers of each mock
 * object, and the reactions to uninteresting calls set per object. A mocker enters through
 * RegisterOwner and leaves through verify_and_unregister. Expectations are verified at the end of
 * a case, on request, or when a mocker unregisters, with the checks done in
 * verify_and_clear_locked. These paths collect the removed expectations in a list and destroy them
 * only after giving up the lock.
 */
#include "test_runner/gmock/mock_registry.hpp"

#include "test_runner/gmock/default_value.hpp"
#include "test_runner/gmock/flags.hpp"
#include "test_runner/gtest/case_end.hpp"

#include <map>
#include <set>
#include <sstream>

namespace testing {

namespace internal {

namespace {

// State for one mock address. The function pointers do not own their mockers, so a mocker has to
// be taken out before it dies.
struct MockObjectState {
    std::set<UntypedFunctionMockerBase*> functions;
    // Set by AllowLeak. It makes the end of a case drop expectations without verifying them; an
    // explicit Mock::VerifyAndClear still verifies.
    bool leakable = false;
};

// Guarded by gmock_mutex(); never destroyed, so that mocks in static storage can still
// unregister at exit.
std::map<const void*, MockObjectState>& mock_objects() {
    static auto* objects = new std::map<const void*, MockObjectState>;
    return *objects;
}

// An address without an entry falls back to the flag in reaction_on_uninteresting_calls.
std::map<const void*, CallReaction>& reactions() {
    static auto* map = new std::map<const void*, CallReaction>;
    return *map;
}

using Removed = std::vector<std::shared_ptr<ExpectationBase>>;

// Destroys expectations outside the lock: an action may own the last reference to another
// mock, whose destructor takes the lock again.
void destroy_unlocked(std::unique_lock<std::recursive_mutex>& lock, Removed& removed) {
    // The caller must hold the lock. The tables may change while it is released, so callers do
    // this as their last step and use no iterator afterwards.
    lock.unlock();
    removed.clear();
    lock.lock();
}

// At the end of each case: the expectations it set on mocks still alive are verified and
// forgotten, so that they are neither lost with a leaked mock nor reported in a later case.
void verify_at_case_end() {
    // Declared before the lock so that it is destroyed after it, on early returns as well.
    Removed removed;
    std::unique_lock<std::recursive_mutex> lock(gmock_mutex());
    if (mock_objects().empty()) {
        // The common case of a suite that links the layer: nothing to look at.
        return;
    }
    // Without a running case there is no owner whose expectations could be picked out.
    const std::shared_ptr<CaseOwner> here = current_case_owner();
    if (!here) {
        return;
    }
    for (auto& object : mock_objects()) {
        for (UntypedFunctionMockerBase* function : object.second.functions) {
            // Failures are reported inside the call, so the result is not needed here.
            function->verify_and_clear_owned_by(here.get(), !object.second.leakable, &removed);
        }
    }
    destroy_unlocked(lock, removed);
}

// The comma expression turns a call made for its effect into an initializer, so the hook is added
// during static initialization.
const bool case_end_hook_added = (testing::detail::add_case_end_hook(&verify_at_case_end), true);

} // namespace

// Does not unregister: verify_and_unregister must have run earlier, or the table would keep a
// dangling pointer.
UntypedFunctionMockerBase::~UntypedFunctionMockerBase() = default;

void UntypedFunctionMockerBase::RegisterOwner(const void* mock_object) {
    (void)case_end_hook_added;
    const std::lock_guard<std::recursive_mutex> lock(gmock_mutex());
    const void* previous = mock_object_.exchange(mock_object, std::memory_order_relaxed);
    // Only a mocker that is already registered has a meaningful previous address. If that address
    // differs, the mocker is removed from the old object's set so that it is listed once.
    if (registered_ && previous != mock_object) {
        auto found = mock_objects().find(previous);
        if (found != mock_objects().end()) {
            found->second.functions.erase(this);
        }
    }
    // Creates the object's entry if needed. Inserting the same pointer again changes nothing, so
    // repeated registration for one object is harmless.
    mock_objects()[mock_object].functions.insert(this);
    registered_ = true;
}

// The caller must hold gmock_mutex(). With Times(2), one call leaves the expectation unsatisfied
// and is reported here; three calls make it over-saturated, which fails the result without a
// second report.
bool UntypedFunctionMockerBase::verify_and_clear_locked(Removed* removed) {
    bool met = true;
    for (const auto& expectation : expectations_) {
        expectation->check_action_count_once();
        if (expectation->IsOverSaturated()) {
            // Reported when the excess call happened.
            met = false;
        } else if (!expectation->IsSatisfied()) {
            met = false;
            std::ostringstream text;
            text << "Actual function call count doesn't match " << expectation->source_text()
                 << "...\n";
            expectation->MaybeDescribeExtraMatcherTo(&text);
            expectation->DescribeCallCountTo(&text);
            report_expectation_failure(expectation->owner().get(), expectation->file(),
                                       expectation->line(), text.str());
        }
    }
    // The list takes shared ownership before the clear, so no expectation is destroyed while the
    // lock is held.
    removed->insert(removed->end(), expectations_.begin(), expectations_.end());
    expectations_.clear();
    return met;
}

bool UntypedFunctionMockerBase::verify_and_clear_owned_by(const CaseOwner* owner, bool verify,
                                                          Removed* removed) {
    std::vector<std::shared_ptr<ExpectationBase>> kept;
    std::vector<std::shared_ptr<ExpectationBase>> owned;
    for (auto& expectation : expectations_) {
        // An expectation is selected by its own owner, so those set by other cases stay on the
        // mocker.
        const bool same =
            expectation->owner().get() == owner || is_current_case(expectation->owner().get());
        (same ? owned : kept).push_back(std::move(expectation));
    }
    // Nothing was selected, so kept holds the complete list, in its old order, and is simply put
    // back.
    if (owned.empty()) {
        expectations_ = std::move(kept);
        return true;
    }
    // verify_and_clear_locked works on the member, so the member holds only the selected
    // expectations until the rest are restored below.
    expectations_ = std::move(owned);
    bool met = true;
    if (verify) {
        met = verify_and_clear_locked(removed);
    } else {
        // A leakable mock's expectations are forgotten without a check, but still handed over for
        // destruction outside the lock.
        removed->insert(removed->end(), expectations_.begin(), expectations_.end());
        expectations_.clear();
    }
    expectations_ = std::move(kept);
    return met;
}

bool UntypedFunctionMockerBase::VerifyAndClearExpectations() {
    Removed removed;
    std::unique_lock<std::recursive_mutex> lock(gmock_mutex());
    const bool met = verify_and_clear_locked(&removed);
    destroy_unlocked(lock, removed);
    return met;
}

// verify_object calls this with the mutex already held, which works only because the mutex is
// recursive.
void UntypedFunctionMockerBase::ClearDefaultActions() {
    const std::lock_guard<std::recursive_mutex> lock(gmock_mutex());
    clear_default_actions_locked();
}

void UntypedFunctionMockerBase::verify_and_unregister() {
    Removed removed;
    std::unique_lock<std::recursive_mutex> lock(gmock_mutex());
    verify_and_clear_locked(&removed);
    if (registered_) {
        auto found = mock_objects().find(MockObject());
        if (found != mock_objects().end()) {
            found->second.functions.erase(this);
            // The entry goes with its last function, and the leakable mark goes with it, so a
            // later mock at the same address does not inherit it.
            if (found->second.functions.empty()) {
                mock_objects().erase(found);
            }
        }
        registered_ = false;
    }
    clear_default_actions_locked();
    destroy_unlocked(lock, removed);
}

CallReaction reaction_on_uninteresting_calls(const void* mock_object) {
    const std::lock_guard<std::recursive_mutex> lock(gmock_mutex());
    auto found = reactions().find(mock_object);
    if (found != reactions().end()) {
        return found->second;
    }
    const std::int32_t behaviour = FLAGS_gmock_default_mock_behavior;
    // 0 allows, 2 fails, and any other value, 1 included, warns.
    return behaviour == 0 ? kAllow : behaviour == 2 ? kFail : kWarn;
}

namespace {
bool verify_object(void* mock_object, bool clear_defaults) {
    Removed removed;
    std::unique_lock<std::recursive_mutex> lock(gmock_mutex());
    bool met = true;
    auto found = mock_objects().find(mock_object);
    // An object with no entry has nothing to verify, which counts as success.
    if (found == mock_objects().end()) {
        return true;
    }
    // A copy: a report may run code that changes the registry.
    const std::set<UntypedFunctionMockerBase*> functions = found->second.functions;
    for (UntypedFunctionMockerBase* function : functions) {
        // The call stands before && met, so the remaining functions are still verified after one
        // has failed.
        met = function->verify_and_clear_locked(&removed) && met;
        if (clear_defaults) {
            function->ClearDefaultActions();
        }
    }
    destroy_unlocked(lock, removed);
    return met;
}

void set_reaction(const void* mock_object, CallReaction reaction) {
    const std::lock_guard<std::recursive_mutex> lock(gmock_mutex());
    reactions()[mock_object] = reaction;
}
} // namespace

} // namespace internal

void Mock::AllowLeak(const void* mock_object) {
    const std::lock_guard<std::recursive_mutex> lock(internal::gmock_mutex());
    // Creates the entry if no function has registered yet, so the mark can be set before the first
    // expectation.
    internal::mock_objects()[mock_object].leakable = true;
}

bool Mock::VerifyAndClearExpectations(void* mock_object) {
    return internal::verify_object(mock_object, false);
}

bool Mock::VerifyAndClear(void* mock_object) { return internal::verify_object(mock_object, true); }

// This and the next two queries test the effective reaction, so they also hold for an object that
// merely follows the flag.
bool Mock::IsNaggy(void* mock_object) {
    return internal::reaction_on_uninteresting_calls(mock_object) == internal::kWarn;
}
bool Mock::IsNice(void* mock_object) {
    return internal::reaction_on_uninteresting_calls(mock_object) == internal::kAllow;
}
bool Mock::IsStrict(void* mock_object) {
    return internal::reaction_on_uninteresting_calls(mock_object) == internal::kFail;
}

void Mock::AllowUninterestingCalls(const void* mock_object) {
    internal::set_reaction(mock_object, internal::kAllow);
}
void Mock::WarnUninterestingCalls(const void* mock_object) {
    internal::set_reaction(mock_object, internal::kWarn);
}
void Mock::FailUninterestingCalls(const void* mock_object) {
    internal::set_reaction(mock_object, internal::kFail);
}
void Mock::UnregisterCallReaction(const void* mock_object) {
    const std::lock_guard<std::recursive_mutex> lock(internal::gmock_mutex());
    // Afterwards the address follows the flag again, which matters when a new mock is created at
    // the same address.
    internal::reactions().erase(mock_object);
}

} // namespace testing
