/*
 * Each macro here expands to a class holding the parameters, a factory function called name, and
 * the head of MatchAndExplain, which the braces written after the macro complete. Calling the
 * factory gives an object with no value type yet; converting it to Matcher<T> picks arg_type and
 * creates a gmock_Impl with its own copy of the parameters. That gmock_Impl runs the body to
 * match, and FormatDescription serves both describing methods. The variants differ in how many
 * parameters they carry, so a change to the shared parts has to be made in all of them.
 */
#pragma once

// MATCHER, MATCHER_P ... MATCHER_P10: a matcher defined by a body that sees the value as `arg`
// (of type `arg_type`), may explain itself to `result_listener`, and whose parameters are
// members of their own deduced types (p0_type ...). An empty description is made from the
// name and the parameters ("is even", "is divisible by (n: 7)").

#include "test_runner/gmock/matcher.hpp"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace testing {
namespace detail {
// "IsDivisibleBy7" -> "is divisible by 7", then " (n: 7)" for the parameters; negated
// "not (...)".
std::string matcher_description(bool negation, const char* name,
                                const std::vector<const char*>& parameter_names,
                                const std::vector<std::string>& parameter_values);
} // namespace detail
} // namespace testing

#if defined(__GNUC__) || defined(__clang__)
// Placed on the parameters of the MatchAndExplain definition, so that a body which reads neither
// arg nor result_listener, such as { return true; }, compiles without unused parameter warnings.
// On compilers other than GCC and Clang it expands to nothing, and the definition stays valid.
#define GMOCK_DETAIL_UNUSED __attribute__((unused))
#else
#define GMOCK_DETAIL_UNUSED
#endif

// MATCHER(IsEven, "") { return arg % 2 == 0; } makes class IsEvenMatcher and function IsEven().
// Its text is "is even", or "not (is even)" when negated, as both parameter lists passed on are
// empty. The factory is a plain function, so it needs inline to be defined in a header that
// several sources include. Use the macro at namespace scope: a local class can't have member
// templates, and the last part defines a member outside its class. The full ::testing and ::std
// names let it work inside other namespaces. The body is compiled for a type once the matcher is
// converted to it.
#define MATCHER(name, description)                                                                 \
    class name##Matcher {                                                                          \
    public:                                                                                        \
        template <typename arg_type>                                                               \
        class gmock_Impl : public ::testing::MatcherInterface<const arg_type&> {                   \
        public:                                                                                    \
            gmock_Impl() {}                                                                        \
            bool MatchAndExplain(const arg_type& arg,                                              \
                                 ::testing::MatchResultListener* result_listener) const override;  \
            void DescribeTo(::std::ostream* gmock_os) const override {                             \
                *gmock_os << FormatDescription(false);                                             \
            }                                                                                      \
            void DescribeNegationTo(::std::ostream* gmock_os) const override {                     \
                *gmock_os << FormatDescription(true);                                              \
            }                                                                                      \
                                                                                                   \
        private:                                                                                   \
            ::std::string FormatDescription(bool negation) const {                                 \
                static_cast<void>(negation);                                                       \
                const ::std::string gmock_description = (description);                             \
                if (!gmock_description.empty()) {                                                  \
                    return gmock_description;                                                      \
                }                                                                                  \
                return ::testing::detail::matcher_description(negation, #name, {}, {});            \
            }                                                                                      \
        };                                                                                         \
        template <typename arg_type> operator ::testing::Matcher<arg_type>() const {               \
            return ::testing::Matcher<arg_type>(new gmock_Impl<arg_type>());                       \
        }                                                                                          \
    };                                                                                             \
    inline name##Matcher name() { return name##Matcher(); }                                        \
    template <typename arg_type>                                                                   \
    bool name##Matcher::gmock_Impl<arg_type>::MatchAndExplain(                                     \
        GMOCK_DETAIL_UNUSED const arg_type& arg,                                                   \
        GMOCK_DETAIL_UNUSED ::testing::MatchResultListener* result_listener) const

// MATCHER_P(IsDivisibleBy, n, "") pastes n into n_type, the template parameter, and n, the member
// the body reads. The constructor argument is literally gmock_p0 whatever the parameter is called,
// since gmock_p0 is one token and p0 inside it isn't replaced; this keeps it apart from the
// member. Both classes have a member n, and the body sees the one in gmock_Impl. Lines are joined
// before comments are removed, so a // comment inside a macro would swallow the rest of it, and
// the last line must not end in a backslash.
#define MATCHER_P(name, p0, description)                                                           \
    template <typename p0##_type> class name##MatcherP {                                           \
    public:                                                                                        \
        template <typename arg_type>                                                               \
        class gmock_Impl : public ::testing::MatcherInterface<const arg_type&> {                   \
        public:                                                                                    \
            explicit gmock_Impl(p0##_type gmock_p0) : p0(::std::move(gmock_p0)) {}                 \
            bool MatchAndExplain(const arg_type& arg,                                              \
                                 ::testing::MatchResultListener* result_listener) const override;  \
            void DescribeTo(::std::ostream* gmock_os) const override {                             \
                *gmock_os << FormatDescription(false);                                             \
            }                                                                                      \
            void DescribeNegationTo(::std::ostream* gmock_os) const override {                     \
                *gmock_os << FormatDescription(true);                                              \
            }                                                                                      \
            p0##_type const p0;                                                                    \
                                                                                                   \
        private:                                                                                   \
            ::std::string FormatDescription(bool negation) const {                                 \
                static_cast<void>(negation);                                                       \
                const ::std::string gmock_description = (description);                             \
                if (!gmock_description.empty()) {                                                  \
                    return gmock_description;                                                      \
                }                                                                                  \
                return ::testing::detail::matcher_description(                                     \
                    negation, #name, {#p0}, {::testing::detail::value_text(p0)});                  \
            }                                                                                      \
        };                                                                                         \
        template <typename arg_type> operator ::testing::Matcher<arg_type>() const {               \
            return ::testing::Matcher<arg_type>(new gmock_Impl<arg_type>(p0));                     \
        }                                                                                          \
        explicit name##MatcherP(p0##_type gmock_p0) : p0(::std::move(gmock_p0)) {}                 \
        p0##_type const p0;                                                                        \
    };                                                                                             \
    template <typename p0##_type> inline name##MatcherP<p0##_type> name(p0##_type gmock_p0) {      \
        return name##MatcherP<p0##_type>(gmock_p0);                                                \
    }                                                                                              \
    template <typename p0##_type>                                                                  \
    template <typename arg_type>                                                                   \
    bool name##MatcherP<p0##_type>::gmock_Impl<arg_type>::MatchAndExplain(                         \
        GMOCK_DETAIL_UNUSED const arg_type& arg,                                                   \
        GMOCK_DETAIL_UNUSED ::testing::MatchResultListener* result_listener) const

