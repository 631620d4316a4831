/*
 * Generates action objects whose behaviour is a body written in place and which fit whatever mock
 * signatures that body compiles for. Each macro emits a class that stores the parameters, a
 * factory function with the given name, and the open header of a member template that the braces
 * after the macro complete. Converting the object to an Action<R(Args...)> goes through
 * make_macro_action, which captures a copy of it. Each call then binds the arguments as
 * references, fills the list up to ten with a placeholder and runs the body.
 */
#pragma once

// ACTION(name) { body } and ACTION_P(name, p0) ... ACTION_P10: actions written inline. The body
// sees the arguments as arg0 ... arg9 (with their types arg0_type ...), all of them as `args`,
// and `function_type` and `return_type`; the parameters as p0 ... with types p0_type ....

#include "test_runner/gmock/action.hpp"

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace testing {
namespace internal {

// Stands for arguments beyond the function's own.
struct ExcessiveArg {};

// Yields the declared type of argument I, or the placeholder type when there is none. This primary
// template is reached only once the pack is empty, as the two specialisations cover every
// non-empty one. ActionArgType<2, int, char> goes to <1, char>, then to <0> with nothing left, and
// so gives ExcessiveArg.
template <std::size_t I, class... Args> struct ActionArgType { using type = ExcessiveArg; };
template <std::size_t I, class First, class... Rest> struct ActionArgType<I, First, Rest...> {
    using type = typename ActionArgType<I - 1, Rest...>::type;
};
// More specialised than the step above, so it wins at index 0 and ends the recursion. Without it
// the unsigned I - 1 would wrap around and every lookup would run off the pack into ExcessiveArg.
template <class First, class... Rest> struct ActionArgType<0, First, Rest...> {
    using type = First;
};

// The value counterpart of ActionArgType, working on the tuple of references. The defaulted bool
// picks the version: with two arguments, I = 1 gives 1 < 2 and reads the tuple, while I = 2 gives
// 2 < 2, which is false, and lands here. The choice has to be made by specialisation because
// std::get with an index past the end does not compile.
template <std::size_t I, class Refs, bool = (I < std::tuple_size<Refs>::value)>
struct ActionArgValue {
    // Takes the tuple without using it, so that the caller can write the same expression for all
    // ten positions.
    static const ExcessiveArg& get(const Refs&) {
        // Static because a reference to it is returned and must outlive this call.
        static const ExcessiveArg excess{};
        return excess;
    }
};
// Instantiated only for an index inside the tuple, which is what lets it name std::get<I>.
template <std::size_t I, class Refs> struct ActionArgValue<I, Refs, true> {
    // The tuple holds references, so its own const does not reach the arguments: an element of
    // type int&& or int& comes back as int&. Spelling the return type with decltype keeps that
    // reference, where a plain auto would return a copy.
    static auto get(const Refs& refs) -> decltype(std::get<I>(refs)) { return std::get<I>(refs); }
};

// Calls the ACTION's body with the arguments of one call.
template <class Impl, class R, class... Args>
Action<R(Args...)> make_macro_action(const Impl& impl) {
    using Refs = std::tuple<Args&&...>;
    // The captured copy makes the Action independent of the object it was converted from, which is
    // often a temporary. It also means that every stored parameter must be copyable. The lambda is
    // not mutable, so impl is const inside it, and this is why gmock_PerformImpl is declared
    // const.
    return Action<R(Args...)>([impl](Args... args) -> R {
        // The elements refer to the lambda's own parameters, so by-value arguments are not copied
        // again here. The tuple and everything taken from it are valid only until this call
        // returns, and a body must not keep references to by-value arguments.
        const Refs refs(std::forward<Args>(args)...);
        // All thirteen template arguments are spelled out, in the order of
        // TR_GMOCK_ACTION_TEMPLATE_PARAMETERS. The function and return types appear in no
        // parameter and could not be deduced, and deduction would strip the reference from an int&
        // argument, leaving the body a const int&. Ten positions are filled whatever the
        // signature: f(int, char) supplies arg0 and arg1, and the other eight are ExcessiveArg. An
        // eleventh argument has no name but can still be reached as std::get<10>(args).
        return impl.template gmock_PerformImpl<
            R(Args...), R, Refs, typename ActionArgType<0, Args...>::type,
            typename ActionArgType<1, Args...>::type, typename ActionArgType<2, Args...>::type,
            typename ActionArgType<3, Args...>::type, typename ActionArgType<4, Args...>::type,
            typename ActionArgType<5, Args...>::type, typename ActionArgType<6, Args...>::type,
            typename ActionArgType<7, Args...>::type, typename ActionArgType<8, Args...>::type,
            typename ActionArgType<9, Args...>::type>(
            refs, ActionArgValue<0, Refs>::get(refs), ActionArgValue<1, Refs>::get(refs),
            ActionArgValue<2, Refs>::get(refs), ActionArgValue<3, Refs>::get(refs),
            ActionArgValue<4, Refs>::get(refs), ActionArgValue<5, Refs>::get(refs),
            ActionArgValue<6, Refs>::get(refs), ActionArgValue<7, Refs>::get(refs),
            ActionArgValue<8, Refs>::get(refs), ActionArgValue<9, Refs>::get(refs));
    });
}

} // namespace internal
} // namespace testing

