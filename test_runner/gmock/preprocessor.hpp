/*
 * Computes on argument lists during preprocessing with two tricks: a list pushes a fixed table of
 * answers along until the wanted one sits in a known place, and an answer is pasted onto a macro
 * name to choose what expands next. TR_GMOCK_PP_COUNT gives the plain number that
 * TR_GMOCK_PP_LIST, TR_GMOCK_PP_SEQ and TR_GMOCK_PP_REPEAT paste onto their own names; for the
 * first two it has to match the elements passed with it. An element with a bare comma counts as
 * two, so it has to arrive in parentheses and lose them later through TR_GMOCK_PP_UNPAREN.
 */
#pragma once

// The preprocessor pieces MOCK_METHOD is built from: counting a parenthesised list, telling
// an empty list and a parenthesised element apart, and applying a macro to each element with
// its index. Standard C++14 preprocessor only (no __VA_OPT__). Generated for up to 16 elements.

// clang-format off
#define TR_GMOCK_PP_CAT(a, b) TR_GMOCK_PP_CAT_(a, b)
// The paste needs this second level: operands of ## are not expanded, so pasting directly in
// TR_GMOCK_PP_CAT would glue the text of a call such as TR_GMOCK_PP_NARG(a, b) instead of its
// result, 2.
#define TR_GMOCK_PP_CAT_(a, b) a##b
// Passes its arguments through one more scan. A preprocessor that hands __VA_ARGS__ on as a single
// argument splits it into separate ones here.
#define TR_GMOCK_PP_EXPAND(...) __VA_ARGS__
#define TR_GMOCK_PP_EMPTY()
// The contents of a parenthesised list: TR_GMOCK_PP_STRIP (a, b) -> a, b.
#define TR_GMOCK_PP_STRIP(...) __VA_ARGS__

// Removes one pair of parentheses when the argument has them: (a, b) -> a, b; int -> int.
#define TR_GMOCK_PP_UNPAREN(...) TR_GMOCK_PP_UNPAREN_ESC(TR_GMOCK_PP_UNPAREN_ISH __VA_ARGS__)
// Acts as a macro only when a parenthesis follows. For (a, b) it takes the pair away and puts its
// own name in front, giving TR_GMOCK_PP_UNPAREN_ISH a, b, since a name is not expanded again
// inside its own expansion. For int nothing happens and the text stays TR_GMOCK_PP_UNPAREN_ISH
// int. Both forms therefore start with the same token.
#define TR_GMOCK_PP_UNPAREN_ISH(...) TR_GMOCK_PP_UNPAREN_ISH __VA_ARGS__
// Lets the argument expand before the next macro pastes onto it, as an operand of ## would be
// taken unexpanded.
#define TR_GMOCK_PP_UNPAREN_ESC(...) TR_GMOCK_PP_UNPAREN_ESC_(__VA_ARGS__)
// The paste touches the first token alone and turns the marker name into the name of the empty
// macro below, so the marker disappears and a, b or int is left.
#define TR_GMOCK_PP_UNPAREN_ESC_(...) TR_GMOCK_PP_UNPAREN_VAN##__VA_ARGS__
#define TR_GMOCK_PP_UNPAREN_VANTR_GMOCK_PP_UNPAREN_ISH

