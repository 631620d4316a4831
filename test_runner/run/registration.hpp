#pragma once

#include "test_runner/records/test_descriptor.hpp"
#include "test_runner/run/case_groups.hpp"

#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace test_runner {

// A modifier of a case being registered.
using CaseFlag = void (*)(TestDescriptor&);

namespace flags {
// Marks the case ignored; only --ignored or --include-ignored run it.
inline void ignore(TestDescriptor& d) { d.ignore = true; }
// The case passes only when it panics.
inline void should_panic(TestDescriptor& d) { d.should_panic = PanicExpectation::expected(); }
inline void unit(TestDescriptor& d) { d.case_kind = CaseKind::Unit; }
inline void integration(TestDescriptor& d) { d.case_kind = CaseKind::Integration; }
inline void doctest(TestDescriptor& d) { d.case_kind = CaseKind::Doctest; }
inline void unknown_kind(TestDescriptor& d) { d.case_kind = CaseKind::Unknown; }
// The case never runs beside another serial case (what serial cases share: a fixed file, a
// port, a process-wide setting).
inline void serial(TestDescriptor& d) { d.overlap = Overlap::Serial; }
// The case runs beside no other case at all.
inline void exclusive(TestDescriptor& d) { d.overlap = Overlap::Exclusive; }
} // namespace flags

// Collects the cases that registrations add during static initialisation.
class CaseRegistry {
public:
    static CaseRegistry& instance();

    // Adds a case whose texts outlive the process (literals of a static registration).
    void add(const TestDescriptor& descriptor);
    // Adds a case whose name is made at run time and whose body, when given, carries state;
    // the registry keeps both for the whole process and points the descriptor at them.
    void add_owned(TestDescriptor descriptor, std::string name,
                   std::unique_ptr<const CaseBody> body = nullptr);
    // Adds cases when the registry is first read, after static initialisation: for tables
    // whose rows may live in objects that other files initialise.
    void add_later(std::function<void(CaseRegistry&)> adder);
    // The registered cases in ascending byte order of their names.
    Registry cases();
    // The registered cases in the order they were added (what front ends that keep their
    // suites' own order start from).
    Registry cases_in_registration_order();

private:
    void add_pending();

    std::vector<TestDescriptor> cases_;
    // The same cases by name, made again only after a case was added.
    std::vector<TestDescriptor> sorted_;
    std::vector<std::function<void(CaseRegistry&)>> later_;
    // Deques: growing them never moves what descriptors already point at.
    std::deque<std::string> owned_names_;
    std::deque<std::unique_ptr<const CaseBody>> owned_bodies_;
    bool sorted_valid_ = true;
};

// Adds one case at static initialisation; the span is where the case's identifier is written
// (the part of the name after its last "::", when the name carries a group). The group's
// overlap mark applies unless the case's flags ask for a stricter one.
struct Registration {
    Registration(std::string_view name, std::source_location where, std::size_t name_offset,
                 Overlap group_overlap, CaseEntry entry, std::initializer_list<CaseFlag> flags = {},
                 std::optional<std::string_view> ignore_message = std::nullopt,
                 std::optional<std::string_view> expected_panic_text = std::nullopt);
};

namespace detail {
template <void (*Body)()> CaseReturn entry_of() {
    Body();
    return {};
}
} // namespace detail

// Runs the registry: parses the process's command line and environment, lists or runs the
// cases and reports. Returns 0 when everything passed; every failure ends the process with
// status 101.
int run_main(Registry registry);

// The same with the arguments a suite's own main received (the program name first), for
// suites that do their own set-up before the run.
int run_main(Registry registry, int argc, char** argv);
// Runs the registered cases with the arguments of the suite's own main.
int run_main(int argc, char** argv);

} // namespace test_runner

// clang-format off
#define TR_DETAIL_REGISTER(name, offset, entry, ...)                                               \
    static constexpr auto tr_name_##name = ::test_runner::detail::joined(tr_detail_group, #name);  \
    static const ::test_runner::Registration tr_registration_##name{                               \
        tr_name_##name.view(), std::source_location::current(), offset, tr_detail_group_overlap,   \
        entry __VA_OPT__(, ) __VA_ARGS__}
// clang-format on

// Defines a case: TR_TEST(name) { body } or TR_TEST(name, {flags::ignore, flags::unit}) {...}.
#define TR_TEST(name, ...)                                                                         \
    static void name();                                                                            \
    TR_DETAIL_REGISTER(name, 8,                                                                    \
                       &::test_runner::detail::entry_of<&name> __VA_OPT__(, ) __VA_ARGS__);        \
    static void name()

// Defines a case whose body returns a CaseReturn: success, or a failure text.
#define TR_TEST_RESULT(name, ...)                                                                  \
    static ::test_runner::CaseReturn name();                                                       \
    TR_DETAIL_REGISTER(name, 15, &name __VA_OPT__(, ) __VA_ARGS__);                                \
    static ::test_runner::CaseReturn name()

// Defines a case marked ignored, with a reason.
#define TR_TEST_IGNORED(name, reason)                                                              \
    static void name();                                                                            \
    TR_DETAIL_REGISTER(name, 16, &::test_runner::detail::entry_of<&name>,                          \
                       {::test_runner::flags::ignore}, reason);                                    \
    static void name()

// Defines a case that passes only when it panics with a message containing the text.
#define TR_TEST_SHOULD_PANIC(name, expected_text)                                                  \
    static void name();                                                                            \
    TR_DETAIL_REGISTER(name, 21, &::test_runner::detail::entry_of<&name>, {}, std::nullopt,        \
                       expected_text);                                                             \
    static void name()

// The process entry of a suite made of registered cases.
#define TR_MAIN()                                                                                  \
    int main() { return ::test_runner::run_main(::test_runner::CaseRegistry::instance().cases()); }
