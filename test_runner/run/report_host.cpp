#include "test_runner/run/report_host.hpp"

#include "test_runner/report/status_line_reporter.hpp"
#include "test_runner/run/capture.hpp"
#include "test_runner/run/case_worker.hpp"
#include "test_runner/run/worker_channel.hpp"
#include "test_runner/terminal/held_stdout.hpp"

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <limits>
#include <unordered_map>
#include <utility>

namespace test_runner {

namespace {

// The host's own lines on standard error: a live status line is taken off the terminal first,
// so that they are not glued onto it.
void write_error_text(std::string_view text) {
    report::erase_status_line_then([text] { (void)platform::write_stderr(text); });
}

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

// A search that skips ahead by up to the note's length: a case's output may be hundreds of
// MiB, and a plain search stops at every 'n' in it.
bool holds_backtrace_note(std::string_view output) {
    static const std::boyer_moore_horspool_searcher searcher(backtrace_note.begin(),
                                                             backtrace_note.end());
    return std::search(output.begin(), output.end(), searcher) != output.end();
}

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

// How the run's cases are spread over workers.
struct Spread {
    // Worker processes each running one case at a time, a suite after another (else: one
    // worker running every case with the run's threads).
    bool processes = false;
    std::size_t workers = 1;
};

// The cases in suites, in the order of each suite's first case; a case of no suite is one
// of its own. A suite whose cases must not overlap others runs with nothing beside it.
std::deque<std::vector<std::size_t>> suites_of(const std::vector<NumberedCase>& cases) {
    std::deque<std::vector<std::size_t>> suites;
    std::unordered_map<std::string_view, std::size_t> index;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string_view suite = cases[i].descriptor.suite;
        if (suite.empty()) {
            suites.push_back({i});
            continue;
        }
        const auto [found, added] = index.emplace(suite, suites.size());
        if (added) {
            suites.emplace_back();
        }
        suites[found->second].push_back(i);
    }
    return suites;
}

} // namespace

namespace {

// One worker process as the host sees it.
struct Slot {
    platform::StartedWorker worker; // process below 0: none
    std::unique_ptr<channel::Receiver> events;
    std::vector<std::size_t> running; // positions, in the order they started
    std::vector<std::size_t> batch;   // the positions of the Run command it works on
    // A suite already sent after the batch, so that the worker goes on to it without waiting
    // for the host: empty when none.
    std::vector<std::size_t> next;
    // Where in the batch the cases not yet sent to this worker start, and before which every
    // case has finished.
    std::size_t unsent = 0;
    std::size_t finished_before = 0;
    // Where in the batch the worker's next start is looked for first.
    std::size_t started = 0;
    // Once a worker of the slot has died, the batch goes out in parts: each new worker is sent
    // a bounded number of cases, so that a crash costs the same however many are left.
    bool in_parts = false;
    std::optional<LastWords> last_words;
    bool finishing = false; // it has been told to finish
    bool done = false;      // it has finished
    // Before its worker starts: the commands it is to find waiting, written once its pipe exists.
    bool preloading = false;
    struct Command {
        channel::Kind kind;
        std::vector<std::string> fields;
    };
    std::vector<Command> pending;
};

// One run through workers: what has been reported, what runs, what is left.
class HostRun {
public:
    HostRun(const RunOptions& options, RunPlan& plan, Spread spread, const RunSettings& settings,
            std::deque<std::vector<std::size_t>> suites)
        : options_(options), plan_(plan), spread_(spread),
          // As with threads: only a run of several workers tells of a case that runs long.
          watch_long_running_(spread.processes && settings.worker_count > 1),
          long_running_after_(settings.long_running_after), finished_(plan.cases.size(), false),
          announced_(plan.cases.size(), false), long_running_told_(plan.cases.size(), false),
          started_at_(plan.cases.size()) {
        part_size_ =
            std::max<std::size_t>(part_size_, 32 * static_cast<std::size_t>(settings.worker_count));
        if (spread_.processes) {
            queue_ = std::move(suites);
        }
    }

    // Starts the first worker, before any file is open, with its first commands waiting in its
    // pipe: it starts on its cases at once, with no round trip through the host. The others
    // start only as suites wait for them (more_workers_due). An error says why the first could
    // not start.
    std::expected<void, std::string> start(std::size_t workers) {
        wanted_workers_ = workers;
        // Slots never move: the loop holds references to them while it starts more.
        slots_.reserve(workers);
        return start_worker();
    }

    // Waits for the workers that finished, so that their use of the system is accounted to
    // this process as its children's.
    void reap_finished() {
        for (const std::int64_t process : std::exchange(finished_workers_, {})) {
            (void)platform::wait_for_process(process);
        }
    }