// Yields its 18th argument. With a, b, c in TR_GMOCK_PP_NARG the elements take places 1 to 3, 17
// takes place 4, and so 3 lands in place 18. From 18 elements on, an element comes out instead of
// a number, so 17 is the most that can be counted. The ~ that ends the callers' tables gives the
// ... its argument, which C++14 demands even for a list of one.
#define TR_GMOCK_PP_ARG_N(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, n, ...) n
// The number of elements, 1 for an empty list (see TR_GMOCK_PP_COUNT).
#define TR_GMOCK_PP_NARG(...) TR_GMOCK_PP_EXPAND(TR_GMOCK_PP_ARG_N(__VA_ARGS__, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, ~))
// The same shift over another table: a single element brings the 0 to place 18, 2 to 17 elements
// bring a 1. An empty list counts as one element and gives 0.
#define TR_GMOCK_PP_HAS_COMMA(...) TR_GMOCK_PP_EXPAND(TR_GMOCK_PP_ARG_N(__VA_ARGS__, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, ~))
// For (a) the probe leaves a comma and the answer is 1; for int it is not called and the answer is
// 0. Two or more elements have commas of their own and also give 1, so the answer speaks of a
// parenthesis only when there is one element.
#define TR_GMOCK_PP_IS_PAREN(...) TR_GMOCK_PP_HAS_COMMA(TR_GMOCK_PP_IS_PAREN_PROBE __VA_ARGS__)
#define TR_GMOCK_PP_IS_PAREN_PROBE(...) ,
// Written before the list, with an added () after it: when nothing stands between, the two meet
// and become a comma. A parenthesised element sets it off as well, which is why
// TR_GMOCK_PP_IS_EMPTY also asks TR_GMOCK_PP_IS_PAREN.
#define TR_GMOCK_PP_EMPTY_PROBE(...) ,
// Reduces a count to one digit, so that TR_GMOCK_PP_IS_EMPTY can paste its three answers into a
// three-digit key. The table runs to 17, the largest number TR_GMOCK_PP_NARG gives.
#define TR_GMOCK_PP_IS_ONE_1 1
#define TR_GMOCK_PP_IS_ONE_2 0
#define TR_GMOCK_PP_IS_ONE_3 0
#define TR_GMOCK_PP_IS_ONE_4 0
#define TR_GMOCK_PP_IS_ONE_5 0
#define TR_GMOCK_PP_IS_ONE_6 0
#define TR_GMOCK_PP_IS_ONE_7 0
#define TR_GMOCK_PP_IS_ONE_8 0
#define TR_GMOCK_PP_IS_ONE_9 0
#define TR_GMOCK_PP_IS_ONE_10 0
#define TR_GMOCK_PP_IS_ONE_11 0
#define TR_GMOCK_PP_IS_ONE_12 0
#define TR_GMOCK_PP_IS_ONE_13 0
#define TR_GMOCK_PP_IS_ONE_14 0
#define TR_GMOCK_PP_IS_ONE_15 0
#define TR_GMOCK_PP_IS_ONE_16 0
#define TR_GMOCK_PP_IS_ONE_17 0
// Empty when there is one element, it has no parentheses and nothing stands before the probe's ().
#define TR_GMOCK_PP_IS_EMPTY(...) TR_GMOCK_PP_CAT(TR_GMOCK_PP_EMPTY_CASE_, TR_GMOCK_PP_CAT(TR_GMOCK_PP_CAT(TR_GMOCK_PP_CAT(TR_GMOCK_PP_IS_ONE_, TR_GMOCK_PP_NARG(__VA_ARGS__)), TR_GMOCK_PP_IS_PAREN(__VA_ARGS__)), TR_GMOCK_PP_HAS_COMMA(TR_GMOCK_PP_EMPTY_PROBE __VA_ARGS__ ())))
// The digits tell, in order, whether there is one element, whether a parenthesis was seen and
// whether the empty probe left a comma. int gives 100, (a) gives 111, and a, b gives 011 because
// its own comma satisfies both probes.
#define TR_GMOCK_PP_EMPTY_CASE_000 0
#define TR_GMOCK_PP_EMPTY_CASE_001 0
#define TR_GMOCK_PP_EMPTY_CASE_010 0
#define TR_GMOCK_PP_EMPTY_CASE_011 0
#define TR_GMOCK_PP_EMPTY_CASE_100 0
// The empty list: counted as one element, no parenthesis, and the probe met its ().
#define TR_GMOCK_PP_EMPTY_CASE_101 1
#define TR_GMOCK_PP_EMPTY_CASE_110 0
#define TR_GMOCK_PP_EMPTY_CASE_111 0
// The number of elements of a list, 0 for an empty one.
#define TR_GMOCK_PP_COUNT(...) TR_GMOCK_PP_CAT(TR_GMOCK_PP_COUNT_, TR_GMOCK_PP_IS_EMPTY(__VA_ARGS__))(__VA_ARGS__)
// TR_GMOCK_PP_NARG says 1 both for nothing and for int. The suffix from TR_GMOCK_PP_IS_EMPTY
// separates them: 0 keeps that count, 1 replaces it with 0.
#define TR_GMOCK_PP_COUNT_0(...) TR_GMOCK_PP_NARG(__VA_ARGS__)
#define TR_GMOCK_PP_COUNT_1(...) 0
#define TR_GMOCK_PP_IF_0(t, f) f
#define TR_GMOCK_PP_IF_1(t, f) t
// c must expand to 0 or 1. Both branches are expanded before one is picked, so a branch that
// yields a bare comma hands the chosen macro too many arguments.
#define TR_GMOCK_PP_IF(c, t, f) TR_GMOCK_PP_CAT(TR_GMOCK_PP_IF_, c)(t, f)

