/*
 * Takes a registry through one run: selects and shards the cases, numbers them, shuffles them when
 * there is a seed, launches them and turns their results into log lines, reports and counts.
 * Results come from the launched cases through one channel to the runner's thread, which does the
 * reporting and counting. One worker runs the cases strictly in turn; several keep a window of
 * running cases filled and also watch for long-running ones. A failed launch, report or log write
 * returns at once, so such a run gets neither the run-end hooks nor a final report.
 */
#include "test_runner/run/run_loop.hpp"

#include "test_runner/platform/platform.hpp"
#include "test_runner/run/case_execution.hpp"
#include "test_runner/run/results_channel.hpp"
#include "test_runner/run/run_end.hpp"
#include "test_runner/run/selection.hpp"
#include "test_runner/run/sharding.hpp"

#include <deque>
#include <map>
#include <memory>

namespace test_runner {

namespace {

using Clock = std::chrono::steady_clock;

// The outcome comes first, then the name, then the time if one was measured: a case `a::b` that
// failed with the message `boom` and has no time gives `failed: boom a::b` and a line break.
std::string log_line(const CaseResult& result) {
    std::string line;
    switch (result.outcome.kind) {
    case TestOutcome::Kind::Ok:
        line = "ok";
        break;
    case TestOutcome::Kind::Failed:
        line = "failed";
        break;
    case TestOutcome::Kind::FailedWithMessage:
        line = "failed: " + result.outcome.message;
        break;
    case TestOutcome::Kind::Ignored:
        line = "ignored";
        if (result.descriptor.ignore_message) {
            line += ": ";
            line += *result.descriptor.ignore_message;
        }
        break;
    case TestOutcome::Kind::TimeLimitExceeded:
        line = "failed (time limit exceeded)";
        break;
    }
    line += ' ';
    line += result.descriptor.name;
    if (result.exec_time) {
        line += " <" + format_case_time(*result.exec_time) + ">";
    }
    line += '\n';
    return line;
}

// Says which file failed, so that a log file's error is not taken for the report's.
IoError log_file_error(std::string_view path, IoError error) {
    // An empty path is what record_result passes, as it does not know the file's name: `log file:
    // disk full` there, but ``log file `run.log`: disk full`` when run_all cannot create the file.
    error.message =
        (path.empty() ? std::string("log file: ") : "log file `" + std::string(path) + "`: ") +
        error.message;
    return error;
}

bool triggers_fail_fast(const RunOptions& options, const TestOutcome& outcome) {
    return options.fail_fast && outcome.is_failure();
}

// A worker that ended by an exception after handing in a passing result fails the case.
void apply_after_join_rule(bool worker_panicked, TestOutcome& outcome) {
    // Only a pass is replaced: a case that already failed keeps its own message, and an ignored
    // one stays ignored.
    if (worker_panicked && outcome.kind == TestOutcome::Kind::Ok) {
        outcome = TestOutcome::failed_with_message("panicked after reporting success");
    }
}

// With several workers the runner's thread hands out the cases: raised above them while they
// run, it is not left queued behind a computing case when a result wakes it.
struct RaisedPriority {
    // The destructor restores the priority only when this is true. Both calls act on the current
    // thread, so the object must end on the thread that created it.
    bool raised = platform::raise_current_thread_priority();
    RaisedPriority() = default;
    RaisedPriority(const RaisedPriority&) = delete;
    RaisedPriority& operator=(const RaisedPriority&) = delete;
    ~RaisedPriority() {
        if (raised) {
            platform::restore_current_thread_priority();
        }
    }
};

// When a started case becomes long-running. Entries are queued in starting order and get the same
// allowance, so the queue is sorted by deadline and only its front needs looking at.
struct TimeoutEntry {
    std::uint64_t case_id;
    TestDescriptor descriptor;
    Clock::time_point deadline;
};

// Launches the cases of one run and records their results. It keeps references to the options,
// reporter, summary and settings, which must outlive it. The channel is held by shared_ptr, so
// that a case still running after a fail-fast stop can keep it alive when this object is gone.
class Run {
public:
    Run(const RunOptions& options, Reporter& reporter, RunSummary& summary,
        const RunSettings& settings, bool force_ignore)
        : options_(options), reporter_(reporter), summary_(summary), settings_(settings),
          force_ignore_(force_ignore), launch_{options.no_capture, options.timing,
                                               settings.stack_size},
          results_(std::make_shared<ResultsChannel>()) {}

