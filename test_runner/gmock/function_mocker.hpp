/*
 * Stores the expectations and default actions of one mocked signature and answers calls from them.
 * A MockSpec carries the argument matchers until a macro turns them into an OnCallSpec or a
 * TypedExpectation held by the FunctionMocker. Invoke then searches those, counts the call and
 * picks an action, or leaves through the uninteresting, unexpected or excessive path. Choosing,
 * counting and wording happen under the shared gmock_mutex, which is released before the action
 * runs; the failure paths report after the action, so that their text can include the result.
 */
#pragma once

// The typed half of a mocked function: ON_CALL defaults, EXPECT_CALL expectations with their
// clauses, and the call itself, which finds the expectation that answers it, runs its action
// and reports what went wrong (an unexpected call, one too many, an uninteresting call).

#include "test_runner/gmock/action.hpp"
#include "test_runner/gmock/call_printing.hpp"
#include "test_runner/gmock/cardinalities.hpp"
#include "test_runner/gmock/default_value.hpp"
#include "test_runner/gmock/expectation.hpp"
#include "test_runner/gmock/function_traits.hpp"
#include "test_runner/gmock/matcher.hpp"
#include "test_runner/gmock/mock_registry.hpp"

#include <cstddef>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace testing {

// Declared ahead because FunctionMocker::With creates a MockSpec and a MockSpec points back at its
// FunctionMocker.
template <class F> class FunctionMocker;
template <class F> class MockSpec;

namespace internal {

using MockLock = std::unique_lock<std::recursive_mutex>;

// Compares a list of arguments with a list of matchers, position by position. Refs holds
// references to the arguments, not copies, so matching works for arguments that can only be moved.
template <class... Args> struct ArgumentMatching {
    using Matchers = std::tuple<Matcher<Args>...>;
    using Refs = std::tuple<Args&&...>;

    static bool all_match(const Matchers& matchers, const Refs& args) {
        return all_match(matchers, args, std::index_sequence_for<Args...>());
    }
    template <std::size_t... I>
    static bool all_match(const Matchers& matchers, const Refs& args, std::index_sequence<I...>) {
        // Expanding the pack inside a braced list runs the matchers from left to right, and the
        // leading 0 keeps the array from being empty for a function without arguments. Once one
        // matcher fails, the && skips the rest.
        bool matched = true;
        const int ignored[] = {
            0, (matched = matched && std::get<I>(matchers).Matches(std::get<I>(args)), 0)...};
        (void)ignored;
        (void)matchers;
        (void)args;
        return matched;
    }

    // "  Expected arg #1: is equal to 0\n           Actual: 1\n" for each argument that fails.
    static void explain_mismatches(const Matchers& matchers, const Refs& args, std::ostream* os) {
        explain_mismatches(matchers, args, os, std::index_sequence_for<Args...>());
    }
    template <std::size_t... I>
    static void explain_mismatches(const Matchers& matchers, const Refs& args, std::ostream* os,
                                   std::index_sequence<I...>) {
        // Unlike all_match, this visits every argument, so one message can name several
        // mismatches.
        const int ignored[] = {0, (explain_one<I>(matchers, args, os), 0)...};
        (void)ignored;
        (void)matchers;
        (void)args;
        (void)os;
    }
    template <std::size_t I>
    static void explain_one(const Matchers& matchers, const Refs& args, std::ostream* os) {
        // Matches again, this time with a listener, and prints nothing for an argument that fits.
        // Positions count from zero: for matchers (_, 0) and a call with (5, 1), only argument #1
        // is reported.
        StringMatchResultListener listener;
        if (std::get<I>(matchers).MatchAndExplain(std::get<I>(args), &listener)) {
            return;
        }
        *os << "  Expected arg #" << I << ": ";
        std::get<I>(matchers).DescribeTo(os);
        *os << "\n           Actual: " << ::testing::PrintToString(std::get<I>(args));
        print_explanation_if_not_empty(listener.str(), os);
        *os << "\n";
    }
};

// Runs a piece of work when it goes out of scope, even when an action throws.
template <class G> class AtScopeEnd {
public:
    explicit AtScopeEnd(G work) : work_(std::move(work)) {}
    // The source is switched off, so the work runs once even when the object is moved out of
    // at_scope_end.
    AtScopeEnd(AtScopeEnd&& other) : work_(std::move(other.work_)) { other.active_ = false; }
    ~AtScopeEnd() {
        if (active_) {
            work_();
        }
    }

private:
    G work_;
    bool active_ = true;
};
template <class G> AtScopeEnd<G> at_scope_end(G work) { return AtScopeEnd<G>(std::move(work)); }

} // namespace internal