    // Where events are reported, once the report is open.
    void attach(Reporter& reporter, RunSummary& summary, platform::Handle requests,
                terminal::HeldStdout* held) {
        reporter_ = &reporter;
        summary_ = &summary;
        requests_ = requests;
        held_ = held;
    }

    // Runs everything with the workers started.
    std::expected<void, RunError> run() {
        auto ran = loop();
        for (Slot& slot : slots_) {
            if (slot.worker.process >= 0) {
                platform::kill_process(slot.worker.process);
                end(slot);
            }
        }
        return ran;
    }

    bool hooks_failed() const { return !late_.empty(); }
    // The termination request that ended the run early, if one did.
    std::optional<int> interrupted() const { return interrupted_; }
    // A termination request that came after the loop ended (while the report was finished).
    std::optional<int> late_request() const {
        if (requests_ == platform::no_handle ||
            !platform::wait_for_readable(std::span(&requests_, 1), std::chrono::nanoseconds(0))) {
            return std::nullopt;
        }
        char number = 0;
        (void)platform::read_handle(requests_, std::span<char>(&number, 1));
        return number;
    }
    // Writes the report's lines held so far: before the host waits, before anything else goes
    // to the terminal, and before a worker is told anything that lets a case print. A failed
    // write is kept by the holder and returned again at the next push that is checked.
    IoResult push_held() { return held_ != nullptr ? held_->push() : IoResult{}; }

    std::uint64_t unfinished() const {
        return static_cast<std::uint64_t>(std::count(finished_.begin(), finished_.end(), false));
    }

private:
    // One more worker, in a slot of its own, with its first commands.
    std::expected<void, std::string> start_worker() {
        Slot& slot = slots_.emplace_back();
        plan_first_commands(slot);
        auto worker = platform::start_worker_process(
            &run_case_worker, [&slot](platform::Handle commands, std::size_t room) {
                write_pending(slot, commands, room);
            });
        if (!worker) {
            take_back(slot);
            slots_.pop_back();
            return std::unexpected(worker.error());
        }
        begin(slot, *worker);
        // What did not fit in the pipe waits for the worker to read it.
        write_pending(slot, slot.worker.host_side.write, std::numeric_limits<std::size_t>::max());
        return {};
    }

    // A worker costs a fork and its start, which a run that the first worker finishes alone
    // need not pay: the others start once the first has been heard from, if suites still wait
    // then (a longer wait cost runs of long suites more than it saved short runs).
    std::optional<Clock::time_point> more_workers_due() const {
        if (!more_due_ || slots_.size() >= wanted_workers_ || queue_.empty() ||
            exclusive_running_ || exclusive(queue_.front())) {
            return std::nullopt;
        }
        return more_due_;
    }

    void note_event() {
        if (!more_due_) {
            more_due_ = Clock::now();
        }
    }

    void start_due_workers() {
        for (auto due = more_workers_due(); due && *due <= Clock::now(); due = more_workers_due()) {
            if (auto started = start_worker(); !started) {
                // Fewer workers run the same cases, only later.
                error_text("warning: " + std::to_string(slots_.size()) + " of " +
                           std::to_string(wanted_workers_) +
                           " worker processes run the tests: " + started.error() + "\n");
                wanted_workers_ = slots_.size();
            }
        }
    }

    // The commands a first worker is sent as soon as it exists, as the host would send them.
    // Finish goes with them when nothing the host learns later can give the worker more work:
    // not without capture, where the worker reads the host's answers on the same pipe.
    void plan_first_commands(Slot& slot) {
        slot.preloading = true;
        if (spread_.processes) {
            give_work(slot);
        } else {
            for (std::size_t position = 0; position < plan_.cases.size(); ++position) {
                slot.batch.push_back(position);
            }
            assign(slot);
        }
        if (!options_.no_capture && !slot.finishing && !slot.batch.empty() &&
            (!spread_.processes || queue_.empty())) {
            slot.finishing = true;
            command(slot, channel::Kind::Finish, {});
        }
        slot.preloading = false;
    }

    // A slot whose worker could not start gives its suites back, first in line again.
    void take_back(Slot& slot) {
        if (spread_.processes) {
            if (!slot.next.empty()) {
                queue_.push_front(std::move(slot.next));
            }
            if (!slot.batch.empty()) {
                if (exclusive_running_ && exclusive(slot.batch)) {
                    exclusive_running_ = false;
                }
                queue_.push_front(std::move(slot.batch));
            }
        }
        slot = Slot{};
    }