    // Each case is joined and recorded before the next is started. This thread is blocked in the
    // join meanwhile, so no case is reported as long-running here and long_running_after has no
    // effect.
    std::expected<void, RunError> one_worker(const std::vector<NumberedCase>& cases) {
        for (const NumberedCase& c : cases) {
            if (auto started = reporter_.case_started(c.descriptor); !started) {
                return std::unexpected(started.error());
            }
            auto worker = launch_case(launch_, force_ignore_, c.case_id, c.descriptor, results_);
            if (!worker) {
                return std::unexpected(worker.error());
            }
            // The only outstanding case sends its result before its thread ends, so joining
            // first gives the same result with one wake-up of this thread instead of two.
            const bool panicked = *worker ? (*worker)->join() : false;
            CaseResult result = results_->receive();
            if (auto recorded = finish(std::move(result), panicked); !recorded) {
                return std::unexpected(recorded.error());
            } else if (*recorded) {
                // Fail-fast: the cases left in the list are neither started nor reported.
                break;
            }
        }
        return {};
    }

    // Alternates between filling the free places and waiting for one result. With 2 workers and 3
    // cases, two are started, the first result frees a place, the third is started, and the loop
    // ends once next is 3 and pending is 0. `pending` counts the results still owed; `running`
    // maps a case id to its thread, or to an empty optional when the launch gave no thread to
    // join.
    std::expected<void, RunError> several_workers(const std::vector<NumberedCase>& cases) {
        std::size_t next = 0;
        std::uint64_t pending = 0;
        std::map<std::uint64_t, std::optional<platform::Thread>> running;
        std::deque<TimeoutEntry> timeouts;
        while (pending > 0 || next < cases.size()) {
            while (pending < settings_.worker_count && next < cases.size()) {
                const NumberedCase& c = cases[next++];
                // Taken before the start is reported, so the time spent reporting and launching
                // counts towards the limit.
                const Clock::time_point deadline = Clock::now() + settings_.long_running_after;
                if (auto started = reporter_.case_started(c.descriptor); !started) {
                    return std::unexpected(started.error());
                }
                auto worker =
                    launch_case(launch_, force_ignore_, c.case_id, c.descriptor, results_);
                if (!worker) {
                    return std::unexpected(worker.error());
                }
                running.emplace(c.case_id, std::move(*worker));
                // The entry stays queued when its case ends early; wait_for_result drops it once
                // its deadline has passed.
                timeouts.push_back({c.case_id, c.descriptor, deadline});
                ++pending;
            }
            auto result = wait_for_result(running, timeouts);
            if (!result) {
                return std::unexpected(result.error());
            }
            bool panicked = false;
            if (const auto found = running.find(result->case_id); found != running.end()) {
                if (found->second) {
                    // Joined before the result is recorded, so that an exception thrown after the
                    // result was sent can still turn a pass into a failure.
                    panicked = found->second->join();
                }
                // Also keeps the case's queued entry from being reported as long-running later.
                running.erase(found);
            }
            --pending;
            if (auto recorded = finish(std::move(*result), panicked); !recorded) {
                return std::unexpected(recorded.error());
            } else if (*recorded) {
                // Fail-fast: cases still running are neither waited for nor recorded; their
                // threads are let go when the running set ends.
                break;
            }
        }
        return {};
    }

private:
    // Sleeps until a result arrives or the earliest deadline passes, and reports overdue cases in
    // between. With deadlines at 60 s and 61 s and no result, it wakes at 60 s, reports the first
    // case and waits on until 61 s. At least one result must be outstanding, or the final receive
    // would never return.
    std::expected<CaseResult, RunError>
    wait_for_result(const std::map<std::uint64_t, std::optional<platform::Thread>>& running,
                    std::deque<TimeoutEntry>& timeouts) {
        while (!timeouts.empty()) {
            std::optional<CaseResult> result = results_->receive_until(timeouts.front().deadline);
            const Clock::time_point now = Clock::now();
            // Runs even when a result has arrived, so overdue cases are reported before it is
            // handed back. The case that sent it is still in `running`, so it is reported as well
            // if its own deadline has passed.
            while (!timeouts.empty() && timeouts.front().deadline <= now) {
                // A copy, because pop_front destroys the queued entry while its descriptor is
                // still needed.
                const TimeoutEntry entry = timeouts.front();
                timeouts.pop_front();
                if (running.contains(entry.case_id)) {
                    if (auto reported = reporter_.case_timeout(entry.descriptor); !reported) {
                        return std::unexpected(reported.error());
                    }
                }
            }
            if (result) {
                return std::move(*result);
            }
        }
        // Every case still running has already been reported as long-running, so there is no
        // deadline left to wake for.
        return results_->receive();
    }

