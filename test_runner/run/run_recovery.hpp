#pragma once

// The child side of crash recovery: a child that runs the cases records every report in the
// journal; a child started after a crash first replays what earlier children reported, without
// writing it again, then reports the cases that crashed, then runs what is left.

#include "test_runner/records/reporter.hpp"
#include "test_runner/records/run_summary.hpp"
#include "test_runner/records/terminal_output.hpp"
#include "test_runner/run/crash_journal.hpp"
#include "test_runner/run/selection.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace test_runner {

// Console output that a replay silences: the bytes were written by the child before.
class MutableOutput final : public TerminalOutput {
public:
    explicit MutableOutput(TerminalOutput& inner) : inner_(inner) {}
    IoResult write(std::string_view bytes) override;
    IoResult flush() override;
    std::expected<bool, IoError> set_foreground(TerminalColor color) override;
    std::expected<bool, IoError> reset() override;
    void mute(bool muted) { muted_ = muted; }

private:
    TerminalOutput& inner_;
    bool muted_ = false;
};

// What a child that runs the cases gets from the process that supervises it.
struct RecoveryState {
    journal::Journal* journal = nullptr;
    // Every entry that earlier children recorded, in order.
    std::vector<journal::Entry> history;
    // The crashes and exits of earlier children not yet reported as results.
    std::vector<journal::Entry> pending;
    // Cases that ran when the process ended with no trace of which one ended it (_exit): the
    // next child runs them one at a time, first.
    std::vector<std::string> suspects;
};

// Records each report call in the journal, under its lock; a case already announced by an
// earlier child is not announced again when it runs again.
class JournalingReporter final : public Reporter {
public:
    JournalingReporter(std::unique_ptr<Reporter> inner, journal::Journal& journal,
                       std::set<std::string, std::less<>> announced);
    IoResult discovery_started() override;
    IoResult case_discovered(const TestDescriptor& descriptor, std::string_view kind) override;
    IoResult discovery_finished(const ListingSummary& summary) override;
    IoResult run_started(std::uint64_t test_count,
                         std::optional<std::uint64_t> shuffle_seed) override;
    IoResult case_started(const TestDescriptor& descriptor) override;
    IoResult case_timeout(const TestDescriptor& descriptor) override;
    IoResult case_finished(const TestDescriptor& descriptor, const TestOutcome& outcome,
                           std::optional<Duration> exec_time, std::string_view output,
                           const RunSummary& summary) override;
    std::expected<bool, IoError> run_finished(const RunSummary& summary) override;

    Reporter& inner() { return *inner_; }

private:
    std::unique_ptr<Reporter> inner_;
    journal::Journal& journal_;
    std::set<std::string, std::less<>> announced_;
};

// How run_all continues a run that an earlier child began.
class RunRecovery {
public:
    RunRecovery(const RecoveryState& state, MutableOutput* console, JournalingReporter& reporter)
        : state_(state), console_(console), reporter_(reporter) {}

    bool resuming() const {
        return !state_.history.empty() || !state_.pending.empty() || !state_.suspects.empty();
    }
    // The seed and start of the run as the first child had them.
    std::optional<std::uint64_t> seed() const;
    std::chrono::steady_clock::time_point run_start() const;
    // Cases that earlier children announced.
    static std::set<std::string, std::less<>> announced(const RecoveryState& state);

    // Replays the earlier reports silently into the summary and the reporter, then reports the
    // crashed cases; with_time tells whether results carry their time.
    IoResult replay(RunSummary& summary, const std::vector<NumberedCase>& cases, bool with_time);
    // Leaves only the cases that no child has finished.
    void drop_reported(std::vector<NumberedCase>& cases) const;
    // Takes the suspects out of the cases, in their order.
    std::vector<NumberedCase> take_suspects(std::vector<NumberedCase>& cases) const;

private:
    const RecoveryState& state_;
    MutableOutput* console_;
    JournalingReporter& reporter_;
};

} // namespace test_runner
