#pragma once

// Death checks: the statement of a check runs in a new run of the executable that runs only the
// check's case, up to that check, and then only the statement. The parent sees how the child
// ended and what it wrote to standard error. The child writes no report and no file.

#include "test_runner/records/test_descriptor.hpp"

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

namespace test_runner {

// How a process ended: its exit code, or the signal that killed it.
struct ChildEnd {
    bool signalled = false;
    int code = 0;
};

namespace death {

// What the child did with the check's statement.
enum class Reached : std::uint8_t {
    Not,      // the child never came to the check (or could not be started)
    Died,     // the statement ended the process
    Returned, // the statement came to its end
    Left,     // the statement left the check by return, break or continue
    Threw,    // the statement threw an exception
};

struct ChildOutcome {
    Reached reached = Reached::Not;
    ChildEnd end;
    std::string error_output;
    std::string problem; // why there is no outcome: the child could not be started
};

// Where a death check is and which of its executions in the case this is: a check is known
// by its source place and the case's own count of executions at that place, so that threads of
// one case reaching their checks in another order in the child still find the same one.
struct CheckPlace {
    std::string_view file;
    std::uint32_t line = 0;
    std::uint64_t count = 0;
};

// One execution of a death check in a case.
class DeathCheck {
public:
    explicit DeathCheck(const std::source_location& where);
    DeathCheck(std::string_view file, std::uint32_t line);
    // In the child, when this is the check whose statement is to run.
    bool runs_statement() const { return role_ == Role::RunStatement; }
    // In the process that runs the case: the check is evaluated here.
    bool evaluates() const { return role_ == Role::Evaluate; }

    // Runs the child for this check and waits for it.
    ChildOutcome run_child() const;
    const CheckPlace& place() const { return place_; }

private:
    enum class Role : std::uint8_t { Evaluate, RunStatement, Skip };
    Role role_ = Role::Evaluate;
    CheckPlace place_;
};

// How a statement left its check without ending the process.
enum class Leaving : std::uint8_t {
    Jumped,   // return, break or continue
    Finished, // it came to its end
    Threw,    // an exception
};

// What the guards do, for front ends with their own: the statement begins; the statement left
// the check without ending the process, which ends the child.
void statement_begins();
[[noreturn]] void statement_left(Leaving how);

// Lives in the scope of the statement in the child. The statement is meant to end the process;
// when the scope is left instead (the statement finished(), or threw() an exception the check
// caught, or neither: it jumped out by return, break or continue), the guard's end tells the
// parent so and ends the child before anything after the check can run.
class StatementGuard {
public:
    StatementGuard() { statement_begins(); }
    StatementGuard(const StatementGuard&) = delete;
    StatementGuard& operator=(const StatementGuard&) = delete;
    void finished() { how_ = Leaving::Finished; }
    void threw() { how_ = Leaving::Threw; }
    ~StatementGuard() { statement_left(how_); }

private:
    Leaving how_ = Leaving::Jumped;
};

// Runs the child for the check at the place and waits for it.
ChildOutcome run_child(const CheckPlace& place);

// True in a child started for a death check.
bool is_death_child();

// The whole of a death check's child: runs the named case until its statement ends the process.
[[noreturn]] void run_death_child(Registry registry);

} // namespace death
} // namespace test_runner