// The list of stringized names and the list of value_text results must keep the same order,
// because matcher_description joins them by index. With MATCHER_P2(InRange, lo, hi, ""),
// InRange(1, 9) reads "in range (lo: 1, hi: 9)" and its negation "not (in range (lo: 1, hi: 9))".
// The class suffix gives the parameter count, so InRangeMatcherP and InRangeMatcherP2 can stand
// side by side, and the factories overload by number of arguments. Two uses with the same name and
// count in one namespace would define the same class twice.
#define MATCHER_P2(name, p0, p1, description)                                                      \
    template <typename p0##_type, typename p1##_type> class name##MatcherP2 {                      \
    public:                                                                                        \
        template <typename arg_type>                                                               \
        class gmock_Impl : public ::testing::MatcherInterface<const arg_type&> {                   \
        public:                                                                                    \
            explicit gmock_Impl(p0##_type gmock_p0, p1##_type gmock_p1)                            \
                : p0(::std::move(gmock_p0)), p1(::std::move(gmock_p1)) {}                          \
            bool MatchAndExplain(const arg_type& arg,                                              \
                                 ::testing::MatchResultListener* result_listener) const override;  \
            void DescribeTo(::std::ostream* gmock_os) const override {                             \
                *gmock_os << FormatDescription(false);                                             \
            }                                                                                      \
            void DescribeNegationTo(::std::ostream* gmock_os) const override {                     \
                *gmock_os << FormatDescription(true);                                              \
            }                                                                                      \
            p0##_type const p0;                                                                    \
            p1##_type const p1;                                                                    \
                                                                                                   \
        private:                                                                                   \
            ::std::string FormatDescription(bool negation) const {                                 \
                static_cast<void>(negation);                                                       \
                const ::std::string gmock_description = (description);                             \
                if (!gmock_description.empty()) {                                                  \
                    return gmock_description;                                                      \
                }                                                                                  \
                return ::testing::detail::matcher_description(                                     \
                    negation, #name, {#p0, #p1},                                                   \
                    {::testing::detail::value_text(p0), ::testing::detail::value_text(p1)});       \
            }                                                                                      \
        };                                                                                         \
        template <typename arg_type> operator ::testing::Matcher<arg_type>() const {               \
            return ::testing::Matcher<arg_type>(new gmock_Impl<arg_type>(p0, p1));                 \
        }                                                                                          \
        explicit name##MatcherP2(p0##_type gmock_p0, p1##_type gmock_p1)                           \
            : p0(::std::move(gmock_p0)), p1(::std::move(gmock_p1)) {}                              \
        p0##_type const p0;                                                                        \
        p1##_type const p1;                                                                        \
    };                                                                                             \
    template <typename p0##_type, typename p1##_type>                                              \
    inline name##MatcherP2<p0##_type, p1##_type> name(p0##_type gmock_p0, p1##_type gmock_p1) {    \
        return name##MatcherP2<p0##_type, p1##_type>(gmock_p0, gmock_p1);                          \
    }                                                                                              \
    template <typename p0##_type, typename p1##_type>                                              \
    template <typename arg_type>                                                                   \
    bool name##MatcherP2<p0##_type, p1##_type>::gmock_Impl<arg_type>::MatchAndExplain(             \
        GMOCK_DETAIL_UNUSED const arg_type& arg,                                                   \
        GMOCK_DETAIL_UNUSED ::testing::MatchResultListener* result_listener) const

// Parameter types must be copyable. The factory passes its arguments on as lvalues, which copies
// them into the constructor's by-value arguments; from there they are moved into the members. The
// conversion operator is const and its members are const, so it copies them again into each new
// gmock_Impl. This is why one stored matcher can be converted several times, say to Matcher<int>
// and Matcher<long>, and why a converted one doesn't depend on the object it came from. The const
// members also rule out assigning one matcher object to another.
#define MATCHER_P3(name, p0, p1, p2, description)                                                  \
    template <typename p0##_type, typename p1##_type, typename p2##_type> class name##MatcherP3 {  \
    public:                                                                                        \
        template <typename arg_type>                                                               \
        class gmock_Impl : public ::testing::MatcherInterface<const arg_type&> {                   \
        public:                                                                                    \
            explicit gmock_Impl(p0##_type gmock_p0, p1##_type gmock_p1, p2##_type gmock_p2)        \
                : p0(::std::move(gmock_p0)), p1(::std::move(gmock_p1)),                            \
                  p2(::std::move(gmock_p2)) {}                                                     \
            bool MatchAndExplain(const arg_type& arg,                                              \
                                 ::testing::MatchResultListener* result_listener) const override;  \
            void DescribeTo(::std::ostream* gmock_os) const override {                             \
                *gmock_os << FormatDescription(false);                                             \
            }                                                                                      \
            void DescribeNegationTo(::std::ostream* gmock_os) const override {                     \
                *gmock_os << FormatDescription(true);                                              \
            }                                                                                      \
            p0##_type const p0;                                                                    \
            p1##_type const p1;                                                                    \
            p2##_type const p2;                                                                    \
                                                                                                   \
        private:                                                                                   \
            ::std::string FormatDescription(bool negation) const {                                 \
                static_cast<void>(negation);                                                       \
                const ::std::string gmock_description = (description);                             \
                if (!gmock_description.empty()) {                                                  \
                    return gmock_description;                                                      \
                }                                                                                  \
                return ::testing::detail::matcher_description(                                     \
                    negation, #name, {#p0, #p1, #p2},                                              \
                    {::testing::detail::value_text(p0), ::testing::detail::value_text(p1),         \
                     ::testing::detail::value_text(p2)});                                          \
            }                                                                                      \
        };                                                                                         \
        template <typename arg_type> operator ::testing::Matcher<arg_type>() const {               \
            return ::testing::Matcher<arg_type>(new gmock_Impl<arg_type>(p0, p1, p2));             \
        }                                                                                          \
        explicit name##MatcherP3(p0##_type gmock_p0, p1##_type gmock_p1, p2##_type gmock_p2)       \
            : p0(::std::move(gmock_p0)), p1(::std::move(gmock_p1)), p2(::std::move(gmock_p2)) {}   \
        p0##_type const p0;                                                                        \
        p1##_type const p1;                                                                        \
        p2##_type const p2;                                                                        \
    };                                                                                             \
    template <typename p0##_type, typename p1##_type, typename p2##_type>                          \
    inline name##MatcherP3<p0##_type, p1##_type, p2##_type> name(                                  \
        p0##_type gmock_p0, p1##_type gmock_p1, p2##_type gmock_p2) {                              \
        return name##MatcherP3<p0##_type, p1##_type, p2##_type>(gmock_p0, gmock_p1, gmock_p2);     \
    }                                                                                              \
    template <typename p0##_type, typename p1##_type, typename p2##_type>                          \
    template <typename arg_type>                                                                   \
    bool name##MatcherP3<p0##_type, p1##_type, p2##_type>::gmock_Impl<arg_type>::MatchAndExplain(  \
        GMOCK_DETAIL_UNUSED const arg_type& arg,                                                   \
        GMOCK_DETAIL_UNUSED ::testing::MatchResultListener* result_listener) const