// clang-format off
#if defined(__GNUC__)
#define TR_GMOCK_UNUSED __attribute__((unused))
#else
#define TR_GMOCK_UNUSED
#endif
// Used for both the declaration inside the class and the definition after it, which must agree
// exactly for the compiler to pair them. A change in the number or order of these names needs the
// same change in the explicit list in make_macro_action.
#define TR_GMOCK_ACTION_TEMPLATE_PARAMETERS class function_type, class return_type, class args_type, class arg0_type, class arg1_type, class arg2_type, class arg3_type, class arg4_type, class arg5_type, class arg6_type, class arg7_type, class arg8_type, class arg9_type
// Reference collapsing decides what a body may modify. For a by-value std::string argument, arg0
// is a const std::string& and is read-only; for an int& argument, const arg0_type& collapses to
// int&, so assigning to arg0 changes the caller's variable. Each parameter is marked unused
// because a body normally touches just a few of the eleven and would otherwise draw
// unused-parameter warnings.
#define TR_GMOCK_ACTION_PARAMETERS TR_GMOCK_UNUSED const args_type& args, TR_GMOCK_UNUSED const arg0_type& arg0, TR_GMOCK_UNUSED const arg1_type& arg1, TR_GMOCK_UNUSED const arg2_type& arg2, TR_GMOCK_UNUSED const arg3_type& arg3, TR_GMOCK_UNUSED const arg4_type& arg4, TR_GMOCK_UNUSED const arg5_type& arg5, TR_GMOCK_UNUSED const arg6_type& arg6, TR_GMOCK_UNUSED const arg7_type& arg7, TR_GMOCK_UNUSED const arg8_type& arg8, TR_GMOCK_UNUSED const arg9_type& arg9
// R and Args are deduced from the Action type that is asked for, so one object can be converted to
// several signatures. Taking the class from decltype(*this), with decay removing the const and the
// reference, lets the same text serve every generated class without being told its name.
#define TR_GMOCK_ACTION_CONVERSION \
    template <class R, class... Args> operator ::testing::Action<R(Args...)>() const { \
        return ::testing::internal::make_macro_action<typename std::decay<decltype(*this)>::type, R, Args...>(*this); \
    }

// ACTION(Answer) { return 42; } produces the class AnswerAction and a function Answer() that
// returns one. The expansion stops right after `const`, so the braces that follow become the body
// of gmock_PerformImpl. It has to be used at namespace scope, since a member template can be
// neither declared in a local class nor defined this way inside another class. The factory is
// declared separately before its definition because GCC rejects a trailing attribute on a function
// definition.
#define ACTION(name) \
    class name##Action { \
    public: \
        TR_GMOCK_ACTION_CONVERSION \
        template <TR_GMOCK_ACTION_TEMPLATE_PARAMETERS> \
        return_type gmock_PerformImpl(TR_GMOCK_ACTION_PARAMETERS) const; \
    }; \
    inline name##Action name() TR_GMOCK_UNUSED; \
    inline name##Action name() { return name##Action(); } \
    template <TR_GMOCK_ACTION_TEMPLATE_PARAMETERS> \
    return_type name##Action::gmock_PerformImpl(TR_GMOCK_ACTION_PARAMETERS) const

