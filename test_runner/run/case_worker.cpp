#include "test_runner/run/case_worker.hpp"

#include "test_runner/run/capture.hpp"
#include "test_runner/run/failure_report.hpp"
#include "test_runner/run/run_end.hpp"
#include "test_runner/run/supervisor.hpp"
#include "test_runner/run/thread_identity.hpp"
#include "test_runner/run/worker_channel.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace test_runner {

namespace {

constexpr int failure_status = 101;

// Set once by the host before it starts any worker, read by each worker it forks.
constinit const WorkerSetup* worker_setup = nullptr;

// Sends each event of the run loop to the host; the rest of the interface is the host's.
class ForwardingReporter final : public Reporter {
public:
    // Without capture a case prints straight to the terminal: it starts only once the host has
    // shown its start, which it answers on the commands channel.
    ForwardingReporter(channel::Sender& sender, channel::Receiver* shown)
        : sender_(sender), shown_(shown) {}
    IoResult discovery_started() override { return {}; }
    IoResult case_discovered(const TestDescriptor&, std::string_view) override { return {}; }
    IoResult discovery_finished(const ListingSummary&) override { return {}; }
    IoResult run_started(std::uint64_t, std::optional<std::uint64_t>) override { return {}; }
    IoResult case_started(const TestDescriptor& descriptor) override {
        renew_exit_hooks();
        sender_.send(channel::Kind::CaseStarted, {descriptor.name});
        if (shown_ != nullptr) {
            const auto answer = shown_->next();
            if (!answer || answer->kind != channel::Kind::Shown) {
                std::_Exit(failure_status); // the host has gone
            }
        }
        return {};
    }
    IoResult case_timeout(const TestDescriptor& descriptor) override {
        sender_.send(channel::Kind::CaseTimeout, {descriptor.name});
        return {};
    }
    IoResult case_finished(const TestDescriptor& descriptor, const TestOutcome& outcome,
                           std::optional<Duration> exec_time, std::string_view output,
                           const RunSummary&) override {
        const std::string ignore = channel::optional_field(descriptor.ignore_message);
        const std::string time =
            exec_time ? "+" + channel::number_field(static_cast<std::uint64_t>(exec_time->count()))
                      : std::string();
        const channel::NumberBytes kind(static_cast<std::uint64_t>(outcome.kind));
        sender_.send(channel::Kind::CaseFinished,
                     {descriptor.name, kind.view(), outcome.crashed ? "1" : "", outcome.message,
                      ignore, time, output, channel::pairs_field(outcome.properties)});
        return {};
    }
    std::expected<bool, IoError> run_finished(const RunSummary&) override { return true; }

private:
    channel::Sender& sender_;
    channel::Receiver* shown_;
};

std::vector<NumberedCase> cases_of(std::string_view packed,
                                   const std::vector<TestDescriptor>& selection) {
    std::vector<NumberedCase> cases;
    cases.reserve(packed.size() / 8);
    for (std::size_t at = 0; at + 8 <= packed.size(); at += 8) {
        const std::uint64_t id = channel::number_of(packed.substr(at, 8));
        if (id < selection.size()) {
            cases.push_back({id, selection[id]});
        }
    }
    return cases;
}

// A piece of a running case's capture, on to the host as it is printed. A process that a case
// forked has no channel: what it prints is not the case's.
void send_output_piece(std::string_view case_name, std::string_view piece) {
    if (channel::Sender* const sender = channel::worker_sender()) {
        sender->send(channel::Kind::CaseOutput, {case_name, piece});
    }
}

[[noreturn]] void stop_worker(channel::Sender& sender, const RunnerStop& stop) {
    sender.send(channel::Kind::RunnerStopped,
                {stop.message, stop.where.file, channel::number_field(stop.where.line),
                 channel::number_field(stop.where.column)});
    std::fflush(nullptr);
    std::_Exit(failure_status);
}

// Reads and runs the host's commands until Finish; with cases_here, this thread runs each case
// itself.
[[noreturn]] void serve_commands(platform::WorkerPipes pipes, const WorkerSetup& setup,
                                 bool cases_here) {
    channel::Sender sender(pipes.write, pipes.events_ring);
    channel::set_worker_sender(&sender);
    channel::Receiver commands(pipes.read);
    const std::vector<TestDescriptor> own_selection =
        setup.selection != nullptr ? std::vector<TestDescriptor>{}
                                   : run_selection(*setup.options, setup.registry, setup.settings);
    const std::vector<TestDescriptor>& selection =
        setup.selection != nullptr ? *setup.selection : own_selection;
    RunSettings settings = setup.settings;
    settings.forward_results = true;
    settings.cases_on_calling_thread = cases_here;
    ForwardingReporter reporter(sender, setup.options->no_capture ? &commands : nullptr);
    RunSummary summary;
    summary.show_output = setup.options->show_output;
    // A panic that cannot unwind still shows what its case printed.
    std::optional<TerminateHandlerScope> terminate_handler;
    if (!setup.options->no_capture) {
        terminate_handler.emplace();
        stream_captures_to(&send_output_piece);
    }
    for (;;) {
        const std::optional<channel::Message> command = commands.next();
        if (!command) {
            std::_Exit(failure_status); // the host has gone
        }
        if (command->kind == channel::Kind::Finish) {
            for (const RunEndFailure& failure : run_end_hooks()) {
                sender.send(channel::Kind::RunEndFailure, {failure.name, failure.output});
            }
            // Before the last word: the host goes on to the report's end once it has it.
            std::fflush(nullptr);
            sender.send(channel::Kind::Finished, {});
            std::_Exit(0);
        }
        if (command->kind != channel::Kind::Run || command->fields.size() != 3) {
            std::_Exit(failure_status);
        }
        if (!command->fields[0].empty()) {
            backtrace_note_written_before();
        }
        for (const bool alone : {true, false}) {
            auto ran =
                run_cases(*setup.options, cases_of(command->fields[alone ? 1 : 2], selection),
                          reporter, summary, settings, alone);
            if (!ran) {
                if (const auto* stop = std::get_if<RunnerStop>(&ran.error())) {
                    stop_worker(sender, *stop);
                }
                std::_Exit(failure_status); // forwarding never fails otherwise
            }
        }
        sender.send(channel::Kind::BatchDone, {});
    }
}

// One case at a time on shared threads: one thread with the stack a case needs both reads the
// commands and runs the cases, so that no case is handed between threads.
bool one_case_thread(const RunSettings& settings) {
    return settings.parallel == Parallelism::Processes && settings.reuse_threads &&
           settings.worker_count == 1;
}

} // namespace

void set_worker_setup(const WorkerSetup& setup) { worker_setup = new WorkerSetup(setup); }

void run_case_worker(platform::WorkerPipes pipes) {
    const WorkerSetup& setup = *worker_setup;
    if (one_case_thread(setup.settings)) {
        // The main thread, when its stack is as large as a case needs, so that no thread is
        // started either.
        if (platform::main_thread_takes_cases(setup.settings.stack_size)) {
            serve_commands(pipes, setup, true);
        }
        auto loop = platform::spawn_thread(setup.settings.stack_size, [pipes, &setup] {
            const ThreadLabelScope label("main"); // the worker's own reports name no case
            serve_commands(pipes, setup, true);
        });
        if (loop) {
            (void)loop->join(); // not reached: the loop ends the process
            std::_Exit(failure_status);
        }
        // No thread to spare: the cases run on threads of the pool instead.
    }
    serve_commands(pipes, setup, false);
}

} // namespace test_runner