// What ON_CALL sets up: the action of calls whose arguments match, when no expectation says
// otherwise.
template <class R, class... Args> class OnCallSpec {
public:
    using F = R(Args...);
    OnCallSpec(const char* file, int line,
               typename internal::ArgumentMatching<Args...>::Matchers matchers)
        : file_(file), line_(line), matchers_(std::move(matchers)) {}

    // Takes the arguments as one tuple, for conditions that relate several of them, such as the
    // first being less than the second.
    OnCallSpec& With(const Matcher<const std::tuple<Args...>&>& matcher) {
        const std::lock_guard<std::recursive_mutex> lock(internal::gmock_mutex());
        extra_matcher_ = matcher;
        return *this;
    }
    // Locked because the spec is already registered when this clause runs, so a call on another
    // thread may be reading it.
    OnCallSpec& WillByDefault(const Action<F>& action) {
        const std::lock_guard<std::recursive_mutex> lock(internal::gmock_mutex());
        action_ = action;
        return *this;
    }

    // The individual matchers are asked first and the With matcher only if all of them accept.
    bool Matches(const std::tuple<Args...>& args, const std::tuple<Args&&...>& refs) const {
        return internal::ArgumentMatching<Args...>::all_match(matchers_, refs) &&
               extra_matcher_.Matches(args);
    }
    const Action<F>& action() const { return action_; }
    const char* file() const { return file_; }
    int line() const { return line_; }

private:
    const char* file_;
    int line_;
    typename internal::ArgumentMatching<Args...>::Matchers matchers_;
    Matcher<const std::tuple<Args...>&> extra_matcher_;
    Action<F> action_;
};

// What EXPECT_CALL returns; the clauses are chained on it.
template <class F> class TypedExpectation;
// Adds the parts that depend on the signature to the base class's counts and ordering: matchers
// and actions. Each clause takes the lock itself or calls something that does, because the
// expectation is registered before its clauses run.
template <class R, class... Args>
class TypedExpectation<R(Args...)> : public internal::ExpectationBase {
public:
    using F = R(Args...);
    using Matchers = typename internal::ArgumentMatching<Args...>::Matchers;

    TypedExpectation(const char* file, int line, std::string source_text, Matchers matchers)
        : ExpectationBase(file, line, std::move(source_text)), matchers_(std::move(matchers)) {}