// The description is an expression evaluated inside FormatDescription, so it can use negation and
// the parameters by name, as in negation ? "is outside the box" : "is inside the box". The
// brackets around it keep such a conditional whole. A non-empty result is returned as it is, with
// no "not (...)" and no parameter list added, so an expression that ignores negation gives the
// same text for both directions. The cast to void is there for expressions that don't mention
// negation, which would otherwise leave the argument unused.
#define MATCHER_P4(name, p0, p1, p2, p3, description)                                              \
    template <typename p0##_type, typename p1##_type, typename p2##_type, typename p3##_type>      \
    class name##MatcherP4 {                                                                        \
    public:                                                                                        \
        template <typename arg_type>                                                               \
        class gmock_Impl : public ::testing::MatcherInterface<const arg_type&> {                   \
        public:                                                                                    \
            explicit gmock_Impl(p0##_type gmock_p0, p1##_type gmock_p1, p2##_type gmock_p2,        \
                                p3##_type gmock_p3)                                                \
                : p0(::std::move(gmock_p0)), p1(::std::move(gmock_p1)), p2(::std::move(gmock_p2)), \
                  p3(::std::move(gmock_p3)) {}                                                     \
            bool MatchAndExplain(const arg_type& arg,                                              \
                                 ::testing::MatchResultListener* result_listener) const override;  \
            void DescribeTo(::std::ostream* gmock_os) const override {                             \
                *gmock_os << FormatDescription(false);                                             \
            }                                                                                      \
            void DescribeNegationTo(::std::ostream* gmock_os) const override {                     \
                *gmock_os << FormatDescription(true);                                              \
            }                                                                                      \
            p0##_type const p0;                                                                    \
            p1##_type const p1;                                                                    \
            p2##_type const p2;                                                                    \
            p3##_type const p3;                                                                    \
                                                                                                   \
        private:                                                                                   \
            ::std::string FormatDescription(bool negation) const {                                 \
                static_cast<void>(negation);                                                       \
                const ::std::string gmock_description = (description);                             \
                if (!gmock_description.empty()) {                                                  \
                    return gmock_description;                                                      \
                }                                                                                  \
                return ::testing::detail::matcher_description(                                     \
                    negation, #name, {#p0, #p1, #p2, #p3},                                         \
                    {::testing::detail::value_text(p0), ::testing::detail::value_text(p1),         \
                     ::testing::detail::value_text(p2), ::testing::detail::value_text(p3)});       \
            }                                                                                      \
        };                                                                                         \
        template <typename arg_type> operator ::testing::Matcher<arg_type>() const {               \
            return ::testing::Matcher<arg_type>(new gmock_Impl<arg_type>(p0, p1, p2, p3));         \
        }                                                                                          \
        explicit name##MatcherP4(p0##_type gmock_p0, p1##_type gmock_p1, p2##_type gmock_p2,       \
                                 p3##_type gmock_p3)                                               \
            : p0(::std::move(gmock_p0)), p1(::std::move(gmock_p1)), p2(::std::move(gmock_p2)),     \
              p3(::std::move(gmock_p3)) {}                                                         \
        p0##_type const p0;                                                                        \
        p1##_type const p1;                                                                        \
        p2##_type const p2;                                                                        \
        p3##_type const p3;                                                                        \
    };                                                                                             \
    template <typename p0##_type, typename p1##_type, typename p2##_type, typename p3##_type>      \
    inline name##MatcherP4<p0##_type, p1##_type, p2##_type, p3##_type> name(                       \
        p0##_type gmock_p0, p1##_type gmock_p1, p2##_type gmock_p2, p3##_type gmock_p3) {          \
        return name##MatcherP4<p0##_type, p1##_type, p2##_type, p3##_type>(gmock_p0, gmock_p1,     \
                                                                           gmock_p2, gmock_p3);    \
    }                                                                                              \
    template <typename p0##_type, typename p1##_type, typename p2##_type, typename p3##_type>      \
    template <typename arg_type>                                                                   \
    bool name##MatcherP4<p0##_type, p1##_type, p2##_type, p3##_type>::gmock_Impl<arg_type>::       \
        MatchAndExplain(GMOCK_DETAIL_UNUSED const arg_type& arg,                                   \
                        GMOCK_DETAIL_UNUSED ::testing::MatchResultListener* result_listener) const

