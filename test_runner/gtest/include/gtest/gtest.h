/*
 * Turns suites written with GoogleTest's macros into classes and registrations for this runner.
 * The case macros each define a class whose body is the user's block, and most also initialise a
 * static bool, whose initialiser registers the case or pattern before RUN_ALL_TESTS hands over to
 * UnitTest::Run. The check macros evaluate to an AssertionResult; on failure they give its message
 * and any streamed text to a detail::Failure, and the fatal forms put GTEST_DETAIL_FATAL_RETURN in
 * front to end the case. Type-parameterised suites need an order: TYPED_TEST_P, then
 * REGISTER_TYPED_TEST_SUITE_P, then INSTANTIATE_TYPED_TEST_SUITE_P, as each uses names the one
 * before declares.
 */
#pragma once

// GoogleTest's interface on this runner: a suite written for GoogleTest compiles unchanged
// against it, at C++14 or any later standard, and runs here (parallel cases, per-case capture,
// this runner's reports). Not provided: the event-listener API (docs/gtest.md says what is).

// clang-format off
#if defined(GOOGLETEST_INCLUDE_GTEST_GTEST_H_) || defined(GTEST_INCLUDE_GTEST_GTEST_H_)
#error "the real GoogleTest's gtest/gtest.h is already included: link either GTest::gtest or test_runner::gtest, not both"
#endif
// clang-format on
#define TEST_RUNNER_GTEST_GTEST_H_ 1

#include "test_runner/gtest/standard_headers.hpp"

#include "test_runner/gtest/assertions.hpp"
#include "test_runner/gtest/captured_output.hpp"
#include "test_runner/gtest/flags.hpp"
#include "test_runner/gtest/parameters.hpp"
#include "test_runner/gtest/printing.hpp"
#include "test_runner/gtest/source_place.hpp"
#include "test_runner/gtest/test_case.hpp"
#include "test_runner/gtest/typed_tests.hpp"

#include "gtest/gtest_prod.h"

// Runs every registered case: see testing::UnitTest::Run.
inline int RUN_ALL_TESTS() { return ::testing::UnitTest::GetInstance()->Run(); }

namespace testing {
// The check happens when the function is instantiated with T1 and T2, so a call inside a template
// that nobody instantiates checks nothing. The result is true, which lets the call stand in a
// constant expression or an initialiser.
template <class T1, class T2> constexpr bool StaticAssertTypeEq() noexcept {
    // is_same is exact: int and const int differ, and so do int and int&.
    static_assert(std::is_same<T1, T2>::value, "T1 and T2 are not the same type");
    return true;
}

// The tuple names GoogleTest has kept in its namespace since its own tuple.
using std::get;
using std::make_tuple;
using std::tuple;
using std::tuple_element;
using std::tuple_size;
} // namespace testing

// Pastes its arguments as written, since ## stops macro expansion: given x_ and __LINE__ it yields
// x___LINE__. Use GTEST_DETAIL_CONCAT for arguments that are macros themselves.
#define GTEST_DETAIL_CONCAT_(a, b) a##b
#define GTEST_DETAIL_CONCAT(a, b) GTEST_DETAIL_CONCAT_(a, b)

// `if (x) EXPECT_...; else ...` keeps its meaning.
#define GTEST_DETAIL_BLOCKER                                                                       \
    switch (0)                                                                                     \
    case 0:                                                                                        \
    default:

// The result is evaluated once, in the if's declaration, and stays in scope in the else branch,
// which reads its message. The macro ends in an open Message(): a user's << text binds tighter
// than =, so the whole text is collected first and then assigned to the Failure. With a passing
// result the else branch is skipped, so streamed operands are not evaluated.
#define GTEST_DETAIL_CHECK(result_expression, kind)                                                \
    GTEST_DETAIL_BLOCKER                                                                           \
    if (const ::testing::AssertionResult gtest_ar = (result_expression)) {                         \
    } else                                                                                         \
        ::testing::detail::Failure(::testing::detail::FailureKind::kind, gtest_ar.message()) =     \
            ::testing::Message()

// The kind is pasted as an enumerator of FailureKind. Nothing returns or unwinds in the macro
// itself, so the code after the check goes on.
#define GTEST_DETAIL_NONFATAL(result) GTEST_DETAIL_CHECK(result, NonFatal)
// Spelled out instead of going through GTEST_DETAIL_CHECK because GTEST_DETAIL_FATAL_RETURN has to
// stand directly before the Failure expression. The macro for the kind goes with it: a fatal
// failure unwinds where exceptions are available and returns from the current function where they
// are not.
#define GTEST_DETAIL_FATAL(result)                                                                 \
    GTEST_DETAIL_BLOCKER                                                                           \
    if (const ::testing::AssertionResult gtest_ar = (result)) {                                    \
    } else                                                                                         \
        GTEST_DETAIL_FATAL_RETURN ::testing::detail::Failure(                                      \
            ::testing::detail::FailureKind::GTEST_DETAIL_FATAL_KIND, gtest_ar.message()) =         \
            ::testing::Message()

