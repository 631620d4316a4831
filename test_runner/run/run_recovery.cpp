/*
 * Lets a process continue a run that earlier ones began, from a journal of the cases they started
 * and finished. While cases run, the reporter passes events on to an inner reporter and journals
 * the starts and results. Afterwards replay feeds that history to the inner reporter with the
 * console muted, which rebuilds the summary without printing it again, and then reports the
 * pending crashes as new results. drop_reported and take_suspects remove cases from the list, so
 * replay, which looks names up in it, needs the list before they do.
 */
#include "test_runner/run/run_recovery.hpp"

#include "test_runner/records/event_clock.hpp"
#include "test_runner/run/failure_report.hpp"
#include "test_runner/run/run_loop.hpp"

#include <algorithm>
#include <map>

namespace test_runner {

namespace {

using Clock = std::chrono::steady_clock;

// Journal times are counted from the steady clock's epoch. time_of turns them back into time
// points, which is only right when the writing and the reading process share that epoch.
std::int64_t now_nanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

Clock::time_point time_of(std::int64_t nanoseconds) {
    return Clock::time_point(
        std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(nanoseconds)));
}

// Says for how long a case ran before it crashed.
std::string crash_output(const journal::Entry& entry) {
    // A line break is added only where one is missing: `abc` is followed by a break and then the
    // crash line, while empty output begins with the crash line itself.
    std::string output = entry.output;
    if (!output.empty() && output.back() != '\n') {
        output += '\n';
    }
    output += "test crashed: " + entry.message + "\n";
    return output;
}

} // namespace

// While muted, bytes are dropped but success is returned, so a reporter writing here carries on
// and keeps its state up to date.
IoResult MutableOutput::write(std::string_view bytes) {
    return muted_ ? IoResult{} : inner_.write(bytes);
}

IoResult MutableOutput::flush() { return muted_ ? IoResult{} : inner_.flush(); }

std::expected<bool, IoError> MutableOutput::set_foreground(TerminalColor color) {
    return muted_ ? std::expected<bool, IoError>(false) : inner_.set_foreground(color);
}

std::expected<bool, IoError> MutableOutput::reset() {
    return muted_ ? std::expected<bool, IoError>(false) : inner_.reset();
}

// `announced` holds the names whose start was already reported; std::less<> lets it be searched
// without building a string. The journal is held by reference and must outlive the reporter.
JournalingReporter::JournalingReporter(std::unique_ptr<Reporter> inner, journal::Journal& journal,
                                       std::set<std::string, std::less<>> announced)
    : inner_(std::move(inner)), journal_(journal), announced_(std::move(announced)) {}

IoResult JournalingReporter::discovery_started() { return inner_->discovery_started(); }

IoResult JournalingReporter::case_discovered(const TestDescriptor& descriptor,
                                             std::string_view kind) {
    return inner_->case_discovered(descriptor, kind);
}

IoResult JournalingReporter::discovery_finished(const ListingSummary& summary) {
    return inner_->discovery_finished(summary);
}

IoResult JournalingReporter::run_started(std::uint64_t test_count,
                                         std::optional<std::uint64_t> shuffle_seed) {
    // The report and its entry are made under one hold of the lock, so no other holder comes
    // between them. A failed report is still journaled, and its error is returned after the
    // unlock.
    journal_.lock();
    IoResult result = inner_->run_started(test_count, shuffle_seed);
    journal::EntryView entry;
    entry.kind = journal::EntryKind::RunStarted;
    // Stored so that RunRecovery::seed can hand it to a later process.
    entry.seed = shuffle_seed;
    entry.at = now_nanoseconds();
    journal_.append(entry);
    journal_.unlock();
    return result;
}

IoResult JournalingReporter::case_started(const TestDescriptor& descriptor) {
    // A case that runs again was announced by an earlier child: only the journal hears of it.
    const bool again = announced_.contains(descriptor.name);
    journal_.lock();
    IoResult result = again ? IoResult{} : inner_->case_started(descriptor);
    journal::EntryView entry;
    entry.kind = journal::EntryKind::CaseStarted;
    entry.name = descriptor.name;
    entry.at = now_nanoseconds();
    journal_.append(entry);
    journal_.unlock();
    return result;
}

// Passed on without an entry, so long-running notices are not replayed.
IoResult JournalingReporter::case_timeout(const TestDescriptor& descriptor) {
    return inner_->case_timeout(descriptor);
}

IoResult JournalingReporter::case_finished(const TestDescriptor& descriptor,
                                           const TestOutcome& outcome,
                                           std::optional<Duration> exec_time,
                                           std::string_view output, const RunSummary& summary) {
    journal_.lock();
    IoResult result = inner_->case_finished(descriptor, outcome, exec_time, output, summary);
    journal::EntryView entry;
    entry.kind = journal::EntryKind::CaseFinished;
    entry.name = descriptor.name;
    entry.outcome = outcome.kind;
    entry.crashed = outcome.crashed;
    entry.message = outcome.message;
    // Declared outside the branch because the entry keeps a pointer to it until append has read
    // it.
    std::string_view ignore;
    if (descriptor.ignore_message) {
        ignore = *descriptor.ignore_message;
        entry.ignore_message = &ignore;
    }
    if (exec_time) {
        entry.exec_nanoseconds = exec_time->count();
    }
    entry.at = now_nanoseconds();
    entry.output = output;
    journal_.append(entry);
    journal_.unlock();
    return result;
}

std::expected<bool, IoError> JournalingReporter::run_finished(const RunSummary& summary) {
    // From here on a crash no longer belongs to the run: every result is out.
    journal_.mark_complete();
    journal_.close();
    return inner_->run_finished(summary);
}