    // Writes the commands waiting for a slot's worker while they fit in `room` bytes.
    static void write_pending(Slot& slot, platform::Handle handle, std::size_t room) {
        std::size_t written = 0;
        for (; written < slot.pending.size(); ++written) {
            const Slot::Command& pending = slot.pending[written];
            std::size_t size = 16;
            for (const std::string& field : pending.fields) {
                size += 8 + field.size();
            }
            if (size > room) {
                break;
            }
            room -= size;
            const auto& f = pending.fields;
            // Commands have no field or three.
            if (f.size() == 3) {
                (void)channel::write_message(handle, pending.kind, {f[0], f[1], f[2]});
            } else {
                (void)channel::write_message(handle, pending.kind, {});
            }
        }
        slot.pending.erase(slot.pending.begin(),
                           slot.pending.begin() + static_cast<std::ptrdiff_t>(written));
    }

    // A command to a slot's worker, kept for it while it is yet to start.
    void command(Slot& slot, channel::Kind kind, std::initializer_list<std::string_view> fields) {
        if (slot.preloading) {
            slot.pending.push_back({kind, std::vector<std::string>(fields.begin(), fields.end())});
            return;
        }
        (void)push_held();
        // A worker that dies early leaves this unread; its death tells the rest.
        (void)channel::write_message(slot.worker.host_side.write, kind, fields);
    }

    bool exclusive(const std::vector<std::size_t>& suite) const {
        return std::any_of(suite.begin(), suite.end(), [&](std::size_t position) {
            return plan_.cases[position].descriptor.overlap != Overlap::Any;
        });
    }

    void begin(Slot& slot, const platform::StartedWorker& worker) {
        slot.worker = worker;
        slot.events = std::make_unique<channel::Receiver>(worker.host_side.read,
                                                          worker.host_side.events_ring);
        slot.events->place_last_field(channel::Kind::CaseOutput, &HostRun::place_piece, this);
        slot.running.clear();
        slot.last_words.reset();
        platform::set_watched_worker(worker.process);
    }

    platform::ProcessEnd end(Slot& slot) {
        const platform::ProcessEnd ended = platform::wait_for_process(slot.worker.process);
        platform::close_handle(slot.worker.host_side.read);
        platform::close_handle(slot.worker.host_side.write);
        slot.events.reset();
        platform::unmap_shared_memory(slot.worker.host_side.events_ring);
        slot.worker = platform::StartedWorker{};
        return ended;
    }

    // A worker that has said its last word ends on its own: the host goes on without waiting
    // for the system to take its process down (its status says nothing more), and reaps it once
    // the report is finished (reap_finished).
    void let_go(Slot& slot) {
        finished_workers_.push_back(slot.worker.process);
        platform::close_handle(slot.worker.host_side.read);
        platform::close_handle(slot.worker.host_side.write);
        slot.events.reset();
        platform::unmap_shared_memory(slot.worker.host_side.events_ring);
        slot.worker = platform::StartedWorker{};
    }

    // Gives an idle worker the next suite; false when none is left for it now.
    bool hand_out(Slot& slot) {
        if (queue_.empty() || exclusive_running_) {
            return false;
        }
        if (exclusive(queue_.front())) {
            const bool others_busy =
                std::any_of(slots_.begin(), slots_.end(), [&](const Slot& other) {
                    return &other != &slot && !other.batch.empty();
                });
            if (others_busy) {
                return false;
            }
            exclusive_running_ = true;
        }
        slot.batch = std::move(queue_.front());
        slot.unsent = 0;
        slot.finished_before = 0;
        slot.started = 0;
        queue_.pop_front();
        assign(slot);
        send_ahead(slot);
        return true;
    }

    // Sends a busy worker its next suite while it still works on its batch, so that it goes on
    // without a round trip through the host. Only while more suites wait than there are
    // workers: near the end each suite goes to whichever worker is free first. Without capture
    // the worker reads the host's answer to each case's start on the same channel: nothing
    // may come before it there.
    void send_ahead(Slot& slot) {
        const std::size_t live = static_cast<std::size_t>(
            std::count_if(slots_.begin(), slots_.end(), [](const Slot& other) {
                return (other.worker.process >= 0 || other.preloading) && !other.finishing;
            }));
        // After a worker of the slot died its batch goes out in parts, which a suite sent
        // ahead would come between.
        if (!spread_.processes || options_.no_capture || slot.batch.empty() || !slot.next.empty() ||
            slot.in_parts || slot.finishing || exclusive_running_ || queue_.size() <= live ||
            exclusive(queue_.front())) {
            return;
        }
        slot.next = std::move(queue_.front());
        queue_.pop_front();
        send_run(slot, slot.next, false);
    }

    void finish(Slot& slot) {
        slot.batch.clear();
        slot.next.clear();
        if (!slot.finishing) {
            slot.finishing = true;
            command(slot, channel::Kind::Finish, {});
        }
    }

    // An idle worker takes the next suite, waits while a suite that runs alone holds the next
    // one back, or finishes when no suite is left.
    void give_work(Slot& slot) {
        if (!spread_.processes || slot.finishing) {
            finish(slot);
        } else if (!hand_out(slot) && queue_.empty()) {
            finish(slot);
        }
    }

