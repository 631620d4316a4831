#include "test_runner/run/report_host.hpp"

#include "test_runner/run/case_worker.hpp"
#include "test_runner/run/worker_channel.hpp"

#include <algorithm>
#include <chrono>
#include <deque>
#include <unordered_map>

namespace test_runner {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int failure_status = 101;
constexpr std::string_view backtrace_note =
    "note: run with `TEST_RUNNER_BACKTRACE=1` environment variable";

// How a worker's last words say it ended: by a fault in a case, or by the case's exit.
struct LastWords {
    std::size_t position = 0;
    bool exited = false;
    std::string what; // the fault, or exit / quick_exit
    std::optional<int> status;
    std::int64_t ran_nanoseconds = 0;
    std::string output;
};

std::string exit_text(std::string_view how, int code) {
    return "ended the process with " + std::string(how) + "(" + std::to_string(code) +
           ") before the run finished";
}

std::string crash_output(std::string output, std::string_view text) {
    if (!output.empty() && output.back() != '\n') {
        output += '\n';
    }
    output += "test crashed: ";
    output += text;
    output += '\n';
    return output;
}

std::string process_end_text(const platform::ProcessEnd& end) {
    return end.signalled ? platform::signal_description(end.code)
                         : "status " + std::to_string(end.code);
}

} // namespace

struct ReportHost::State {
    const RunOptions& options;
    RunSettings settings;
    std::expected<RunPlan, RunError> plan;
    platform::StartedWorker first; // process below 0: none
};

ReportHost::ReportHost(std::unique_ptr<State> state) : state_(std::move(state)) {}
ReportHost::ReportHost(ReportHost&&) noexcept = default;
ReportHost::~ReportHost() = default;

std::expected<ReportHost, std::string>
ReportHost::start(const RunOptions& options, Registry registry, const RunSettings& settings) {
    auto state = std::make_unique<State>(
        State{options, settings, plan_run(options, registry, settings), platform::StartedWorker{}});
    if (state->plan) {
        set_worker_setup(WorkerSetup{&options, registry, settings, &state->plan->selection});
        auto worker = platform::start_worker_process(&run_case_worker);
        if (!worker) {
            return std::unexpected(worker.error());
        }
        state->first = *worker;
    }
    return ReportHost(std::move(state));
}

namespace {

// One run through workers: what has been reported, what runs, what is left.
class HostRun {
public:
    HostRun(const RunOptions& options, RunPlan& plan, Reporter& reporter, RunSummary& summary,
            platform::Handle requests)
        : options_(options), plan_(plan), reporter_(reporter), summary_(summary),
          requests_(requests), finished_(plan.cases.size(), false),
          announced_(plan.cases.size(), false), started_at_(plan.cases.size()) {
        position_.reserve(plan.cases.size());
        for (std::size_t i = 0; i < plan.cases.size(); ++i) {
            position_.emplace(plan.cases[i].descriptor.name, i);
        }
    }

    // Runs what is left in one worker after another, starting with the given one (none: a
    // process id below 0).
    std::expected<void, RunError> run(platform::StartedWorker worker) {
        for (;;) {
            if (worker.process < 0) {
                auto started = platform::start_worker_process(&run_case_worker);
                if (!started) {
                    (void)platform::write_stderr(
                        "error: cannot start a process to run the remaining tests after a "
                        "crash: " +
                        started.error() + "\n");
                    platform::exit_process(failure_status);
                }
                worker = *started;
            }
            platform::set_watched_worker(worker.process);
            assign(worker);
            auto heard = listen(worker);
            if (!heard || stopped_ || interrupted_) {
                platform::kill_process(worker.process);
            }
            const platform::ProcessEnd end = platform::wait_for_process(worker.process);
            platform::close_handle(worker.host_side.read);
            platform::close_handle(worker.host_side.write);
            worker = platform::StartedWorker{};
            if (!heard) {
                return std::unexpected(heard.error());
            }
            if (stopped_ || done_ || interrupted_) {
                return {};
            }
            if (auto recorded = worker_died(end); !recorded) {
                return std::unexpected(recorded.error());
            }
            if (stopped_) {
                return {};
            }
        }
    }