    TypedExpectation& With(const Matcher<const std::tuple<Args...>&>& matcher) {
        const std::lock_guard<std::recursive_mutex> lock(internal::gmock_mutex());
        extra_matcher_ = matcher;
        extra_matcher_specified_ = true;
        return *this;
    }
    // An explicit count wins over the one derived from the actions, whether the WillOnce clauses
    // come before or after it.
    TypedExpectation& Times(const Cardinality& cardinality) {
        const std::lock_guard<std::recursive_mutex> lock(internal::gmock_mutex());
        specify_cardinality(cardinality);
        return *this;
    }
    TypedExpectation& Times(int n) { return Times(Exactly(n)); }
    template <class... S> TypedExpectation& InSequence(const Sequence& first, const S&... more) {
        const Sequence* sequences[] = {&first, &more...};
        // Each sequence links the expectation to its own last member, so an expectation in two
        // sequences can wait for two others. AddExpectation does its own locking.
        for (const Sequence* sequence : sequences) {
            sequence->AddExpectation(Expectation(*this));
        }
        return *this;
    }
    // Makes every expectation in the given sets a direct prerequisite. Single expectations convert
    // to sets of one, so After(a, b) and After(set) end in the same loop.
    template <class... E> TypedExpectation& After(const ExpectationSet& first, const E&... more) {
        const ExpectationSet sets[] = {first, ExpectationSet(more)...};
        const std::lock_guard<std::recursive_mutex> lock(internal::gmock_mutex());
        for (const ExpectationSet& set : sets) {
            for (const Expectation& expectation : set) {
                add_prerequisite(expectation.expectation_base());
            }
        }
        return *this;
    }
    // The position in actions_ decides which call an action answers: the first WillOnce serves the
    // first call, the second the second.
    TypedExpectation& WillOnce(Action<F> action) {
        const std::lock_guard<std::recursive_mutex> lock(internal::gmock_mutex());
        actions_.push_back(std::move(action));
        note_will_once();
        return *this;
    }
    TypedExpectation& WillRepeatedly(Action<F> action) {
        const std::lock_guard<std::recursive_mutex> lock(internal::gmock_mutex());
        repeated_action_ = std::move(action);
        note_will_repeatedly();
        // The check runs once per expectation, so Times and the WillOnce clauses must already be
        // in place here; clauses added later are not compared.
        check_action_count_once();
        return *this;
    }
    // Without this clause a saturated expectation still matches and further calls are reported as
    // excessive. With it the expectation retires on reaching its maximum, and later calls go on to
    // older expectations.
    TypedExpectation& RetiresOnSaturation() {
        const std::lock_guard<std::recursive_mutex> lock(internal::gmock_mutex());
        set_retires_on_saturation();
        check_action_count_once();
        return *this;
    }

    // With the lock held, from here on.
    bool Matches(const std::tuple<Args...>& args, const std::tuple<Args&&...>& refs) const {
        return internal::ArgumentMatching<Args...>::all_match(matchers_, refs) &&
               extra_matcher_.Matches(args);
    }
    // Checks the action count on the first call for expectations whose clauses did not trigger it.
    // Saturation is deliberately no reason to refuse: Invoke must still find a saturated
    // expectation in order to report one call too many.
    bool ShouldHandleArguments(const std::tuple<Args...>& args, const std::tuple<Args&&...>& refs) {
        check_action_count_once();
        return !is_retired() && AllPrerequisitesAreSatisfied() && Matches(args, refs);
    }

    // Gives the reason why ShouldHandleArguments refused the call, and must be used only after it
    // did: once retirement and a mismatch are ruled out, the last branch takes unsatisfied
    // prerequisites to be the cause.
    void ExplainMatchResultTo(const std::tuple<Args...>& args, const std::tuple<Args&&...>& refs,
                              std::ostream* os) const {
        if (is_retired()) {
            *os << "         Expected: the expectation is active\n"
                << "           Actual: it is retired\n";
        } else if (!Matches(args, refs)) {
            internal::ArgumentMatching<Args...>::explain_mismatches(matchers_, refs, os);
            StringMatchResultListener listener;
            // Argument matchers and the With matcher are explained independently, so both kinds of
            // mismatch can appear for one call.
            if (!extra_matcher_.MatchAndExplain(args, &listener)) {
                *os << "    Expected args: ";
                extra_matcher_.DescribeTo(os);
                *os << "\n           Actual: don't match";
                internal::print_explanation_if_not_empty(listener.str(), os);
                *os << "\n";
            }
        } else {
            *os << "         Expected: all pre-requisites are satisfied\n"
                << "           Actual: the following immediate pre-requisites are not satisfied:\n";
            int index = 0;
            // The list stops at the first unsatisfied expectation on each path, so for A before B
            // before C with neither A nor B called, C names only B.
            for (const ExpectationBase* prerequisite : unsatisfied_prerequisites()) {
                prerequisite->DescribeLocationTo(os);
                *os << "pre-requisite #" << index++ << "\n";
            }
            *os << "                   (end of pre-requisites)\n";
        }
    }