// The parameter's name serves twice, as the member and, with _type added, as its type.
// ACTION_P(Add, n) { return arg0 + n; } stores n of type n_type, so Add(5) used as an
// Action<int(int)> and called with 2 returns 7. The constructor and factory use gmock_p0 for their
// own parameter to keep it apart from the member. Two template headers precede the body, first the
// class's and then the member's.
#define ACTION_P(name, tr_p0) \
    template <class tr_p0##_type> class name##ActionP { \
    public: \
        explicit name##ActionP(tr_p0##_type gmock_p0) : tr_p0(std::move(gmock_p0)) {} \
        TR_GMOCK_ACTION_CONVERSION \
        template <TR_GMOCK_ACTION_TEMPLATE_PARAMETERS> \
        return_type gmock_PerformImpl(TR_GMOCK_ACTION_PARAMETERS) const; \
        tr_p0##_type tr_p0; \
    }; \
    template <class tr_p0##_type> inline name##ActionP<tr_p0##_type> name(tr_p0##_type gmock_p0) { \
        return name##ActionP<tr_p0##_type>(std::move(gmock_p0)); \
    } \
    template <class tr_p0##_type> \
    template <TR_GMOCK_ACTION_TEMPLATE_PARAMETERS> \
    return_type name##ActionP<tr_p0##_type>::gmock_PerformImpl(TR_GMOCK_ACTION_PARAMETERS) const

// The count in the class name lets ACTION_P and ACTION_P2 define the same action name side by
// side: the classes differ and the factories overload on their number of arguments. The types are
// deduced separately, so Between(0, 2.5) stores an int and a double. Members are declared in the
// order of the initialisers, which is the order in which they are constructed.
#define ACTION_P2(name, tr_p0, tr_p1) \
    template <class tr_p0##_type, class tr_p1##_type> class name##ActionP2 { \
    public: \
        explicit name##ActionP2(tr_p0##_type gmock_p0, tr_p1##_type gmock_p1) : tr_p0(std::move(gmock_p0)), tr_p1(std::move(gmock_p1)) {} \
        TR_GMOCK_ACTION_CONVERSION \
        template <TR_GMOCK_ACTION_TEMPLATE_PARAMETERS> \
        return_type gmock_PerformImpl(TR_GMOCK_ACTION_PARAMETERS) const; \
        tr_p0##_type tr_p0; tr_p1##_type tr_p1; \
    }; \
    template <class tr_p0##_type, class tr_p1##_type> inline name##ActionP2<tr_p0##_type, tr_p1##_type> name(tr_p0##_type gmock_p0, tr_p1##_type gmock_p1) { \
        return name##ActionP2<tr_p0##_type, tr_p1##_type>(std::move(gmock_p0), std::move(gmock_p1)); \
    } \
    template <class tr_p0##_type, class tr_p1##_type> \
    template <TR_GMOCK_ACTION_TEMPLATE_PARAMETERS> \
    return_type name##ActionP2<tr_p0##_type, tr_p1##_type>::gmock_PerformImpl(TR_GMOCK_ACTION_PARAMETERS) const

// Parameters are taken by value and moved twice, from the factory to the constructor and then into
// the members, so a temporary is not copied on the way in. Copying happens later, when the object
// is converted to an Action.
#define ACTION_P3(name, tr_p0, tr_p1, tr_p2) \
    template <class tr_p0##_type, class tr_p1##_type, class tr_p2##_type> class name##ActionP3 { \
    public: \
        explicit name##ActionP3(tr_p0##_type gmock_p0, tr_p1##_type gmock_p1, tr_p2##_type gmock_p2) : tr_p0(std::move(gmock_p0)), tr_p1(std::move(gmock_p1)), tr_p2(std::move(gmock_p2)) {} \
        TR_GMOCK_ACTION_CONVERSION \
        template <TR_GMOCK_ACTION_TEMPLATE_PARAMETERS> \
        return_type gmock_PerformImpl(TR_GMOCK_ACTION_PARAMETERS) const; \
        tr_p0##_type tr_p0; tr_p1##_type tr_p1; tr_p2##_type tr_p2; \
    }; \
    template <class tr_p0##_type, class tr_p1##_type, class tr_p2##_type> inline name##ActionP3<tr_p0##_type, tr_p1##_type, tr_p2##_type> name(tr_p0##_type gmock_p0, tr_p1##_type gmock_p1, tr_p2##_type gmock_p2) { \
        return name##ActionP3<tr_p0##_type, tr_p1##_type, tr_p2##_type>(std::move(gmock_p0), std::move(gmock_p1), std::move(gmock_p2)); \
    } \
    template <class tr_p0##_type, class tr_p1##_type, class tr_p2##_type> \
    template <TR_GMOCK_ACTION_TEMPLATE_PARAMETERS> \
    return_type name##ActionP3<tr_p0##_type, tr_p1##_type, tr_p2##_type>::gmock_PerformImpl(TR_GMOCK_ACTION_PARAMETERS) const