// Some parameter names clash with names the macro uses itself. One called arg would make the type
// arg_type, which the inner templates already declare, and that doesn't compile. One called
// negation would be hidden by the argument of FormatDescription, so the generated text would show
// the flag in place of the parameter's value. Names must also differ from each other, since each
// one becomes a template parameter and a member. A comma in the description outside round brackets
// starts a new macro argument; braces and angle brackets don't protect it.
#define MATCHER_P5(name, p0, p1, p2, p3, p4, description)                                          \
    template <typename p0##_type, typename p1##_type, typename p2##_type, typename p3##_type,      \
              typename p4##_type>                                                                  \
    class name##MatcherP5 {                                                                        \
    public:                                                                                        \
        template <typename arg_type>                                                               \
        class gmock_Impl : public ::testing::MatcherInterface<const arg_type&> {                   \
        public:                                                                                    \
            explicit gmock_Impl(p0##_type gmock_p0, p1##_type gmock_p1, p2##_type gmock_p2,        \
                                p3##_type gmock_p3, p4##_type gmock_p4)                            \
                : p0(::std::move(gmock_p0)), p1(::std::move(gmock_p1)), p2(::std::move(gmock_p2)), \
                  p3(::std::move(gmock_p3)), p4(::std::move(gmock_p4)) {}                          \
            bool MatchAndExplain(const arg_type& arg,                                              \
                                 ::testing::MatchResultListener* result_listener) const override;  \
            void DescribeTo(::std::ostream* gmock_os) const override {                             \
                *gmock_os << FormatDescription(false);                                             \
            }                                                                                      \
            void DescribeNegationTo(::std::ostream* gmock_os) const override {                     \
                *gmock_os << FormatDescription(true);                                              \
            }                                                                                      \
            p0##_type const p0;                                                                    \
            p1##_type const p1;                                                                    \
            p2##_type const p2;                                                                    \
            p3##_type const p3;                                                                    \
            p4##_type const p4;                                                                    \
                                                                                                   \
        private:                                                                                   \
            ::std::string FormatDescription(bool negation) const {                                 \
                static_cast<void>(negation);                                                       \
                const ::std::string gmock_description = (description);                             \
                if (!gmock_description.empty()) {                                                  \
                    return gmock_description;                                                      \
                }                                                                                  \
                return ::testing::detail::matcher_description(                                     \
                    negation, #name, {#p0, #p1, #p2, #p3, #p4},                                    \
                    {::testing::detail::value_text(p0), ::testing::detail::value_text(p1),         \
                     ::testing::detail::value_text(p2), ::testing::detail::value_text(p3),         \
                     ::testing::detail::value_text(p4)});                                          \
            }                                                                                      \
        };                                                                                         \
        template <typename arg_type> operator ::testing::Matcher<arg_type>() const {               \
            return ::testing::Matcher<arg_type>(new gmock_Impl<arg_type>(p0, p1, p2, p3, p4));     \
        }                                                                                          \
        explicit name##MatcherP5(p0##_type gmock_p0, p1##_type gmock_p1, p2##_type gmock_p2,       \
                                 p3##_type gmock_p3, p4##_type gmock_p4)                           \
            : p0(::std::move(gmock_p0)), p1(::std::move(gmock_p1)), p2(::std::move(gmock_p2)),     \
              p3(::std::move(gmock_p3)), p4(::std::move(gmock_p4)) {}                              \
        p0##_type const p0;                                                                        \
        p1##_type const p1;                                                                        \
        p2##_type const p2;                                                                        \
        p3##_type const p3;                                                                        \
        p4##_type const p4;                                                                        \
    };                                                                                             \
    template <typename p0##_type, typename p1##_type, typename p2##_type, typename p3##_type,      \
              typename p4##_type>                                                                  \
    inline name##MatcherP5<p0##_type, p1##_type, p2##_type, p3##_type, p4##_type> name(            \
        p0##_type gmock_p0, p1##_type gmock_p1, p2##_type gmock_p2, p3##_type gmock_p3,            \
        p4##_type gmock_p4) {                                                                      \
        return name##MatcherP5<p0##_type, p1##_type, p2##_type, p3##_type, p4##_type>(             \
            gmock_p0, gmock_p1, gmock_p2, gmock_p3, gmock_p4);                                     \
    }                                                                                              \
    template <typename p0##_type, typename p1##_type, typename p2##_type, typename p3##_type,      \
              typename p4##_type>                                                                  \
    template <typename arg_type>                                                                   \
    bool name##MatcherP5<p0##_type, p1##_type, p2##_type, p3##_type, p4##_type>::                  \
        gmock_Impl<arg_type>::MatchAndExplain(                                                     \
            GMOCK_DETAIL_UNUSED const arg_type& arg,                                               \
            GMOCK_DETAIL_UNUSED ::testing::MatchResultListener* result_listener) const

// value_text has to accept all six parameter types even if a description is given: the call is
// skipped at run time when the text is non-empty, but it is still compiled as part of
// FormatDescription. The text is built anew on each DescribeTo or DescribeNegationTo and isn't
// stored, so the description expression should have no side effects. For a parameter that is a
// pointer, the member holds just the pointer, and whatever it points to is read when the matcher
// runs or describes itself, not when the factory is called.
#define MATCHER_P6(name, p0, p1, p2, p3, p4, p5, description)                                      \
    template <typename p0##_type, typename p1##_type, typename p2##_type, typename p3##_type,      \
              typename p4##_type, typename p5##_type>                                              \
    class name##MatcherP6 {                                                                        \
    public:                                                                                        \
        template <typename arg_type>                                                               \
        class gmock_Impl : public ::testing::MatcherInterface<const arg_type&> {                   \
        public:                                                                                    \
            explicit gmock_Impl(p0##_type gmock_p0, p1##_type gmock_p1, p2##_type gmock_p2,        \
                                p3##_type gmock_p3, p4##_type gmock_p4, p5##_type gmock_p5)        \
                : p0(::std::move(gmock_p0)), p1(::std::move(gmock_p1)), p2(::std::move(gmock_p2)), \
                  p3(::std::move(gmock_p3)), p4(::std::move(gmock_p4)),                            \
                  p5(::std::move(gmock_p5)) {}                                                     \
            bool MatchAndExplain(const arg_type& arg,                                              \
                                 ::testing::MatchResultListener* result_listener) const override;  \
            void DescribeTo(::std::ostream* gmock_os) const override {                             \
                *gmock_os << FormatDescription(false);                                             \
            }                                                                                      \
            void DescribeNegationTo(::std::ostream* gmock_os) const override {                     \
                *gmock_os << FormatDescription(true);                                              \
            }                                                                                      \
            p0##_type const p0;                                                                    \
            p1##_type const p1;                                                                    \
            p2##_type const p2;                                                                    \
            p3##_type const p3;                                                                    \
            p4##_type const p4;                                                                    \
            p5##_type const p5;                                                                    \
                                                                                                   \
        private:                                                                                   \
            ::std::string FormatDescription(bool negation) const {                                 \
                static_cast<void>(negation);                                                       \
                const ::std::string gmock_description = (description);                             \
                if (!gmock_description.empty()) {                                                  \
                    return gmock_description;                                                      \
                }                                                                                  \
                return ::testing::detail::matcher_description(                                     \
                    negation, #name, {#p0, #p1, #p2, #p3, #p4, #p5},                               \
                    {::testing::detail::value_text(p0), ::testing::detail::value_text(p1),         \
                     ::testing::detail::value_text(p2), ::testing::detail::value_text(p3),         \
                     ::testing::detail::value_text(p4), ::testing::detail::value_text(p5)});       \
            }                                                                                      \
        };                                                                                         \
        template <typename arg_type> operator ::testing::Matcher<arg_type>() const {               \
            return ::testing::Matcher<arg_type>(new gmock_Impl<arg_type>(p0, p1, p2, p3, p4, p5)); \
        }                                                                                          \
        explicit name##MatcherP6(p0##_type gmock_p0, p1##_type gmock_p1, p2##_type gmock_p2,       \
                                 p3##_type gmock_p3, p4##_type gmock_p4, p5##_type gmock_p5)       \
            : p0(::std::move(gmock_p0)), p1(::std::move(gmock_p1)), p2(::std::move(gmock_p2)),     \
              p3(::std::move(gmock_p3)), p4(::std::move(gmock_p4)), p5(::std::move(gmock_p5)) {}   \
        p0##_type const p0;                                                                        \
        p1##_type const p1;                                                                        \
        p2##_type const p2;                                                                        \
        p3##_type const p3;                                                                        \
        p4##_type const p4;                                                                        \
        p5##_type const p5;                                                                        \
    };                                                                                             \
    template <typename p0##_type, typename p1##_type, typename p2##_type, typename p3##_type,      \
              typename p4##_type, typename p5##_type>                                              \
    inline name##MatcherP6<p0##_type, p1##_type, p2##_type, p3##_type, p4##_type, p5##_type> name( \
        p0##_type gmock_p0, p1##_type gmock_p1, p2##_type gmock_p2, p3##_type gmock_p3,            \
        p4##_type gmock_p4, p5##_type gmock_p5) {                                                  \
        return name##MatcherP6<p0##_type, p1##_type, p2##_type, p3##_type, p4##_type, p5##_type>(  \
            gmock_p0, gmock_p1, gmock_p2, gmock_p3, gmock_p4, gmock_p5);                           \
    }                                                                                              \
    template <typename p0##_type, typename p1##_type, typename p2##_type, typename p3##_type,      \
              typename p4##_type, typename p5##_type>                                              \
    template <typename arg_type>                                                                   \
    bool name##MatcherP6<p0##_type, p1##_type, p2##_type, p3##_type, p4##_type, p5##_type>::       \
        gmock_Impl<arg_type>::MatchAndExplain(                                                     \
            GMOCK_DETAIL_UNUSED const arg_type& arg,                                               \
            GMOCK_DETAIL_UNUSED ::testing::MatchResultListener* result_listener) const