    // Sends the worker what is left of its batch (once a worker of the slot has died, a part of
    // it at a time).
    void assign(Slot& slot) {
        std::vector<std::size_t> part;
        for (; slot.unsent < slot.batch.size() && (!slot.in_parts || part.size() < part_size_);
             ++slot.unsent) {
            const std::size_t position = slot.batch[slot.unsent];
            if (!finished_[position] && !is_suspect(position)) {
                part.push_back(position);
            }
        }
        send_run(slot, part, true);
    }

    bool is_suspect(std::size_t position) const {
        return std::find(suspects_.begin(), suspects_.end(), position) != suspects_.end();
    }

    // Sends cases to the worker: one at a time in processes; else the suspects (when asked)
    // one at a time first, then the rest with the run's threads.
    void send_run(Slot& slot, const std::vector<std::size_t>& batch, bool with_suspects) {
        std::vector<std::uint64_t> alone;
        std::vector<std::uint64_t> rest;
        if (with_suspects) {
            for (const std::size_t position : suspects_) {
                alone.push_back(plan_.cases[position].case_id);
            }
        }
        for (const std::size_t position : batch) {
            if (finished_[position] || is_suspect(position)) {
                continue;
            }
            (spread_.processes ? alone : rest).push_back(plan_.cases[position].case_id);
        }
        command(slot, channel::Kind::Run,
                {note_written_ ? "1" : "", channel::ids_field(alone), channel::ids_field(rest)});
    }

    // Workers left idle while a suite that runs alone waited may take work now, and busy
    // ones their next suite.
    void wake_idle(const Slot& freed) {
        for (Slot& other : slots_) {
            if (&other != &freed && other.worker.process >= 0 && !other.finishing) {
                if (other.batch.empty()) {
                    give_work(other);
                } else {
                    send_ahead(other);
                }
            }
        }
    }

    bool names(std::size_t position, std::string_view name) const {
        return plan_.cases[position].descriptor.name == name;
    }

    // The case an event names. Nearly always one that runs, so those are compared first; an
    // index of every name is made only when an event names another.
    std::optional<std::size_t> position_of(std::string_view name) const {
        for (const Slot& slot : slots_) {
            for (const std::size_t position : slot.running) {
                if (names(position, name)) {
                    return position;
                }
            }
        }
        if (position_.empty()) {
            position_.reserve(plan_.cases.size());
            for (std::size_t i = 0; i < plan_.cases.size(); ++i) {
                position_.emplace(plan_.cases[i].descriptor.name, i);
            }
        }
        const auto found = position_.find(name);
        return found == position_.end() ? std::nullopt : std::optional(found->second);
    }

    // The case a worker says it starts: with one case at a time, the next of its batch that is
    // left to run, as the worker takes them in the order sent.
    std::optional<std::size_t> started_position(Slot& slot, std::string_view name) const {
        for (std::size_t at = slot.started; at < slot.batch.size(); ++at) {
            const std::size_t position = slot.batch[at];
            if (finished_[position]) {
                continue;
            }
            if (names(position, name)) {
                slot.started = at + 1;
                return position;
            }
            break;
        }
        return position_of(name);
    }

    // Renders events as they come from any worker, until every worker has finished, or a
    // termination request or a fail-fast stop ends the run.
    std::expected<void, RunError> loop() {
        // Kept from one event to the next: an event allocates nothing of its own here.
        std::vector<platform::Handle> handles;
        std::vector<Slot*> owners;
        channel::Message message;
        // Where the search for a worker with events goes on: each in turn, so that a busy
        // worker does not keep the others' events waiting.
        std::size_t turn = 0;
        for (;;) {
            start_due_workers();
            handles.clear();
            owners.clear();
            Slot* ready = nullptr;
            for (std::size_t i = 0; i < slots_.size() && ready == nullptr; ++i) {
                Slot& slot = slots_[(turn + i) % slots_.size()];
                if (slot.worker.process >= 0 && slot.events->buffered()) {
                    ready = &slot;
                    turn = (turn + i + 1) % slots_.size();
                }
            }
            if (ready == nullptr) {
                // What the report holds goes out before the host may sleep, and before the
                // workers are told that it sleeps: its own writes wake none of them.
                if (auto pushed = push_held(); !pushed) {
                    return std::unexpected(pushed.error());
                }
                // Each worker is told that the host sleeps, unless its events came meanwhile.
                for (Slot& slot : slots_) {
                    if (slot.worker.process < 0) {
                        continue;
                    }
                    if (!slot.events->ready_to_wait()) {
                        ready = &slot;
                        break;
                    }
                    handles.push_back(slot.worker.host_side.read);
                    owners.push_back(&slot);
                }
                if (ready != nullptr) {
                    for (Slot* owner : owners) {
                        owner->events->awake();
                    }
                }
            }
            if (ready == nullptr) {
                if (handles.empty()) {
                    return {};
                }
                if (requests_ != platform::no_handle) {
                    handles.push_back(requests_);
                }
                const std::optional<std::size_t> readable = wait(handles);
                for (Slot* owner : owners) {
                    owner->events->awake();
                }
                if (auto told = tell_long_running(); !told) {
                    return told;
                }
                if (!readable) {
                    continue;
                }
                const std::size_t index = *readable;
                if (index >= owners.size()) {
                    char number = 0;
                    (void)platform::read_handle(requests_, std::span<char>(&number, 1));
                    interrupted_ = number;
                    return {};
                }
                if (!owners[index]->events->woken()) {
                    continue; // a wake-up whose events were taken already
                }
                ready = owners[index];
            }
            Slot& slot = *ready;
            if (slot.events->next(message)) {
                if (auto handled = handle(slot, message); !handled) {
                    return handled;
                }
            } else if (auto ended = worker_ended(slot); !ended) {
                return ended;
            }
            if (stopped_) {
                return {};
            }
        }
    }