// ---- cases ----
#define GTEST_DETAIL_CLASS(suite, name) suite##_##name##_Test

// TEST(Math, Adds) defines class Math_Adds_Test and registers it as "Math", "Adds". An empty name
// is caught by sizeof, as "" has size 1 for its terminator. Registration is the initialiser of
// gtest_registered_, so it needs no call from the suite. The macro ends with the head of TestBody,
// and the user's braces become its body. Two cases of the same suite and name in one source file
// define the same class twice and do not compile.
#define GTEST_DETAIL_TEST(suite, name, parent)                                                     \
    static_assert(sizeof(#suite) > 1, "test suite name must not be empty");                        \
    static_assert(sizeof(#name) > 1, "test name must not be empty");                               \
    class GTEST_DETAIL_CLASS(suite, name) : public parent {                                        \
    public:                                                                                        \
        GTEST_DETAIL_CLASS(suite, name)() = default;                                               \
                                                                                                   \
    private:                                                                                       \
        void TestBody() override;                                                                  \
        static const bool gtest_registered_;                                                       \
    };                                                                                             \
    const bool GTEST_DETAIL_CLASS(suite, name)::gtest_registered_ =                                \
        ::testing::detail::register_test<parent, GTEST_DETAIL_CLASS(suite, name)>(                 \
            #suite, #name, GTEST_DETAIL_HERE);                                                     \
    void GTEST_DETAIL_CLASS(suite, name)::TestBody()

// Plain cases derive straight from testing::Test. Forwarding the names through this level expands
// a macro used as a name before # and ## see it.
#define GTEST_TEST(suite, name) GTEST_DETAIL_TEST(suite, name, ::testing::Test)
#define TEST(suite, name) GTEST_TEST(suite, name)
// The fixture serves both as base class and as suite name. The case class derives from it, so the
// body reaches the fixture's public and protected members but not its private ones, and the
// fixture must be default constructible.
#define TEST_F(fixture, name) GTEST_DETAIL_TEST(fixture, name, fixture)

// Stores a factory for the case class under the suite instead of registering a case with a value:
// add_pattern gets the name, make_test for this class and the source place. The values come from
// INSTANTIATE_TEST_SUITE_P, which reaches the same ParamSuite<suite>, so both macros have to name
// the same class.
#define TEST_P(suite, name)                                                                        \
    class GTEST_DETAIL_CLASS(suite, name) : public suite {                                         \
    public:                                                                                        \
        GTEST_DETAIL_CLASS(suite, name)() = default;                                               \
                                                                                                   \
    private:                                                                                       \
        void TestBody() override;                                                                  \
        static const bool gtest_registered_;                                                       \
    };                                                                                             \
    const bool GTEST_DETAIL_CLASS(suite, name)::gtest_registered_ =                                \
        ::testing::detail::ParamSuite<suite>::get(#suite).add_pattern(                             \
            #name, &::testing::detail::make_test<GTEST_DETAIL_CLASS(suite, name)>,                 \
            GTEST_DETAIL_HERE);                                                                    \
    void GTEST_DETAIL_CLASS(suite, name)::TestBody()

// The arguments after the suite are expanded twice. namer_of evaluates them at once, while the
// static bool is initialised; first_of evaluates them inside the lambda, whenever the generator is
// asked for. An expression with side effects therefore has them in both places. The lambda
// captures nothing, and the suite must have a ParamType. __LINE__ in the variable's name keeps
// instantiations on different lines apart.
#define INSTANTIATE_TEST_SUITE_P(prefix, suite, ...)                                               \
    static const bool GTEST_DETAIL_CONCAT(gtest_instantiation_##prefix##_##suite##_, __LINE__) =   \
        ::testing::detail::ParamSuite<suite>::get(#suite).instantiate(                             \
            #prefix,                                                                               \
            []() -> ::testing::ParamGenerator<suite::ParamType> {                                  \
                return ::testing::detail::first_of<suite::ParamType>(__VA_ARGS__);                 \
            },                                                                                     \
            ::testing::detail::namer_of<suite::ParamType>(__VA_ARGS__), GTEST_DETAIL_HERE)
// The TEST_CASE spellings are plain aliases without parameters, so their arguments reach the
// TEST_SUITE macro untouched.
#define INSTANTIATE_TEST_CASE_P INSTANTIATE_TEST_SUITE_P
// Expands to a declaration without effect, so the semicolon after it is valid at namespace scope
// and the suite's name is not even looked up.
#define GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(suite) static_assert(true, "")

// The optional last argument (the class that names the types) gets a default that is always
// there, so that leaving it out is valid before C++20 too; the 0 keeps "..." non-empty.
#define TYPED_TEST_SUITE(...)                                                                      \
    GTEST_DETAIL_TYPED_TEST_SUITE(__VA_ARGS__, ::testing::detail::DefaultTypeNames, 0)
// Picks the names class by position. With (S, T) the caller passes S, T, DefaultTypeNames, 0, so
// names is DefaultTypeNames and 0 is left over; with (S, T, N) names is N and the default falls
// into the ignored rest. A list written in place as Types<int, char> would be split at its comma,
// so several types need an alias first. TYPED_TEST finds both aliases by the suite's name, which
// is why this has to come before it. The last alias takes its semicolon from the user.
#define GTEST_DETAIL_TYPED_TEST_SUITE(suite, types, names, ...)                                    \
    using gtest_type_params_##suite##_ = ::testing::detail::TypeListOf<types>;                     \
    using gtest_type_names_##suite##_ = names
#define TYPED_TEST_CASE TYPED_TEST_SUITE

// Defines a class template and registers it once for the whole type list; the list travels as an
// empty object whose type carries the types. The registration may precede the definition of
// TestBody because member functions of templates can also be instantiated at the end of the
// translation unit. The fixture is a dependent base, so the body reaches its members through
// this-> or TestFixture::.
#define TYPED_TEST(suite, name)                                                                    \
    template <class gtest_TypeParam_>                                                              \
    class GTEST_DETAIL_CLASS(suite, name) : public suite<gtest_TypeParam_> {                       \
    private:                                                                                       \
        using TestFixture = suite<gtest_TypeParam_>;                                               \
        using TypeParam = gtest_TypeParam_;                                                        \
        void TestBody() override;                                                                  \
    };                                                                                             \
    static const bool GTEST_DETAIL_CONCAT(gtest_typed_##suite##_##name##_, __LINE__) =             \
        ::testing::detail::register_typed_test<GTEST_DETAIL_CLASS(suite, name),                    \
                                               gtest_type_names_##suite##_>(                       \
            gtest_type_params_##suite##_{}, #suite, #name, GTEST_DETAIL_HERE);                     \
    template <class gtest_TypeParam_>                                                              \
    void GTEST_DETAIL_CLASS(suite, name)<gtest_TypeParam_>::TestBody()

// Only opens the namespace that the next macros add to. No types are given here; they arrive with
// the instantiation, which may be in another source file that includes the suite.
#define TYPED_TEST_SUITE_P(suite)                                                                  \
    namespace gtest_suite_##suite##_ {}                                                            \
    static_assert(true, "")
#define TYPED_TEST_CASE_P TYPED_TEST_SUITE_P

// The class template bears the bare case name, and the namespace of the suite keeps equal names of
// different suites apart. Nothing is registered at this point. The body is defined after the
// namespace closes, under its qualified name, so the user's braces can follow the macro.
#define TYPED_TEST_P(suite, name)                                                                  \
    namespace gtest_suite_##suite##_ {                                                             \
        template <class gtest_TypeParam_> class name : public suite<gtest_TypeParam_> {            \
        private:                                                                                   \
            using TestFixture = suite<gtest_TypeParam_>;                                           \
            using TypeParam = gtest_TypeParam_;                                                    \
            void TestBody() override;                                                              \
        };                                                                                         \
    }                                                                                              \
    template <class gtest_TypeParam_>                                                              \
    void gtest_suite_##suite##_::name<gtest_TypeParam_>::TestBody()

// Records the case templates twice, in the same order: as a type list, and as one string, where
// (S, A, B) gives "A, B". The string is what later supplies the names, so the order must stay
// common to both. Each name must already be declared by TYPED_TEST_P, or the type list does not
// compile. A case that is not listed is not passed on to any instantiation.
#define REGISTER_TYPED_TEST_SUITE_P(suite, ...)                                                    \
    namespace gtest_suite_##suite##_ {                                                             \
        using gtest_registered_ = ::testing::detail::Templates<__VA_ARGS__>;                       \
        constexpr const char* gtest_registered_names_ = #__VA_ARGS__;                              \
    }                                                                                              \
    static_assert(true, "")
#define REGISTER_TYPED_TEST_CASE_P REGISTER_TYPED_TEST_SUITE_P

#define INSTANTIATE_TYPED_TEST_SUITE_P(...)                                                        \
    GTEST_DETAIL_INSTANTIATE_TYPED_TEST_SUITE_P(__VA_ARGS__, ::testing::detail::DefaultTypeNames, 0)
// Joins the recorded templates with a list of types under a prefix. The names class is chosen by
// position as for TYPED_TEST_SUITE, so (P, S, T) takes DefaultTypeNames and (P, S, T, N) takes N.
// The qualified lookups in the suite's namespace fail to compile when REGISTER_TYPED_TEST_SUITE_P
// has not come first. Different prefixes let one suite be instantiated for several type lists.
#define GTEST_DETAIL_INSTANTIATE_TYPED_TEST_SUITE_P(prefix, suite, types, names, ...)              \
    static const bool GTEST_DETAIL_CONCAT(gtest_typed_##prefix##_##suite##_, __LINE__) =           \
        ::testing::detail::register_typed_pattern<names>(                                          \
            gtest_suite_##suite##_::gtest_registered_{}, ::testing::detail::TypeListOf<types>{},   \
            #prefix, #suite, gtest_suite_##suite##_::gtest_registered_names_, GTEST_DETAIL_HERE)
#define INSTANTIATE_TYPED_TEST_CASE_P INSTANTIATE_TYPED_TEST_SUITE_P

// ---- checks ----
#define EXPECT_TRUE(condition)                                                                     \
    GTEST_DETAIL_BLOCKER                                                                           \
    if (const ::testing::AssertionResult gtest_ar = ::testing::AssertionResult(condition)) {       \
    } else                                                                                         \
        ::testing::detail::Failure(                                                                \
            ::testing::detail::FailureKind::NonFatal,                                              \
            ::testing::detail::bool_failure(#condition, gtest_ar, "false", "true").message()) =    \
            ::testing::Message()
// The ! applies to the finished AssertionResult, not to the condition's text, so EXPECT_FALSE(a ||
// b) negates the whole expression. The two words passed to bool_failure are the actual value and
// then the expected one, hence swapped against EXPECT_TRUE.
#define EXPECT_FALSE(condition)                                                                    \
    GTEST_DETAIL_BLOCKER                                                                           \
    if (const ::testing::AssertionResult gtest_ar = !::testing::AssertionResult(condition)) {      \
    } else                                                                                         \
        ::testing::detail::Failure(                                                                \
            ::testing::detail::FailureKind::NonFatal,                                              \
            ::testing::detail::bool_failure(#condition, gtest_ar, "true", "false").message()) =    \
            ::testing::Message()
// Not built on GTEST_DETAIL_FATAL, because the message is made from the condition's text by
// bool_failure, and only in the failing branch.
#define ASSERT_TRUE(condition)                                                                     \
    GTEST_DETAIL_BLOCKER                                                                           \
    if (const ::testing::AssertionResult gtest_ar = ::testing::AssertionResult(condition)) {       \
    } else                                                                                         \
        GTEST_DETAIL_FATAL_RETURN ::testing::detail::Failure(                                      \
            ::testing::detail::FailureKind::GTEST_DETAIL_FATAL_KIND,                               \
            ::testing::detail::bool_failure(#condition, gtest_ar, "false", "true").message()) =    \
            ::testing::Message()
#define ASSERT_FALSE(condition)                                                                    \
    GTEST_DETAIL_BLOCKER                                                                           \
    if (const ::testing::AssertionResult gtest_ar = !::testing::AssertionResult(condition)) {      \
    } else                                                                                         \
        GTEST_DETAIL_FATAL_RETURN ::testing::detail::Failure(                                      \
            ::testing::detail::FailureKind::GTEST_DETAIL_FATAL_KIND,                               \
            ::testing::detail::bool_failure(#condition, gtest_ar, "true", "false").message()) =    \
            ::testing::Message()

// Each operand appears once as a value and once as text, and the text is not evaluated, so
// EXPECT_EQ(next(), 3) calls next() once. An operand with a comma outside parentheses, such as a
// template with two arguments, needs parentheses of its own.
#define EXPECT_EQ(a, b) GTEST_DETAIL_NONFATAL(::testing::detail::cmp_eq(#a, #b, a, b))
#define EXPECT_NE(a, b) GTEST_DETAIL_NONFATAL(::testing::detail::cmp_ne(#a, #b, a, b))
#define EXPECT_LT(a, b) GTEST_DETAIL_NONFATAL(::testing::detail::cmp_lt(#a, #b, a, b))
#define EXPECT_LE(a, b) GTEST_DETAIL_NONFATAL(::testing::detail::cmp_le(#a, #b, a, b))
#define EXPECT_GT(a, b) GTEST_DETAIL_NONFATAL(::testing::detail::cmp_gt(#a, #b, a, b))
#define EXPECT_GE(a, b) GTEST_DETAIL_NONFATAL(::testing::detail::cmp_ge(#a, #b, a, b))
// The fatal comparisons call the same cmp_ functions as the EXPECT forms; only the wrapper
// differs, so both kinds agree on what passes.
#define GTEST_ASSERT_EQ(a, b) GTEST_DETAIL_FATAL(::testing::detail::cmp_eq(#a, #b, a, b))
#define GTEST_ASSERT_NE(a, b) GTEST_DETAIL_FATAL(::testing::detail::cmp_ne(#a, #b, a, b))
#define GTEST_ASSERT_LT(a, b) GTEST_DETAIL_FATAL(::testing::detail::cmp_lt(#a, #b, a, b))
#define GTEST_ASSERT_LE(a, b) GTEST_DETAIL_FATAL(::testing::detail::cmp_le(#a, #b, a, b))
#define GTEST_ASSERT_GT(a, b) GTEST_DETAIL_FATAL(::testing::detail::cmp_gt(#a, #b, a, b))
#define GTEST_ASSERT_GE(a, b) GTEST_DETAIL_FATAL(::testing::detail::cmp_ge(#a, #b, a, b))
// The forwarding expands macro operands before # turns them into text. With LIMIT defined as 8,
// EXPECT_EQ(LIMIT, n) passes the text LIMIT, while ASSERT_EQ(LIMIT, n) passes 8. The values
// compared are the same.
#define ASSERT_EQ(a, b) GTEST_ASSERT_EQ(a, b)
#define ASSERT_NE(a, b) GTEST_ASSERT_NE(a, b)
#define ASSERT_LT(a, b) GTEST_ASSERT_LT(a, b)
#define ASSERT_LE(a, b) GTEST_ASSERT_LE(a, b)
#define ASSERT_GT(a, b) GTEST_ASSERT_GT(a, b)
#define ASSERT_GE(a, b) GTEST_ASSERT_GE(a, b)

// C strings have comparisons of their own because == on two char pointers compares addresses, not
// text.
#define EXPECT_STREQ(a, b) GTEST_DETAIL_NONFATAL(::testing::detail::cmp_str_eq(#a, #b, a, b))
#define EXPECT_STRNE(a, b) GTEST_DETAIL_NONFATAL(::testing::detail::cmp_str_ne(#a, #b, a, b))
#define EXPECT_STRCASEEQ(a, b)                                                                     \
    GTEST_DETAIL_NONFATAL(::testing::detail::cmp_str_case_eq(#a, #b, a, b))
#define EXPECT_STRCASENE(a, b)                                                                     \
    GTEST_DETAIL_NONFATAL(::testing::detail::cmp_str_case_ne(#a, #b, a, b))
#define ASSERT_STREQ(a, b) GTEST_DETAIL_FATAL(::testing::detail::cmp_str_eq(#a, #b, a, b))
#define ASSERT_STRNE(a, b) GTEST_DETAIL_FATAL(::testing::detail::cmp_str_ne(#a, #b, a, b))
#define ASSERT_STRCASEEQ(a, b) GTEST_DETAIL_FATAL(::testing::detail::cmp_str_case_eq(#a, #b, a, b))
#define ASSERT_STRCASENE(a, b) GTEST_DETAIL_FATAL(::testing::detail::cmp_str_case_ne(#a, #b, a, b))

// Floating-point results rarely match to the last bit: in double, 0.1 + 0.2 is not equal to 0.3.
// These checks therefore go to comparisons of their own instead of cmp_eq.
#define EXPECT_FLOAT_EQ(a, b) GTEST_DETAIL_NONFATAL(::testing::detail::cmp_float_eq(#a, #b, a, b))
#define EXPECT_DOUBLE_EQ(a, b) GTEST_DETAIL_NONFATAL(::testing::detail::cmp_double_eq(#a, #b, a, b))
// The tolerance is passed as text too, so that a failure can show the expression it was given as
// well as its value.
#define EXPECT_NEAR(a, b, tolerance)                                                               \
    GTEST_DETAIL_NONFATAL(::testing::detail::cmp_near(#a, #b, #tolerance, a, b, tolerance))
#define ASSERT_FLOAT_EQ(a, b) GTEST_DETAIL_FATAL(::testing::detail::cmp_float_eq(#a, #b, a, b))
#define ASSERT_DOUBLE_EQ(a, b) GTEST_DETAIL_FATAL(::testing::detail::cmp_double_eq(#a, #b, a, b))
#define ASSERT_NEAR(a, b, tolerance)                                                               \
    GTEST_DETAIL_FATAL(::testing::detail::cmp_near(#a, #b, #tolerance, a, b, tolerance))

#if GTEST_DETAIL_HAS_EXCEPTIONS
// The statement runs inside a lambda so that the helper can call it and catch what it throws. It
// reaches local variables by reference, but a return in it leaves only the lambda, and variables
// declared in it are gone afterwards. The type is a template argument, so it must be a type name,
// not an object.
#define EXPECT_THROW(statement, type)                                                              \
    GTEST_DETAIL_NONFATAL(                                                                         \
        ::testing::detail::throws_type<type>([&] { statement; }, #statement, #type))
#define EXPECT_ANY_THROW(statement)                                                                \
    GTEST_DETAIL_NONFATAL(::testing::detail::throws_any([&] { statement; }, #statement))
// Like the other exception checks, this exists only when exceptions are enabled; a suite built
// without them cannot name it.
#define EXPECT_NO_THROW(statement)                                                                 \
    GTEST_DETAIL_NONFATAL(::testing::detail::throws_nothing([&] { statement; }, #statement))
// When the expected exception does not come, the case ends here, so code after it may rely on the
// throw having happened.
#define ASSERT_THROW(statement, type)                                                              \
    GTEST_DETAIL_FATAL(::testing::detail::throws_type<type>([&] { statement; }, #statement, #type))
#define ASSERT_ANY_THROW(statement)                                                                \
    GTEST_DETAIL_FATAL(::testing::detail::throws_any([&] { statement; }, #statement))
#define ASSERT_NO_THROW(statement)                                                                 \
    GTEST_DETAIL_FATAL(::testing::detail::throws_nothing([&] { statement; }, #statement))

#endif

// The braces hold the arguments' texts in the order of the values after them, so the two lists
// must keep the same length and order in every arity. The predicate is passed as a value, so an
// overloaded function has to be cast to one signature, and a function template needs its arguments
// spelled out.
#define EXPECT_PRED1(pred, v1)                                                                     \
    GTEST_DETAIL_NONFATAL(::testing::detail::predicate(#pred, {#v1}, pred, v1))
#define EXPECT_PRED2(pred, v1, v2)                                                                 \
    GTEST_DETAIL_NONFATAL(::testing::detail::predicate(#pred, {#v1, #v2}, pred, v1, v2))
#define EXPECT_PRED3(pred, v1, v2, v3)                                                             \
    GTEST_DETAIL_NONFATAL(::testing::detail::predicate(#pred, {#v1, #v2, #v3}, pred, v1, v2, v3))
#define ASSERT_PRED1(pred, v1)                                                                     \
    GTEST_DETAIL_FATAL(::testing::detail::predicate(#pred, {#v1}, pred, v1))
#define ASSERT_PRED2(pred, v1, v2)                                                                 \
    GTEST_DETAIL_FATAL(::testing::detail::predicate(#pred, {#v1, #v2}, pred, v1, v2))
#define ASSERT_PRED3(pred, v1, v2, v3)                                                             \
    GTEST_DETAIL_FATAL(::testing::detail::predicate(#pred, {#v1, #v2, #v3}, pred, v1, v2, v3))
// Arity is part of the macro's name, since each argument must be turned into text separately; five
// is the largest provided.
#define EXPECT_PRED4(pred, v1, v2, v3, v4)                                                         \
    GTEST_DETAIL_NONFATAL(                                                                         \
        ::testing::detail::predicate(#pred, {#v1, #v2, #v3, #v4}, pred, v1, v2, v3, v4))
#define EXPECT_PRED5(pred, v1, v2, v3, v4, v5)                                                     \
    GTEST_DETAIL_NONFATAL(                                                                         \
        ::testing::detail::predicate(#pred, {#v1, #v2, #v3, #v4, #v5}, pred, v1, v2, v3, v4, v5))
#define ASSERT_PRED4(pred, v1, v2, v3, v4)                                                         \
    GTEST_DETAIL_FATAL(                                                                            \
        ::testing::detail::predicate(#pred, {#v1, #v2, #v3, #v4}, pred, v1, v2, v3, v4))
#define ASSERT_PRED5(pred, v1, v2, v3, v4, v5)                                                     \
    GTEST_DETAIL_FATAL(                                                                            \
        ::testing::detail::predicate(#pred, {#v1, #v2, #v3, #v4, #v5}, pred, v1, v2, v3, v4, v5))
// The formatter is called directly, all texts first and then all values: EXPECT_PRED_FORMAT2(f, x,
// y) calls f("x", "y", x, y). It must return something that converts implicitly to
// AssertionResult, and its message is used as it is. Since this is an ordinary call, overloads and
// templates resolve by the values.
#define EXPECT_PRED_FORMAT1(format, v1) GTEST_DETAIL_NONFATAL(format(#v1, v1))
#define EXPECT_PRED_FORMAT2(format, v1, v2) GTEST_DETAIL_NONFATAL(format(#v1, #v2, v1, v2))
#define EXPECT_PRED_FORMAT3(format, v1, v2, v3)                                                    \
    GTEST_DETAIL_NONFATAL(format(#v1, #v2, #v3, v1, v2, v3))
#define EXPECT_PRED_FORMAT4(format, v1, v2, v3, v4)                                                \
    GTEST_DETAIL_NONFATAL(format(#v1, #v2, #v3, #v4, v1, v2, v3, v4))
#define EXPECT_PRED_FORMAT5(format, v1, v2, v3, v4, v5)                                            \
    GTEST_DETAIL_NONFATAL(format(#v1, #v2, #v3, #v4, #v5, v1, v2, v3, v4, v5))
// The formatter's contract is the same as for the EXPECT form, so one formatter serves both.
#define ASSERT_PRED_FORMAT1(format, v1) GTEST_DETAIL_FATAL(format(#v1, v1))
#define ASSERT_PRED_FORMAT2(format, v1, v2) GTEST_DETAIL_FATAL(format(#v1, #v2, v1, v2))
#define ASSERT_PRED_FORMAT3(format, v1, v2, v3)                                                    \
    GTEST_DETAIL_FATAL(format(#v1, #v2, #v3, v1, v2, v3))
#define ASSERT_PRED_FORMAT4(format, v1, v2, v3, v4)                                                \
    GTEST_DETAIL_FATAL(format(#v1, #v2, #v3, #v4, v1, v2, v3, v4))
#define ASSERT_PRED_FORMAT5(format, v1, v2, v3, v4, v5)                                            \
    GTEST_DETAIL_FATAL(format(#v1, #v2, #v3, #v4, #v5, v1, v2, v3, v4, v5))

#if defined(_WIN32)
// HRESULT checks: a result succeeds when it is not negative.
#define EXPECT_HRESULT_SUCCEEDED(expression)                                                       \
    GTEST_DETAIL_NONFATAL(::testing::detail::hresult_check(#expression, (expression), true))
// The last argument states the outcome wanted: true for success, false for failure. S_FALSE has
// the value 1, is not negative and so counts as a success here.
#define EXPECT_HRESULT_FAILED(expression)                                                          \
    GTEST_DETAIL_NONFATAL(::testing::detail::hresult_check(#expression, (expression), false))
#define ASSERT_HRESULT_SUCCEEDED(expression)                                                       \
    GTEST_DETAIL_FATAL(::testing::detail::hresult_check(#expression, (expression), true))
#define ASSERT_HRESULT_FAILED(expression)                                                          \
    GTEST_DETAIL_FATAL(::testing::detail::hresult_check(#expression, (expression), false))
#endif

#if GTEST_DETAIL_HAS_EXCEPTIONS
// A fatal failure ends the whole case here (it unwinds), so the statement either returns
// without one or never returns.
#define EXPECT_NO_FATAL_FAILURE(statement)                                                         \
    GTEST_DETAIL_BLOCKER                                                                           \
    if (true) {                                                                                    \
        statement;                                                                                 \
    } else                                                                                         \
        ::testing::detail::Failure(::testing::detail::FailureKind::Success, "") =                  \
            ::testing::Message()
// Both forms can be the same here: after a fatal failure the case has already been unwound, so
// there is no later code for an ASSERT to hold back. The else branch above is never taken and
// exists to accept streamed text.
#define ASSERT_NO_FATAL_FAILURE(statement) EXPECT_NO_FATAL_FAILURE(statement)
#else
// A fatal failure returns from the function it is in: whether the statement had one is seen
// in the case's state afterwards.
#define GTEST_DETAIL_NO_FATAL_FAILURE(statement, prefix, kind)                                     \
    GTEST_DETAIL_BLOCKER                                                                           \
    if (::testing::detail::without_new_fatal_failure([&] { statement; })) {                        \
    } else                                                                                         \
        prefix ::testing::detail::Failure(::testing::detail::FailureKind::kind,                    \
                                          "Expected: " #statement                                  \
                                          " doesn't generate new fatal failures in the current "   \
                                          "thread.\n  Actual: it does.") = ::testing::Message()
// The prefix is left empty on purpose: the failure is recorded and the function goes on after the
// check.
#define EXPECT_NO_FATAL_FAILURE(statement) GTEST_DETAIL_NO_FATAL_FAILURE(statement, , NonFatal)
// The return makes the current function end, so without exceptions this belongs in functions that
// return void, as TestBody does. Callers further up go on and have to check for themselves.
#define ASSERT_NO_FATAL_FAILURE(statement)                                                         \
    GTEST_DETAIL_NO_FATAL_FAILURE(statement, return, FatalReturning)
#endif

// Needs no condition and so no blocker. It goes through Failure with the Success kind so that text
// can be streamed to it as to the other macros.
#define GTEST_SUCCEED()                                                                            \
    ::testing::detail::Failure(::testing::detail::FailureKind::Success, "") = ::testing::Message()
#define SUCCEED() GTEST_SUCCEED()
// The same path as a failed ASSERT, but without a condition, so code after it in the same block is
// not reached.
#define GTEST_FAIL()                                                                               \
    GTEST_DETAIL_FATAL_RETURN ::testing::detail::Failure(                                          \
        ::testing::detail::FailureKind::GTEST_DETAIL_FATAL_KIND, "Failed") = ::testing::Message()
#define FAIL() GTEST_FAIL()
// Takes the place from its arguments, so a helper can report the position of its caller or of a
// data file instead of its own.
#define GTEST_FAIL_AT(file, line)                                                                  \
    GTEST_DETAIL_FATAL_RETURN ::testing::detail::Failure::at(                                      \
        ::testing::detail::FailureKind::GTEST_DETAIL_FATAL_KIND, "Failed", file, line) =           \
        ::testing::Message()
// Has no GTEST_DETAIL_FATAL_RETURN in front, so it can be used in functions that return a value,
// and the case goes on to its next check.
#define ADD_FAILURE()                                                                              \
    ::testing::detail::Failure(::testing::detail::FailureKind::NonFatal, "Failed") =               \
        ::testing::Message()
#define ADD_FAILURE_AT(file, line)                                                                 \
    ::testing::detail::Failure::at(::testing::detail::FailureKind::NonFatal, "Failed", file,       \
                                   line) = ::testing::Message()
// Leaves the case the way a fatal failure does, but with the kind for skipping, so the rest of the
// body does not run. Streamed text becomes the message.
#define GTEST_SKIP()                                                                               \
    GTEST_DETAIL_FATAL_RETURN ::testing::detail::Failure(                                          \
        ::testing::detail::FailureKind::GTEST_DETAIL_SKIP_KIND, "") = ::testing::Message()

// The trace must be a named object: it lasts until the end of the enclosing block, whereas a
// temporary would be gone at the end of the statement. __LINE__ in the name allows several traces
// in one block, provided that they stand on different lines.
#define SCOPED_TRACE(message)                                                                      \
    const ::testing::ScopedTrace GTEST_DETAIL_CONCAT(gtest_trace_, __LINE__)(__FILE__, __LINE__,   \
                                                                             (message))

// Unqualified, as GoogleTest has it: suites write ::testing::GTEST_FLAG(filter).
#define GTEST_FLAG(name) FLAGS_gtest_##name
// Adds the namespace that GTEST_FLAG leaves out, so GTEST_FLAG_GET(filter) becomes
// ::testing::FLAGS_gtest_filter and works from any namespace.
#define GTEST_FLAG_GET(name) ::testing::GTEST_FLAG(name)
// The cast to void discards the result of the assignment, so the macro can be used only as a
// statement.
#define GTEST_FLAG_SET(name, value) (void)(::testing::GTEST_FLAG(name) = value)

// Death tests: EXPECT_DEATH, EXPECT_EXIT and their kin.
#include "test_runner/gtest/death_test.hpp"

// A few of GoogleTest's configuration macros that suites test.
#define GTEST_HAS_EXCEPTIONS GTEST_DETAIL_HAS_EXCEPTIONS
// A fixed 1, unlike the exception and RTTI macros, which follow the build's settings through the
// GTEST_DETAIL_ macros.
#define GTEST_HAS_STD_WSTRING 1
#define GTEST_HAS_RTTI GTEST_DETAIL_HAS_RTTI
#define GTEST_HAS_TYPED_TEST 1
#define GTEST_HAS_TYPED_TEST_P 1
#if defined(_WIN32)
#define GTEST_OS_WINDOWS 1
#if defined(__MINGW32__) || defined(__MINGW64__)
// Defined in addition to GTEST_OS_WINDOWS, not instead of it, so a suite that tests only for
// Windows also covers MinGW.
#define GTEST_OS_WINDOWS_MINGW 1
#endif
#else
// Set for every platform other than Windows. A system that is neither Linux nor Apple gets this
// macro but no GTEST_OS_ macro from this block, and an undefined name counts as 0 in #if.
#define GTEST_HAS_PTHREAD 1
#if defined(__linux__)
#define GTEST_OS_LINUX 1
#elif defined(__APPLE__)
#define GTEST_OS_MAC 1
#endif
#endif
// Attributes that suites borrow from GoogleTest's port header.
#define GTEST_API_
#define GTEST_ATTRIBUTE_UNUSED_ __attribute__((unused))
// The last declaration has no semicolon, so the user writes one after the macro. Declaring the
// copy constructor also removes the implicit default constructor and the implicit moves, so a
// class that uses this must declare its own constructor.
#define GTEST_DISALLOW_COPY_AND_ASSIGN_(type)                                                      \
    type(const type&) = delete;                                                                    \
    type& operator=(const type&) = delete
// Deletes only assignment: the class can still be copy constructed, and it keeps its implicit
// default constructor.
#define GTEST_DISALLOW_ASSIGN_(type) type& operator=(const type&) = delete

// The internal names suites build their own checks on.
#include "test_runner/gtest/internal_names.hpp"