// arg_type is exactly the type in the target Matcher, so it may be a reference. For Matcher<int>
// the body gets const int&. For Matcher<const int&> the references collapse to const int& again,
// and for Matcher<int&> the const has no effect and arg is int&, through which the body can change
// the value. A body that needs a nested type must strip the reference first, because
// arg_type::value_type doesn't compile when arg_type is a reference. MatchAndExplain is const and
// p0 to p6 are const members, so the body can't assign to the parameters.
#define MATCHER_P7(name, p0, p1, p2, p3, p4, p5, p6, description)                                  \
    template <typename p0##_type, typename p1##_type, typename p2##_type, typename p3##_type,      \
              typename p4##_type, typename p5##_type, typename p6##_type>                          \
    class name##MatcherP7 {                                                                        \
    public:                                                                                        \
        template <typename arg_type>                                                               \
        class gmock_Impl : public ::testing::MatcherInterface<const arg_type&> {                   \
        public:                                                                                    \
            explicit gmock_Impl(p0##_type gmock_p0, p1##_type gmock_p1, p2##_type gmock_p2,        \
                                p3##_type gmock_p3, p4##_type gmock_p4, p5##_type gmock_p5,        \
                                p6##_type gmock_p6)                                                \
                : p0(::std::move(gmock_p0)), p1(::std::move(gmock_p1)), p2(::std::move(gmock_p2)), \
                  p3(::std::move(gmock_p3)), p4(::std::move(gmock_p4)), p5(::std::move(gmock_p5)), \
                  p6(::std::move(gmock_p6)) {}                                                     \
            bool MatchAndExplain(const arg_type& arg,                                              \
                                 ::testing::MatchResultListener* result_listener) const override;  \
            void DescribeTo(::std::ostream* gmock_os) const override {                             \
                *gmock_os << FormatDescription(false);                                             \
            }                                                                                      \
            void DescribeNegationTo(::std::ostream* gmock_os) const override {                     \
                *gmock_os << FormatDescription(true);                                              \
            }                                                                                      \
            p0##_type const p0;                                                                    \
            p1##_type const p1;                                                                    \
            p2##_type const p2;                                                                    \
            p3##_type const p3;                                                                    \
            p4##_type const p4;                                                                    \
            p5##_type const p5;                                                                    \
            p6##_type const p6;                                                                    \
                                                                                                   \
        private:                                                                                   \
            ::std::string FormatDescription(bool negation) const {                                 \
                static_cast<void>(negation);                                                       \
                const ::std::string gmock_description = (description);                             \
                if (!gmock_description.empty()) {                                                  \
                    return gmock_description;                                                      \
                }                                                                                  \
                return ::testing::detail::matcher_description(                                     \
                    negation, #name, {#p0, #p1, #p2, #p3, #p4, #p5, #p6},                          \
                    {::testing::detail::value_text(p0), ::testing::detail::value_text(p1),         \
                     ::testing::detail::value_text(p2), ::testing::detail::value_text(p3),         \
                     ::testing::detail::value_text(p4), ::testing::detail::value_text(p5),         \
                     ::testing::detail::value_text(p6)});                                          \
            }                                                                                      \
        };                                                                                         \
        template <typename arg_type> operator ::testing::Matcher<arg_type>() const {               \
            return ::testing::Matcher<arg_type>(                                                   \
                new gmock_Impl<arg_type>(p0, p1, p2, p3, p4, p5, p6));                             \
        }                                                                                          \
        explicit name##MatcherP7(p0##_type gmock_p0, p1##_type gmock_p1, p2##_type gmock_p2,       \
                                 p3##_type gmock_p3, p4##_type gmock_p4, p5##_type gmock_p5,       \
                                 p6##_type gmock_p6)                                               \
            : p0(::std::move(gmock_p0)), p1(::std::move(gmock_p1)), p2(::std::move(gmock_p2)),     \
              p3(::std::move(gmock_p3)), p4(::std::move(gmock_p4)), p5(::std::move(gmock_p5)),     \
              p6(::std::move(gmock_p6)) {}                                                         \
        p0##_type const p0;                                                                        \
        p1##_type const p1;                                                                        \
        p2##_type const p2;                                                                        \
        p3##_type const p3;                                                                        \
        p4##_type const p4;                                                                        \
        p5##_type const p5;                                                                        \
        p6##_type const p6;                                                                        \
    };                                                                                             \
    template <typename p0##_type, typename p1##_type, typename p2##_type, typename p3##_type,      \
              typename p4##_type, typename p5##_type, typename p6##_type>                          \
    inline name##MatcherP7<p0##_type, p1##_type, p2##_type, p3##_type, p4##_type, p5##_type,       \
                           p6##_type>                                                              \
    name(p0##_type gmock_p0, p1##_type gmock_p1, p2##_type gmock_p2, p3##_type gmock_p3,           \
         p4##_type gmock_p4, p5##_type gmock_p5, p6##_type gmock_p6) {                             \
        return name##MatcherP7<p0##_type, p1##_type, p2##_type, p3##_type, p4##_type, p5##_type,   \
                               p6##_type>(gmock_p0, gmock_p1, gmock_p2, gmock_p3, gmock_p4,        \
                                          gmock_p5, gmock_p6);                                     \
    }                                                                                              \
    template <typename p0##_type, typename p1##_type, typename p2##_type, typename p3##_type,      \
              typename p4##_type, typename p5##_type, typename p6##_type>                          \
    template <typename arg_type>                                                                   \
    bool name##MatcherP7<p0##_type, p1##_type, p2##_type, p3##_type, p4##_type, p5##_type,         \
                         p6##_type>::gmock_Impl<arg_type>::                                        \
        MatchAndExplain(GMOCK_DETAIL_UNUSED const arg_type& arg,                                   \
                        GMOCK_DETAIL_UNUSED ::testing::MatchResultListener* result_listener) const