    void MaybeDescribeExtraMatcherTo(std::ostream* os) const override {
        if (extra_matcher_specified_) {
            *os << "    Expected args: ";
            extra_matcher_.DescribeTo(os);
            *os << "\n";
        }
    }

    // The action of the call just counted; null for the default. `ran_out` tells that the
    // WillOnce clauses are used up and no WillRepeatedly follows.
    const Action<F>* action_for_count(bool* ran_out) const {
        // The count already includes the current call, so it is at least 1 and count - 1 is a
        // valid index. With two WillOnce, calls 1 and 2 take actions 0 and 1; call 3 takes the
        // repeated action, or yields null and sets ran_out. Without any WillOnce nothing can run
        // out.
        const int count = call_count();
        const int once = static_cast<int>(actions_.size());
        *ran_out = once > 0 && !repeated_action_specified_ && count > once;
        if (count <= once) {
            return &actions_[static_cast<std::size_t>(count - 1)];
        }
        return repeated_action_specified_ ? &repeated_action_ : nullptr;
    }
    int will_once_count() const { return will_once_count_; }

private:
    Matchers matchers_;
    Matcher<const std::tuple<Args...>&> extra_matcher_;
    // One entry per WillOnce, in the order of the calls they answer.
    std::vector<Action<F>> actions_;
    // Used only when repeated_action_specified_ is set.
    Action<F> repeated_action_;
};

// Owns the OnCallSpecs directly and keeps its expectations in the list of the untyped base class.
// Every entry in that list was made by AddNewExpectation with this signature, which is what makes
// the static casts back to TypedExpectation valid.
template <class R, class... Args>
class FunctionMocker<R(Args...)> : public internal::UntypedFunctionMockerBase {
public:
    using F = R(Args...);
    using ArgumentTuple = std::tuple<Args...>;
    using ArgumentRefs = std::tuple<Args&&...>;
    using Matchers = typename internal::ArgumentMatching<Args...>::Matchers;

    FunctionMocker() = default;
    // Done here and not in the base destructor, because on_calls_ and the
    // clear_default_actions_locked override no longer exist by the time the base destructor runs.
    ~FunctionMocker() override { verify_and_unregister(); }

    // Registers nothing yet; a spec that no macro completes leaves the mock unchanged.
    MockSpec<F> With(Matcher<Args>... matchers) {
        return MockSpec<F>(this, Matchers(std::move(matchers)...));
    }

    OnCallSpec<R, Args...>& AddNewOnCallSpec(const char* file, int line, const Matchers& matchers) {
        // Held by shared_ptr so that the reference returned to the clause chain stays valid when
        // the vector grows.
        auto spec = std::make_shared<OnCallSpec<R, Args...>>(file, line, matchers);
        const std::lock_guard<std::recursive_mutex> lock(internal::gmock_mutex());
        on_calls_.push_back(spec);
        return *spec;
    }

    TypedExpectation<F>& AddNewExpectation(const char* file, int line, std::string source_text,
                                           const Matchers& matchers) {
        // Expectation handles are made with shared_from_this, so the object must be owned by a
        // shared_ptr before it joins a sequence below.
        auto expectation =
            std::make_shared<TypedExpectation<F>>(file, line, std::move(source_text), matchers);
        {
            const std::lock_guard<std::recursive_mutex> lock(internal::gmock_mutex());
            expectations_.push_back(expectation);
        }
        internal::add_to_implicit_sequence(Expectation(*expectation));
        return *expectation;
    }

