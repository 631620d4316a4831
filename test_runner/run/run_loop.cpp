#include "test_runner/run/run_loop.hpp"

#include "test_runner/platform/platform.hpp"
#include "test_runner/run/case_execution.hpp"
#include "test_runner/run/launch_order.hpp"
#include "test_runner/run/results_channel.hpp"
#include "test_runner/run/run_end.hpp"
#include "test_runner/run/selection.hpp"
#include "test_runner/run/sharding.hpp"

#include <deque>
#include <memory>
#include <optional>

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

// The cases launched and not yet received, by their position in the run's order, with the
// threads of their own to join.
class RunningSet {
public:
    explicit RunningSet(const std::vector<NumberedCase>& cases)
        : position_of_id_(cases.size()), running_(cases.size(), false), threads_(cases.size()),
          pooled_(cases.size(), false) {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            position_of_id_[cases[i].case_id] = i;
        }
    }
    void add(std::size_t position, std::optional<platform::Thread> thread, bool pooled) {
        running_[position] = true;
        threads_[position] = std::move(thread);
        pooled_[position] = pooled;
    }
    bool pooled(std::size_t position) const { return pooled_[position]; }
    std::optional<std::size_t> position_of(std::uint64_t case_id) const {
        if (case_id >= position_of_id_.size() || !running_[position_of_id_[case_id]]) {
            return std::nullopt;
        }
        return position_of_id_[case_id];
    }
    bool has_case(std::uint64_t case_id) const { return position_of(case_id).has_value(); }
    // Joins the case's own thread, if it has one; true when that thread ended by a panic.
    bool remove(std::size_t position) {
        running_[position] = false;
        std::optional<platform::Thread> thread = std::exchange(threads_[position], std::nullopt);
        return thread ? thread->join() : false;
    }

private:
    std::vector<std::size_t> position_of_id_;
    std::vector<bool> running_;
    std::vector<std::optional<platform::Thread>> threads_;
    std::vector<bool> pooled_; // whether the pool runs it
};