// The preprocessor cannot loop, so the parameter list is written out in parallel: in the class
// header, constructor, initialisers, members, factory, forwarding call and the final definition.
// Adding or reordering a parameter means changing all of them alike, since the angle-bracket lists
// are matched by position.
#define ACTION_P4(name, tr_p0, tr_p1, tr_p2, tr_p3) \
    template <class tr_p0##_type, class tr_p1##_type, class tr_p2##_type, class tr_p3##_type> class name##ActionP4 { \
    public: \
        explicit name##ActionP4(tr_p0##_type gmock_p0, tr_p1##_type gmock_p1, tr_p2##_type gmock_p2, tr_p3##_type gmock_p3) : tr_p0(std::move(gmock_p0)), tr_p1(std::move(gmock_p1)), tr_p2(std::move(gmock_p2)), tr_p3(std::move(gmock_p3)) {} \
        TR_GMOCK_ACTION_CONVERSION \
        template <TR_GMOCK_ACTION_TEMPLATE_PARAMETERS> \
        return_type gmock_PerformImpl(TR_GMOCK_ACTION_PARAMETERS) const; \
        tr_p0##_type tr_p0; tr_p1##_type tr_p1; tr_p2##_type tr_p2; tr_p3##_type tr_p3; \
    }; \
    template <class tr_p0##_type, class tr_p1##_type, class tr_p2##_type, class tr_p3##_type> inline name##ActionP4<tr_p0##_type, tr_p1##_type, tr_p2##_type, tr_p3##_type> name(tr_p0##_type gmock_p0, tr_p1##_type gmock_p1, tr_p2##_type gmock_p2, tr_p3##_type gmock_p3) { \
        return name##ActionP4<tr_p0##_type, tr_p1##_type, tr_p2##_type, tr_p3##_type>(std::move(gmock_p0), std::move(gmock_p1), std::move(gmock_p2), std::move(gmock_p3)); \
    } \
    template <class tr_p0##_type, class tr_p1##_type, class tr_p2##_type, class tr_p3##_type> \
    template <TR_GMOCK_ACTION_TEMPLATE_PARAMETERS> \
    return_type name##ActionP4<tr_p0##_type, tr_p1##_type, tr_p2##_type, tr_p3##_type>::gmock_PerformImpl(TR_GMOCK_ACTION_PARAMETERS) const

// In the body the stored parameters are const, because the member function is. A body that needs
// to alter one can make a local copy through its type name, as in `p0_type left = p0;`, and the
// next call starts again from the stored value.
#define ACTION_P5(name, tr_p0, tr_p1, tr_p2, tr_p3, tr_p4) \
    template <class tr_p0##_type, class tr_p1##_type, class tr_p2##_type, class tr_p3##_type, class tr_p4##_type> class name##ActionP5 { \
    public: \
        explicit name##ActionP5(tr_p0##_type gmock_p0, tr_p1##_type gmock_p1, tr_p2##_type gmock_p2, tr_p3##_type gmock_p3, tr_p4##_type gmock_p4) : tr_p0(std::move(gmock_p0)), tr_p1(std::move(gmock_p1)), tr_p2(std::move(gmock_p2)), tr_p3(std::move(gmock_p3)), tr_p4(std::move(gmock_p4)) {} \
        TR_GMOCK_ACTION_CONVERSION \
        template <TR_GMOCK_ACTION_TEMPLATE_PARAMETERS> \
        return_type gmock_PerformImpl(TR_GMOCK_ACTION_PARAMETERS) const; \
        tr_p0##_type tr_p0; tr_p1##_type tr_p1; tr_p2##_type tr_p2; tr_p3##_type tr_p3; tr_p4##_type tr_p4; \
    }; \
    template <class tr_p0##_type, class tr_p1##_type, class tr_p2##_type, class tr_p3##_type, class tr_p4##_type> inline name##ActionP5<tr_p0##_type, tr_p1##_type, tr_p2##_type, tr_p3##_type, tr_p4##_type> name(tr_p0##_type gmock_p0, tr_p1##_type gmock_p1, tr_p2##_type gmock_p2, tr_p3##_type gmock_p3, tr_p4##_type gmock_p4) { \
        return name##ActionP5<tr_p0##_type, tr_p1##_type, tr_p2##_type, tr_p3##_type, tr_p4##_type>(std::move(gmock_p0), std::move(gmock_p1), std::move(gmock_p2), std::move(gmock_p3), std::move(gmock_p4)); \
    } \
    template <class tr_p0##_type, class tr_p1##_type, class tr_p2##_type, class tr_p3##_type, class tr_p4##_type> \
    template <TR_GMOCK_ACTION_TEMPLATE_PARAMETERS> \
    return_type name##ActionP5<tr_p0##_type, tr_p1##_type, tr_p2##_type, tr_p3##_type, tr_p4##_type>::gmock_PerformImpl(TR_GMOCK_ACTION_PARAMETERS) const