    // Until one of the handles is readable, or the first case to be told of as running long is
    // due: nothing then.
    std::optional<std::size_t> wait(std::span<const platform::Handle> handles) const {
        std::optional<Clock::time_point> due = more_workers_due();
        if (!long_running_.empty() && (!due || long_running_.front().due < *due)) {
            due = long_running_.front().due;
        }
        if (!due) {
            return platform::wait_for_readable(handles);
        }
        return platform::wait_for_readable(handles, *due - Clock::now());
    }

    // Tells of each case due by now that still runs, once, before the event that ended the
    // wait is handled.
    std::expected<void, RunError> tell_long_running() {
        const Clock::time_point now = Clock::now();
        while (!long_running_.empty() && long_running_.front().due <= now) {
            const std::size_t position = long_running_.front().position;
            long_running_.pop_front();
            if (finished_[position] || long_running_told_[position] || !running(position)) {
                continue;
            }
            long_running_told_[position] = true;
            if (auto reported = reporter_->case_timeout(plan_.cases[position].descriptor);
                !reported) {
                return std::unexpected(reported.error());
            }
        }
        return {};
    }

    bool running(std::size_t position) const {
        return std::any_of(slots_.begin(), slots_.end(), [&](const Slot& slot) {
            return std::find(slot.running.begin(), slot.running.end(), position) !=
                   slot.running.end();
        });
    }

    // The worker's channel has ended: it finished, or it died and a new one takes over.
    std::expected<void, RunError> worker_ended(Slot& slot) {
        const platform::ProcessEnd ended = end(slot);
        if (slot.done) {
            return {};
        }
        if (auto recorded = worker_died(slot, ended); !recorded || stopped_) {
            return recorded;
        }
        auto started = platform::start_worker_process(&run_case_worker);
        if (!started) {
            error_text("error: cannot start a process to run the remaining tests after a crash: " +
                       started.error() + "\n");
            platform::exit_process(failure_status);
        }
        slot.finishing = false;
        begin(slot, *started);
        // What the dead worker was sent and did not finish goes to the new one.
        slot.in_parts = true;
        while (slot.finished_before < slot.batch.size() &&
               finished_[slot.batch[slot.finished_before]]) {
            ++slot.finished_before;
        }
        slot.unsent = slot.finished_before;
        slot.started = slot.finished_before;
        const bool left = slot.finished_before < slot.batch.size();
        if (!slot.next.empty()) {
            // The suite sent ahead to the worker that died waits its turn again: the batch now
            // goes out in parts, which must not have it between them.
            queue_.push_front(std::exchange(slot.next, {}));
        }
        if (left || !suspects_.empty()) {
            assign(slot);
        } else {
            // Its batch is done: on to the next one, or the end of the worker's run.
            if (exclusive_running_) {
                exclusive_running_ = false;
            }
            give_work(slot);
            wake_idle(slot);
        }
        return {};
    }

