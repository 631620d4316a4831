#pragma once

// Death checks: the statement of a check runs in a new run of the executable that runs only the
// check's case, up to that check, and then only the statement. The parent sees how the child
// ended and what it wrote to standard error. The child writes no report and no file.

#include "test_runner/records/test_descriptor.hpp"

#include <cstdint>
#include <string>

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
    Returned, // the statement returned
    Threw,    // the statement threw an exception
};

struct ChildOutcome {
    Reached reached = Reached::Not;
    ChildEnd end;
    std::string error_output;
    std::string problem; // why there is no outcome: the child could not be started
};

// One execution of a death check in a case.
class DeathCheck {
public:
    DeathCheck();
    // In the child, when this is the check whose statement is to run.
    bool runs_statement() const { return role_ == Role::RunStatement; }
    // In the process that runs the case: the check is evaluated here.
    bool evaluates() const { return role_ == Role::Evaluate; }

    // Around the statement in the child.
    void statement_begins() const;
    [[noreturn]] void statement_ended(bool threw) const;

    // Runs the child for this check and waits for it.
    ChildOutcome run_child() const;
    std::uint64_t index() const { return index_; }

private:
    enum class Role : std::uint8_t { Evaluate, RunStatement, Skip };
    Role role_ = Role::Evaluate;
    std::uint64_t index_ = 0;
};

// The same for front ends that keep only the check's number.
void statement_begins();
[[noreturn]] void statement_ended(bool threw);
ChildOutcome run_child(std::uint64_t index);

// True in a child started for a death check.
bool is_death_child();

// The whole of a death check's child: runs the named case until its statement ends the process.
[[noreturn]] void run_death_child(Registry registry);

} // namespace death
} // namespace test_runner
