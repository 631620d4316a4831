/*
 * Expands one mock declaration into class members: the mocked method, two gmock_Name overloads and
 * the mocker they share. MOCK_METHOD picks a form by its argument count, splits the specifiers
 * into five groups, builds a function type and hands all of it to TR_GMOCK_METHOD_IMPL; the
 * numbered macros get there through TR_GMOCK_LEGACY with a fixed parameter count. A call to the
 * mock sets owner and name on the mocker and then invokes it. ON_CALL and EXPECT_CALL register the
 * owner and then ask the mocker for a MockSpec.
 */
#pragma once

// MOCK_METHOD(Result, Name, (Arguments...), (Specifiers...)) and the older MOCK_METHODn and
// MOCK_CONST_METHODn: each declares the mocked method, the gmock_Name method that ON_CALL and
// EXPECT_CALL go through (with matchers, or without for "any arguments"), and the
// FunctionMocker behind both.
//
// Specifiers: const, override, final, noexcept, ref(&), ref(&&), Calltype(convention).
// A type with a comma in it (a result or an argument) goes in parentheses: (std::map<K, V>).

#include "test_runner/gmock/function_mocker.hpp"
#include "test_runner/gmock/preprocessor.hpp"

// clang-format off

// Each specifier becomes a tuple of (cv, ref, noexcept, virt-specifier, calling convention).
#define TR_GMOCK_SPEC_const (const, , , , )
// Each tuple has exactly four commas, blanks included, because the TR_GMOCK_SPEC_PART_ pickers
// select by position. override and final share the fourth position, so they end up in the same
// place after the parameter list.
#define TR_GMOCK_SPEC_override ( , , , override, )
#define TR_GMOCK_SPEC_final ( , , , final, )
#define TR_GMOCK_SPEC_noexcept ( , , noexcept, , )
// Pasting TR_GMOCK_SPEC_ onto ref(&&) joins only the token ref; the result TR_GMOCK_SPEC_ref(&&)
// is then an ordinary macro call that puts && in the second position.
#define TR_GMOCK_SPEC_ref(qualifier) ( , qualifier, , , )
// The convention takes the fifth position and is written between the result type and the method
// name.
#define TR_GMOCK_SPEC_Calltype(convention) ( , , , , convention)
// The pickers are numbered from 0 in tuple order: cv, ref, noexcept, virt-specifier, calling
// convention. TR_GMOCK_METHOD_SPECS relies on these numbers.
#define TR_GMOCK_SPEC_PART_0(a, b, c, d, e) a
#define TR_GMOCK_SPEC_PART_1(a, b, c, d, e) b
#define TR_GMOCK_SPEC_PART_2(a, b, c, d, e) c
#define TR_GMOCK_SPEC_PART_3(a, b, c, d, e) d
#define TR_GMOCK_SPEC_PART_4(a, b, c, d, e) e
// args is already a parenthesised tuple, so writing it after m forms the call. Both are expanded
// before the rescan, so the picker sees five separate arguments rather than one unexpanded name.
#define TR_GMOCK_APPLY(m, args) m args
// Picks one part of one specifier. For part 3 and override this becomes TR_GMOCK_SPEC_PART_3( , ,
// , override, ), which gives override; part 0 of the same specifier gives nothing. An unknown
// specifier stays behind as an undefined TR_GMOCK_SPEC_ name and fails to compile.
#define TR_GMOCK_SPEC_PART(part, index, spec) \
    TR_GMOCK_APPLY(TR_GMOCK_PP_CAT(TR_GMOCK_SPEC_PART_, part), TR_GMOCK_PP_CAT(TR_GMOCK_SPEC_, spec))
// Goes through the whole specifier list for one part. With (const, override), part 0 yields const
// and part 3 yields override, so the order in which the user writes the two does not matter.
#define TR_GMOCK_SPECS_PART(part, specs) \
    TR_GMOCK_PP_SEQ(TR_GMOCK_PP_COUNT(TR_GMOCK_PP_STRIP specs), TR_GMOCK_SPEC_PART, part, TR_GMOCK_PP_STRIP specs)