// The definition at the end needs two template heads, the outer one for the parameter types and
// the inner one for arg_type, in that order and matching the class declaration. It stands outside
// the class because the macro has to finish on an open function head that the user's braces can
// follow; were it inside, nothing could close the classes after the body. So no semicolon goes
// between the macro call and the body, and none is needed after it. The override specifier appears
// in the declaration alone, as it isn't allowed on a definition outside the class.
#define MATCHER_P8(name, p0, p1, p2, p3, p4, p5, p6, p7, description)                              \
    template <typename p0##_type, typename p1##_type, typename p2##_type, typename p3##_type,      \
              typename p4##_type, typename p5##_type, typename p6##_type, typename p7##_type>      \
    class name##MatcherP8 {                                                                        \
    public:                                                                                        \
        template <typename arg_type>                                                               \
        class gmock_Impl : public ::testing::MatcherInterface<const arg_type&> {                   \
        public:                                                                                    \
            explicit gmock_Impl(p0##_type gmock_p0, p1##_type gmock_p1, p2##_type gmock_p2,        \
                                p3##_type gmock_p3, p4##_type gmock_p4, p5##_type gmock_p5,        \
                                p6##_type gmock_p6, p7##_type gmock_p7)                            \
                : p0(::std::move(gmock_p0)), p1(::std::move(gmock_p1)), p2(::std::move(gmock_p2)), \
                  p3(::std::move(gmock_p3)), p4(::std::move(gmock_p4)), p5(::std::move(gmock_p5)), \
                  p6(::std::move(gmock_p6)), p7(::std::move(gmock_p7)) {}                          \
            bool MatchAndExplain(const arg_type& arg,                                              \
                                 ::testing::MatchResultListener* result_listener) const override;  \
            void DescribeTo(::std::ostream* gmock_os) const override {                             \
                *gmock_os << FormatDescription(false);                                             \
            }                                                                                      \
            void DescribeNegationTo(::std::ostream* gmock_os) const override {                     \
                *gmock_os << FormatDescription(true);                                              \
            }                                                                                      \
            p0##_type const p0;                                                                    \
            p1##_type const p1;                                                                    \
            p2##_type const p2;                                                                    \
            p3##_type const p3;                                                                    \
            p4##_type const p4;                                                                    \
            p5##_type const p5;                                                                    \
            p6##_type const p6;                                                                    \
            p7##_type const p7;                                                                    \
                                                                                                   \
        private:                                                                                   \
            ::std::string FormatDescription(bool negation) const {                                 \
                static_cast<void>(negation);                                                       \
                const ::std::string gmock_description = (description);                             \
                if (!gmock_description.empty()) {                                                  \
                    return gmock_description;                                                      \
                }                                                                                  \
                return ::testing::detail::matcher_description(                                     \
                    negation, #name, {#p0, #p1, #p2, #p3, #p4, #p5, #p6, #p7},                     \
                    {::testing::detail::value_text(p0), ::testing::detail::value_text(p1),         \
                     ::testing::detail::value_text(p2), ::testing::detail::value_text(p3),         \
                     ::testing::detail::value_text(p4), ::testing::detail::value_text(p5),         \
                     ::testing::detail::value_text(p6), ::testing::detail::value_text(p7)});       \
            }                                                                                      \
        };                                                                                         \
        template <typename arg_type> operator ::testing::Matcher<arg_type>() const {               \
            return ::testing::Matcher<arg_type>(                                                   \
                new gmock_Impl<arg_type>(p0, p1, p2, p3, p4, p5, p6, p7));                         \
        }                                                                                          \
        explicit name##MatcherP8(p0##_type gmock_p0, p1##_type gmock_p1, p2##_type gmock_p2,       \
                                 p3##_type gmock_p3, p4##_type gmock_p4, p5##_type gmock_p5,       \
                                 p6##_type gmock_p6, p7##_type gmock_p7)                           \
            : p0(::std::move(gmock_p0)), p1(::std::move(gmock_p1)), p2(::std::move(gmock_p2)),     \
              p3(::std::move(gmock_p3)), p4(::std::move(gmock_p4)), p5(::std::move(gmock_p5)),     \
              p6(::std::move(gmock_p6)), p7(::std::move(gmock_p7)) {}                              \
        p0##_type const p0;                                                                        \
        p1##_type const p1;                                                                        \
        p2##_type const p2;                                                                        \
        p3##_type const p3;                                                                        \
        p4##_type const p4;                                                                        \
        p5##_type const p5;                                                                        \
        p6##_type const p6;                                                                        \
        p7##_type const p7;                                                                        \
    };                                                                                             \
    template <typename p0##_type, typename p1##_type, typename p2##_type, typename p3##_type,      \
              typename p4##_type, typename p5##_type, typename p6##_type, typename p7##_type>      \
    inline name##MatcherP8<p0##_type, p1##_type, p2##_type, p3##_type, p4##_type, p5##_type,       \
                           p6##_type, p7##_type>                                                   \
    name(p0##_type gmock_p0, p1##_type gmock_p1, p2##_type gmock_p2, p3##_type gmock_p3,           \
         p4##_type gmock_p4, p5##_type gmock_p5, p6##_type gmock_p6, p7##_type gmock_p7) {         \
        return name##MatcherP8<p0##_type, p1##_type, p2##_type, p3##_type, p4##_type, p5##_type,   \
                               p6##_type, p7##_type>(gmock_p0, gmock_p1, gmock_p2, gmock_p3,       \
                                                     gmock_p4, gmock_p5, gmock_p6, gmock_p7);      \
    }                                                                                              \
    template <typename p0##_type, typename p1##_type, typename p2##_type, typename p3##_type,      \
              typename p4##_type, typename p5##_type, typename p6##_type, typename p7##_type>      \
    template <typename arg_type>                                                                   \
    bool name##MatcherP8<p0##_type, p1##_type, p2##_type, p3##_type, p4##_type, p5##_type,         \
                         p6##_type, p7##_type>::gmock_Impl<arg_type>::                             \
        MatchAndExplain(GMOCK_DETAIL_UNUSED const arg_type& arg,                                   \
                        GMOCK_DETAIL_UNUSED ::testing::MatchResultListener* result_listener) const