    bool hooks_failed() const { return !late_.empty(); }
    // The termination request that ended the run early, if one did.
    std::optional<int> interrupted() const { return interrupted_; }
    std::uint64_t unfinished() const {
        return static_cast<std::uint64_t>(std::count(finished_.begin(), finished_.end(), false));
    }

private:
    // Sends the worker what is left: the suspects one at a time first, then the rest.
    void assign(const platform::StartedWorker& worker) {
        std::vector<std::uint64_t> alone;
        std::vector<std::uint64_t> rest;
        for (const std::size_t position : suspects_) {
            alone.push_back(plan_.cases[position].case_id);
        }
        for (std::size_t i = 0; i < plan_.cases.size(); ++i) {
            if (!finished_[i] &&
                std::find(suspects_.begin(), suspects_.end(), i) == suspects_.end()) {
                rest.push_back(plan_.cases[i].case_id);
            }
        }
        // A worker that dies early leaves these unread; its death tells the rest.
        (void)channel::write_message(
            worker.host_side.write, channel::Kind::Run,
            {note_written_ ? "1" : "", channel::ids_field(alone), channel::ids_field(rest)});
    }

    std::optional<std::size_t> position_of(std::string_view name) const {
        const auto found = position_.find(name);
        return found == position_.end() ? std::nullopt : std::optional(found->second);
    }

    // Renders the worker's events until it ends, finishes, or fail-fast stops the run.
    std::expected<void, RunError> listen(const platform::StartedWorker& worker) {
        commands_ = worker.host_side.write;
        channel::Receiver events(worker.host_side.read);
        last_words_.reset();
        for (;;) {
            if (!events.buffered() && requests_ != platform::no_handle) {
                const platform::Handle handles[] = {worker.host_side.read, requests_};
                if (platform::wait_for_readable(handles) == 1) {
                    char number = 0;
                    (void)platform::read_handle(requests_, std::span<char>(&number, 1));
                    interrupted_ = number;
                    return {};
                }
            }
            auto message = events.next();
            if (!message) {
                return {};
            }
            if (auto handled = handle(*message); !handled) {
                return handled;
            }
            if (stopped_ || done_) {
                return {};
            }
        }
    }

    std::expected<void, RunError> handle(channel::Message& message) {
        auto& fields = message.fields;
        switch (message.kind) {
        case channel::Kind::CaseStarted:
            if (const auto position = position_of(fields.at(0))) {
                started_at_[*position] = Clock::now();
                running_.push_back(*position);
                if (!announced_[*position]) {
                    announced_[*position] = true;
                    if (auto started = reporter_.case_started(plan_.cases[*position].descriptor);
                        !started) {
                        return std::unexpected(started.error());
                    }
                }
            }
            if (options_.no_capture) {
                (void)channel::write_message(commands_, channel::Kind::Shown, {});
            }
            return {};
        case channel::Kind::CaseTimeout:
            if (const auto position = position_of(fields.at(0))) {
                if (auto reported = reporter_.case_timeout(plan_.cases[*position].descriptor);
                    !reported) {
                    return std::unexpected(reported.error());
                }
            }
            return {};
        case channel::Kind::CaseFinished:
            return case_finished(fields);
        case channel::Kind::RunEndFailure: {
            late_.push_back(RunEndFailure{fields.at(0), fields.at(1)});
            // The record keeps a view of the name: the one in late_ lives as long as the run.
            if (auto recorded = record_run_end_failure(late_.back(), summary_, reporter_);
                !recorded) {
                return std::unexpected(recorded.error());
            }
            return {};
        }
        case channel::Kind::CrashText:
            (void)platform::write_stderr(fields.at(0));
            return {};
        case channel::Kind::CaseCrashed:
        case channel::Kind::CaseExited:
            if (const auto position = position_of(fields.at(0))) {
                LastWords words;
                words.position = *position;
                words.exited = message.kind == channel::Kind::CaseExited;
                words.what = fields.at(1);
                if (words.exited) {
                    if (fields.at(2).size() == 8) {
                        words.status = static_cast<int>(channel::number_of(fields.at(2)));
                    }
                    words.ran_nanoseconds =
                        static_cast<std::int64_t>(channel::number_of(fields.at(3)));
                    words.output = std::move(fields.at(4));
                } else {
                    words.ran_nanoseconds =
                        static_cast<std::int64_t>(channel::number_of(fields.at(2)));
                    words.output = std::move(fields.at(3));
                }
                last_words_ = std::move(words);
            }
            return {};
        case channel::Kind::RunnerStopped: {
            static std::string file;
            file = fields.at(1);
            return std::unexpected(
                RunnerStop{fields.at(0), PanicLocation{file, channel::number_of(fields.at(2)),
                                                       channel::number_of(fields.at(3))}});
        }
        case channel::Kind::BatchDone:
            (void)channel::write_message(commands_, channel::Kind::Finish, {});
            return {};
        case channel::Kind::Finished:
            done_ = true;
            return {};
        default:
            return {};
        }
    }

