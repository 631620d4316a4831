#pragma once

// What the mock layer needs to know about a mocked function's type, and the few C++17 library
// pieces it uses written for C++14: calling a callable with a tuple's elements, detecting
// whether a call is well formed.

#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace testing {
namespace internal {

template <class F> struct Function;

template <class R, class... Args> struct Function<R(Args...)> {
    using Result = R;
    using ArgumentTuple = std::tuple<Args...>;
    static constexpr std::size_t ArgumentCount = sizeof...(Args);
    template <std::size_t I> struct Arg {
        using type = typename std::tuple_element<I, std::tuple<Args...>>::type;
    };
    using MakeResultVoid = void(Args...);
};

template <class...> struct Voider { using type = void; };
template <class... T> using VoidT = typename Voider<T...>::type;

// Whether f(args...) is well formed.
template <class Void, class F, class... Args> struct IsCallableImpl : std::false_type {};
template <class F, class... Args>
struct IsCallableImpl<VoidT<decltype(std::declval<F>()(std::declval<Args>()...))>, F, Args...>
    : std::true_type {};
template <class F, class... Args> struct IsCallable : IsCallableImpl<void, F, Args...> {};

template <class T> using Decay = typename std::decay<T>::type;
template <class T> using RemoveReference = typename std::remove_reference<T>::type;
template <bool B, class T = int> using EnableIf = typename std::enable_if<B, T>::type;

// Calls a callable, or a pointer to a member function on an object, with a tuple's elements
// forwarded as the tuple's declared types.
template <class F, class Tuple, std::size_t... I>
auto apply_tuple_impl(F&& f, Tuple&& args, std::index_sequence<I...>)
    -> decltype(std::forward<F>(f)(std::get<I>(std::forward<Tuple>(args))...)) {
    return std::forward<F>(f)(std::get<I>(std::forward<Tuple>(args))...);
}
template <class F, class Tuple>
auto apply_tuple(F&& f, Tuple&& args) -> decltype(apply_tuple_impl(
    std::forward<F>(f), std::forward<Tuple>(args),
    std::make_index_sequence<std::tuple_size<Decay<Tuple>>::value>())) {
    return apply_tuple_impl(std::forward<F>(f), std::forward<Tuple>(args),
                            std::make_index_sequence<std::tuple_size<Decay<Tuple>>::value>());
}

// A tuple of references to the elements of another: what an action receives.
template <class... Args, std::size_t... I>
std::tuple<Args&&...> forward_elements_impl(std::tuple<Args...>& args, std::index_sequence<I...>) {
    return std::tuple<Args&&...>(std::forward<Args>(std::get<I>(args))...);
}
template <class... Args> std::tuple<Args&&...> forward_elements(std::tuple<Args...>& args) {
    return forward_elements_impl(args, std::index_sequence_for<Args...>());
}

// Passed by EXPECT_CALL(mock, Method) without an argument list, to pick the overload that
// matches any arguments.
struct WithoutMatchers {};
inline WithoutMatchers GetWithoutMatchers() { return WithoutMatchers(); }

// Turns the `const Mock&` of the matcher-less overload back into the qualified object the
// method's own qualifiers ask for (Q is `int`, `const int&`, `int&&`...).
template <class Q> struct ThisRefAdjuster {
    template <class T>
    using Adjusted = typename std::conditional<
        std::is_rvalue_reference<Q>::value,
        typename std::conditional<std::is_const<RemoveReference<Q>>::value, const T&&, T&&>::type,
        typename std::conditional<std::is_const<RemoveReference<Q>>::value, const T&,
                                  T&>::type>::type;
    template <class T> static Adjusted<T> Adjust(const T& object) {
        return static_cast<Adjusted<T>>(const_cast<T&>(object));
    }
};

} // namespace internal
} // namespace testing