// The factory takes its arguments by value, so the types are deduced without references or
// top-level const, and arrays decay to pointers: a literal "ab" is stored as const char*, and ==
// on it in the body compares addresses unless the other side is a string type. To refer to a
// changing object, pass a pointer or std::ref, and the body then sees its state at match time.
// Members are initialised in the order they are declared, p0 to p8, and the initialiser lists
// follow that order; keep the two in step, as compilers can warn when they differ.
#define MATCHER_P9(name, p0, p1, p2, p3, p4, p5, p6, p7, p8, description)                          \
    template <typename p0##_type, typename p1##_type, typename p2##_type, typename p3##_type,      \
              typename p4##_type, typename p5##_type, typename p6##_type, typename p7##_type,      \
              typename p8##_type>                                                                  \
    class name##MatcherP9 {                                                                        \
    public:                                                                                        \
        template <typename arg_type>                                                               \
        class gmock_Impl : public ::testing::MatcherInterface<const arg_type&> {                   \
        public:                                                                                    \
            explicit gmock_Impl(p0##_type gmock_p0, p1##_type gmock_p1, p2##_type gmock_p2,        \
                                p3##_type gmock_p3, p4##_type gmock_p4, p5##_type gmock_p5,        \
                                p6##_type gmock_p6, p7##_type gmock_p7, p8##_type gmock_p8)        \
                : p0(::std::move(gmock_p0)), p1(::std::move(gmock_p1)), p2(::std::move(gmock_p2)), \
                  p3(::std::move(gmock_p3)), p4(::std::move(gmock_p4)), p5(::std::move(gmock_p5)), \
                  p6(::std::move(gmock_p6)), p7(::std::move(gmock_p7)),                            \
                  p8(::std::move(gmock_p8)) {}                                                     \
            bool MatchAndExplain(const arg_type& arg,                                              \
                                 ::testing::MatchResultListener* result_listener) const override;  \
            void DescribeTo(::std::ostream* gmock_os) const override {                             \
                *gmock_os << FormatDescription(false);                                             \
            }                                                                                      \
            void DescribeNegationTo(::std::ostream* gmock_os) const override {                     \
                *gmock_os << FormatDescription(true);                                              \
            }                                                                                      \
            p0##_type const p0;                                                                    \
            p1##_type const p1;                                                                    \
            p2##_type const p2;                                                                    \
            p3##_type const p3;                                                                    \
            p4##_type const p4;                                                                    \
            p5##_type const p5;                                                                    \
            p6##_type const p6;                                                                    \
            p7##_type const p7;                                                                    \
            p8##_type const p8;                                                                    \
                                                                                                   \
        private:                                                                                   \
            ::std::string FormatDescription(bool negation) const {                                 \
                static_cast<void>(negation);                                                       \
                const ::std::string gmock_description = (description);                             \
                if (!gmock_description.empty()) {                                                  \
                    return gmock_description;                                                      \
                }                                                                                  \
                return ::testing::detail::matcher_description(                                     \
                    negation, #name, {#p0, #p1, #p2, #p3, #p4, #p5, #p6, #p7, #p8},                \
                    {::testing::detail::value_text(p0), ::testing::detail::value_text(p1),         \
                     ::testing::detail::value_text(p2), ::testing::detail::value_text(p3),         \
                     ::testing::detail::value_text(p4), ::testing::detail::value_text(p5),         \
                     ::testing::detail::value_text(p6), ::testing::detail::value_text(p7),         \
                     ::testing::detail::value_text(p8)});                                          \
            }                                                                                      \
        };                                                                                         \
        template <typename arg_type> operator ::testing::Matcher<arg_type>() const {               \
            return ::testing::Matcher<arg_type>(                                                   \
                new gmock_Impl<arg_type>(p0, p1, p2, p3, p4, p5, p6, p7, p8));                     \
        }                                                                                          \
        explicit name##MatcherP9(p0##_type gmock_p0, p1##_type gmock_p1, p2##_type gmock_p2,       \
                                 p3##_type gmock_p3, p4##_type gmock_p4, p5##_type gmock_p5,       \
                                 p6##_type gmock_p6, p7##_type gmock_p7, p8##_type gmock_p8)       \
            : p0(::std::move(gmock_p0)), p1(::std::move(gmock_p1)), p2(::std::move(gmock_p2)),     \
              p3(::std::move(gmock_p3)), p4(::std::move(gmock_p4)), p5(::std::move(gmock_p5)),     \
              p6(::std::move(gmock_p6)), p7(::std::move(gmock_p7)), p8(::std::move(gmock_p8)) {}   \
        p0##_type const p0;                                                                        \
        p1##_type const p1;                                                                        \
        p2##_type const p2;                                                                        \
        p3##_type const p3;                                                                        \
        p4##_type const p4;                                                                        \
        p5##_type const p5;                                                                        \
        p6##_type const p6;                                                                        \
        p7##_type const p7;                                                                        \
        p8##_type const p8;                                                                        \
    };                                                                                             \
    template <typename p0##_type, typename p1##_type, typename p2##_type, typename p3##_type,      \
              typename p4##_type, typename p5##_type, typename p6##_type, typename p7##_type,      \
              typename p8##_type>                                                                  \
    inline name##MatcherP9<p0##_type, p1##_type, p2##_type, p3##_type, p4##_type, p5##_type,       \
                           p6##_type, p7##_type, p8##_type>                                        \
    name(p0##_type gmock_p0, p1##_type gmock_p1, p2##_type gmock_p2, p3##_type gmock_p3,           \
         p4##_type gmock_p4, p5##_type gmock_p5, p6##_type gmock_p6, p7##_type gmock_p7,           \
         p8##_type gmock_p8) {                                                                     \
        return name##MatcherP9<p0##_type, p1##_type, p2##_type, p3##_type, p4##_type, p5##_type,   \
                               p6##_type, p7##_type, p8##_type>(gmock_p0, gmock_p1, gmock_p2,      \
                                                                gmock_p3, gmock_p4, gmock_p5,      \
                                                                gmock_p6, gmock_p7, gmock_p8);     \
    }                                                                                              \
    template <typename p0##_type, typename p1##_type, typename p2##_type, typename p3##_type,      \
              typename p4##_type, typename p5##_type, typename p6##_type, typename p7##_type,      \
              typename p8##_type>                                                                  \
    template <typename arg_type>                                                                   \
    bool name##MatcherP9<p0##_type, p1##_type, p2##_type, p3##_type, p4##_type, p5##_type,         \
                         p6##_type, p7##_type, p8##_type>::gmock_Impl<arg_type>::                  \
        MatchAndExplain(GMOCK_DETAIL_UNUSED const arg_type& arg,                                   \
                        GMOCK_DETAIL_UNUSED ::testing::MatchResultListener* result_listener) const

