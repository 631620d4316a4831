#pragma once

// Fixtures: TR_TEST_F(Fixture, name) { body } runs the body as a member function of a fresh
// Fixture made for the case on the case's own thread. The constructor is the set-up, the
// destructor the tear-down; the tear-down runs when the body fails too.
//
//   struct Database {
//       Database() { connection.open(); }     // set-up
//       ~Database() { connection.close(); }   // tear-down
//       Connection connection;
//   };
//   TR_TEST_F(Database, stores_a_row) { TR_ASSERT(connection.insert("row")); }
//
// The case is named Database::stores_a_row (below the group of its namespace, if any).

#include "test_runner/run/panic.hpp"
#include "test_runner/run/registration.hpp"

#include <exception>

namespace test_runner::detail {

// Makes the case's fixture, runs the body, then destroys the fixture. The tear-down runs only
// after a failing body's exception has been caught, never while it unwinds, so a destructor
// declared noexcept(false) may end the case with a check of its own. When both fail, the
// body's failure is the case's payload; the tear-down's panic has written its report.
template <class Case, class Body> CaseReturn run_on_fixture(Body&& body) {
    Case* const fixture = new Case(); // a failed set-up frees the memory itself
    std::exception_ptr body_failure;
    try {
        body(*fixture);
    } catch (...) {
        body_failure = std::current_exception();
    }
    if (body_failure) {
        try {
            delete fixture;
        } catch (const Panic&) {
        }
        std::rethrow_exception(body_failure);
    }
    delete fixture; // the memory is freed even when the tear-down throws
    return {};
}

template <class Case> CaseReturn fixture_entry() {
    return run_on_fixture<Case>([](Case& fixture) { fixture.tr_detail_body(); });
}

} // namespace test_runner::detail

// Defines a case on a fixture: TR_TEST_F(Fixture, name) { body }, with the flags of TR_TEST
// as an optional third argument. Fixture is a type name (an identifier) with a default
// constructor that the body's class can call; the body sees its members.
// clang-format off
#define TR_TEST_F(fixture, name, ...)                                                              \
    namespace {                                                                                    \
    class tr_fixture_case_##fixture##_##name final : public fixture {                              \
    public:                                                                                        \
        void tr_detail_body();                                                                     \
    };                                                                                             \
    }                                                                                              \
    static constexpr auto tr_fixture_name_##fixture##_##name = ::test_runner::detail::joined(      \
        ::test_runner::detail::joined(tr_detail_group, #fixture), #name);                          \
    static const ::test_runner::Registration tr_fixture_registration_##fixture##_##name{           \
        tr_fixture_name_##fixture##_##name.view(), std::source_location::current(),                \
        sizeof("TR_TEST_F(" #fixture ", ") - 1, tr_detail_group_overlap,                           \
        &::test_runner::detail::fixture_entry<tr_fixture_case_##fixture##_##name>                  \
            __VA_OPT__(, ) __VA_ARGS__};                                                           \
    void tr_fixture_case_##fixture##_##name::tr_detail_body()
// clang-format on