    std::expected<void, RunError> case_finished(std::vector<std::string>& fields) {
        const auto position = position_of(fields.at(0));
        if (!position || fields.size() != 7) {
            return {};
        }
        CaseResult result;
        result.case_id = plan_.cases[*position].case_id;
        result.descriptor = plan_.cases[*position].descriptor;
        if (const auto ignore = channel::optional_of(fields[4])) {
            texts_.emplace_back(*ignore);
            result.descriptor.ignore_message = texts_.back();
        }
        result.outcome.kind = static_cast<TestOutcome::Kind>(channel::number_of(fields[1]));
        result.outcome.crashed = !fields[2].empty();
        result.outcome.message = std::move(fields[3]);
        if (const auto time = channel::optional_of(fields[5])) {
            result.exec_time = Duration(static_cast<Duration::rep>(channel::number_of(*time)));
        }
        result.output = std::move(fields[6]);
        return record(*position, std::move(result));
    }

    std::expected<void, RunError> record(std::size_t position, CaseResult result) {
        if (!note_written_ && result.output.find(backtrace_note) != std::string::npos) {
            note_written_ = true;
        }
        finished_[position] = true;
        std::erase(running_, position);
        std::erase(suspects_, position);
        const bool stop = options_.fail_fast && result.outcome.is_failure();
        if (auto recorded = record_result(summary_, reporter_, std::move(result)); !recorded) {
            return std::unexpected(recorded.error());
        }
        stopped_ = stop;
        return {};
    }