// The number of stored parameters has nothing to do with the mocked function's arguments. An
// action with six parameters still gets arg0 to arg9 and `args` as usual, and fits a function that
// takes no arguments as long as its body uses none of them.
#define ACTION_P6(name, tr_p0, tr_p1, tr_p2, tr_p3, tr_p4, tr_p5) \
    template <class tr_p0##_type, class tr_p1##_type, class tr_p2##_type, class tr_p3##_type, class tr_p4##_type, class tr_p5##_type> class name##ActionP6 { \
    public: \
        explicit name##ActionP6(tr_p0##_type gmock_p0, tr_p1##_type gmock_p1, tr_p2##_type gmock_p2, tr_p3##_type gmock_p3, tr_p4##_type gmock_p4, tr_p5##_type gmock_p5) : tr_p0(std::move(gmock_p0)), tr_p1(std::move(gmock_p1)), tr_p2(std::move(gmock_p2)), tr_p3(std::move(gmock_p3)), tr_p4(std::move(gmock_p4)), tr_p5(std::move(gmock_p5)) {} \
        TR_GMOCK_ACTION_CONVERSION \
        template <TR_GMOCK_ACTION_TEMPLATE_PARAMETERS> \
        return_type gmock_PerformImpl(TR_GMOCK_ACTION_PARAMETERS) const; \
        tr_p0##_type tr_p0; tr_p1##_type tr_p1; tr_p2##_type tr_p2; tr_p3##_type tr_p3; tr_p4##_type tr_p4; tr_p5##_type tr_p5; \
    }; \
    template <class tr_p0##_type, class tr_p1##_type, class tr_p2##_type, class tr_p3##_type, class tr_p4##_type, class tr_p5##_type> inline name##ActionP6<tr_p0##_type, tr_p1##_type, tr_p2##_type, tr_p3##_type, tr_p4##_type, tr_p5##_type> name(tr_p0##_type gmock_p0, tr_p1##_type gmock_p1, tr_p2##_type gmock_p2, tr_p3##_type gmock_p3, tr_p4##_type gmock_p4, tr_p5##_type gmock_p5) { \
        return name##ActionP6<tr_p0##_type, tr_p1##_type, tr_p2##_type, tr_p3##_type, tr_p4##_type, tr_p5##_type>(std::move(gmock_p0), std::move(gmock_p1), std::move(gmock_p2), std::move(gmock_p3), std::move(gmock_p4), std::move(gmock_p5)); \
    } \
    template <class tr_p0##_type, class tr_p1##_type, class tr_p2##_type, class tr_p3##_type, class tr_p4##_type, class tr_p5##_type> \
    template <TR_GMOCK_ACTION_TEMPLATE_PARAMETERS> \
    return_type name##ActionP6<tr_p0##_type, tr_p1##_type, tr_p2##_type, tr_p3##_type, tr_p4##_type, tr_p5##_type>::gmock_PerformImpl(TR_GMOCK_ACTION_PARAMETERS) const

