#include "test_runner/run/case_execution.hpp"

#include "test_runner/records/utf8.hpp"
#include "test_runner/run/capture.hpp"
#include "test_runner/run/case_skip.hpp"
#include "test_runner/run/crash_report.hpp"
#include "test_runner/run/failure_report.hpp"
#include "test_runner/run/panic.hpp"
#include "test_runner/run/thread_identity.hpp"
#include "test_runner/values/quoted.hpp"

#include <charconv>
#include <chrono>

namespace test_runner {

namespace {

std::string location_suffix(const TestDescriptor& d) {
    if (d.source_path.empty()) {
        return {};
    }
    return " at " + std::string(d.source_path) + ":" + std::to_string(d.start_line) + ":" +
           std::to_string(d.start_col);
}

TestOutcome passing(const TestDescriptor& d, const std::optional<TimingOptions>& timing,
                    std::optional<Duration> exec_time) {
    if (timing && timing->ensure_time && exec_time &&
        time_class(*timing, d.case_kind, *exec_time) == TimeClass::Critical) {
        return TestOutcome::time_limit_exceeded();
    }
    return TestOutcome::ok();
}

PanicLocation case_location(const TestDescriptor& d) {
    return PanicLocation{d.source_path, d.start_line, d.start_col};
}

// Text of the runner's own for the case's output: its capture buffer, else standard error,
// where a failure report would go.
void write_case_output(std::string_view text) {
    if (const CaptureTarget& target = current_capture_target()) {
        target->append(text);
    } else {
        (void)platform::write_stderr(text);
    }
}

std::string failed_checks_message(std::uint64_t count) {
    return count == 1 ? std::string("1 check failed") : std::to_string(count) + " checks failed";
}

// The records of one case that the threads it starts share: one allocation for both.
struct CaseRecords {
    CaseRecords(PanicLocation location, std::string_view name) : buffer(name), failures(location) {}
    CaptureBuffer buffer;
    ThreadFailures failures;
};

// All that a case's worker needs, with the room of its result. The launching thread allocates
// it and the receiver frees it, so that a trivial case allocates nothing on its own thread.
struct CaseRun final : ResultRoom {
    CaseRun(const LaunchSettings& launch, std::uint64_t id, const TestDescriptor& case_descriptor,
            std::shared_ptr<ResultsChannel> channel)
        : settings(launch), case_id(id), descriptor(case_descriptor), results(std::move(channel)) {
        const auto records =
            std::make_shared<CaseRecords>(case_location(descriptor), descriptor.name);
        if (!settings.no_capture) {
            buffer = CaptureTarget(records, &records->buffer);
        }
        thread_failures = ThreadFailuresHandle(records, &records->failures);
    }

    LaunchSettings settings;
    std::uint64_t case_id;
    TestDescriptor descriptor;
    std::shared_ptr<ResultsChannel> results;
    CaptureTarget buffer;
    ThreadFailuresHandle thread_failures;
};

// Runs one case on the calling thread and sends its result.
void run_case(std::unique_ptr<CaseRun> run) {
    const LaunchSettings& settings = run->settings;
    const std::uint64_t case_id = run->case_id;
    const TestDescriptor& descriptor = run->descriptor;
    // References, not copies: the last owner of the records must be the run, which the receiver
    // frees, and not this thread.
    const CaptureTarget& buffer = run->buffer;
    const ThreadFailuresHandle& thread_failures = run->thread_failures;
    std::optional<PanicPayload> payload;
    std::optional<Duration> exec_time;
    std::uint64_t failed_checks = 0;
    std::optional<std::string_view> skip_reason;
    {
        const CaptureScope scope(buffer);
        const ThreadFailuresScope failure_scope(thread_failures);
        const RunningCaseScope running(case_id, descriptor.name, thread_failures.get());
        const auto start = std::chrono::steady_clock::now();
        payload = call_entry(descriptor, &skip_reason);
        if (settings.timing) {
            exec_time =
                std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - start);
        }
        failed_checks = thread_failures->failed_checks();
        if (failed_checks > 0 && !payload) {
            // The case ends as if it had panicked at its end with the count.
            write_failure_report(failed_checks_message(failed_checks), case_location(descriptor));
        }
    }
    // A thread that the case started and that ended by a panic fails the case like its own
    // panic would (threads still running when the case returns are not waited for).
    if (!payload) {
        if (auto failure = thread_failures->first()) {
            payload = PanicPayload{std::move(failure->text), std::move(failure->type_name)};
        }
    }
    // A failed check that let the case go on fails it whatever its panic expectation.
    TestOutcome outcome = failed_checks > 0
                              ? TestOutcome::failed()
                              : classify(descriptor, payload, settings.timing, exec_time);
    // A skipped case counts as ignored, its reason as the ignore message, unless it failed.
    TestDescriptor reported = descriptor;
    if (skip_reason && !outcome.is_failure()) {
        outcome = TestOutcome::ignored();
        exec_time.reset();
        if (!skip_reason->empty()) {
            reported.ignore_message = *skip_reason;
        }
    }
    outcome.properties = thread_failures->take_properties();
    std::string output = buffer ? buffer->take() : std::string();
    run->result = CaseResult{case_id, reported, std::move(outcome), exec_time, std::move(output)};
    // The receiver may free the run as soon as it is sent: the channel is held from here.
    const std::shared_ptr<ResultsChannel> results = run->results;
    results->send(std::move(run));
}

} // namespace

