/*
 * Runs the cases in a forked child and forks again when a child ends inside a case. supervise_run
 * loops in the parent: it clears the shared journal, forks, waits, and lets take_child_journal
 * move what the child recorded into the RecoveryState that the next child inherits through the
 * fork. In the child, the exit hooks record a case that ends the process, and runner_ends_process
 * marks an end that the runner itself chose. That mark is what tells the parent to stop instead of
 * looking for a case to blame.
 */
#include "test_runner/run/supervisor.hpp"

#include "test_runner/platform/platform.hpp"
#include "test_runner/run/crash_report.hpp"

#include <cstdio>
#include <cstdlib>

#ifdef __GLIBC__
#include <stdlib.h>
#endif

namespace test_runner {

namespace {

constexpr std::string_view crash_variable = "TEST_RUNNER_ON_CRASH";
constexpr int failure_status = 101;
// Room for the reports of a whole run; pages are taken only as the journal grows.
constexpr std::size_t journal_size = std::size_t{4} << 30;

std::string exit_text(const journal::Entry& entry, int code) {
    return "ended the process with " + entry.message + "(" + std::to_string(code) +
           ") before the run finished";
}

void write_error(const std::string& text) { (void)platform::write_stderr("error: " + text + "\n"); }

// Names of the cases that a child started and did not finish.
std::vector<std::string> still_running(const std::vector<journal::Entry>& entries) {
    // Names stay in start order, which matters because take_child_journal compares this list with
    // the previous suspects.
    std::vector<std::string> started;
    for (const journal::Entry& entry : entries) {
        if (entry.kind == journal::EntryKind::CaseStarted) {
            started.push_back(entry.name);
        } else if (entry.kind == journal::EntryKind::CaseFinished) {
            std::erase(started, entry.name);
        }
    }
    return started;
}

// Adds what a child recorded to the state for the next one; false when the child did not end
// inside a case.
bool take_child_journal(RecoveryState& state, const platform::ProcessEnd& end) {
    std::vector<journal::Entry> entries = state.journal->entries();
    std::optional<journal::Entry> last;
    // An end that was recorded stands last in the journal. It is taken out so that it goes to
    // pending, to be reported as a result, and not into the history that is replayed.
    if (!entries.empty() && (entries.back().kind == journal::EntryKind::Crashed ||
                             entries.back().kind == journal::EntryKind::Exited)) {
        last = std::move(entries.back());
        entries.pop_back();
    }
    // Crashes of earlier children that this one reported are results now.
    for (const journal::Entry& entry : entries) {
        if (entry.kind == journal::EntryKind::CaseFinished) {
            std::erase_if(state.pending,
                          [&](const journal::Entry& crash) { return crash.name == entry.name; });
        }
    }
    // Has to be computed before the entries are moved into the history below.
    const std::vector<std::string> running = still_running(entries);
    state.history.insert(state.history.end(), std::make_move_iterator(entries.begin()),
                         std::make_move_iterator(entries.end()));
    if (!last && !end.signalled) {
        // _exit leaves no trace of its own: the case that was running is the one.
        if (running.size() == 1) {
            last = journal::Entry{};
            last->kind = journal::EntryKind::Exited;
            last->name = running.front();
            last->message = "_exit";
        } else if (!running.empty() && running != state.suspects) {
            state.suspects = running;
            return true;
        } else if (!running.empty()) {
            // Run one at a time, they still end together: nothing more can be learnt.
            std::string names;
            for (const std::string& name : running) {
                names += (names.empty() ? "" : ", ") + ("'" + name + "'");
            }
            write_error("the process ended with _exit(" + std::to_string(end.code) +
                        ") before the run finished, while these tests ran: " + names);
            platform::exit_process(failure_status);
        }
    }
    // Nobody to blame: no case was running, or a signal ended the child without a recorded end.
    if (!last) {
        return false;
    }
    if (last->kind == journal::EntryKind::Exited) {
        // The real exit status wins over the recorded code, which is absent for quick_exit. The
        // recorded one serves only when a signal ended the child after the entry was written.
        const int code = end.signalled ? last->code.value_or(0) : end.code;
        write_error("test '" + last->name + "' " + exit_text(*last, code));
        // Until here the message is just the function's name. With "exit" and code 3 it becomes
        // "ended the process with exit(3) before the run finished"; exit_text reads the old
        // message, so the line above has to come first.
        last->message = exit_text(*last, code);
    }
    // The culprit is known now and must not run again as a suspect; the other suspects stay for
    // the next child.
    std::erase(state.suspects, last->name);
    state.pending.push_back(std::move(*last));
    return true;
}

#ifdef __GLIBC__
void exit_hook(int status, void*) {
    if (record_case_end(journal::EntryKind::Exited, "exit", status)) {
        // The rest of exit would tear down what running cases still use.
        std::_Exit(status);
    }
    // Without an active journal no supervisor will report the case, so the hook names it here and
    // replaces the status, which might be 0, with a failure.
    if (const auto name = running_case_name(); name && journal::active() == nullptr) {
        write_error("test '" + std::string(*name) + "' ended the process with exit(" +
                    std::to_string(status) + ") before the run finished");
        std::_Exit(failure_status);
    }
}
#else
// atexit handlers receive no status, so none is recorded and the supervisor takes it from the
// child's end. For the same reason this returns and lets exit finish with its own status.
void exit_hook() {
    if (record_case_end(journal::EntryKind::Exited, "exit", std::nullopt)) {
        return;
    }
    if (const auto name = running_case_name(); name && journal::active() == nullptr) {
        write_error("test '" + std::string(*name) +
                    "' ended the process with exit before the run finished");
        std::_Exit(failure_status);
    }
}
#endif

[[maybe_unused]] void quick_exit_hook() {
    if (record_case_end(journal::EntryKind::Exited, "quick_exit", std::nullopt)) {
        return; // quick_exit ends the process with its status next
    }
    if (const auto name = running_case_name(); name && journal::active() == nullptr) {
        write_error("test '" + std::string(*name) +
                    "' ended the process with quick_exit before the run finished");
        std::_Exit(failure_status);
    }
}

} // namespace

std::optional<std::string> crash_mode_error(const options::EnvLookup& environment) {
    const auto value = environment(crash_variable);
    if (!value || *value == "continue" || *value == "stop") {
        return std::nullopt;
    }
    return std::string(crash_variable) + " is `" + *value + "`: expected `continue` or `stop`";
}

// A value that is not understood also counts as a request for recovery; crash_mode_error is what
// reports it.
bool recovery_requested(const options::EnvLookup& environment) {
    const auto value = environment(crash_variable);
    return !value || *value != "stop";
}

std::optional<RecoveryState> supervise_run() {
    // A forked child has only the calling thread, so locks held by other threads would stay locked
    // in it.
    if (!platform::is_single_threaded()) {
        return std::nullopt;
    }
    const auto memory = platform::map_shared_memory(journal_size);
    if (!memory) {
        return std::nullopt;
    }
    RecoveryState state;
    // Lives as long as the process: every child writes into it.
    state.journal = new journal::Journal(*memory);
    for (bool first = true;; first = false) {
        // The previous child's entries are in state.history by now; left in the journal, they
        // would be taken a second time.
        state.journal->reset();
        const std::int64_t child = platform::fork_process();
        if (child == 0) {
            // Set in the child alone, so that its exit hooks and runner_ends_process find the
            // journal.
            journal::set_active(state.journal);
            return state;
        }
        if (child < 0) {
            // Before the first child no case has run, so the caller can still run them all itself.
            // Later, results are already out and the run can only end as failed.
            if (first) {
                return std::nullopt;
            }
            write_error("cannot start a process to run the remaining tests after a crash");
            platform::exit_process(failure_status);
        }
        const platform::ProcessEnd end = platform::wait_for_child(child);
        // The order matters: take_child_journal changes the state and is reached only when the run
        // is unfinished and the journal did not overflow, since an overflowed journal is no basis
        // for continuing.
        if (state.journal->complete() || state.journal->overflowed() ||
            !take_child_journal(state, end)) {
            // Passing on status 0 here would make an unfinished run look successful.
            if (!end.signalled && end.code == 0 && !state.journal->complete()) {
                write_error("the process ended with status 0 before the run finished");
                platform::exit_process(failure_status);
            }
            platform::end_like(end);
        }
    }
}

// Does nothing without an active journal. The mark has to be set before the process ends, or the
// supervisor would treat the end as premature.
void runner_ends_process() {
    if (journal::Journal* const journal = journal::active()) {
        journal->mark_complete();
    }
}

void install_exit_hooks() {
#ifdef __GLIBC__
    ::on_exit(&exit_hook, nullptr);
#else
    std::atexit(&exit_hook);
#endif
#ifndef _WIN32
    // quick_exit does not run atexit or on_exit handlers, so it needs a registration of its own.
    std::at_quick_exit(&quick_exit_hook);
#endif
}

} // namespace test_runner
