/*
 * Supplies the ready-made behaviours for mock functions. A factory function at the end packs its
 * arguments into a small object that does not yet know the mock's signature. When that object is
 * given to an Action, its conversion operator template deduces R and Args, checks at compile time
 * that the action suits them, and wraps the stored state in a lambda that runs at each call. A
 * mismatch therefore shows up where the action is converted, not where the factory is called.
 * Values kept behind a shared_ptr are common to the actions made from one object and to their
 * copies; raw pointers are only borrowed and must stay valid until the last call.
 */
#pragma once

// The built-in actions: Return and its kin, Invoke, InvokeArgument, DoAll, the argument setters
// and savers, Assign, Throw, DoDefault, IgnoreResult, WithArg/WithArgs/WithoutArgs. Each is a
// small class that becomes an Action<F> for the function type it is given to.

#include "test_runner/gmock/action.hpp"

#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace testing {

namespace internal {

// Wraps a value that Return hands over by moving it (for move-only results).
template <class T> struct ByMoveWrapper {
    explicit ByMoveWrapper(T value) : payload(std::move(value)) {}
    // Emptied by the first call that returns it; later calls hand over whatever a moved-from T
    // holds, a null pointer for a std::unique_ptr.
    T payload;
};

// Decides how the stored T becomes the result R. Return calls Holder's constructor when the action
// is made and get() at each mock call, so work placed in the constructor happens once and work in
// get() is repeated.
template <class T> struct ReturnValue {
    // Turned into R once, when the action is made, as GoogleTest does; a result that cannot be
    // copied is moved out (a one-shot action).
    template <class R, bool copy = std::is_copy_constructible<R>::value> struct Holder {
        // Casts from the stored value as an lvalue, which leaves it intact, so one Return(...)
        // object can be converted for several function types. With Return("abc") on a function
        // returning std::string, the string is built here and each call copies it.
        explicit Holder(const std::shared_ptr<T>& value)
            : converted(
                  std::make_shared<typename std::remove_cv<R>::type>(static_cast<R>(*value))) {}
        R get() const { return *converted; }
        std::shared_ptr<typename std::remove_cv<R>::type> converted;
    };
    // Chosen when R has no copy constructor, such as std::unique_ptr<int>. Nothing is converted in
    // advance, as the converted object could not be copied out at each call anyway.
    template <class R> struct Holder<R, false> {
        explicit Holder(const std::shared_ptr<T>& value) : stored(value) {}
        // Moves out of the value shared with the ReturnAction, so the first call gets it and a
        // second finds it moved-from. get() can be const because the constness of a shared_ptr
        // does not extend to what it points to.
        R get() const { return static_cast<R>(std::move(*stored)); }
        std::shared_ptr<T> stored;
    };
};
// Return(ByMove(x)) arrives here with the wrapper as its T. The payload is moved even when R could
// be copied, which is what sets it apart from a plain Return(x).
template <class T> struct ReturnValue<ByMoveWrapper<T>> {
    template <class R> struct Holder {
        explicit Holder(const std::shared_ptr<ByMoveWrapper<T>>& value) : stored(value) {}
        R get() const { return static_cast<R>(std::move(stored->payload)); }
        std::shared_ptr<ByMoveWrapper<T>> stored;
    };
};

template <class T> class ReturnAction {
public:
    // The shared_ptr lets the const conversion operator pass on even a move-only value without
    // copying it.
    explicit ReturnAction(T value) : value_(std::make_shared<T>(std::move(value))) {}
    template <class R, class... Args> operator Action<R(Args...)>() const { // NOLINT
        static_assert(!std::is_reference<R>::value,
                      "use ReturnRef instead of Return to return a reference");
        static_assert(!std::is_void<R>::value, "a function returning void cannot Return(value)");
        // Built outside the lambda so that the conversion to R happens once. The lambda and its
        // copies then share the holder's pointer, not separate values.
        const typename ReturnValue<T>::template Holder<R> holder(value_);
        // The lambda takes no parameters; Action has a constructor for such callables, which drops
        // the mock's arguments.
        return Action<R(Args...)>([holder] { return holder.get(); });
    }

private:
    std::shared_ptr<T> value_;
};

struct ReturnVoidAction {
    template <class R, class... Args> operator Action<R(Args...)>() const { // NOLINT
        static_assert(std::is_void<R>::value, "Return() is only for functions returning void");
        return Action<R(Args...)>([] {});
    }
};

struct ReturnNullAction {
    template <class R, class... Args> operator Action<R(Args...)>() const { // NOLINT
        // nullptr converts implicitly to R, so raw and smart pointers both work, while a result
        // type such as int fails to compile.
        return Action<R(Args...)>([]() -> R { return nullptr; });
    }
};

// Keeps only the address, so calls return the target itself with its current value, and the target
// must outlive the action.
template <class T> class ReturnRefAction {
public:
    explicit ReturnRefAction(T& target) : target_(&target) {}
    template <class R, class... Args> operator Action<R(Args...)>() const { // NOLINT
        static_assert(std::is_reference<R>::value,
                      "ReturnRef is only for functions returning a reference");
        T* target = target_;
        // The explicit R matters: with a deduced return type the lambda would return a copy of the
        // target instead of a reference to it.
        return Action<R(Args...)>([target]() -> R { return *target; });
    }

private:
    T* target_;
};

// Copies the value once, so later changes to the original are not seen. Calls return a reference
// to the same copy, which lives as long as an action holds it; what a caller writes through a
// non-const reference is there at the next call.
template <class T> class ReturnRefOfCopyAction {
public:
    explicit ReturnRefOfCopyAction(const T& value) : copy_(std::make_shared<T>(value)) {}
    template <class R, class... Args> operator Action<R(Args...)>() const { // NOLINT
        static_assert(std::is_reference<R>::value,
                      "ReturnRefOfCopy is only for functions returning a reference");
        std::shared_ptr<T> copy = copy_;
        return Action<R(Args...)>([copy]() -> R { return *copy; });
    }

private:
    std::shared_ptr<T> copy_;
};

template <class P> class ReturnPointeeAction {
public:
    explicit ReturnPointeeAction(P pointer) : pointer_(pointer) {}
    template <class R, class... Args> operator Action<R(Args...)>() const { // NOLINT
        P pointer = pointer_;
        // Dereferences at call time, not when the action is made: after ReturnPointee(&x) with x
        // equal to 1, setting x to 2 before the call makes it return 2.
        return Action<R(Args...)>([pointer]() -> R { return *pointer; });
    }

private:
    P pointer_;
};

template <std::size_t K> struct ReturnArgAction {
    template <class R, class... Args> operator Action<R(Args...)>() const { // NOLINT
        return Action<R(Args...)>([](Args... args) -> R {
            // The tuple holds references, and std::get on a temporary tuple keeps their kind: a
            // by-value argument is moved into the result, so move-only types work, while an lvalue
            // reference stays an lvalue and can be returned as one.
            return std::get<K>(std::tuple<Args&&...>(std::forward<Args>(args)...));
        });
    }
};

template <class F> class InvokeWithoutArgsAction {
public:
    explicit InvokeWithoutArgsAction(F function) : function_(std::move(function)) {}
    template <class R, class... Args> operator Action<R(Args...)>() const { // NOLINT
        // The conversion is const, so the function is copied and F must be copyable.
        F function = function_;
        return Action<R(Args...)>(
            [function]() mutable -> R { return ResultOf<R>::call(function); });
    }

private:
    F function_;
};

template <class Object, class Method> class InvokeMethodAction {
public:
    InvokeMethodAction(Object object, Method method) : object_(object), method_(method) {}
    template <class R, class... Args> operator Action<R(Args...)>() const { // NOLINT
        Object object = object_;
        Method method = method_;
        return Action<R(Args...)>([object, method](Args... args) -> R {
            // (*object).*method accepts smart pointers as well as raw ones, which ->* would not.
            // With a void R the cast discards what the method returns.
            return static_cast<R>(((*object).*method)(std::forward<Args>(args)...));
        });
    }

private:
    Object object_;
    Method method_;
};

// Same as InvokeMethodAction, but for a method without parameters: the lambda takes none, so the
// mock may have any signature.
template <class Object, class Method> class InvokeMethodWithoutArgsAction {
public:
    InvokeMethodWithoutArgsAction(Object object, Method method)
        : object_(object), method_(method) {}
    template <class R, class... Args> operator Action<R(Args...)>() const { // NOLINT
        Object object = object_;
        Method method = method_;
        return Action<R(Args...)>(
            [object, method]() -> R { return static_cast<R>(((*object).*method)()); });
    }

private:
    Object object_;
    Method method_;
};

// Calls the k-th argument (a callable) with copies of the stored values.
template <std::size_t K, class... Params> class InvokeArgumentAction {
public:
    explicit InvokeArgumentAction(Params... params)
        : params_(std::make_shared<std::tuple<Params...>>(std::move(params)...)) {}
    template <class R, class... Args> operator Action<R(Args...)>() const { // NOLINT
        std::shared_ptr<std::tuple<Params...>> params = params_;
        return Action<R(Args...)>([params](Args... args) -> R {
            std::tuple<Args&&...> refs(std::forward<Args>(args)...);
            // A fresh copy for each call, because the values are passed as lvalues: a callee
            // taking a non-const reference could otherwise change what the next call receives. A
            // std::ref parameter still reaches the original object, since only the wrapper is
            // copied.
            std::tuple<Params...> copy = *params;
            return call<R>(std::get<K>(refs), copy, std::index_sequence_for<Params...>());
        });
    }

private:
    template <class R, class G, std::size_t... I>
    static R call(G& callee, std::tuple<Params...>& values, std::index_sequence<I...>) {
        return ResultOf<R>::call(callee, std::get<I>(values)...);
    }

public:
private:
    std::shared_ptr<std::tuple<Params...>> params_;
};

// The parameter type shown to the earlier actions of DoAll. An lvalue reference is kept, so int&
// stays writable; anything else becomes a const reference: std::unique_ptr<int> turns into const
// std::unique_ptr<int>&, and int&& into const int&.
template <class T>
using InitialActionArg = typename std::conditional<std::is_lvalue_reference<T>::value, T,
                                                   const RemoveReference<T>&>::type;

// Ignores its index; expanding it over indices 0 and 1 gives T, T, a way to name a tuple of equal
// types.
template <class T, std::size_t> using Repeat = T;

// All but the last action see the arguments without being able to move from them.
template <class... Actions> class DoAllAction {
public:
    explicit DoAllAction(Actions... actions) : actions_(std::move(actions)...) {}
    template <class R, class... Args> operator Action<R(Args...)>() const { // NOLINT
        // The indices cover every action but the last, which alone supplies the result.
        return convert<R, Args...>(std::make_index_sequence<sizeof...(Actions) - 1>());
    }

private:
    template <class R, class... Args, std::size_t... I>
    Action<R(Args...)> convert(std::index_sequence<I...>) const {
        using Initial = Action<void(InitialActionArg<Args>...)>;
        // The earlier actions are converted to a void signature, which is why the setters and
        // savers demand a void R. In DoAll(SetArgPointee<0>(5), Return(true)) on bool(int*), the
        // setter becomes an Action<void(int* const&)> that writes 5, and Return(true) then yields
        // the result.
        const auto initial =
            std::make_shared<std::tuple<Repeat<Initial, I>...>>(Initial(std::get<I>(actions_))...);
        const Action<R(Args...)> last = std::get<sizeof...(Actions) - 1>(actions_);
        return Action<R(Args...)>([initial, last](Args... args) -> R {
            // Binds references to the lambda's own parameters without copying them; they stay
            // valid until the last action has finished.
            const std::tuple<InitialActionArg<Args>&&...> seen(args...);
            // A braced list is evaluated from left to right, so the actions run in the order
            // written. The comma operator turns each void call into an int for the array.
            const int ignored[] = {0, (std::get<I>(*initial).perform_with(seen), 0)...};
            (void)ignored;
            // Only now are the arguments forwarded as rvalues where they were declared so, since
            // the last action may move from them and nothing reads them afterwards.
            return last.perform_with(std::tuple<Args&&...>(std::forward<Args>(args)...));
        });
    }
    std::tuple<Actions...> actions_;
};
// With one action there is nothing to run beforehand, so it is converted straight to the requested
// type and keeps its result: DoAll(Return(3)) acts like Return(3).
template <class Action1> class DoAllAction<Action1> {
public:
    explicit DoAllAction(Action1 action) : action_(std::move(action)) {}
    template <class F> operator Action<F>() const { return Action<F>(action_); } // NOLINT

private:
    Action1 action_;
};

template <std::size_t K, class T> class SetArgPointeeAction {
public:
    explicit SetArgPointeeAction(T value) : value_(std::make_shared<T>(std::move(value))) {}
    template <class R, class... Args> operator Action<R(Args...)>() const { // NOLINT
        static_assert(std::is_void<R>::value, "SetArgPointee returns void: use it in DoAll");
        std::shared_ptr<T> value = value_;
        // The tuple of references only serves to pick argument K, counted from 0. That argument
        // must point to a writable object; the stored value is copied into it, so it can be
        // assigned again at the next call.
        return Action<R(Args...)>(
            [value](Args... args) { *std::get<K>(std::tuple<Args&...>(args...)) = *value; });
    }

private:
    std::shared_ptr<T> value_;
};

template <std::size_t K, class T> class SetArgRefereeAction {
public:
    explicit SetArgRefereeAction(T value) : value_(std::make_shared<T>(std::move(value))) {}
    template <class R, class... Args> operator Action<R(Args...)>() const { // NOLINT
        static_assert(std::is_void<R>::value, "SetArgReferee returns void: use it in DoAll");
        std::shared_ptr<T> value = value_;
        // Assigns to the argument itself, so parameter K should be a non-const lvalue reference:
        // that is what carries the new value back to the caller's object.
        return Action<R(Args...)>(
            [value](Args... args) { std::get<K>(std::tuple<Args&...>(args...)) = *value; });
    }

private:
    std::shared_ptr<T> value_;
};

template <std::size_t K, class P> class SaveArgAction {
public:
    explicit SaveArgAction(P pointer) : pointer_(pointer) {}
    template <class R, class... Args> operator Action<R(Args...)>() const { // NOLINT
        static_assert(std::is_void<R>::value, "SaveArg returns void: use it in DoAll");
        P pointer = pointer_;
        // The arguments are lvalues here, so the saved one is copied and not moved from. Each call
        // overwrites what the previous one saved.
        return Action<R(Args...)>(
            [pointer](Args... args) { *pointer = std::get<K>(std::tuple<Args&...>(args...)); });
    }

private:
    P pointer_;
};

template <std::size_t K, class P> class SaveArgPointeeAction {
public:
    explicit SaveArgPointeeAction(P pointer) : pointer_(pointer) {}
    template <class R, class... Args> operator Action<R(Args...)>() const { // NOLINT
        static_assert(std::is_void<R>::value, "SaveArgPointee returns void: use it in DoAll");
        P pointer = pointer_;
        // Copies the object behind the argument during the call, so the saved value remains usable
        // even if the caller later changes or destroys that object.
        return Action<R(Args...)>(
            [pointer](Args... args) { *pointer = *std::get<K>(std::tuple<Args&...>(args...)); });
    }

private:
    P pointer_;
};

template <class T1, class T2> class AssignAction {
public:
    AssignAction(T1* target, T2 value) : target_(target), value_(std::move(value)) {}
    template <class R, class... Args> operator Action<R(Args...)>() const { // NOLINT
        static_assert(std::is_void<R>::value, "Assign returns void: use it in DoAll");
        T1* target = target_;
        T2 value = value_;
        // The value keeps its own type T2 and is converted to T1 by the assignment at each call,
        // not when the action is made.
        return Action<R(Args...)>([target, value] { *target = value; });
    }

private:
    T1* target_;
    T2 value_;
};

#if GTEST_DETAIL_HAS_EXCEPTIONS
template <class E> class ThrowAction {
public:
    explicit ThrowAction(E exception) : exception_(std::move(exception)) {}
    template <class R, class... Args> operator Action<R(Args...)>() const { // NOLINT
        E exception = exception_;
        // Throws a new copy at each call, so the action can be repeated. The lambda needs its
        // explicit R because it never returns a value from which a non-void result could be made.
        return Action<R(Args...)>([exception]() -> R { throw exception; });
    }

private:
    E exception_;
};
#endif

struct DoDefaultAction {
    // An empty Action is the marker for the default, the state IsDoDefault() reports. It has no
    // function to run, so ask IsDoDefault() before performing it.
    template <class F> operator Action<F>() const { return Action<F>(); } // NOLINT
};

template <class A> class IgnoreResultAction {
public:
    explicit IgnoreResultAction(A action) : action_(std::move(action)) {}
    template <class R, class... Args> operator Action<R(Args...)>() const { // NOLINT
        static_assert(std::is_void<R>::value, "IgnoreResult is for functions returning void");
        // IgnoredValue can be built from any value, so an action returning int or std::string fits
        // this signature. One that returns void does not, as there is nothing to convert.
        const Action<IgnoredValue(Args...)> inner = action_;
        return Action<R(Args...)>([inner](Args... args) {
            inner.perform_with(std::tuple<Args&&...>(std::forward<Args>(args)...));
        });
    }

private:
    A action_;
};

template <class A, std::size_t... K> class WithArgsAction {
public:
    explicit WithArgsAction(A action) : action_(std::move(action)) {}
    template <class R, class... Args> operator Action<R(Args...)>() const { // NOLINT
        using Selected = Action<R(typename std::tuple_element<K, std::tuple<Args...>>::type...)>;
        // The inner action is converted for the reduced signature: WithArgs<2, 0> on R(int,
        // std::string, char) needs an action for R(char, int), in that order. With no indices the
        // signature is R().
        const Selected inner = action_;
        return Action<R(Args...)>([inner](Args... args) -> R {
            std::tuple<Args&&...> refs(std::forward<Args>(args)...);
            // Casts each chosen reference back to its declared kind, so a by-value argument can
            // still be moved from by the inner action. Only references are passed; they point to
            // the lambda's parameters, which outlive the call.
            return inner.perform_with(typename Selected::ArgumentRefs(
                std::forward<typename std::tuple_element<K, std::tuple<Args...>>::type>(
                    std::get<K>(refs))...));
        });
    }

private:
    A action_;
};

} // namespace internal