    // Records a received result; true when fail-fast stops the run here.
    std::expected<bool, RunError> finish(CaseResult result, bool worker_panicked) {
        // The outcome must be settled before the fail-fast test below, so that a pass turned into
        // a failure by the join also stops the run.
        apply_after_join_rule(worker_panicked, result.outcome);
        // Decided while the outcome is still here: the result is moved away in the next step.
        const bool stop = triggers_fail_fast(options_, result.outcome);
        if (auto recorded = record_result(summary_, reporter_, std::move(result)); !recorded) {
            return std::unexpected(recorded.error());
        }
        return stop;
    }

    const RunOptions& options_;
    Reporter& reporter_;
    RunSummary& summary_;
    const RunSettings& settings_;
    bool force_ignore_;
    LaunchSettings launch_;
    std::shared_ptr<ResultsChannel> results_;
};

} // namespace

// The reporter sees the counts as they were before this result: when a fourth case passes,
// case_finished still gets a summary with 3 passed. If the log write or the report fails, the
// result is not counted. The output may only be moved into the summary after the report, which
// reads it.
IoResult record_result(RunSummary& summary, Reporter& reporter, CaseResult result) {
    if (summary.log_file) {
        if (auto written = summary.log_file->write(log_line(result)); !written) {
            return std::unexpected(log_file_error({}, written.error()));
        }
    }
    if (auto reported = reporter.case_finished(result.descriptor, result.outcome, result.exec_time,
                                               result.output, summary);
        !reported) {
        return reported;
    }
    switch (result.outcome.kind) {
    case TestOutcome::Kind::Ok:
        ++summary.passed;
        summary.successes.push_back({result.descriptor, std::move(result.output)});
        break;
    case TestOutcome::Kind::Failed:
        ++summary.failed;
        summary.failures.push_back({result.descriptor, std::move(result.output)});
        break;
    case TestOutcome::Kind::FailedWithMessage:
        ++summary.failed;
        // Goes into the stored output only; the reporter was given the output without this note.
        result.output += "note: " + result.outcome.message;
        summary.failures.push_back({result.descriptor, std::move(result.output)});
        break;
    case TestOutcome::Kind::Ignored:
        ++summary.ignored;
        summary.ignores.push_back({result.descriptor, std::move(result.output)});
        break;
    case TestOutcome::Kind::TimeLimitExceeded:
        ++summary.failed;
        // Counted as failed but kept in a list of its own, so `failed` is the sum of both lists
        // and can exceed the size of `failures`.
        summary.time_limit_failures.push_back({result.descriptor, std::move(result.output)});
        break;
    }
    return {};
}

// The run succeeds only when the reporter's run_finished returns true and no run-end hook returned
// a failure. An error is returned instead when the run could not be carried through.
std::expected<bool, RunError> run_all(const RunOptions& options, Registry registry,
                                      Reporter& reporter, const RunSettings& settings) {
    RunSummary summary;
    if (options.logfile) {
        // Created before the first report, so a path that cannot be opened ends the run before the
        // reporter has heard of it.
        auto file = platform::OutputFile::create(*options.logfile);
        if (!file) {
            return std::unexpected(log_file_error(*options.logfile, file.error()));
        }
        summary.log_file = std::make_unique<platform::OutputFile>(std::move(*file));
    }
    summary.show_output = options.show_output;
    // The run's time is measured from here to after the run-end hooks, so selecting and shuffling
    // count too.
    const Clock::time_point start = Clock::now();

    std::vector<NumberedCase> cases;
    {
        std::vector<TestDescriptor> selected = select_cases(options, registry);
        if (settings.shard) {
            keep_shard(*settings.shard, selected);
        }
        cases.reserve(selected.size());
        // Ids are given after the shard is cut and before the shuffle: they run from 0 without
        // gaps in the order of selection, whatever the seed.
        for (std::size_t i = 0; i < selected.size(); ++i) {
            cases.push_back({i, selected[i]});
        }
    }
    // Covers both the filters and the shard: 10 registered cases of which 4 are kept give 6. The
    // subtraction is unsigned and relies on the selection being no larger than the registry.
    summary.filtered_out = registry.size() - cases.size();
    const auto seed = choose_seed(options);
    if (!seed) {
        return std::unexpected(RunnerStop::here(seed.error()));
    }
    summary.total = cases.size();
    // Most results are passes: their records are kept without moving them again as they grow.
    summary.successes.reserve(cases.size());
    if (auto started = reporter.run_started(summary.total, *seed); !started) {
        return std::unexpected(started.error());
    }
    // The first `*` reads the checked result, the second the seed in it. Without a seed the cases
    // keep their order of selection.
    if (*seed) {
        shuffle_cases(**seed, cases);
    }
    const bool force_ignore = !options.run_tests;

    Run run(options, reporter, summary, settings, force_ignore);
    std::expected<void, RunError> ran;
    // A count of 0 is run as 1: several_workers would launch nothing with it and wait for a result
    // that no case sends.
    if (settings.worker_count <= 1) {
        ran = run.one_worker(cases);
    } else {
        // Ends with this block, so the hooks and the final report run after the priority is
        // restored.
        const RaisedPriority priority;
        ran = run.several_workers(cases);
    }
    if (!ran) {
        return std::unexpected(ran.error());
    }
    // A fail-fast stop may leave cases running: the run-end hooks would race with them.
    const std::vector<RunEndFailure> late_failures =
        options.fail_fast && summary.failed > 0 ? std::vector<RunEndFailure>{} : run_end_hooks();
    // Views into late_failures' names, which outlive the run's last report.
    for (const RunEndFailure& failure : late_failures) {
        CaseResult result;
        result.descriptor.name = failure.name;
        result.descriptor.case_kind = CaseKind::Unit; // the JUnit class is the suite's name
        result.outcome = TestOutcome::failed();
        result.output = failure.output;
        // Keeps the total in step with the failures: 10 cases and 1 hook failure end as 11,
        // although run_started was told 10.
        ++summary.total;
        if (auto started = reporter.case_started(result.descriptor); !started) {
            return std::unexpected(started.error());
        }
        if (auto recorded = record_result(summary, reporter, std::move(result)); !recorded) {
            return std::unexpected(recorded.error());
        }
    }
    const bool hooks_succeeded = late_failures.empty();
    summary.exec_time = std::chrono::duration_cast<Duration>(Clock::now() - start);
    auto finished = reporter.run_finished(summary);
    if (!finished) {
        return std::unexpected(finished.error());
    }
    return *finished && hooks_succeeded;
}

} // namespace test_runner