    // Answers one call. For example, with Times(1) the first call finds the count at 0, raises it
    // to 1 and runs the action; the second finds it saturated and goes to excessive_call.
    R Invoke(Args... arguments) {
        // The tuple holds the arguments for the whole call and refs points into it, so args must
        // outlive each use of refs, the action included.
        ArgumentTuple args(std::forward<Args>(arguments)...);
        const ArgumentRefs refs = internal::forward_elements(args);
        internal::MockLock lock(internal::gmock_mutex());
        // A function with no expectations at all is merely uninteresting; once it has one, a call
        // that fits none is a failure.
        if (expectations_.empty()) {
            return uninteresting_call(args, refs, lock);
        }
        std::shared_ptr<TypedExpectation<F>> found;
        // Searched from the newest to the oldest, so a specific expectation set after a general
        // one takes precedence.
        for (auto it = expectations_.rbegin(); it != expectations_.rend(); ++it) {
            auto* candidate = static_cast<TypedExpectation<F>*>(it->get());
            if (candidate->ShouldHandleArguments(args, refs)) {
                found = std::static_pointer_cast<TypedExpectation<F>>(*it);
                break;
            }
        }
        if (!found) {
            return unexpected_call(args, refs, lock);
        }
        // Tested before counting, since the call that reaches the maximum is still allowed.
        if (found->IsSaturated()) {
            return excessive_call(*found, args, refs, lock);
        }
        // Counted first: both the saturation test and action_for_count below depend on the count
        // including this call.
        found->increment_call_count();
        found->RetireAllPreRequisites();
        if (found->retires_on_saturation() && found->IsSaturated()) {
            found->Retire();
        }
        bool ran_out = false;
        const Action<F>* chosen = found->action_for_count(&ran_out);
        // Only a warning: the cardinality allows the call, but its WillOnce actions are used up,
        // so the default action answers it.
        if (ran_out) {
            std::ostringstream text;
            found->DescribeLocationTo(&text);
            const int once = found->will_once_count();
            text << "Actions ran out in " << found->source_text() << "...\nCalled "
                 << found->call_count() << " times, but only " << once << " WillOnce()"
                 << (once == 1 ? " is" : "s are") << " specified - ";
            describe_default_action_to(args, refs, &text);
            internal::log_warning(text.str());
        }
        // A copy: the action may destroy the mock and with it the expectation.
        const Action<F> action = chosen != nullptr ? *chosen : Action<F>();
        // Resolved before unlocking because it reads on_calls_. A DoDefault action takes the
        // matching ON_CALL action, or an empty one when there is none.
        const Action<F> fallback = action.IsDoDefault() ? default_action(args, refs) : Action<F>();
        // Released so that a slow or waiting action does not block mock calls on other threads.
        lock.unlock();
        return perform(action.IsDoDefault() ? fallback : action, refs);
    }

private:
    void clear_default_actions_locked() override { on_calls_.clear(); }

    const OnCallSpec<R, Args...>* find_on_call(const ArgumentTuple& args,
                                               const ArgumentRefs& refs) const {
        // As with expectations, the latest matching ON_CALL wins.
        for (auto it = on_calls_.rbegin(); it != on_calls_.rend(); ++it) {
            if ((*it)->Matches(args, refs)) {
                return it->get();
            }
        }
        return nullptr;
    }
    Action<F> default_action(const ArgumentTuple& args, const ArgumentRefs& refs) const {
        const OnCallSpec<R, Args...>* spec = find_on_call(args, refs);
        return spec != nullptr ? spec->action() : Action<F>();
    }
    void describe_default_action_to(const ArgumentTuple& args, const ArgumentRefs& refs,
                                    std::ostream* os) const {
        const OnCallSpec<R, Args...>* spec = find_on_call(args, refs);
        if (spec == nullptr) {
            *os << (std::is_void<R>::value ? "returning directly.\n"
                                           : "returning default value.\n");
        } else {
            *os << "taking default action specified at:\n"
                << spec->file() << ":" << spec->line() << ":\n";
        }
    }
    std::string call_text(const ArgumentTuple& args) const {
        std::ostringstream text;
        text << "    Function call: " << Name();
        internal::print_arguments(args, &text);
        return text.str();
    }