// Taking the value by copy turns a string literal into a const char*, which can then be stored.
template <class T> internal::ReturnAction<T> Return(T value) {
    return internal::ReturnAction<T>(std::move(value));
}
inline internal::ReturnVoidAction Return() { return {}; }
inline internal::ReturnNullAction ReturnNull() { return {}; }
template <class T> internal::ReturnRefAction<T> ReturnRef(T& target) {
    return internal::ReturnRefAction<T>(target);
}
// A temporary would dangle: refused, as GoogleTest refuses it.
template <class T> internal::ReturnRefAction<T> ReturnRef(T&&) = delete;
template <class T> internal::ReturnRefOfCopyAction<T> ReturnRefOfCopy(const T& value) {
    return internal::ReturnRefOfCopyAction<T>(value);
}
template <class P> internal::ReturnPointeeAction<P> ReturnPointee(P pointer) {
    return internal::ReturnPointeeAction<P>(pointer);
}
template <std::size_t K> internal::ReturnArgAction<K> ReturnArg() { return {}; }
// Meant to be passed to Return, where the wrapper type selects the moving ReturnValue.
template <class T> internal::ByMoveWrapper<T> ByMove(T value) {
    return internal::ByMoveWrapper<T>(std::move(value));
}

// Needs no class of its own: Action is constructible from a callable, so the function is returned
// as it is. The two-argument overload handles an object pointer and a method.
template <class F> internal::Decay<F> Invoke(F&& function) { return std::forward<F>(function); }
template <class Object, class Method>
internal::InvokeMethodAction<Object, Method> Invoke(Object object, Method method) {
    return internal::InvokeMethodAction<Object, Method>(object, method);
}
template <class F>
internal::InvokeWithoutArgsAction<internal::Decay<F>> InvokeWithoutArgs(F&& function) {
    return internal::InvokeWithoutArgsAction<internal::Decay<F>>(std::forward<F>(function));
}
template <class Object, class Method>
internal::InvokeMethodWithoutArgsAction<Object, Method> InvokeWithoutArgs(Object object,
                                                                          Method method) {
    return internal::InvokeMethodWithoutArgsAction<Object, Method>(object, method);
}
// The parameters are stored as decayed copies, so temporaries may be passed although the call
// comes later.
template <std::size_t K, class... Params>
internal::InvokeArgumentAction<K, internal::Decay<Params>...> InvokeArgument(Params&&... params) {
    return internal::InvokeArgumentAction<K, internal::Decay<Params>...>(
        std::forward<Params>(params)...);
}
template <class... Actions>
internal::DoAllAction<internal::Decay<Actions>...> DoAll(Actions&&... actions) {
    static_assert(sizeof...(Actions) > 0, "DoAll needs at least one action");
    return internal::DoAllAction<internal::Decay<Actions>...>(std::forward<Actions>(actions)...);
}
template <std::size_t K, class T>
internal::SetArgPointeeAction<K, internal::Decay<T>> SetArgPointee(T&& value) {
    return internal::SetArgPointeeAction<K, internal::Decay<T>>(std::forward<T>(value));
}
// The older name.
template <std::size_t K, class T>
internal::SetArgPointeeAction<K, internal::Decay<T>> SetArgumentPointee(T&& value) {
    return internal::SetArgPointeeAction<K, internal::Decay<T>>(std::forward<T>(value));
}
template <std::size_t K, class T>
internal::SetArgRefereeAction<K, internal::Decay<T>> SetArgReferee(T&& value) {
    return internal::SetArgRefereeAction<K, internal::Decay<T>>(std::forward<T>(value));
}
template <std::size_t K, class P> internal::SaveArgAction<K, P> SaveArg(P pointer) {
    return internal::SaveArgAction<K, P>(pointer);
}
template <std::size_t K, class P> internal::SaveArgPointeeAction<K, P> SaveArgPointee(P pointer) {
    return internal::SaveArgPointeeAction<K, P>(pointer);
}
template <class T1, class T2> internal::AssignAction<T1, T2> Assign(T1* target, T2 value) {
    return internal::AssignAction<T1, T2>(target, std::move(value));
}
#if GTEST_DETAIL_HAS_EXCEPTIONS
template <class E> internal::ThrowAction<internal::Decay<E>> Throw(E&& exception) {
    return internal::ThrowAction<internal::Decay<E>>(std::forward<E>(exception));
}
#endif
inline internal::DoDefaultAction DoDefault() { return {}; }
template <class A> internal::IgnoreResultAction<A> IgnoreResult(A action) {
    return internal::IgnoreResultAction<A>(std::move(action));
}
template <std::size_t K, class A>
internal::WithArgsAction<internal::Decay<A>, K> WithArg(A&& action) {
    return internal::WithArgsAction<internal::Decay<A>, K>(std::forward<A>(action));
}
// The indices are given explicitly and A is deduced from the argument, as in WithArgs<0,
// 2>(action). The class takes them in the opposite order because its index pack has to come last.
template <std::size_t... K, class A>
internal::WithArgsAction<internal::Decay<A>, K...> WithArgs(A&& action) {
    return internal::WithArgsAction<internal::Decay<A>, K...>(std::forward<A>(action));
}
// An empty index list leaves the inner action with no arguments at all.
template <class A> internal::WithArgsAction<internal::Decay<A>> WithoutArgs(A&& action) {
    return internal::WithArgsAction<internal::Decay<A>>(std::forward<A>(action));
}

} // namespace testing