// Exactly seven names must follow the action's name, and only names: their types come from the
// factory call. The body stands outside the macro's parentheses, so commas in it, as in
// std::pair<int, int>, do not disturb the argument count.
#define ACTION_P7(name, tr_p0, tr_p1, tr_p2, tr_p3, tr_p4, tr_p5, tr_p6) \
    template <class tr_p0##_type, class tr_p1##_type, class tr_p2##_type, class tr_p3##_type, class tr_p4##_type, class tr_p5##_type, class tr_p6##_type> class name##ActionP7 { \
    public: \
        explicit name##ActionP7(tr_p0##_type gmock_p0, tr_p1##_type gmock_p1, tr_p2##_type gmock_p2, tr_p3##_type gmock_p3, tr_p4##_type gmock_p4, tr_p5##_type gmock_p5, tr_p6##_type gmock_p6) : tr_p0(std::move(gmock_p0)), tr_p1(std::move(gmock_p1)), tr_p2(std::move(gmock_p2)), tr_p3(std::move(gmock_p3)), tr_p4(std::move(gmock_p4)), tr_p5(std::move(gmock_p5)), tr_p6(std::move(gmock_p6)) {} \
        TR_GMOCK_ACTION_CONVERSION \
        template <TR_GMOCK_ACTION_TEMPLATE_PARAMETERS> \
        return_type gmock_PerformImpl(TR_GMOCK_ACTION_PARAMETERS) const; \
        tr_p0##_type tr_p0; tr_p1##_type tr_p1; tr_p2##_type tr_p2; tr_p3##_type tr_p3; tr_p4##_type tr_p4; tr_p5##_type tr_p5; tr_p6##_type tr_p6; \
    }; \
    template <class tr_p0##_type, class tr_p1##_type, class tr_p2##_type, class tr_p3##_type, class tr_p4##_type, class tr_p5##_type, class tr_p6##_type> inline name##ActionP7<tr_p0##_type, tr_p1##_type, tr_p2##_type, tr_p3##_type, tr_p4##_type, tr_p5##_type, tr_p6##_type> name(tr_p0##_type gmock_p0, tr_p1##_type gmock_p1, tr_p2##_type gmock_p2, tr_p3##_type gmock_p3, tr_p4##_type gmock_p4, tr_p5##_type gmock_p5, tr_p6##_type gmock_p6) { \
        return name##ActionP7<tr_p0##_type, tr_p1##_type, tr_p2##_type, tr_p3##_type, tr_p4##_type, tr_p5##_type, tr_p6##_type>(std::move(gmock_p0), std::move(gmock_p1), std::move(gmock_p2), std::move(gmock_p3), std::move(gmock_p4), std::move(gmock_p5), std::move(gmock_p6)); \
    } \
    template <class tr_p0##_type, class tr_p1##_type, class tr_p2##_type, class tr_p3##_type, class tr_p4##_type, class tr_p5##_type, class tr_p6##_type> \
    template <TR_GMOCK_ACTION_TEMPLATE_PARAMETERS> \
    return_type name##ActionP7<tr_p0##_type, tr_p1##_type, tr_p2##_type, tr_p3##_type, tr_p4##_type, tr_p5##_type, tr_p6##_type>::gmock_PerformImpl(TR_GMOCK_ACTION_PARAMETERS) const

// Each conversion to an Action takes its own copy of the eight values. State that has to be shared
// between expectations, or seen by the test afterwards, must therefore be passed as a pointer or a
// similar handle, whose copies all refer to one object.
#define ACTION_P8(name, tr_p0, tr_p1, tr_p2, tr_p3, tr_p4, tr_p5, tr_p6, tr_p7) \
    template <class tr_p0##_type, class tr_p1##_type, class tr_p2##_type, class tr_p3##_type, class tr_p4##_type, class tr_p5##_type, class tr_p6##_type, class tr_p7##_type> class name##ActionP8 { \
    public: \
        explicit name##ActionP8(tr_p0##_type gmock_p0, tr_p1##_type gmock_p1, tr_p2##_type gmock_p2, tr_p3##_type gmock_p3, tr_p4##_type gmock_p4, tr_p5##_type gmock_p5, tr_p6##_type gmock_p6, tr_p7##_type gmock_p7) : tr_p0(std::move(gmock_p0)), tr_p1(std::move(gmock_p1)), tr_p2(std::move(gmock_p2)), tr_p3(std::move(gmock_p3)), tr_p4(std::move(gmock_p4)), tr_p5(std::move(gmock_p5)), tr_p6(std::move(gmock_p6)), tr_p7(std::move(gmock_p7)) {} \
        TR_GMOCK_ACTION_CONVERSION \
        template <TR_GMOCK_ACTION_TEMPLATE_PARAMETERS> \
        return_type gmock_PerformImpl(TR_GMOCK_ACTION_PARAMETERS) const; \
        tr_p0##_type tr_p0; tr_p1##_type tr_p1; tr_p2##_type tr_p2; tr_p3##_type tr_p3; tr_p4##_type tr_p4; tr_p5##_type tr_p5; tr_p6##_type tr_p6; tr_p7##_type tr_p7; \
    }; \
    template <class tr_p0##_type, class tr_p1##_type, class tr_p2##_type, class tr_p3##_type, class tr_p4##_type, class tr_p5##_type, class tr_p6##_type, class tr_p7##_type> inline name##ActionP8<tr_p0##_type, tr_p1##_type, tr_p2##_type, tr_p3##_type, tr_p4##_type, tr_p5##_type, tr_p6##_type, tr_p7##_type> name(tr_p0##_type gmock_p0, tr_p1##_type gmock_p1, tr_p2##_type gmock_p2, tr_p3##_type gmock_p3, tr_p4##_type gmock_p4, tr_p5##_type gmock_p5, tr_p6##_type gmock_p6, tr_p7##_type gmock_p7) { \
        return name##ActionP8<tr_p0##_type, tr_p1##_type, tr_p2##_type, tr_p3##_type, tr_p4##_type, tr_p5##_type, tr_p6##_type, tr_p7##_type>(std::move(gmock_p0), std::move(gmock_p1), std::move(gmock_p2), std::move(gmock_p3), std::move(gmock_p4), std::move(gmock_p5), std::move(gmock_p6), std::move(gmock_p7)); \
    } \
    template <class tr_p0##_type, class tr_p1##_type, class tr_p2##_type, class tr_p3##_type, class tr_p4##_type, class tr_p5##_type, class tr_p6##_type, class tr_p7##_type> \
    template <TR_GMOCK_ACTION_TEMPLATE_PARAMETERS> \
    return_type name##ActionP8<tr_p0##_type, tr_p1##_type, tr_p2##_type, tr_p3##_type, tr_p4##_type, tr_p5##_type, tr_p6##_type, tr_p7##_type>::gmock_PerformImpl(TR_GMOCK_ACTION_PARAMETERS) const