    static R perform(const Action<F>& action, const ArgumentRefs& refs) {
        // At this point ON_CALL has already been consulted, so a default action here means the
        // default value of the return type. An ON_CALL that itself asks for the default ends here
        // too and does not loop.
        if (action.IsDoDefault()) {
            return DefaultValue<R>::Get();
        }
        return action.perform_with(refs);
    }
    // Performs and appends "\n          Returns: <result>" to the text.
    template <class Q = R, internal::EnableIf<std::is_void<Q>::value> = 0>
    static void perform_and_print(const Action<F>& action, const ArgumentRefs& refs, std::string*) {
        perform(action, refs);
    }
    // Q repeats R because EnableIf can choose between overloads only through the function
    // template's own parameters.
    template <class Q = R, internal::EnableIf<!std::is_void<Q>::value> = 0>
    static Q perform_and_print(const Action<F>& action, const ArgumentRefs& refs,
                               std::string* text) {
        Q result = perform(action, refs);
        std::ostringstream shown;
        internal::CallValuePrinter<Q>::print(result, &shown);
        *text += "\n          Returns: " + shown.str();
        // Moves a result held by value and hands a reference on unchanged, so move-only results
        // and reference returns both work.
        return std::forward<Q>(result);
    }

    // Answers a call to a function without expectations with its default action. The reaction set
    // for the mock object decides how it is reported, if at all.
    R uninteresting_call(const ArgumentTuple& args, const ArgumentRefs& refs,
                         internal::MockLock& lock) {
        const internal::CallReaction reaction =
            internal::reaction_on_uninteresting_calls(MockObject());
        const Action<F> action = default_action(args, refs);
        // An allowed call is shown only at info level and a warned one only when warnings are
        // visible; the remaining reaction is shown regardless of verbosity.
        const bool shown = reaction == internal::kAllow  ? internal::info_visible()
                           : reaction == internal::kWarn ? internal::warnings_visible()
                                                         : true;
        if (!shown) {
            lock.unlock();
            return perform(action, refs);
        }
        std::ostringstream head;
        head << "Uninteresting mock function call - ";
        describe_default_action_to(args, refs, &head);
        // The arguments are printed before the action runs, because the action may move their
        // contents away.
        std::string text = head.str() + call_text(args);
        // Copied into locals along with the text, as the mock may be destroyed by the action once
        // the lock is gone.
        const char* file = declaration_file();
        const int line = declaration_line();
        lock.unlock();
        // The lambda captures text by reference, so the report includes the result appended during
        // the return. It also runs when the action throws, then without a result. text must be
        // declared before report to outlive it.
        const auto report = internal::at_scope_end(
            [&] { internal::report_uninteresting_call(reaction, file, line, text); });
        return perform_and_print(action, refs, &text);
    }

    // Reports a failure that goes through the expectations in the order they were set and says why
    // each refused. The caller still gets a result from the default action.
    R unexpected_call(const ArgumentTuple& args, const ArgumentRefs& refs,
                      internal::MockLock& lock) {
        std::ostringstream head;
        head << "Unexpected mock function call - ";
        describe_default_action_to(args, refs, &head);
        std::string text = head.str() + call_text(args);
        std::ostringstream why;
        const std::size_t count = expectations_.size();
        why << "Google Mock tried the following " << count << " "
            << (count == 1 ? "expectation, but it didn't match" : "expectations, but none matched")
            << ":\n";
        for (std::size_t i = 0; i < count; ++i) {
            const auto* expectation =
                static_cast<const TypedExpectation<F>*>(expectations_[i].get());
            why << "\n";
            expectation->DescribeLocationTo(&why);
            // Numbers help only when there are several to tell apart.
            if (count > 1) {
                why << "tried expectation #" << i << ": ";
            }
            why << expectation->source_text() << "...\n";
            expectation->ExplainMatchResultTo(args, refs, &why);
            expectation->DescribeCallCountTo(&why);
        }
        const std::string reasons = why.str();
        const Action<F> action = default_action(args, refs);
        const char* file = declaration_file();
        const int line = declaration_line();
        // The whole explanation is built by now, since expectations_ may be read only under the
        // lock.
        lock.unlock();
        const auto report = internal::at_scope_end(
            [&] { internal::report_call_failure(file, line, text + "\n" + reasons); });
        return perform_and_print(action, refs, &text);
    }