// Removes the parentheses that protect a type with a comma, so (std::map<K, V>) becomes
// std::map<K, V>. Types without parentheses are written as they are.
#define TR_GMOCK_ARGUMENT_TYPE(data, index, type) TR_GMOCK_PP_UNPAREN(type)
// Builds a function type from the two lists: int and (bool, char) become int(bool, char). The ~
// only fills the data slot, which TR_GMOCK_ARGUMENT_TYPE ignores.
#define TR_GMOCK_SIGNATURE(result, args) \
    TR_GMOCK_PP_UNPAREN(result)(TR_GMOCK_PP_LIST(TR_GMOCK_PP_COUNT(TR_GMOCK_PP_STRIP args), TR_GMOCK_ARGUMENT_TYPE, ~, TR_GMOCK_PP_STRIP args))

// Reads a parameter type back from the function type by index, so a type with commas need not
// travel through further macros on its own. The typename and template keywords are needed when the
// signature depends on a template parameter of the mock class, and are also accepted elsewhere.
#define TR_GMOCK_ARG(signature, i) typename ::testing::internal::Function<TR_GMOCK_PP_STRIP signature>::template Arg<i>::type
// The parameter name is tr_gmock_a plus the index. The forwarding and matcher macros rebuild the
// same name, so they have to change together.
#define TR_GMOCK_PARAMETER(signature, i) TR_GMOCK_ARG(signature, i) tr_gmock_a##i
// Forwards with the declared type: a by-value parameter is moved into the mocker call, which lets
// move-only arguments through, while an lvalue reference stays an lvalue.
#define TR_GMOCK_FORWARD_ARG(signature, i) ::std::forward<TR_GMOCK_ARG(signature, i)>(tr_gmock_a##i)
#define TR_GMOCK_MATCHER_PARAMETER(signature, i) const ::testing::Matcher<TR_GMOCK_ARG(signature, i)>& tr_gmock_a##i
#define TR_GMOCK_MATCHER_ARGUMENT(signature, i) tr_gmock_a##i
// A<T>() accepts any value of the parameter type. The overload without matchers passes one per
// parameter to the overload that takes matchers.
#define TR_GMOCK_ANY_MATCHER(signature, i) ::testing::A<TR_GMOCK_ARG(signature, i)>()

#define TR_GMOCK_MOCKER(name, line) TR_GMOCK_PP_CAT(TR_GMOCK_PP_CAT(tr_gmock_mocker_, name), line)

// signature is parenthesised: (R(A, B)).
#define TR_GMOCK_METHOD_IMPL(n, name, signature, cv, ref, noexcept_spec, virt, calltype, line)       \
    typename ::testing::internal::Function<TR_GMOCK_PP_STRIP signature>::Result calltype name(     \
        TR_GMOCK_PP_REPEAT(n, TR_GMOCK_PARAMETER, signature)) cv ref noexcept_spec virt {            \
        TR_GMOCK_MOCKER(name, line).SetOwnerAndName(this, #name, __FILE__, line);                    \
        return TR_GMOCK_MOCKER(name, line).Invoke(TR_GMOCK_PP_REPEAT(n, TR_GMOCK_FORWARD_ARG, signature)); \
    }                                                                                               \
    ::testing::MockSpec<TR_GMOCK_PP_STRIP signature> gmock_##name(                                \
        TR_GMOCK_PP_REPEAT(n, TR_GMOCK_MATCHER_PARAMETER, signature)) cv ref {                      \
        TR_GMOCK_MOCKER(name, line).RegisterOwner(this);                                            \
        return TR_GMOCK_MOCKER(name, line).With(TR_GMOCK_PP_REPEAT(n, TR_GMOCK_MATCHER_ARGUMENT, signature)); \
    }                                                                                               \
    ::testing::MockSpec<TR_GMOCK_PP_STRIP signature> gmock_##name(                                \
        const ::testing::internal::WithoutMatchers&,                                                \
        cv ::testing::internal::Function<TR_GMOCK_PP_STRIP signature>*) const ref noexcept_spec { \
        return ::testing::internal::ThisRefAdjuster<cv int ref>::Adjust(*this).gmock_##name(       \
            TR_GMOCK_PP_REPEAT(n, TR_GMOCK_ANY_MATCHER, signature));                                \
    }                                                                                               \
    mutable ::testing::FunctionMocker<TR_GMOCK_PP_STRIP signature> TR_GMOCK_MOCKER(name, line)