// m(data, index, element) for each element, separated by commas (LIST) or by nothing (SEQ).
#define TR_GMOCK_PP_LIST(n, m, data, ...) TR_GMOCK_PP_CAT(TR_GMOCK_PP_LIST_, n)(m, data, __VA_ARGS__)
// Takes ... because the dispatcher writes a comma and the list after data even when the list is
// empty.
#define TR_GMOCK_PP_LIST_0(m, data, ...)
#define TR_GMOCK_PP_LIST_1(m, data, e0) m(data, 0, e0)
#define TR_GMOCK_PP_LIST_2(m, data, e0, e1) m(data, 0, e0), m(data, 1, e1)
// TR_GMOCK_PP_LIST(3, m, d, a, b, c) ends here as m(d, 0, a), m(d, 1, b), m(d, 2, c). data has to
// be a single argument: a bare comma in it would shift the elements.
#define TR_GMOCK_PP_LIST_3(m, data, e0, e1, e2) m(data, 0, e0), m(data, 1, e1), m(data, 2, e2)
#define TR_GMOCK_PP_LIST_4(m, data, e0, e1, e2, e3) m(data, 0, e0), m(data, 1, e1), m(data, 2, e2), m(data, 3, e3)
#define TR_GMOCK_PP_LIST_5(m, data, e0, e1, e2, e3, e4) m(data, 0, e0), m(data, 1, e1), m(data, 2, e2), m(data, 3, e3), m(data, 4, e4)
#define TR_GMOCK_PP_LIST_6(m, data, e0, e1, e2, e3, e4, e5) m(data, 0, e0), m(data, 1, e1), m(data, 2, e2), m(data, 3, e3), m(data, 4, e4), m(data, 5, e5)
#define TR_GMOCK_PP_LIST_7(m, data, e0, e1, e2, e3, e4, e5, e6) m(data, 0, e0), m(data, 1, e1), m(data, 2, e2), m(data, 3, e3), m(data, 4, e4), m(data, 5, e5), m(data, 6, e6)
#define TR_GMOCK_PP_LIST_8(m, data, e0, e1, e2, e3, e4, e5, e6, e7) m(data, 0, e0), m(data, 1, e1), m(data, 2, e2), m(data, 3, e3), m(data, 4, e4), m(data, 5, e5), m(data, 6, e6), m(data, 7, e7)
#define TR_GMOCK_PP_LIST_9(m, data, e0, e1, e2, e3, e4, e5, e6, e7, e8) m(data, 0, e0), m(data, 1, e1), m(data, 2, e2), m(data, 3, e3), m(data, 4, e4), m(data, 5, e5), m(data, 6, e6), m(data, 7, e7), m(data, 8, e8)
#define TR_GMOCK_PP_LIST_10(m, data, e0, e1, e2, e3, e4, e5, e6, e7, e8, e9) m(data, 0, e0), m(data, 1, e1), m(data, 2, e2), m(data, 3, e3), m(data, 4, e4), m(data, 5, e5), m(data, 6, e6), m(data, 7, e7), m(data, 8, e8), m(data, 9, e9)
#define TR_GMOCK_PP_LIST_11(m, data, e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e10) m(data, 0, e0), m(data, 1, e1), m(data, 2, e2), m(data, 3, e3), m(data, 4, e4), m(data, 5, e5), m(data, 6, e6), m(data, 7, e7), m(data, 8, e8), m(data, 9, e9), m(data, 10, e10)
#define TR_GMOCK_PP_LIST_12(m, data, e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e10, e11) m(data, 0, e0), m(data, 1, e1), m(data, 2, e2), m(data, 3, e3), m(data, 4, e4), m(data, 5, e5), m(data, 6, e6), m(data, 7, e7), m(data, 8, e8), m(data, 9, e9), m(data, 10, e10), m(data, 11, e11)
#define TR_GMOCK_PP_LIST_13(m, data, e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e10, e11, e12) m(data, 0, e0), m(data, 1, e1), m(data, 2, e2), m(data, 3, e3), m(data, 4, e4), m(data, 5, e5), m(data, 6, e6), m(data, 7, e7), m(data, 8, e8), m(data, 9, e9), m(data, 10, e10), m(data, 11, e11), m(data, 12, e12)
#define TR_GMOCK_PP_LIST_14(m, data, e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e10, e11, e12, e13) m(data, 0, e0), m(data, 1, e1), m(data, 2, e2), m(data, 3, e3), m(data, 4, e4), m(data, 5, e5), m(data, 6, e6), m(data, 7, e7), m(data, 8, e8), m(data, 9, e9), m(data, 10, e10), m(data, 11, e11), m(data, 12, e12), m(data, 13, e13)
#define TR_GMOCK_PP_LIST_15(m, data, e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e10, e11, e12, e13, e14) m(data, 0, e0), m(data, 1, e1), m(data, 2, e2), m(data, 3, e3), m(data, 4, e4), m(data, 5, e5), m(data, 6, e6), m(data, 7, e7), m(data, 8, e8), m(data, 9, e9), m(data, 10, e10), m(data, 11, e11), m(data, 12, e12), m(data, 13, e13), m(data, 14, e14)
// The highest count with an entry; for 17 elements the pasted name TR_GMOCK_PP_LIST_17 has no
// definition.
#define TR_GMOCK_PP_LIST_16(m, data, e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e10, e11, e12, e13, e14, e15) m(data, 0, e0), m(data, 1, e1), m(data, 2, e2), m(data, 3, e3), m(data, 4, e4), m(data, 5, e5), m(data, 6, e6), m(data, 7, e7), m(data, 8, e8), m(data, 9, e9), m(data, 10, e10), m(data, 11, e11), m(data, 12, e12), m(data, 13, e13), m(data, 14, e14), m(data, 15, e15)
// The m given to TR_GMOCK_PP_SEQ cannot use TR_GMOCK_PP_SEQ itself, because a macro is not
// expanded again within its own expansion. The same holds for TR_GMOCK_PP_LIST and
// TR_GMOCK_PP_REPEAT.
#define TR_GMOCK_PP_SEQ(n, m, data, ...) TR_GMOCK_PP_CAT(TR_GMOCK_PP_SEQ_, n)(m, data, __VA_ARGS__)
#define TR_GMOCK_PP_SEQ_0(m, data, ...)
#define TR_GMOCK_PP_SEQ_1(m, data, e0) m(data, 0, e0)
#define TR_GMOCK_PP_SEQ_2(m, data, e0, e1) m(data, 0, e0) m(data, 1, e1)
#define TR_GMOCK_PP_SEQ_3(m, data, e0, e1, e2) m(data, 0, e0) m(data, 1, e1) m(data, 2, e2)
#define TR_GMOCK_PP_SEQ_4(m, data, e0, e1, e2, e3) m(data, 0, e0) m(data, 1, e1) m(data, 2, e2) m(data, 3, e3)
#define TR_GMOCK_PP_SEQ_5(m, data, e0, e1, e2, e3, e4) m(data, 0, e0) m(data, 1, e1) m(data, 2, e2) m(data, 3, e3) m(data, 4, e4)
#define TR_GMOCK_PP_SEQ_6(m, data, e0, e1, e2, e3, e4, e5) m(data, 0, e0) m(data, 1, e1) m(data, 2, e2) m(data, 3, e3) m(data, 4, e4) m(data, 5, e5)
#define TR_GMOCK_PP_SEQ_7(m, data, e0, e1, e2, e3, e4, e5, e6) m(data, 0, e0) m(data, 1, e1) m(data, 2, e2) m(data, 3, e3) m(data, 4, e4) m(data, 5, e5) m(data, 6, e6)
#define TR_GMOCK_PP_SEQ_8(m, data, e0, e1, e2, e3, e4, e5, e6, e7) m(data, 0, e0) m(data, 1, e1) m(data, 2, e2) m(data, 3, e3) m(data, 4, e4) m(data, 5, e5) m(data, 6, e6) m(data, 7, e7)
#define TR_GMOCK_PP_SEQ_9(m, data, e0, e1, e2, e3, e4, e5, e6, e7, e8) m(data, 0, e0) m(data, 1, e1) m(data, 2, e2) m(data, 3, e3) m(data, 4, e4) m(data, 5, e5) m(data, 6, e6) m(data, 7, e7) m(data, 8, e8)
#define TR_GMOCK_PP_SEQ_10(m, data, e0, e1, e2, e3, e4, e5, e6, e7, e8, e9) m(data, 0, e0) m(data, 1, e1) m(data, 2, e2) m(data, 3, e3) m(data, 4, e4) m(data, 5, e5) m(data, 6, e6) m(data, 7, e7) m(data, 8, e8) m(data, 9, e9)
#define TR_GMOCK_PP_SEQ_11(m, data, e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e10) m(data, 0, e0) m(data, 1, e1) m(data, 2, e2) m(data, 3, e3) m(data, 4, e4) m(data, 5, e5) m(data, 6, e6) m(data, 7, e7) m(data, 8, e8) m(data, 9, e9) m(data, 10, e10)
#define TR_GMOCK_PP_SEQ_12(m, data, e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e10, e11) m(data, 0, e0) m(data, 1, e1) m(data, 2, e2) m(data, 3, e3) m(data, 4, e4) m(data, 5, e5) m(data, 6, e6) m(data, 7, e7) m(data, 8, e8) m(data, 9, e9) m(data, 10, e10) m(data, 11, e11)
#define TR_GMOCK_PP_SEQ_13(m, data, e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e10, e11, e12) m(data, 0, e0) m(data, 1, e1) m(data, 2, e2) m(data, 3, e3) m(data, 4, e4) m(data, 5, e5) m(data, 6, e6) m(data, 7, e7) m(data, 8, e8) m(data, 9, e9) m(data, 10, e10) m(data, 11, e11) m(data, 12, e12)
#define TR_GMOCK_PP_SEQ_14(m, data, e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e10, e11, e12, e13) m(data, 0, e0) m(data, 1, e1) m(data, 2, e2) m(data, 3, e3) m(data, 4, e4) m(data, 5, e5) m(data, 6, e6) m(data, 7, e7) m(data, 8, e8) m(data, 9, e9) m(data, 10, e10) m(data, 11, e11) m(data, 12, e12) m(data, 13, e13)
#define TR_GMOCK_PP_SEQ_15(m, data, e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e10, e11, e12, e13, e14) m(data, 0, e0) m(data, 1, e1) m(data, 2, e2) m(data, 3, e3) m(data, 4, e4) m(data, 5, e5) m(data, 6, e6) m(data, 7, e7) m(data, 8, e8) m(data, 9, e9) m(data, 10, e10) m(data, 11, e11) m(data, 12, e12) m(data, 13, e13) m(data, 14, e14)
#define TR_GMOCK_PP_SEQ_16(m, data, e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e10, e11, e12, e13, e14, e15) m(data, 0, e0) m(data, 1, e1) m(data, 2, e2) m(data, 3, e3) m(data, 4, e4) m(data, 5, e5) m(data, 6, e6) m(data, 7, e7) m(data, 8, e8) m(data, 9, e9) m(data, 10, e10) m(data, 11, e11) m(data, 12, e12) m(data, 13, e13) m(data, 14, e14) m(data, 15, e15)
// m(data, index) for 0 .. n-1, separated by commas.
#define TR_GMOCK_PP_REPEAT(n, m, data) TR_GMOCK_PP_CAT(TR_GMOCK_PP_REPEAT_, n)(m, data)
// Zero gives nothing at all, so a comma written beside the call would be left hanging.
#define TR_GMOCK_PP_REPEAT_0(m, data)
#define TR_GMOCK_PP_REPEAT_1(m, data) m(data, 0)
#define TR_GMOCK_PP_REPEAT_2(m, data) m(data, 0), m(data, 1)
// Only the count matters here, not the elements: TR_GMOCK_PP_REPEAT(3, m, d) gives m(d, 0), m(d,
// 1), m(d, 2).
#define TR_GMOCK_PP_REPEAT_3(m, data) m(data, 0), m(data, 1), m(data, 2)
#define TR_GMOCK_PP_REPEAT_4(m, data) m(data, 0), m(data, 1), m(data, 2), m(data, 3)
#define TR_GMOCK_PP_REPEAT_5(m, data) m(data, 0), m(data, 1), m(data, 2), m(data, 3), m(data, 4)
#define TR_GMOCK_PP_REPEAT_6(m, data) m(data, 0), m(data, 1), m(data, 2), m(data, 3), m(data, 4), m(data, 5)
#define TR_GMOCK_PP_REPEAT_7(m, data) m(data, 0), m(data, 1), m(data, 2), m(data, 3), m(data, 4), m(data, 5), m(data, 6)
#define TR_GMOCK_PP_REPEAT_8(m, data) m(data, 0), m(data, 1), m(data, 2), m(data, 3), m(data, 4), m(data, 5), m(data, 6), m(data, 7)
#define TR_GMOCK_PP_REPEAT_9(m, data) m(data, 0), m(data, 1), m(data, 2), m(data, 3), m(data, 4), m(data, 5), m(data, 6), m(data, 7), m(data, 8)
#define TR_GMOCK_PP_REPEAT_10(m, data) m(data, 0), m(data, 1), m(data, 2), m(data, 3), m(data, 4), m(data, 5), m(data, 6), m(data, 7), m(data, 8), m(data, 9)
#define TR_GMOCK_PP_REPEAT_11(m, data) m(data, 0), m(data, 1), m(data, 2), m(data, 3), m(data, 4), m(data, 5), m(data, 6), m(data, 7), m(data, 8), m(data, 9), m(data, 10)
#define TR_GMOCK_PP_REPEAT_12(m, data) m(data, 0), m(data, 1), m(data, 2), m(data, 3), m(data, 4), m(data, 5), m(data, 6), m(data, 7), m(data, 8), m(data, 9), m(data, 10), m(data, 11)
#define TR_GMOCK_PP_REPEAT_13(m, data) m(data, 0), m(data, 1), m(data, 2), m(data, 3), m(data, 4), m(data, 5), m(data, 6), m(data, 7), m(data, 8), m(data, 9), m(data, 10), m(data, 11), m(data, 12)
#define TR_GMOCK_PP_REPEAT_14(m, data) m(data, 0), m(data, 1), m(data, 2), m(data, 3), m(data, 4), m(data, 5), m(data, 6), m(data, 7), m(data, 8), m(data, 9), m(data, 10), m(data, 11), m(data, 12), m(data, 13)
#define TR_GMOCK_PP_REPEAT_15(m, data) m(data, 0), m(data, 1), m(data, 2), m(data, 3), m(data, 4), m(data, 5), m(data, 6), m(data, 7), m(data, 8), m(data, 9), m(data, 10), m(data, 11), m(data, 12), m(data, 13), m(data, 14)
#define TR_GMOCK_PP_REPEAT_16(m, data) m(data, 0), m(data, 1), m(data, 2), m(data, 3), m(data, 4), m(data, 5), m(data, 6), m(data, 7), m(data, 8), m(data, 9), m(data, 10), m(data, 11), m(data, 12), m(data, 13), m(data, 14), m(data, 15)
// clang-format on