// By-value deduction turns a string literal or an array into a pointer, so only the address is
// stored. The data behind it has to live as long as any Action made from this object may still be
// called.
#define ACTION_P9(name, tr_p0, tr_p1, tr_p2, tr_p3, tr_p4, tr_p5, tr_p6, tr_p7, tr_p8) \
    template <class tr_p0##_type, class tr_p1##_type, class tr_p2##_type, class tr_p3##_type, class tr_p4##_type, class tr_p5##_type, class tr_p6##_type, class tr_p7##_type, class tr_p8##_type> class name##ActionP9 { \
    public: \
        explicit name##ActionP9(tr_p0##_type gmock_p0, tr_p1##_type gmock_p1, tr_p2##_type gmock_p2, tr_p3##_type gmock_p3, tr_p4##_type gmock_p4, tr_p5##_type gmock_p5, tr_p6##_type gmock_p6, tr_p7##_type gmock_p7, tr_p8##_type gmock_p8) : tr_p0(std::move(gmock_p0)), tr_p1(std::move(gmock_p1)), tr_p2(std::move(gmock_p2)), tr_p3(std::move(gmock_p3)), tr_p4(std::move(gmock_p4)), tr_p5(std::move(gmock_p5)), tr_p6(std::move(gmock_p6)), tr_p7(std::move(gmock_p7)), tr_p8(std::move(gmock_p8)) {} \
        TR_GMOCK_ACTION_CONVERSION \
        template <TR_GMOCK_ACTION_TEMPLATE_PARAMETERS> \
        return_type gmock_PerformImpl(TR_GMOCK_ACTION_PARAMETERS) const; \
        tr_p0##_type tr_p0; tr_p1##_type tr_p1; tr_p2##_type tr_p2; tr_p3##_type tr_p3; tr_p4##_type tr_p4; tr_p5##_type tr_p5; tr_p6##_type tr_p6; tr_p7##_type tr_p7; tr_p8##_type tr_p8; \
    }; \
    template <class tr_p0##_type, class tr_p1##_type, class tr_p2##_type, class tr_p3##_type, class tr_p4##_type, class tr_p5##_type, class tr_p6##_type, class tr_p7##_type, class tr_p8##_type> inline name##ActionP9<tr_p0##_type, tr_p1##_type, tr_p2##_type, tr_p3##_type, tr_p4##_type, tr_p5##_type, tr_p6##_type, tr_p7##_type, tr_p8##_type> name(tr_p0##_type gmock_p0, tr_p1##_type gmock_p1, tr_p2##_type gmock_p2, tr_p3##_type gmock_p3, tr_p4##_type gmock_p4, tr_p5##_type gmock_p5, tr_p6##_type gmock_p6, tr_p7##_type gmock_p7, tr_p8##_type gmock_p8) { \
        return name##ActionP9<tr_p0##_type, tr_p1##_type, tr_p2##_type, tr_p3##_type, tr_p4##_type, tr_p5##_type, tr_p6##_type, tr_p7##_type, tr_p8##_type>(std::move(gmock_p0), std::move(gmock_p1), std::move(gmock_p2), std::move(gmock_p3), std::move(gmock_p4), std::move(gmock_p5), std::move(gmock_p6), std::move(gmock_p7), std::move(gmock_p8)); \
    } \
    template <class tr_p0##_type, class tr_p1##_type, class tr_p2##_type, class tr_p3##_type, class tr_p4##_type, class tr_p5##_type, class tr_p6##_type, class tr_p7##_type, class tr_p8##_type> \
    template <TR_GMOCK_ACTION_TEMPLATE_PARAMETERS> \
    return_type name##ActionP9<tr_p0##_type, tr_p1##_type, tr_p2##_type, tr_p3##_type, tr_p4##_type, tr_p5##_type, tr_p6##_type, tr_p7##_type, tr_p8##_type>::gmock_PerformImpl(TR_GMOCK_ACTION_PARAMETERS) const