// Derives the parameter count from the argument list and wraps the signature in parentheses, so
// that its commas do not split it into several macro arguments. Parts 0 to 4 must follow the
// parameter order of TR_GMOCK_METHOD_IMPL. __LINE__ is passed once, so all members of one
// expansion agree on the mocker's name. That mocker is mutable, which lets const methods use it.
#define TR_GMOCK_METHOD_SPECS(result, name, args, specs)                                             \
    TR_GMOCK_METHOD_IMPL(TR_GMOCK_PP_COUNT(TR_GMOCK_PP_STRIP args), name, (TR_GMOCK_SIGNATURE(result, args)),          \
                         TR_GMOCK_SPECS_PART(0, specs), TR_GMOCK_SPECS_PART(1, specs),               \
                         TR_GMOCK_SPECS_PART(2, specs), TR_GMOCK_SPECS_PART(3, specs),               \
                         TR_GMOCK_SPECS_PART(4, specs), __LINE__)

// Without specifiers an empty list is passed, which leaves all five parts blank.
#define TR_GMOCK_METHOD_3(result, name, args) TR_GMOCK_METHOD_SPECS(result, name, args, ())
#define TR_GMOCK_METHOD_4(result, name, args, specs) TR_GMOCK_METHOD_SPECS(result, name, args, specs)
// The argument count is pasted onto TR_GMOCK_METHOD_, so only 3 and 4 lead to a defined macro.
// This is why types with commas need parentheses: MOCK_METHOD(std::map<int, int>, f, ()) counts as
// 4 arguments and takes std::map<int as the result.
#define MOCK_METHOD(...) \
    TR_GMOCK_PP_EXPAND(TR_GMOCK_PP_CAT(TR_GMOCK_METHOD_, TR_GMOCK_PP_NARG(__VA_ARGS__))(__VA_ARGS__))

// The older forms: the signature is a function type, MOCK_METHOD2(Name, int(bool, char)).
#define TR_GMOCK_LEGACY(n, cv, calltype, name, ...) \
    TR_GMOCK_METHOD_IMPL(n, name, (__VA_ARGS__), cv, , , , calltype, __LINE__)