    // The worker has gone without finishing: fails the case that ended it, or has the cases that
    // may have run alone next.
    std::expected<void, RunError> worker_died(const platform::ProcessEnd& end) {
        std::optional<std::size_t> culprit;
        std::string text;
        std::string output;
        std::optional<std::int64_t> ran;
        if (last_words_ && !finished_[last_words_->position]) {
            culprit = last_words_->position;
            output = std::move(last_words_->output);
            ran = last_words_->ran_nanoseconds;
            if (last_words_->exited) {
                const int code = last_words_->status.value_or(end.signalled ? 0 : end.code);
                text = exit_text(last_words_->what, code);
                (void)platform::write_stderr("error: test '" +
                                             std::string(plan_.cases[*culprit].descriptor.name) +
                                             "' " + text + "\n");
            } else {
                text = last_words_->what;
            }
        } else if (running_.size() == 1) {
            culprit = running_.front();
            const std::string name(plan_.cases[*culprit].descriptor.name);
            if (end.signalled) {
                text = platform::signal_description(end.code);
                (void)platform::write_stderr("error: test '" + name + "' crashed: " + text + "\n");
            } else {
                text = exit_text("_exit", end.code);
                (void)platform::write_stderr("error: test '" + name + "' " + text + "\n");
            }
        } else if (running_.size() > 1) {
            std::string names;
            for (const std::size_t position : running_) {
                names += (names.empty() ? "'" : ", '") +
                         std::string(plan_.cases[position].descriptor.name) + "'";
            }
            (void)platform::write_stderr(
                "warning: the process running the tests ended (" + process_end_text(end) +
                ") while " + std::to_string(running_.size()) +
                " tests ran, with no word of which one ended it; each of them runs again "
                "alone: " +
                names + "\n");
            suspects_ = running_;
            std::sort(suspects_.begin(), suspects_.end());
            running_.clear();
            return {};
        } else {
            // Not inside a case: nothing to attribute, and running again would end the same way.
            if (!end.signalled && end.code == 0) {
                (void)platform::write_stderr(
                    "error: the process ended with status 0 before the run finished\n");
                platform::exit_process(failure_status);
            }
            platform::end_like(end);
        }
        running_.clear();
        const NumberedCase& crashed = plan_.cases[*culprit];
        std::optional<Duration> exec_time;
        if (options_.timing) {
            exec_time =
                ran ? Duration(std::chrono::duration_cast<Duration>(std::chrono::nanoseconds(*ran)))
                    : std::chrono::duration_cast<Duration>(Clock::now() - started_at_[*culprit]);
        }
        return record(*culprit,
                      CaseResult{crashed.case_id, crashed.descriptor, TestOutcome::crash(),
                                 exec_time, crash_output(std::move(output), text)});
    }

    const RunOptions& options_;
    RunPlan& plan_;
    Reporter& reporter_;
    RunSummary& summary_;
    platform::Handle requests_; // termination requests, one byte each
    std::optional<int> interrupted_;
    std::unordered_map<std::string_view, std::size_t> position_;
    std::vector<bool> finished_;
    std::vector<bool> announced_;
    std::vector<Clock::time_point> started_at_;
    std::vector<std::size_t> running_;  // positions, in the order they started
    std::vector<std::size_t> suspects_; // positions to run alone next
    std::optional<LastWords> last_words_;
    platform::Handle commands_ = platform::no_handle; // the current worker's
    std::deque<RunEndFailure> late_;
    std::deque<std::string> texts_; // ignore messages that results carry
    bool note_written_ = false;
    bool stopped_ = false;
    bool done_ = false;
};

} // namespace

std::expected<bool, RunError> ReportHost::run(Reporter& reporter) {
    State& state = *state_;
    if (!state.plan) {
        platform::kill_process(state.first.process);
        return std::unexpected(state.plan.error());
    }
    RunPlan& plan = *state.plan;
    RunSummary summary;
    if (auto opened = open_summary(state.options, summary); !opened) {
        return std::unexpected(opened.error());
    }
    const Clock::time_point start = Clock::now();
    summary.filtered_out = plan.filtered_out;
    summary.total = plan.cases.size();
    summary.successes.reserve(plan.cases.size());
    if (auto started = reporter.run_started(summary.total, plan.seed); !started) {
        return std::unexpected(started.error());
    }
    // Interrupted, the host still reports what it has: not from a signal handler, but here.
    const auto requests = platform::watch_termination_requests();
    HostRun run(state.options, plan, reporter, summary, requests ? *requests : platform::no_handle);
    if (auto ran = run.run(std::exchange(state.first, platform::StartedWorker{})); !ran) {
        return std::unexpected(ran.error());
    }
    if (const auto signal_number = run.interrupted()) {
        summary.exec_time = std::chrono::duration_cast<Duration>(Clock::now() - start);
        (void)reporter.run_interrupted(summary, run.unfinished());
        // The report files are left incomplete, so they are removed, as on any early end.
        platform::end_like(platform::ProcessEnd{true, *signal_number});
    }
    summary.exec_time = std::chrono::duration_cast<Duration>(Clock::now() - start);
    auto finished = reporter.run_finished(summary);
    if (!finished) {
        return std::unexpected(finished.error());
    }
    return *finished && !run.hooks_failed();
}

} // namespace test_runner