// The largest form; an action that needs more values can take a struct holding them. As in the
// smaller forms, the names must differ from each other and must not be `args` or arg0 to arg9: a
// parameter called arg0 would make the class's arg0_type clash with the member template's
// parameter of the same name.
#define ACTION_P10(name, tr_p0, tr_p1, tr_p2, tr_p3, tr_p4, tr_p5, tr_p6, tr_p7, tr_p8, tr_p9) \
    template <class tr_p0##_type, class tr_p1##_type, class tr_p2##_type, class tr_p3##_type, class tr_p4##_type, class tr_p5##_type, class tr_p6##_type, class tr_p7##_type, class tr_p8##_type, class tr_p9##_type> class name##ActionP10 { \
    public: \
        explicit name##ActionP10(tr_p0##_type gmock_p0, tr_p1##_type gmock_p1, tr_p2##_type gmock_p2, tr_p3##_type gmock_p3, tr_p4##_type gmock_p4, tr_p5##_type gmock_p5, tr_p6##_type gmock_p6, tr_p7##_type gmock_p7, tr_p8##_type gmock_p8, tr_p9##_type gmock_p9) : tr_p0(std::move(gmock_p0)), tr_p1(std::move(gmock_p1)), tr_p2(std::move(gmock_p2)), tr_p3(std::move(gmock_p3)), tr_p4(std::move(gmock_p4)), tr_p5(std::move(gmock_p5)), tr_p6(std::move(gmock_p6)), tr_p7(std::move(gmock_p7)), tr_p8(std::move(gmock_p8)), tr_p9(std::move(gmock_p9)) {} \
        TR_GMOCK_ACTION_CONVERSION \
        template <TR_GMOCK_ACTION_TEMPLATE_PARAMETERS> \
        return_type gmock_PerformImpl(TR_GMOCK_ACTION_PARAMETERS) const; \
        tr_p0##_type tr_p0; tr_p1##_type tr_p1; tr_p2##_type tr_p2; tr_p3##_type tr_p3; tr_p4##_type tr_p4; tr_p5##_type tr_p5; tr_p6##_type tr_p6; tr_p7##_type tr_p7; tr_p8##_type tr_p8; tr_p9##_type tr_p9; \
    }; \
    template <class tr_p0##_type, class tr_p1##_type, class tr_p2##_type, class tr_p3##_type, class tr_p4##_type, class tr_p5##_type, class tr_p6##_type, class tr_p7##_type, class tr_p8##_type, class tr_p9##_type> inline name##ActionP10<tr_p0##_type, tr_p1##_type, tr_p2##_type, tr_p3##_type, tr_p4##_type, tr_p5##_type, tr_p6##_type, tr_p7##_type, tr_p8##_type, tr_p9##_type> name(tr_p0##_type gmock_p0, tr_p1##_type gmock_p1, tr_p2##_type gmock_p2, tr_p3##_type gmock_p3, tr_p4##_type gmock_p4, tr_p5##_type gmock_p5, tr_p6##_type gmock_p6, tr_p7##_type gmock_p7, tr_p8##_type gmock_p8, tr_p9##_type gmock_p9) { \
        return name##ActionP10<tr_p0##_type, tr_p1##_type, tr_p2##_type, tr_p3##_type, tr_p4##_type, tr_p5##_type, tr_p6##_type, tr_p7##_type, tr_p8##_type, tr_p9##_type>(std::move(gmock_p0), std::move(gmock_p1), std::move(gmock_p2), std::move(gmock_p3), std::move(gmock_p4), std::move(gmock_p5), std::move(gmock_p6), std::move(gmock_p7), std::move(gmock_p8), std::move(gmock_p9)); \
    } \
    template <class tr_p0##_type, class tr_p1##_type, class tr_p2##_type, class tr_p3##_type, class tr_p4##_type, class tr_p5##_type, class tr_p6##_type, class tr_p7##_type, class tr_p8##_type, class tr_p9##_type> \
    template <TR_GMOCK_ACTION_TEMPLATE_PARAMETERS> \
    return_type name##ActionP10<tr_p0##_type, tr_p1##_type, tr_p2##_type, tr_p3##_type, tr_p4##_type, tr_p5##_type, tr_p6##_type, tr_p7##_type, tr_p8##_type, tr_p9##_type>::gmock_PerformImpl(TR_GMOCK_ACTION_PARAMETERS) const

// clang-format on