    std::expected<void, RunError> handle(Slot& slot, channel::Message& message) {
        note_event();
        auto& fields = message.fields;
        switch (message.kind) {
        case channel::Kind::CaseStarted:
            if (const auto position = started_position(slot, fields.at(0))) {
                if (!arrived_.empty()) {
                    arrived_.erase(*position); // a case run again starts its output again
                }
                // Read only where it is used: a killed case's time, a case running long.
                if (options_.timing || watch_long_running_) {
                    started_at_[*position] = Clock::now();
                }
                slot.running.push_back(*position);
                if (watch_long_running_) {
                    long_running_.push_back(
                        {*position, started_at_[*position] + long_running_after_});
                }
                if (!announced_[*position]) {
                    announced_[*position] = true;
                    if (auto started = reporter_->case_started(plan_.cases[*position].descriptor);
                        !started) {
                        return std::unexpected(started.error());
                    }
                }
            }
            if (options_.no_capture) {
                // The case prints straight to the terminal once told: after the lines before it.
                if (auto pushed = push_held(); !pushed) {
                    return std::unexpected(pushed.error());
                }
                (void)channel::write_message(slot.worker.host_side.write, channel::Kind::Shown, {});
            }
            return {};
        case channel::Kind::CaseTimeout:
            if (const auto position = position_of(fields.at(0))) {
                if (auto reported = reporter_->case_timeout(plan_.cases[*position].descriptor);
                    !reported) {
                    return std::unexpected(reported.error());
                }
            }
            return {};
        case channel::Kind::CaseFinished:
            return case_finished(slot, fields);
        case channel::Kind::CaseOutput: // its piece is in place already (place_piece)
            return {};
        case channel::Kind::CrashOutput:
            crash_report_output(fields.at(0), fields.at(1));
            return {};
        case channel::Kind::RunEndFailure: {
            // Every worker runs the run-end work; a failure it shares with another is one.
            const bool seen = std::any_of(late_.begin(), late_.end(), [&](const RunEndFailure& f) {
                return f.name == fields.at(0);
            });
            if (seen) {
                return {};
            }
            late_.push_back(RunEndFailure{fields.at(0), fields.at(1)});
            // The record keeps a view of the name: the one in late_ lives as long as the run.
            if (auto recorded = record_run_end_failure(late_.back(), *summary_, *reporter_);
                !recorded) {
                return std::unexpected(recorded.error());
            }
            return {};
        }
        case channel::Kind::CrashText:
            error_text(fields.at(0));
            return {};
        case channel::Kind::CaseCrashed:
        case channel::Kind::CaseExited:
            if (const auto position = position_of(fields.at(0))) {
                LastWords words;
                words.position = *position;
                words.exited = message.kind == channel::Kind::CaseExited;
                words.what = fields.at(1);
                const std::size_t rest = words.exited ? 3 : 2;
                if (words.exited && fields.at(2).size() == 8) {
                    words.status = static_cast<int>(channel::number_of(fields.at(2)));
                }
                words.ran_nanoseconds =
                    static_cast<std::int64_t>(channel::number_of(fields.at(rest)));
                words.output = whole_output(*position, std::move(fields.at(rest + 1)));
                slot.last_words = std::move(words);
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
            if (slot.unsent < slot.batch.size()) {
                assign(slot); // the next part
                return {};
            }
            if (exclusive_running_ && exclusive(slot.batch)) {
                exclusive_running_ = false;
            }
            slot.batch.clear();
            if (!slot.next.empty()) {
                // The worker has gone on to the suite sent ahead, which it was sent whole.
                slot.batch = std::exchange(slot.next, {});
                slot.unsent = slot.batch.size();
                slot.finished_before = 0;
                slot.started = 0;
                send_ahead(slot);
            } else {
                give_work(slot);
            }
            wake_idle(slot);
            return {};
        case channel::Kind::Finished:
            slot.done = true;
            let_go(slot);
            return {};
        default:
            return {};
        }
    }

    std::expected<void, RunError> case_finished(Slot& slot, std::vector<std::string>& fields) {
        const auto position = position_of(fields.at(0));
        if (!position || fields.size() != 8) {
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
        result.output = whole_output(*position, std::move(fields[6]));
        result.outcome.properties = channel::pairs_of(fields[7]);
        return record(slot, *position, std::move(result));
    }

    // Where a piece of a running case's output goes, read straight from the pipe: after what
    // arrived of it before. A thread that its case left running may print after the case's
    // result: that is dropped.
    static std::string* place_piece(void* context, const channel::Message& message,
                                    std::size_t size) {
        HostRun& run = *static_cast<HostRun*>(context);
        if (message.fields.empty()) {
            return nullptr;
        }
        const auto position = run.position_of(message.fields.front());
        if (!position || run.finished_[*position]) {
            return nullptr;
        }
        std::string& arrived = run.arrived_[*position];
        reserve_growing(arrived, size);
        return &arrived;
    }

    // A case's output: the pieces that arrived while it ran, then what its capture held at
    // its end.
    std::string whole_output(std::size_t position, std::string held) {
        const auto found = arrived_.find(position);
        if (found == arrived_.end()) {
            return held;
        }
        std::string output = std::move(found->second);
        arrived_.erase(found);
        append_growing(output, held);
        return output;
    }

    // The output part of a worker's crash report: what arrived of the case's output, then
    // what its capture held, on lines of their own.
    void crash_report_output(std::string_view name, std::string_view held) {
        std::string_view arrived;
        if (const auto position = position_of(name)) {
            if (const auto found = arrived_.find(*position); found != arrived_.end()) {
                arrived = found->second;
            }
        }
        for (const std::string_view part : {arrived, held}) {
            if (!part.empty()) {
                error_text(part);
            }
        }
        const std::string_view last = held.empty() ? arrived : held;
        if (!last.empty() && last.back() != '\n') {
            error_text("\n");
        }
    }

    std::expected<void, RunError> record(Slot& slot, std::size_t position, CaseResult result) {
        if (!note_written_ && holds_backtrace_note(result.output)) {
            note_written_ = true;
        }
        finished_[position] = true;
        std::erase(slot.running, position);
        std::erase(suspects_, position);
        const bool stop = options_.fail_fast && result.outcome.is_failure();
        if (auto recorded = record_result(*summary_, *reporter_, std::move(result)); !recorded) {
            return std::unexpected(recorded.error());
        }
        stopped_ = stop;
        return {};
    }

    // The worker has gone without finishing: fails the case that ended it, or has the cases that
    // may have done it run alone next.
    std::expected<void, RunError> worker_died(Slot& slot, const platform::ProcessEnd& end) {
        std::optional<std::size_t> culprit;
        std::string text;
        std::string output;
        std::optional<std::int64_t> ran;
        std::vector<std::size_t>& running = slot.running;
        if (slot.last_words && !finished_[slot.last_words->position]) {
            LastWords& words = *slot.last_words;
            culprit = words.position;
            output = std::move(words.output);
            ran = words.ran_nanoseconds;
            if (words.exited) {
                const int code = words.status.value_or(end.signalled ? 0 : end.code);
                text = exit_text(words.what, code);
                error_text("error: test '" + std::string(plan_.cases[*culprit].descriptor.name) +
                           "' " + text + "\n");
            } else {
                text = words.what;
            }
        } else if (running.size() == 1) {
            // Killed with no last words: its output is what arrived.
            culprit = running.front();
            output = whole_output(*culprit, {});
            const std::string name(plan_.cases[*culprit].descriptor.name);
            if (end.signalled) {
                text = platform::signal_description(end.code);
                error_text("error: test '" + name + "' crashed: " + text + "\n");
            } else {
                text = exit_text("_exit", end.code);
                error_text("error: test '" + name + "' " + text + "\n");
            }
        } else if (running.size() > 1) {
            std::string names;
            for (const std::size_t position : running) {
                names += (names.empty() ? "'" : ", '") +
                         std::string(plan_.cases[position].descriptor.name) + "'";
            }
            error_text("warning: the process running the tests ended (" + process_end_text(end) +
                       ") while " + std::to_string(running.size()) +
                       " tests ran, with no word of which one ended it; each of them runs again "
                       "alone: " +
                       names + "\n");
            suspects_ = running;
            std::sort(suspects_.begin(), suspects_.end());
            for (const std::size_t position : running) {
                arrived_.erase(position);
            }
            running.clear();
            return {};
        } else {
            // Not inside a case: nothing to attribute, and running again would end the same way.
            if (!end.signalled && end.code == 0) {
                error_text("error: the process ended with status 0 before the run finished\n");
                platform::exit_process(failure_status);
            }
            (void)push_held();
            platform::end_like(end);
        }
        running.clear();
        const NumberedCase& crashed = plan_.cases[*culprit];
        std::optional<Duration> exec_time;
        if (options_.timing) {
            exec_time =
                ran ? Duration(std::chrono::duration_cast<Duration>(std::chrono::nanoseconds(*ran)))
                    : std::chrono::duration_cast<Duration>(Clock::now() - started_at_[*culprit]);
        }
        return record(slot, *culprit,
                      CaseResult{crashed.case_id, crashed.descriptor, TestOutcome::crash(),
                                 exec_time, crash_output(std::move(output), text)});
    }

    // The host's own lines on standard error, after the report's lines before them.
    void error_text(std::string_view text) {
        (void)push_held();
        write_error_text(text);
    }

    const RunOptions& options_;
    RunPlan& plan_;
    Reporter* reporter_ = nullptr;
    RunSummary* summary_ = nullptr;
    platform::Handle requests_ = platform::no_handle; // termination requests, one byte each
    Spread spread_;
    terminal::HeldStdout* held_ = nullptr; // none: every line is written at once
    bool watch_long_running_;
    Clock::duration long_running_after_;
    std::optional<int> interrupted_;
    mutable std::unordered_map<std::string_view, std::size_t> position_; // made when needed
    std::vector<bool> finished_;
    std::vector<bool> announced_;
    std::vector<bool> long_running_told_;
    std::vector<Clock::time_point> started_at_;
    // The cases started, in that order, with when each is due to be told of as running long.
    struct LongRunning {
        std::size_t position;
        Clock::time_point due;
    };
    std::deque<LongRunning> long_running_;
    std::vector<Slot> slots_;
    std::deque<std::vector<std::size_t>> queue_; // suites not yet handed out
    bool exclusive_running_ = false;
    std::vector<std::size_t> suspects_; // positions to run alone next
    std::deque<RunEndFailure> late_;
    std::deque<std::string> texts_; // ignore messages that results carry
    // What running cases printed so far, where any of it has arrived.
    std::unordered_map<std::size_t, std::string> arrived_;
    bool note_written_ = false;
    bool stopped_ = false;
    // Enough cases per part that the run's threads stay busy between parts.
    std::size_t part_size_ = 256;
    std::size_t wanted_workers_ = 1;
    std::vector<std::int64_t> finished_workers_; // processes let go, not yet waited for
    std::optional<Clock::time_point> more_due_;  // set by the first event
};

} // namespace

namespace {

// Whatever way the run ends here, what the report holds goes out before anything after it.
struct PushAtEnd {
    terminal::HeldStdout* held;
    ~PushAtEnd() {
        if (held != nullptr) {
            (void)held->push();
        }
    }
};

} // namespace

struct ReportHost::State {
    const RunOptions& options;
    RunSettings settings;
    std::expected<RunPlan, RunError> plan;
    Spread spread;
    std::unique_ptr<HostRun> run;
    platform::Handle requests = platform::no_handle;
};

ReportHost::ReportHost(std::unique_ptr<State> state) : state_(std::move(state)) {}
ReportHost::ReportHost(ReportHost&&) noexcept = default;
ReportHost::~ReportHost() = default;

std::expected<ReportHost, std::string>
ReportHost::start(const RunOptions& options, Registry registry, const RunSettings& settings) {
    auto state = std::make_unique<State>(
        State{options, settings, plan_run(options, registry, settings), Spread{}, nullptr});
    if (!state->plan) {
        return ReportHost(std::move(state));
    }
    RunSettings worker_settings = settings;
    Spread& spread = state->spread;
    spread.processes = settings.parallel == Parallelism::Processes;
    // In processes: the run's suites, counted for the workers and handed out by the run.
    std::deque<std::vector<std::size_t>> suites;
    if (spread.processes) {
        // One case at a time per worker, on a stack as large as a main thread's.
        worker_settings.worker_count = 1;
        worker_settings.stack_size =
            std::max(settings.stack_size, platform::main_thread_stack_limit());
        suites = suites_of(state->plan->cases);
        spread.workers = std::max<std::size_t>(
            1,
            std::min<std::size_t>(suites.size(), static_cast<std::size_t>(settings.worker_count)));
    }
    set_worker_setup(WorkerSetup{&options, registry, worker_settings, &state->plan->selection});
    if (const auto pipes = platform::become_worker()) {
        run_case_worker(*pipes); // started again as a worker: the same setup, made again
    }
    // Watched from before the first worker starts, whose cases run at once: a request that
    // comes while the report is being opened is reported as any other.
    if (const auto requests = platform::watch_termination_requests()) {
        state->requests = *requests;
    }
    state->run =
        std::make_unique<HostRun>(options, *state->plan, spread, settings, std::move(suites));
    if (auto started = state->run->start(spread.workers); !started) {
        if (state->requests != platform::no_handle) {
            platform::stop_watching_termination_requests(state->requests);
        }
        return std::unexpected(started.error());
    }
    return ReportHost(std::move(state));
}

std::expected<bool, RunError> ReportHost::run(Reporter& reporter, terminal::HeldStdout* held) {
    State& state = *state_;
    if (!state.plan) {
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
    const PushAtEnd push_at_end{held};
    HostRun& run = *state.run;
    run.attach(reporter, summary, state.requests, held);
    if (auto ran = run.run(); !ran) {
        return std::unexpected(ran.error());
    }
    if (const auto signal_number = run.interrupted()) {
        summary.exec_time = std::chrono::duration_cast<Duration>(Clock::now() - start);
        (void)reporter.run_interrupted(summary, run.unfinished());
        (void)run.push_held();
        // The report files are left incomplete, so they are removed, as on any early end.
        platform::end_like(platform::ProcessEnd{true, *signal_number});
    }
    summary.exec_time = std::chrono::duration_cast<Duration>(Clock::now() - start);
    auto finished = reporter.run_finished(summary);
    if (!finished) {
        return std::unexpected(finished.error());
    }
    if (auto pushed = run.push_held(); !pushed) {
        return std::unexpected(pushed.error());
    }
    // Asked to end while the report was being finished: the run ends by the request all the
    // same, before its files are kept, as an interrupted run does.
    if (const auto signal_number = run.late_request()) {
        platform::end_like(platform::ProcessEnd{true, *signal_number});
    }
    run.reap_finished();
    return *finished && !run.hooks_failed();
}

} // namespace test_runner