// This is the widest variant. Adding a parameter means extending the macro's own argument list,
// the three outer template heads, both constructors with their initialisers, both sets of members,
// the name and value lists, the new expression, and the factory's return type, arguments and
// return statement, as well as the class name in the final definition. Several neighbours may
// share a type, so two swapped entries could still compile: with all ten int, exchanging p8 and p9
// in the new expression would give the body each other's values. Here too the two lists must have
// equal length, ten entries each.
#define MATCHER_P10(name, p0, p1, p2, p3, p4, p5, p6, p7, p8, p9, description)                     \
    template <typename p0##_type, typename p1##_type, typename p2##_type, typename p3##_type,      \
              typename p4##_type, typename p5##_type, typename p6##_type, typename p7##_type,      \
              typename p8##_type, typename p9##_type>                                              \
    class name##MatcherP10 {                                                                       \
    public:                                                                                        \
        template <typename arg_type>                                                               \
        class gmock_Impl : public ::testing::MatcherInterface<const arg_type&> {                   \
        public:                                                                                    \
            explicit gmock_Impl(p0##_type gmock_p0, p1##_type gmock_p1, p2##_type gmock_p2,        \
                                p3##_type gmock_p3, p4##_type gmock_p4, p5##_type gmock_p5,        \
                                p6##_type gmock_p6, p7##_type gmock_p7, p8##_type gmock_p8,        \
                                p9##_type gmock_p9)                                                \
                : p0(::std::move(gmock_p0)), p1(::std::move(gmock_p1)), p2(::std::move(gmock_p2)), \
                  p3(::std::move(gmock_p3)), p4(::std::move(gmock_p4)), p5(::std::move(gmock_p5)), \
                  p6(::std::move(gmock_p6)), p7(::std::move(gmock_p7)), p8(::std::move(gmock_p8)), \
                  p9(::std::move(gmock_p9)) {}                                                     \
            bool MatchAndExplain(const arg_type& arg,                                              \
                                 ::testing::MatchResultListener* result_listener) const override;  \
            void DescribeTo(::std::ostream* gmock_os) const override {                             \
                *gmock_os << FormatDescription(false);                                             \
            }                                                                                      \
            void DescribeNegationTo(::std::ostream* gmock_os) const override {                     \
                *gmock_os << FormatDescription(true);                                              \
            }                                                                                      \
            p0##_type const p0;                                                                    \
            p1##_type const p1;                                                                    \
            p2##_type const p2;                                                                    \
            p3##_type const p3;                                                                    \
            p4##_type const p4;                                                                    \
            p5##_type const p5;                                                                    \
            p6##_type const p6;                                                                    \
            p7##_type const p7;                                                                    \
            p8##_type const p8;                                                                    \
            p9##_type const p9;                                                                    \
                                                                                                   \
        private:                                                                                   \
            ::std::string FormatDescription(bool negation) const {                                 \
                static_cast<void>(negation);                                                       \
                const ::std::string gmock_description = (description);                             \
                if (!gmock_description.empty()) {                                                  \
                    return gmock_description;                                                      \
                }                                                                                  \
                return ::testing::detail::matcher_description(                                     \
                    negation, #name, {#p0, #p1, #p2, #p3, #p4, #p5, #p6, #p7, #p8, #p9},           \
                    {::testing::detail::value_text(p0), ::testing::detail::value_text(p1),         \
                     ::testing::detail::value_text(p2), ::testing::detail::value_text(p3),         \
                     ::testing::detail::value_text(p4), ::testing::detail::value_text(p5),         \
                     ::testing::detail::value_text(p6), ::testing::detail::value_text(p7),         \
                     ::testing::detail::value_text(p8), ::testing::detail::value_text(p9)});       \
            }                                                                                      \
        };                                                                                         \
        template <typename arg_type> operator ::testing::Matcher<arg_type>() const {               \
            return ::testing::Matcher<arg_type>(                                                   \
                new gmock_Impl<arg_type>(p0, p1, p2, p3, p4, p5, p6, p7, p8, p9));                 \
        }                                                                                          \
        explicit name##MatcherP10(p0##_type gmock_p0, p1##_type gmock_p1, p2##_type gmock_p2,      \
                                  p3##_type gmock_p3, p4##_type gmock_p4, p5##_type gmock_p5,      \
                                  p6##_type gmock_p6, p7##_type gmock_p7, p8##_type gmock_p8,      \
                                  p9##_type gmock_p9)                                              \
            : p0(::std::move(gmock_p0)), p1(::std::move(gmock_p1)), p2(::std::move(gmock_p2)),     \
              p3(::std::move(gmock_p3)), p4(::std::move(gmock_p4)), p5(::std::move(gmock_p5)),     \
              p6(::std::move(gmock_p6)), p7(::std::move(gmock_p7)), p8(::std::move(gmock_p8)),     \
              p9(::std::move(gmock_p9)) {}                                                         \
        p0##_type const p0;                                                                        \
        p1##_type const p1;                                                                        \
        p2##_type const p2;                                                                        \
        p3##_type const p3;                                                                        \
        p4##_type const p4;                                                                        \
        p5##_type const p5;                                                                        \
        p6##_type const p6;                                                                        \
        p7##_type const p7;                                                                        \
        p8##_type const p8;                                                                        \
        p9##_type const p9;                                                                        \
    };                                                                                             \
    template <typename p0##_type, typename p1##_type, typename p2##_type, typename p3##_type,      \
              typename p4##_type, typename p5##_type, typename p6##_type, typename p7##_type,      \
              typename p8##_type, typename p9##_type>                                              \
    inline name##MatcherP10<p0##_type, p1##_type, p2##_type, p3##_type, p4##_type, p5##_type,      \
                            p6##_type, p7##_type, p8##_type, p9##_type>                            \
    name(p0##_type gmock_p0, p1##_type gmock_p1, p2##_type gmock_p2, p3##_type gmock_p3,           \
         p4##_type gmock_p4, p5##_type gmock_p5, p6##_type gmock_p6, p7##_type gmock_p7,           \
         p8##_type gmock_p8, p9##_type gmock_p9) {                                                 \
        return name##MatcherP10<p0##_type, p1##_type, p2##_type, p3##_type, p4##_type, p5##_type,  \
                                p6##_type, p7##_type, p8##_type, p9##_type>(                       \
            gmock_p0, gmock_p1, gmock_p2, gmock_p3, gmock_p4, gmock_p5, gmock_p6, gmock_p7,        \
            gmock_p8, gmock_p9);                                                                   \
    }                                                                                              \
    template <typename p0##_type, typename p1##_type, typename p2##_type, typename p3##_type,      \
              typename p4##_type, typename p5##_type, typename p6##_type, typename p7##_type,      \
              typename p8##_type, typename p9##_type>                                              \
    template <typename arg_type>                                                                   \
    bool name##MatcherP10<p0##_type, p1##_type, p2##_type, p3##_type, p4##_type, p5##_type,        \
                          p6##_type, p7##_type, p8##_type, p9##_type>::gmock_Impl<arg_type>::      \
        MatchAndExplain(GMOCK_DETAIL_UNUSED const arg_type& arg,                                   \
                        GMOCK_DETAIL_UNUSED ::testing::MatchResultListener* result_listener) const