    R excessive_call(TypedExpectation<F>& expectation, const ArgumentTuple& args,
                     const ArgumentRefs& refs, internal::MockLock& lock) {
        // The surplus call is counted too, so that the description below is right: for Times(1)
        // the second call reads as called twice and over-saturated.
        expectation.increment_call_count();
        std::ostringstream head;
        head << "Mock function called more times than expected - ";
        describe_default_action_to(args, refs, &head);
        std::string text = head.str() + call_text(args);
        std::ostringstream why;
        expectation.DescribeCallCountTo(&why);
        const std::string reasons = why.str();
        // The failure is charged to the case that set up the expectation and placed at its
        // EXPECT_CALL, whereas unexpected_call points at the mock function's declaration.
        const std::shared_ptr<internal::CaseOwner> owner = expectation.owner();
        const char* file = expectation.file();
        const int line = expectation.line();
        // The default action answers a surplus call; the expectation's own actions are not used
        // again.
        const Action<F> action = default_action(args, refs);
        lock.unlock();
        const auto report = internal::at_scope_end([&] {
            internal::report_expectation_failure(owner.get(), file, line, text + "\n" + reasons);
        });
        return perform_and_print(action, refs, &text);
    }

    // Oldest first, guarded by gmock_mutex.
    std::vector<std::shared_ptr<OnCallSpec<R, Args...>>> on_calls_;
};

// What `obj.gmock_Method(matchers)` returns: the mocked function with the argument matchers,
// waiting for ON_CALL or EXPECT_CALL to say which it becomes.
template <class R, class... Args> class MockSpec<R(Args...)> {
public:
    using F = R(Args...);
    using Matchers = typename internal::ArgumentMatching<Args...>::Matchers;

    MockSpec(FunctionMocker<F>* function, Matchers matchers)
        : function_(function), matchers_(std::move(matchers)) {}

    OnCallSpec<R, Args...>& InternalDefaultActionSetAt(const char* file, int line, const char*,
                                                       const char*) {
        return function_->AddNewOnCallSpec(file, line, matchers_);
    }
    // Rebuilds the source text of the macro call, such as EXPECT_CALL(mock, Foo(1)), which later
    // messages quote.
    TypedExpectation<F>& InternalExpectedAt(const char* file, int line, const char* object,
                                            const char* call) {
        return function_->AddNewExpectation(
            file, line, std::string("EXPECT_CALL(") + object + ", " + call + ")", matchers_);
    }
    // Lets the macros append the same extra call in both forms. With matchers given, gmock_Foo(1)
    // already yields a MockSpec and this operator returns it unchanged.
    MockSpec<F>& operator()(const internal::WithoutMatchers&, void* const) { return *this; }

private:
    // Not owned; the mocked function must outlive the spec.
    FunctionMocker<F>* function_;
    Matchers matchers_;
};

} // namespace testing

// For a call written without an argument list, the appended parentheses become the arguments of
// gmock_Foo itself; otherwise they invoke the MockSpec operator. The setter then records the place
// and the text of the macro's arguments.
#define TR_GMOCK_ON_CALL_IMPL(mock_expr, setter, call)                                             \
    ((mock_expr).gmock_##call)(::testing::internal::GetWithoutMatchers(), nullptr)                 \
        .setter(__FILE__, __LINE__, #mock_expr, #call)

#define ON_CALL(obj, call) TR_GMOCK_ON_CALL_IMPL(obj, InternalDefaultActionSetAt, call)
#define EXPECT_CALL(obj, call) TR_GMOCK_ON_CALL_IMPL(obj, InternalExpectedAt, call)