TestOutcome classify(const TestDescriptor& descriptor, const std::optional<PanicPayload>& payload,
                     const std::optional<TimingOptions>& timing,
                     std::optional<Duration> exec_time) {
    const PanicExpectation& expectation = descriptor.should_panic;
    switch (expectation.kind) {
    case PanicExpectation::Kind::NotExpected:
        return payload ? TestOutcome::failed() : passing(descriptor, timing, exec_time);
    case PanicExpectation::Kind::Expected:
        if (payload) {
            return passing(descriptor, timing, exec_time);
        }
        break;
    case PanicExpectation::Kind::ExpectedContaining:
        if (!payload) {
            break;
        }
        if (!payload->text) {
            return TestOutcome::failed_with_message(
                "expected panic with string value,\n found non-string value: `" +
                payload->type_name +
                "`\n     expected substring: " + quoted(expectation.expected_text));
        }
        if (payload->text->find(expectation.expected_text) != std::string::npos) {
            return passing(descriptor, timing, exec_time);
        }
        return TestOutcome::failed_with_message(
            "panic did not contain expected string\n      panic message: " +
            quoted(*payload->text) + "\n expected substring: " + quoted(expectation.expected_text));
    }
    return TestOutcome::failed_with_message("test did not panic as expected" +
                                            location_suffix(descriptor));
}

std::optional<PanicPayload> call_entry(const TestDescriptor& descriptor,
                                       std::optional<std::string_view>* skip_reason) {
    try {
        CaseReturn returned =
            descriptor.body != nullptr ? descriptor.body->run() : descriptor.entry();
        if (!returned) {
            // The text is the only reason the case gives; unless it is the payload of an
            // expected panic, it joins the case's output the way a failure report would.
            if (descriptor.should_panic.kind == PanicExpectation::Kind::NotExpected) {
                write_case_output("Error: " + returned.error() + "\n");
            }
            return PanicPayload{std::move(returned.error()), "std::string"};
        }
        return std::nullopt;
    } catch (const CaseSkipped& skipped) {
        if (skip_reason != nullptr) {
            *skip_reason = skipped.message();
        }
        return std::nullopt;
    } catch (...) {
        return payload_of_current_exception(case_location(descriptor));
    }
}

std::expected<std::optional<platform::Thread>, RunnerStop>
launch_case(const LaunchSettings& settings, bool force_ignore, std::uint64_t case_id,
            const TestDescriptor& descriptor, const std::shared_ptr<ResultsChannel>& results,
            WorkerPool* pool, bool* pooled) {
    if (pooled != nullptr) {
        *pooled = false;
    }
    if (force_ignore || descriptor.ignore) {
        results->send(CaseResult{case_id, descriptor, TestOutcome::ignored(), std::nullopt, {}});
        return std::nullopt;
    }
    auto run = std::make_unique<CaseRun>(settings, case_id, descriptor, results);
    if (settings.on_calling_thread) {
        // Only the runner's label names the case: the thread that runs one case after another
        // in a worker process keeps the name the system knows it by, as GoogleTest's one thread
        // does, and saves a system call per case.
        const ThreadLabelScope label(descriptor.name);
        run_case(std::move(run));
        return std::nullopt;
    }
    std::expected<void, platform::SpawnError> started;
    if (pool != nullptr) {
        // A shared thread takes the case's name for as long as it runs the case.
        const auto posted = pool->post(
            [](void* handed) {
                auto* const case_run = static_cast<CaseRun*>(handed);
                set_current_thread_label(case_run->descriptor.name);
                run_case(std::unique_ptr<CaseRun>(case_run));
            },
            run.get());
        if (posted) {
            (void)run.release(); // the worker owns it now
            if (pooled != nullptr) {
                *pooled = true;
            }
            return std::nullopt;
        }
        started = std::unexpected(posted.error());
    } else {
        // A pointer alone fits the function's own storage: the thread frees nothing when it
        // ends.
        auto thread = platform::spawn_thread(settings.stack_size, [handed = run.get()] {
            set_current_thread_label(handed->descriptor.name);
            run_case(std::unique_ptr<CaseRun>(handed));
        });
        if (thread) {
            (void)run.release(); // the worker owns it now
            return std::optional<platform::Thread>(std::move(*thread));
        }
        started = std::unexpected(std::move(thread.error()));
    }
    if (!started.error().would_block) {
        return std::unexpected(
            RunnerStop::here("failed to spawn thread to run test: " + started.error().description));
    }
    const ThreadLabelScope label(descriptor.name);
    run_case(std::move(run));
    return std::nullopt;
}

std::expected<std::size_t, std::string> worker_stack_size() {
    constexpr std::size_t default_size = 2 * 1024 * 1024;
    constexpr const char* variable = "TEST_RUNNER_MIN_STACK";
    const auto value = platform::env_bytes(variable);
    if (!value) {
        return default_size;
    }
    if (!is_valid_utf8(*value)) {
        return std::unexpected(std::string(variable) + " is `" + decode_utf8_lossy(*value) +
                               "`, which is not valid UTF-8");
    }
    const std::string cannot_be_had =
        std::string(variable) + " is `" + *value + "`: no thread stack of that size can be had";
    std::size_t size = 0;
    const auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), size);
    if (ec == std::errc::result_out_of_range) {
        return std::unexpected(cannot_be_had);
    }
    if (ec != std::errc{} || end != value->data() + value->size()) {
        return default_size; // names no size at all
    }
    if (!platform::reserve_thread_stack(size)) {
        return std::unexpected(cannot_be_had);
    }
    return size;
}

} // namespace test_runner