// What the runner's thread does before it sleeps on the results: hands each case queued in the
// pool a thread.
struct WakePool {
    WorkerPool* pool;
    void operator()() const {
        if (pool != nullptr) {
            pool->take_up();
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

class Run {
public:
    Run(const RunOptions& options, Reporter& reporter, RunSummary& summary,
        const RunSettings& settings, bool force_ignore)
        : options_(options), reporter_(reporter), summary_(summary), settings_(settings),
          force_ignore_(force_ignore), launch_{options.no_capture, options.timing,
                                               settings.stack_size,
                                               settings.cases_on_calling_thread},
          results_(std::make_shared<ResultsChannel>()) {
        if (settings.reuse_threads && !settings.cases_on_calling_thread) {
            pool_ = std::make_unique<WorkerPool>(settings.stack_size, processors_);
        }
    }

    std::expected<void, RunError> one_worker(const std::vector<NumberedCase>& cases) {
        for (const NumberedCase& c : cases) {
            if (auto started = reporter_.case_started(c.descriptor); !started) {
                return std::unexpected(started.error());
            }
            bool pooled = false;
            auto worker = launch_case(launch_, force_ignore_, c.case_id, c.descriptor, results_,
                                      pool_.get(), &pooled);
            if (!worker) {
                return std::unexpected(worker.error());
            }
            // The only outstanding case sends its result before its thread ends, so joining
            // first gives the same result with one wake-up of this thread instead of two.
            const bool panicked = *worker ? (*worker)->join() : false;
            CaseResult result = results_->receive(processor_to_spare(1, processors_), wake_pool());
            if (pooled) {
                pool_->release();
            }
            if (auto recorded = finish(std::move(result), panicked); !recorded) {
                return std::unexpected(recorded.error());
            } else if (*recorded) {
                break;
            }
        }
        return {};
    }

    std::expected<void, RunError> several_workers(const std::vector<NumberedCase>& cases) {
        LaunchOrder order(cases, settings_.parallel, force_ignore_);
        std::uint64_t pending = 0;
        // Per position: whether the case runs, and its own thread when it has one.
        RunningSet running(cases);
        std::deque<TimeoutEntry> timeouts;
        while (pending > 0 || order.waiting()) {
            while (pending < settings_.worker_count) {
                const std::optional<std::size_t> position = order.next();
                if (!position) {
                    break;
                }
                const NumberedCase& c = cases[*position];
                const Clock::time_point deadline = Clock::now() + settings_.long_running_after;
                if (auto started = reporter_.case_started(c.descriptor); !started) {
                    return std::unexpected(started.error());
                }
                bool pooled = false;
                auto worker = launch_case(launch_, force_ignore_, c.case_id, c.descriptor, results_,
                                          pool_.get(), &pooled);
                if (!worker) {
                    return std::unexpected(worker.error());
                }
                running.add(*position, std::move(*worker), pooled);
                timeouts.push_back({c.case_id, c.descriptor, deadline});
                ++pending;
            }
            // This thread spins first only while the running cases leave it a processor, else
            // it sleeps until a result comes. On shared threads, the cases that ended and wait
            // only to be received take none.
            const std::size_t occupying = pool_ ? pool_->occupying() : pending;
            auto result =
                wait_for_result(running, timeouts, processor_to_spare(occupying, processors_));
            if (!result) {
                return std::unexpected(result.error());
            }
            bool panicked = false;
            if (const auto position = running.position_of(result->case_id)) {
                if (running.pooled(*position)) {
                    pool_->release();
                }
                panicked = running.remove(*position);
                order.finished(*position);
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
    std::expected<CaseResult, RunError>
    wait_for_result(const RunningSet& running, std::deque<TimeoutEntry>& timeouts, bool may_spin) {
        while (!timeouts.empty()) {
            std::optional<CaseResult> result =
                results_->receive_until(timeouts.front().deadline, may_spin, wake_pool());
            const Clock::time_point now = Clock::now();
            while (!timeouts.empty() && timeouts.front().deadline <= now) {
                const TimeoutEntry entry = timeouts.front();
                timeouts.pop_front();
                if (running.has_case(entry.case_id)) {
                    if (auto reported = reporter_.case_timeout(entry.descriptor); !reported) {
                        return std::unexpected(reported.error());
                    }
                }
            }
            if (result) {
                return std::move(*result);
            }
        }
        return results_->receive(may_spin, wake_pool());
    }

    // Before this thread sleeps, a case queued behind a running one gets a thread of its own.
    WakePool wake_pool() const { return WakePool{pool_.get()}; }

    // Records a received result; true when fail-fast stops the run here.
    std::expected<bool, RunError> finish(CaseResult result, bool worker_panicked) {
        apply_after_join_rule(worker_panicked, result.outcome);
        const bool stop = triggers_fail_fast(options_, result.outcome);
        if (settings_.forward_results) {
            if (auto reported = reporter_.case_finished(result.descriptor, result.outcome,
                                                        result.exec_time, result.output, summary_);
                !reported) {
                return std::unexpected(reported.error());
            }
            return stop;
        }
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
    // The processors the process may run on: whether a waiting thread may spin.
    std::size_t processors_ = std::max<std::size_t>(platform::processor_count(), 1);
    std::shared_ptr<ResultsChannel> results_;
    // Declared last, so that it ends first: its idle threads are joined before the channel
    // that their cases sent on is let go.
    std::unique_ptr<WorkerPool> pool_;
};

} // namespace

IoResult record_result(RunSummary& summary, Reporter& reporter, CaseResult result) {
    if (summary.log_file) {
        if (auto written = summary.log_file->write(log_line(result)); !written) {
            return std::unexpected(log_file_error(summary.log_file_path, written.error()));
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
        result.output += "note: " + result.outcome.message;
        summary.failures.push_back({result.descriptor, std::move(result.output)});
        break;
    case TestOutcome::Kind::Ignored:
        ++summary.ignored;
        summary.ignores.push_back({result.descriptor, std::move(result.output)});
        break;
    case TestOutcome::Kind::TimeLimitExceeded:
        ++summary.failed;
        summary.time_limit_failures.push_back({result.descriptor, std::move(result.output)});
        break;
    }
    return {};
}

std::vector<TestDescriptor> run_selection(const RunOptions& options, Registry registry,
                                          const RunSettings& settings) {
    std::vector<TestDescriptor> selected = select_cases(options, registry);
    if (settings.shard) {
        keep_shard(*settings.shard, selected);
    }
    return selected;
}

std::expected<RunPlan, RunError> plan_run(const RunOptions& options, Registry registry,
                                          const RunSettings& settings) {
    RunPlan plan;
    plan.selection = run_selection(options, registry, settings);
    plan.cases.reserve(plan.selection.size());
    for (std::size_t i = 0; i < plan.selection.size(); ++i) {
        plan.cases.push_back({i, plan.selection[i]});
    }
    plan.filtered_out = registry.size() - plan.cases.size();
    const auto seed = choose_seed(options);
    if (!seed) {
        return std::unexpected(RunnerStop::here(seed.error()));
    }
    plan.seed = *seed;
    if (*seed) {
        shuffle_cases(**seed, plan.cases);
    }
    return plan;
}

IoResult open_summary(const RunOptions& options, RunSummary& summary) {
    if (options.logfile) {
        auto file = platform::OutputFile::create(*options.logfile);
        if (!file) {
            return std::unexpected(log_file_error(*options.logfile, file.error()));
        }
        summary.log_file = std::make_unique<platform::OutputFile>(std::move(*file));
        summary.log_file_path = *options.logfile;
    }
    summary.show_output = options.show_output;
    return {};
}

std::expected<void, RunError> run_cases(const RunOptions& options, std::vector<NumberedCase> cases,
                                        Reporter& reporter, RunSummary& summary,
                                        const RunSettings& settings, bool alone) {
    // The run loop numbers what it runs from 0.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        cases[i].case_id = i;
    }
    Run run(options, reporter, summary, settings, !options.run_tests);
    if (alone || settings.worker_count <= 1 || settings.cases_on_calling_thread) {
        return run.one_worker(cases);
    }
    // Raised only where cases wait to be handed out while others run: when every case starts
    // at once there is nothing for a raised priority to hurry.
    std::optional<RaisedPriority> priority;
    if (cases.size() > settings.worker_count) {
        priority.emplace();
    }
    return run.several_workers(cases);
}

IoResult record_run_end_failure(const RunEndFailure& failure, RunSummary& summary,
                                Reporter& reporter) {
    {
        CaseResult result;
        result.descriptor.name = failure.name;
        result.descriptor.case_kind = CaseKind::Unit; // the JUnit class is the suite's name
        result.outcome = TestOutcome::failed();
        result.output = failure.output;
        ++summary.total;
        if (auto started = reporter.case_started(result.descriptor); !started) {
            return started;
        }
        if (auto recorded = record_result(summary, reporter, std::move(result)); !recorded) {
            return recorded;
        }
    }
    return {};
}

std::expected<bool, RunError> run_all(const RunOptions& options, Registry registry,
                                      Reporter& reporter, const RunSettings& settings) {
    RunSummary summary;
    if (auto opened = open_summary(options, summary); !opened) {
        return std::unexpected(opened.error());
    }
    const Clock::time_point start = Clock::now();
    auto plan = plan_run(options, registry, settings);
    if (!plan) {
        return std::unexpected(plan.error());
    }
    summary.filtered_out = plan->filtered_out;
    summary.total = plan->cases.size();
    // Most results are passes: their records are kept without moving them again as they grow.
    summary.successes.reserve(plan->cases.size());
    if (auto started = reporter.run_started(summary.total, plan->seed); !started) {
        return std::unexpected(started.error());
    }
    if (auto ran = run_cases(options, std::move(plan->cases), reporter, summary, settings, false);
        !ran) {
        return std::unexpected(ran.error());
    }
    // A fail-fast stop may leave cases running: the run-end hooks would race with them.
    const std::vector<RunEndFailure> late_failures =
        options.fail_fast && summary.failed > 0 ? std::vector<RunEndFailure>{} : run_end_hooks();
    for (const RunEndFailure& failure : late_failures) {
        if (auto recorded = record_run_end_failure(failure, summary, reporter); !recorded) {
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
