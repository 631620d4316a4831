#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace test_runner {

// Selects the execution-time limits of a case.
enum class CaseKind : std::uint8_t { Unit, Integration, Doctest, Unknown };

// Whether a case must end by a panic, and what the panic's message must contain.
struct PanicExpectation {
    enum class Kind : std::uint8_t { NotExpected, Expected, ExpectedContaining };

    Kind kind = Kind::NotExpected;
    std::string_view expected_text; // only read for ExpectedContaining

    static constexpr PanicExpectation not_expected() { return {}; }
    static constexpr PanicExpectation expected() { return {Kind::Expected, {}}; }
    static constexpr PanicExpectation containing(std::string_view text) {
        return {Kind::ExpectedContaining, text};
    }
    friend constexpr bool operator==(const PanicExpectation&, const PanicExpectation&) = default;
};

// Which other cases a case may run beside. Serial cases never run beside each other; an
// exclusive case runs beside no other case at all.
enum class Overlap : std::uint8_t { Any, Serial, Exclusive };

// What a case's entry hands back when it returns: success, or a failure text.
using CaseReturn = std::expected<void, std::string>;
using CaseEntry = CaseReturn (*)();

// The body of a case that carries state of its own (a fixture's type, a parameter, a type
// list's member), for cases registered by code rather than one function each. Called from the
// case's worker thread; the registry owns it for the whole process and never changes it.
class CaseBody {
public:
    virtual ~CaseBody() = default;
    virtual CaseReturn run() const = 0;
};

// One registered case. The texts refer to storage that outlives every run (string literals of
// a static registry), so descriptors are cheap to copy and may travel between threads.
struct TestDescriptor {
    std::string_view name;
    bool ignore = false;
    std::optional<std::string_view> ignore_message;
    std::string_view source_path;
    std::uint64_t start_line = 0;
    std::uint64_t start_col = 0;
    std::uint64_t end_line = 0;
    std::uint64_t end_col = 0;
    PanicExpectation should_panic;
    bool expect_compile_failure = false;
    bool compile_only = false;
    CaseKind case_kind = CaseKind::Integration;
    CaseEntry entry = nullptr;
    // When set, the runner calls it instead of entry.
    const CaseBody* body = nullptr;
    // The suite the case belongs to (a GoogleTest suite, a group of cases): when the run keeps
    // suites apart, two cases of one non-empty suite never run at the same time.
    std::string_view suite = {};
    Overlap overlap = Overlap::Any;
};

// The read-only, name-ordered list of a suite's cases.
using Registry = std::span<const TestDescriptor>;

} // namespace test_runner