// The first RunStarted entry decides. Nothing is returned both when there is no such entry and
// when the run had no seed.
std::optional<std::uint64_t> RunRecovery::seed() const {
    for (const journal::Entry& entry : state_.history) {
        if (entry.kind == journal::EntryKind::RunStarted) {
            return entry.seed;
        }
    }
    return std::nullopt;
}

// Without a RunStarted entry the run's time counts from now.
Clock::time_point RunRecovery::run_start() const {
    for (const journal::Entry& entry : state_.history) {
        if (entry.kind == journal::EntryKind::RunStarted) {
            return time_of(entry.at);
        }
    }
    return Clock::now();
}

// Includes cases that started but never finished; a case started twice appears once.
std::set<std::string, std::less<>> RunRecovery::announced(const RecoveryState& state) {
    std::set<std::string, std::less<>> names;
    for (const journal::Entry& entry : state.history) {
        if (entry.kind == journal::EntryKind::CaseStarted) {
            names.insert(entry.name);
        }
    }
    return names;
}

// The summary's total must be set beforehand, as it is passed to run_started. Entries whose name
// is not in `cases` are skipped. The list must not change during the call, because the lookup map
// points into it.
IoResult RunRecovery::replay(RunSummary& summary, const std::vector<NumberedCase>& cases,
                             bool with_time) {
    std::map<std::string_view, const NumberedCase*> by_name;
    for (const NumberedCase& c : cases) {
        by_name.emplace(c.descriptor.name, &c);
    }
    Reporter& inner = reporter_.inner();
    // The first failure report of the run tells how to get a backtrace, not one per process.
    for (const journal::Entry& entry : state_.history) {
        if (entry.output.find("note: run with `TEST_RUNNER_BACKTRACE=1` environment variable") !=
            std::string::npos) {
            backtrace_note_written_before();
            break;
        }
    }
    if (console_ != nullptr) {
        console_->mute(true);
    }
    IoResult replayed;
    std::set<std::string_view> started;
    for (const journal::Entry& entry : state_.history) {
        // Set before each event is passed on, so that the event goes with its journaled time and
        // not the time of the replay.
        set_replayed_event_time(time_of(entry.at));
        if (entry.kind == journal::EntryKind::RunStarted) {
            replayed = inner.run_started(summary.total, entry.seed);
        } else if (const auto found = by_name.find(entry.name); found != by_name.end()) {
            if (entry.kind == journal::EntryKind::CaseStarted) {
                // A case that ran in two processes has two start entries: started, started,
                // finished is replayed as started, finished.
                if (started.insert(entry.name).second) {
                    replayed = inner.case_started(found->second->descriptor);
                }
            } else if (entry.kind == journal::EntryKind::CaseFinished) {
                // A copy, so that the journaled ignore message replaces the descriptor's own
                // without changing `cases`.
                TestDescriptor descriptor = found->second->descriptor;
                if (entry.ignore_message) {
                    descriptor.ignore_message = *entry.ignore_message;
                }
                TestOutcome outcome{entry.outcome, entry.message, entry.crashed};
                // Uses the inner reporter, since the journaling one would append the old results
                // to the journal again. The log line and the counts are made anew as well.
                replayed =
                    record_result(summary, inner,
                                  CaseResult{found->second->case_id, descriptor, std::move(outcome),
                                             entry.exec_time, entry.output});
            }
        }
        if (!replayed) {
            break;
        }
    }
    // Reached after a failure too, since the loop breaks instead of returning; otherwise the
    // console would stay muted and the old event time set.
    set_replayed_event_time(std::nullopt);
    if (console_ != nullptr) {
        console_->mute(false);
    }
    if (!replayed) {
        return replayed;
    }
    // The crashes are news: reported like any result, and recorded for the next child.
    for (const journal::Entry& entry : state_.pending) {
        const auto found = by_name.find(entry.name);
        if (found == by_name.end()) {
            continue;
        }
        std::optional<Duration> exec_time;
        if (with_time && entry.exec_time) {
            exec_time = entry.exec_time;
        }
        if (auto recorded =
                record_result(summary, reporter_,
                              CaseResult{found->second->case_id, found->second->descriptor,
                                         TestOutcome::crash(), exec_time, crash_output(entry)});
            !recorded) {
            return recorded;
        }
    }
    return {};
}

// Removes the cases that finished or are pending as crashed. With A finished, B pending and C only
// started, the list A, B, C, D becomes C, D, so C runs again.
void RunRecovery::drop_reported(std::vector<NumberedCase>& cases) const {
    std::set<std::string_view> reported;
    for (const journal::Entry& entry : state_.history) {
        if (entry.kind == journal::EntryKind::CaseFinished) {
            reported.insert(entry.name);
        }
    }
    for (const journal::Entry& entry : state_.pending) {
        reported.insert(entry.name);
    }
    std::erase_if(cases,
                  [&](const NumberedCase& c) { return reported.contains(c.descriptor.name); });
}

// Splits the suspects off, both lists keeping their order: from A, B, C, D with suspects C and A
// it returns A, C and leaves B, D.
std::vector<NumberedCase> RunRecovery::take_suspects(std::vector<NumberedCase>& cases) const {
    std::vector<NumberedCase> taken;
    const std::set<std::string_view> suspects(state_.suspects.begin(), state_.suspects.end());
    std::erase_if(cases, [&](const NumberedCase& c) {
        if (!suspects.contains(c.descriptor.name)) {
            return false;
        }
        // The case is copied here because returning true lets erase_if remove it from the list.
        taken.push_back(c);
        return true;
    });
    return taken;
}

} // namespace test_runner