// The signature comes last and is variadic, so a bare comma is put back together: MOCK_METHOD0(f,
// std::map<int, int>()) works without extra parentheses. The count comes from the macro's name,
// not from the signature, and the two must agree. The ref, noexcept and virt-specifier parts are
// blank in all the numbered forms.
#define MOCK_METHOD0(name, ...) TR_GMOCK_LEGACY(0, , , name, __VA_ARGS__)
// The const lands on both the mocked method and its gmock_ method with matchers, so expectations
// can be set through a const reference to the mock.
#define MOCK_CONST_METHOD0(name, ...) TR_GMOCK_LEGACY(0, const, , name, __VA_ARGS__)
// The _T forms expand exactly like the plain ones, since the generated code writes typename in any
// case; both work in class templates.
#define MOCK_METHOD0_T(name, ...) TR_GMOCK_LEGACY(0, , , name, __VA_ARGS__)
#define MOCK_CONST_METHOD0_T(name, ...) TR_GMOCK_LEGACY(0, const, , name, __VA_ARGS__)
// The calling convention comes before the method name in the argument list.
#define MOCK_METHOD0_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(0, , ct, name, __VA_ARGS__)
#define MOCK_CONST_METHOD0_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(0, const, ct, name, __VA_ARGS__)
#define MOCK_METHOD0_T_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(0, , ct, name, __VA_ARGS__)
#define MOCK_CONST_METHOD0_T_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(0, const, ct, name, __VA_ARGS__)
// From here on the same eight variants repeat for each parameter count: const or not, with or
// without _T, with or without a calling convention. Only the count and the const differ in what
// they pass on.
#define MOCK_METHOD1(name, ...) TR_GMOCK_LEGACY(1, , , name, __VA_ARGS__)
#define MOCK_CONST_METHOD1(name, ...) TR_GMOCK_LEGACY(1, const, , name, __VA_ARGS__)
#define MOCK_METHOD1_T(name, ...) TR_GMOCK_LEGACY(1, , , name, __VA_ARGS__)
#define MOCK_CONST_METHOD1_T(name, ...) TR_GMOCK_LEGACY(1, const, , name, __VA_ARGS__)
#define MOCK_METHOD1_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(1, , ct, name, __VA_ARGS__)
#define MOCK_CONST_METHOD1_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(1, const, ct, name, __VA_ARGS__)
#define MOCK_METHOD1_T_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(1, , ct, name, __VA_ARGS__)
#define MOCK_CONST_METHOD1_T_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(1, const, ct, name, __VA_ARGS__)
// MOCK_METHOD2(Name, int(bool, char)) passes count 2 and the signature (int(bool, char)). That
// gives a method int Name with a bool and a char parameter, a gmock_Name taking two matchers, and
// a FunctionMocker<int(bool, char)>. Written with int(bool) instead, it would ask for a second
// parameter type that the signature lacks.
#define MOCK_METHOD2(name, ...) TR_GMOCK_LEGACY(2, , , name, __VA_ARGS__)
#define MOCK_CONST_METHOD2(name, ...) TR_GMOCK_LEGACY(2, const, , name, __VA_ARGS__)
#define MOCK_METHOD2_T(name, ...) TR_GMOCK_LEGACY(2, , , name, __VA_ARGS__)
#define MOCK_CONST_METHOD2_T(name, ...) TR_GMOCK_LEGACY(2, const, , name, __VA_ARGS__)
#define MOCK_METHOD2_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(2, , ct, name, __VA_ARGS__)
#define MOCK_CONST_METHOD2_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(2, const, ct, name, __VA_ARGS__)
#define MOCK_METHOD2_T_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(2, , ct, name, __VA_ARGS__)
#define MOCK_CONST_METHOD2_T_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(2, const, ct, name, __VA_ARGS__)
#define MOCK_METHOD3(name, ...) TR_GMOCK_LEGACY(3, , , name, __VA_ARGS__)
#define MOCK_CONST_METHOD3(name, ...) TR_GMOCK_LEGACY(3, const, , name, __VA_ARGS__)
#define MOCK_METHOD3_T(name, ...) TR_GMOCK_LEGACY(3, , , name, __VA_ARGS__)
#define MOCK_CONST_METHOD3_T(name, ...) TR_GMOCK_LEGACY(3, const, , name, __VA_ARGS__)
#define MOCK_METHOD3_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(3, , ct, name, __VA_ARGS__)
#define MOCK_CONST_METHOD3_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(3, const, ct, name, __VA_ARGS__)
#define MOCK_METHOD3_T_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(3, , ct, name, __VA_ARGS__)
#define MOCK_CONST_METHOD3_T_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(3, const, ct, name, __VA_ARGS__)
#define MOCK_METHOD4(name, ...) TR_GMOCK_LEGACY(4, , , name, __VA_ARGS__)
#define MOCK_CONST_METHOD4(name, ...) TR_GMOCK_LEGACY(4, const, , name, __VA_ARGS__)
#define MOCK_METHOD4_T(name, ...) TR_GMOCK_LEGACY(4, , , name, __VA_ARGS__)
#define MOCK_CONST_METHOD4_T(name, ...) TR_GMOCK_LEGACY(4, const, , name, __VA_ARGS__)
#define MOCK_METHOD4_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(4, , ct, name, __VA_ARGS__)
#define MOCK_CONST_METHOD4_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(4, const, ct, name, __VA_ARGS__)
#define MOCK_METHOD4_T_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(4, , ct, name, __VA_ARGS__)
#define MOCK_CONST_METHOD4_T_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(4, const, ct, name, __VA_ARGS__)
#define MOCK_METHOD5(name, ...) TR_GMOCK_LEGACY(5, , , name, __VA_ARGS__)
#define MOCK_CONST_METHOD5(name, ...) TR_GMOCK_LEGACY(5, const, , name, __VA_ARGS__)
#define MOCK_METHOD5_T(name, ...) TR_GMOCK_LEGACY(5, , , name, __VA_ARGS__)
#define MOCK_CONST_METHOD5_T(name, ...) TR_GMOCK_LEGACY(5, const, , name, __VA_ARGS__)
#define MOCK_METHOD5_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(5, , ct, name, __VA_ARGS__)
#define MOCK_CONST_METHOD5_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(5, const, ct, name, __VA_ARGS__)
#define MOCK_METHOD5_T_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(5, , ct, name, __VA_ARGS__)
#define MOCK_CONST_METHOD5_T_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(5, const, ct, name, __VA_ARGS__)
#define MOCK_METHOD6(name, ...) TR_GMOCK_LEGACY(6, , , name, __VA_ARGS__)
#define MOCK_CONST_METHOD6(name, ...) TR_GMOCK_LEGACY(6, const, , name, __VA_ARGS__)
#define MOCK_METHOD6_T(name, ...) TR_GMOCK_LEGACY(6, , , name, __VA_ARGS__)
#define MOCK_CONST_METHOD6_T(name, ...) TR_GMOCK_LEGACY(6, const, , name, __VA_ARGS__)
#define MOCK_METHOD6_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(6, , ct, name, __VA_ARGS__)
#define MOCK_CONST_METHOD6_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(6, const, ct, name, __VA_ARGS__)
#define MOCK_METHOD6_T_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(6, , ct, name, __VA_ARGS__)
#define MOCK_CONST_METHOD6_T_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(6, const, ct, name, __VA_ARGS__)
#define MOCK_METHOD7(name, ...) TR_GMOCK_LEGACY(7, , , name, __VA_ARGS__)
#define MOCK_CONST_METHOD7(name, ...) TR_GMOCK_LEGACY(7, const, , name, __VA_ARGS__)
#define MOCK_METHOD7_T(name, ...) TR_GMOCK_LEGACY(7, , , name, __VA_ARGS__)
#define MOCK_CONST_METHOD7_T(name, ...) TR_GMOCK_LEGACY(7, const, , name, __VA_ARGS__)
#define MOCK_METHOD7_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(7, , ct, name, __VA_ARGS__)
#define MOCK_CONST_METHOD7_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(7, const, ct, name, __VA_ARGS__)
#define MOCK_METHOD7_T_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(7, , ct, name, __VA_ARGS__)
#define MOCK_CONST_METHOD7_T_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(7, const, ct, name, __VA_ARGS__)
#define MOCK_METHOD8(name, ...) TR_GMOCK_LEGACY(8, , , name, __VA_ARGS__)
#define MOCK_CONST_METHOD8(name, ...) TR_GMOCK_LEGACY(8, const, , name, __VA_ARGS__)
#define MOCK_METHOD8_T(name, ...) TR_GMOCK_LEGACY(8, , , name, __VA_ARGS__)
#define MOCK_CONST_METHOD8_T(name, ...) TR_GMOCK_LEGACY(8, const, , name, __VA_ARGS__)
#define MOCK_METHOD8_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(8, , ct, name, __VA_ARGS__)
#define MOCK_CONST_METHOD8_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(8, const, ct, name, __VA_ARGS__)
#define MOCK_METHOD8_T_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(8, , ct, name, __VA_ARGS__)
#define MOCK_CONST_METHOD8_T_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(8, const, ct, name, __VA_ARGS__)
#define MOCK_METHOD9(name, ...) TR_GMOCK_LEGACY(9, , , name, __VA_ARGS__)
#define MOCK_CONST_METHOD9(name, ...) TR_GMOCK_LEGACY(9, const, , name, __VA_ARGS__)
#define MOCK_METHOD9_T(name, ...) TR_GMOCK_LEGACY(9, , , name, __VA_ARGS__)
#define MOCK_CONST_METHOD9_T(name, ...) TR_GMOCK_LEGACY(9, const, , name, __VA_ARGS__)
#define MOCK_METHOD9_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(9, , ct, name, __VA_ARGS__)
#define MOCK_CONST_METHOD9_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(9, const, ct, name, __VA_ARGS__)
#define MOCK_METHOD9_T_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(9, , ct, name, __VA_ARGS__)
#define MOCK_CONST_METHOD9_T_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(9, const, ct, name, __VA_ARGS__)
// The highest count among the numbered forms. Adding another would also need TR_GMOCK_PP_REPEAT to
// handle that count.
#define MOCK_METHOD10(name, ...) TR_GMOCK_LEGACY(10, , , name, __VA_ARGS__)
#define MOCK_CONST_METHOD10(name, ...) TR_GMOCK_LEGACY(10, const, , name, __VA_ARGS__)
#define MOCK_METHOD10_T(name, ...) TR_GMOCK_LEGACY(10, , , name, __VA_ARGS__)
#define MOCK_CONST_METHOD10_T(name, ...) TR_GMOCK_LEGACY(10, const, , name, __VA_ARGS__)
#define MOCK_METHOD10_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(10, , ct, name, __VA_ARGS__)
#define MOCK_CONST_METHOD10_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(10, const, ct, name, __VA_ARGS__)
#define MOCK_METHOD10_T_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(10, , ct, name, __VA_ARGS__)
#define MOCK_CONST_METHOD10_T_WITH_CALLTYPE(ct, name, ...) TR_GMOCK_LEGACY(10, const, ct, name, __VA_ARGS__)

// clang-format on
