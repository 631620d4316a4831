#pragma once

// Action<F>: what a mock function of type F does when called. It is made from a callable
// that takes the function's arguments or none, from an ActionInterface<F>, or from one of the
// polymorphic actions (Return, Invoke, DoAll...), which turn into an Action<F> for whichever F
// they are given to. A default-constructed action (or DoDefault()) means "the default".

#include "test_runner/gmock/default_value.hpp"
#include "test_runner/gmock/function_traits.hpp"

#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace testing {

template <class F> class Action;

template <class F> class ActionInterface {
public:
    using Result = typename internal::Function<F>::Result;
    using ArgumentTuple = typename internal::Function<F>::ArgumentTuple;
    virtual ~ActionInterface() = default;
    virtual Result Perform(const ArgumentTuple& args) = 0;
};

namespace internal {

// Accepts any value and drops it: the result of an action whose result is ignored.
struct IgnoredValue {
    IgnoredValue() = default;
    template <class T, EnableIf<!std::is_same<Decay<T>, IgnoredValue>::value> = 0>
    IgnoredValue(T&&) {} // NOLINT: converts from anything on purpose
};

template <class T> struct IsAction : std::false_type {};
template <class F> struct IsAction<Action<F>> : std::true_type {};

// Calls and turns the result into R; a void R drops the result.
template <class R> struct ResultOf {
    template <class G, class... A> static R call(G& g, A&&... args) {
        return static_cast<R>(g(std::forward<A>(args)...));
    }
};
template <> struct ResultOf<void> {
    template <class G, class... A> static void call(G& g, A&&... args) {
        g(std::forward<A>(args)...);
    }
};

// A callable kept by value when it can be copied, else shared, so that move-only callables
// (a lambda owning a unique_ptr) work as one-shot actions.
template <class G, bool = std::is_copy_constructible<G>::value> struct CallableHolder {
    explicit CallableHolder(G g) : callable(std::move(g)) {}
    G& get() { return callable; }
    G callable;
};
template <class G> struct CallableHolder<G, false> {
    explicit CallableHolder(G g) : callable(std::make_shared<G>(std::move(g))) {}
    G& get() { return *callable; }
    std::shared_ptr<G> callable;
};

} // namespace internal

template <class R, class... Args> class Action<R(Args...)> {
public:
    using Result = R;
    using ArgumentTuple = std::tuple<Args...>;
    // The arguments of one call, as references of their declared kinds.
    using ArgumentRefs = std::tuple<Args&&...>;

    Action() = default;

    // A callable taking the function's arguments.
    template <class G,
              internal::EnableIf<!internal::IsAction<internal::Decay<G>>::value &&
                                 internal::IsCallable<internal::Decay<G>&, Args...>::value> = 0>
    Action(G&& callable) // NOLINT: callables are actions
        : Action(with_arguments(),
                 internal::CallableHolder<internal::Decay<G>>(std::forward<G>(callable)),
                 std::index_sequence_for<Args...>()) {}

    // A callable taking no arguments.
    template <class G,
              internal::EnableIf<!internal::IsAction<internal::Decay<G>>::value &&
                                 !internal::IsCallable<internal::Decay<G>&, Args...>::value &&
                                 internal::IsCallable<internal::Decay<G>&>::value> = 1>
    Action(G&& callable) // NOLINT: callables are actions
        : Action(without_arguments(),
                 internal::CallableHolder<internal::Decay<G>>(std::forward<G>(callable))) {}

    explicit Action(ActionInterface<R(Args...)>* impl)
        : Action(interface(), std::shared_ptr<ActionInterface<R(Args...)>>(impl),
                 std::index_sequence_for<Args...>()) {}

    bool IsDoDefault() const { return !function_; }

    R Perform(ArgumentTuple args) const { return function_(internal::forward_elements(args)); }

    // The mock layer's call: the arguments are not copied.
    R perform_with(const ArgumentRefs& args) const { return function_(args); }

private:
    struct with_arguments {};
    struct without_arguments {};
    struct interface {};

    template <class H, std::size_t... I>
    Action(with_arguments, H holder, std::index_sequence<I...>)
        : function_([holder](const ArgumentRefs& args) mutable -> R {
              return internal::ResultOf<R>::call(holder.get(),
                                                 std::forward<Args>(std::get<I>(args))...);
          }) {}
    template <class H>
    Action(without_arguments, H holder)
        : function_([holder](const ArgumentRefs&) mutable -> R {
              return internal::ResultOf<R>::call(holder.get());
          }) {}
    template <std::size_t... I>
    Action(interface, std::shared_ptr<ActionInterface<R(Args...)>> impl, std::index_sequence<I...>)
        : function_([impl](const ArgumentRefs& args) -> R {
              const ArgumentTuple copy(std::forward<Args>(std::get<I>(args))...);
              return impl->Perform(copy);
          }) {}

    std::function<R(const ArgumentRefs&)> function_;
};

template <class F> Action<F> MakeAction(ActionInterface<F>* impl) { return Action<F>(impl); }

// An action whose Impl has `template <class Result, class ArgumentTuple> Result
// Perform(const ArgumentTuple&)`, usable with any function type.
template <class Impl> class PolymorphicAction {
public:
    explicit PolymorphicAction(const Impl& impl) : impl_(impl) {}

    template <class F> operator Action<F>() const { // NOLINT: converts to every action type
        return convert<F>(std::make_index_sequence<internal::Function<F>::ArgumentCount>());
    }

private:
    template <class F, std::size_t... I> Action<F> convert(std::index_sequence<I...>) const {
        using R = typename internal::Function<F>::Result;
        using Tuple = typename internal::Function<F>::ArgumentTuple;
        Impl impl = impl_;
        return Action<F>(
            [impl](typename internal::Function<F>::template Arg<I>::type... args) mutable -> R {
                const Tuple tuple(
                    std::forward<typename internal::Function<F>::template Arg<I>::type>(args)...);
                return impl.template Perform<R>(tuple);
            });
    }
    Impl impl_;
};

template <class Impl> PolymorphicAction<Impl> MakePolymorphicAction(const Impl& impl) {
    return PolymorphicAction<Impl>(impl);
}

using Unused = internal::IgnoredValue;

} // namespace testing
