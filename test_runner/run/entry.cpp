#include "test_runner/options/run_options_parser.hpp"
#include "test_runner/platform/platform.hpp"
#include "test_runner/records/utf8.hpp"
#include "test_runner/report/json_reporter.hpp"
#include "test_runner/report/junit_reporter.hpp"
#include "test_runner/report/listing.hpp"
#include "test_runner/report/pretty_reporter.hpp"
#include "test_runner/report/status_line_reporter.hpp"
#include "test_runner/report/terse_reporter.hpp"
#include "test_runner/run/capture.hpp"
#include "test_runner/run/case_execution.hpp"
#include "test_runner/run/crash_report.hpp"
#include "test_runner/run/death_test.hpp"
#include "test_runner/run/engine_files.hpp"
#include "test_runner/run/failure_report.hpp"
#include "test_runner/run/registration.hpp"
#include "test_runner/run/report_host.hpp"
#include "test_runner/run/run_loop.hpp"
#include "test_runner/run/run_policy.hpp"
#include "test_runner/run/selection.hpp"
#include "test_runner/run/supervisor.hpp"
#include "test_runner/run/thread_identity.hpp"
#include "test_runner/run/thread_inheritance.hpp"
#include "test_runner/run/unique_names.hpp"
#include "test_runner/run/worker_count.hpp"
#include "test_runner/terminal/color_choice.hpp"
#include "test_runner/terminal/line_control.hpp"
#include "test_runner/terminal/terminal_factory.hpp"

#include <locale>
#include <memory>
#include <variant>

namespace test_runner {

namespace {

constexpr int failure_status = 101;

// A stop of the runner's own thread ends the process like a panic on it would.
[[noreturn]] void stop_runner(std::string_view message, const PanicLocation& where) {
    write_failure_report(message, where);
    platform::exit_process(failure_status);
}

[[noreturn]] void usage_error(std::string_view message) {
    (void)platform::write_stderr("error: " + std::string(message) + "\n");
    platform::exit_process(failure_status);
}

std::unique_ptr<Reporter> listing_reporter(ReportFormat format, TerminalOutput& out) {
    switch (format) {
    case ReportFormat::Terse:
        return std::make_unique<report::TerseReporter>(out, false, false);
    case ReportFormat::Json:
        return std::make_unique<report::JsonReporter>(out);
    case ReportFormat::Pretty:
    case ReportFormat::Junit:
        break;
    }
    return std::make_unique<report::PrettyReporter>(out, false, false, std::nullopt);
}

std::unique_ptr<Reporter> run_reporter(const RunOptions& options, TerminalOutput& out,
                                       bool use_color, bool is_multithreaded) {
    switch (options.format) {
    case ReportFormat::Terse:
        return std::make_unique<report::TerseReporter>(out, use_color, is_multithreaded);
    case ReportFormat::Json:
        return std::make_unique<report::JsonReporter>(out);
    case ReportFormat::Junit:
        return std::make_unique<report::JunitReporter>(out);
    case ReportFormat::Pretty:
        break;
    }
    return std::make_unique<report::PrettyReporter>(out, use_color, is_multithreaded,
                                                    options.timing);
}

// The run's reporter for standard output, with a live status line under it on a terminal.
std::unique_ptr<Reporter> console_reporter(const RunOptions& options,
                                           const std::optional<terminal::LineControl>& control,
                                           TerminalOutput& out, bool use_color,
                                           bool is_multithreaded) {
    if (!control) {
        return run_reporter(options, out, use_color, is_multithreaded);
    }
    report::StatusLineTerminal status_terminal{
        control->columns,
        [control = *control](unsigned column, unsigned width) {
            return control.erase(column, width);
        },
        &platform::stdout_columns, &platform::set_interruption_output};
    return std::make_unique<report::StatusLineReporter>(
        out, std::move(status_terminal), [&](TerminalOutput& tracked) {
            return run_reporter(options, tracked, use_color, is_multithreaded);
        });
}

int list(const RunOptions& options, Registry registry) {
    // Listings never colour.
    const std::unique_ptr<TerminalOutput> out = terminal::make_plain_output();
    const std::unique_ptr<Reporter> reporter = listing_reporter(options.format, *out);
    const std::vector<TestDescriptor> selected = select_cases(options, registry);
    if (auto listed = report::list_cases(options, selected, *reporter); !listed) {
        (void)platform::write_stderr(
            "error: io error when listing tests: " + listed.error().message + "\n");
        platform::exit_process(failure_status);
    }
    return 0;
}

// `program` is the program's name as the command line gives it: the report file names its
// suite after it.
int run(const RunOptions& options, Registry registry, const options::EnvLookup& environment,
        std::string_view program) {
    const auto engine = options::read_engine_variables(environment);
    if (!engine) {
        usage_error(engine.error());
    }
    if (auto bad = crash_mode_error(environment)) {
        usage_error(*bad);
    }
    // Settings are read before the worker starts; their errors are told once the report
    // files are open, as the run's other errors are.
    const auto policy = read_run_policy(environment);
    auto workers = worker_count(options);
    if (policy && workers && policy->parallel == Parallelism::None) {
        *workers = 1; // fully serial: as with one thread
    }
    const auto stack_size = worker_stack_size();
    RunSettings settings;
    if (policy && workers && stack_size) {
        settings.worker_count = *workers;
        settings.stack_size = *stack_size;
        settings.shard = engine->shard;
        settings.parallel = policy->parallel;
        settings.reuse_threads = policy->reuse_threads;
    }
    install_exit_hooks();
    // With recovery this process only reports: the cases run in a worker process, started
    // before any report file is open.
    std::optional<ReportHost> host;
    if (policy && workers && stack_size && recovery_requested(environment) &&
        platform::worker_processes_supported()) {
        auto started = ReportHost::start(options, registry, settings);
        if (started) {
            host.emplace(std::move(*started));
        } else {
            // Said once, so that a run without its protection never passes for one with it.
            (void)platform::write_stderr(
                settings.parallel == Parallelism::Processes
                    ? "warning: no worker process could start, the tests run on threads of this "
                      "process and a crash ends the run: " +
                          started.error() + "\n"
                    : "warning: crash recovery is off: " + started.error() + "\n");
        }
    }
    if (!host && settings.parallel == Parallelism::Processes) {
        settings.parallel = Parallelism::Suites; // the nearest the threads of one process come
    }
    auto files = EngineFiles::open(*engine, options.logfile);
    if (!files) {
        usage_error(files.error());
    }
    if (!policy) {
        usage_error(policy.error());
    }
    if (!workers) {
        stop_runner(workers.error().message, workers.error().where);
    }
    if (!stack_size) {
        usage_error(stack_size.error());
    }
    const bool colour = terminal::use_color(options);
    // Only the console reports colour, and only when colour is on.
    const bool may_colour =
        colour && (options.format == ReportFormat::Pretty || options.format == ReportFormat::Terse);
    const auto control = terminal::choose_line_control(options);
    // The report host gathers its lines and writes them in pieces, pushed wherever the order
    // against other output matters; a status line is drawn by a thread of its own, so its
    // terminal takes every write at once.
    std::optional<terminal::HeldStdout> held;
    if (host && !control) {
        held.emplace();
    }
    terminal::HeldStdout* const hold = held ? &*held : nullptr;
    const std::unique_ptr<TerminalOutput> out =
        may_colour ? terminal::make_terminal_output(hold) : terminal::make_plain_output(hold);
    std::unique_ptr<Reporter> reporter =
        files->wrap(console_reporter(options, control, *out, colour, *workers > 1), program);
    std::expected<bool, RunError> result;
    {
        // A panic that cannot unwind still shows what its case printed (a worker has its own).
        std::optional<TerminateHandlerScope> terminate_handler;
        if (!options.no_capture && !host) {
            terminate_handler.emplace();
        }
        result =
            host ? host->run(*reporter, hold) : run_all(options, registry, *reporter, settings);
    }
    if (!result) {
        if (const auto* stop = std::get_if<RunnerStop>(&result.error())) {
            stop_runner(stop->message, stop->where);
        }
        (void)platform::write_stderr("error: io error when running tests: " +
                                     std::get<IoError>(result.error()).message + "\n");
        platform::exit_process(failure_status);
    }
    if (auto finished = files->finish(); !finished) {
        usage_error(finished.error());
    }
    if (!*result) {
        // Workers of a fail-fast run may still be running: end without tearing anything down.
        platform::exit_process(failure_status);
    }
    return 0;
}

// Before anything else: the process's standard handles and signals, the runner's thread name,
// output capture and the crash report.
// The C++ library fills the classic locale's character-narrowing table lazily, on first use of
// each character, without a lock: regular expressions compiled by cases running side by side
// (death checks, matchers) would write it from several threads at once. Filled here, before any
// case thread exists, it is only read afterwards.
void fill_narrowing_table() {
    const auto& facet = std::use_facet<std::ctype<char>>(std::locale());
    for (int c = 0; c < 256; ++c) {
        (void)facet.narrow(static_cast<char>(c), '\0');
    }
}

void prepare_runner_process() {
    platform::prepare_process();
    fill_narrowing_table();
    set_current_thread_label("main");
    install_output_redirection();
    install_thread_inheritance();
    // A death check's child ends as its statement makes it, with no report of the runner's (and
    // none of a sanitizer's either, which would end it by an exit instead of the signal).
    if (!death::is_death_child()) {
        install_crash_report();
    } else {
        platform::install_crash_handler([](std::string_view) {});
    }
}

int run_with_arguments(Registry registry,
                       std::expected<std::vector<std::string>, std::string> arguments) {
    if (!arguments) {
        usage_error(arguments.error());
    }
    for (std::size_t i = 0; i < arguments->size(); ++i) {
        if (!is_valid_utf8((*arguments)[i])) {
            usage_error("argument " + std::to_string(i) + " is not valid UTF-8 text");
        }
    }

    const options::EnvLookup environment = [](std::string_view name) {
        return platform::env_text(std::string(name).c_str());
    };
    // The engine's variables: paths are bytes, and text that is not UTF-8 is an error.
    const options::EnvLookup engine_environment = [](std::string_view name) {
        return platform::env_bytes(std::string(name).c_str());
    };
    options::ParseOutcome outcome = options::parse_run_options(*arguments, environment);
    if (const auto* help = std::get_if<options::HelpRequested>(&outcome)) {
        if (auto written = platform::write_stdout(help->text); !written) {
            usage_error("io error when writing the help text: " + written.error().message);
        }
        return 0;
    }
    if (const auto* error = std::get_if<options::UsageError>(&outcome)) {
        usage_error(error->message);
    }
    if (const auto* stop = std::get_if<options::RunnerStop>(&outcome)) {
        stop_runner(stop->message, PanicLocation::from(std::source_location::current()));
    }
    const auto& parsed = std::get<options::ParsedRun>(outcome);
    // A worker started again reads the same arguments: the host has said it.
    if (!parsed.warning.empty() && !platform::worker_role()) {
        (void)platform::write_stderr(parsed.warning);
    }
    // Two cases of one name would be indistinguishable to filters, reports and CTest.
    if (auto duplicate = duplicate_name_message(registry)) {
        usage_error(*duplicate);
    }
    RunOptions options = parsed.options;
    if (!engine_filter_read_by_suite()) {
        if (auto filtered = options::apply_engine_filter(engine_environment, options); !filtered) {
            usage_error(filtered.error());
        }
    }
    return options.list ? list(options, registry)
                        : run(options, registry, engine_environment,
                              arguments->empty() ? std::string_view() : arguments->front());
}

} // namespace

int run_main(Registry registry) {
    prepare_runner_process();
    if (death::is_death_child()) {
        death::run_death_child(registry);
    }
    return run_with_arguments(registry, platform::process_arguments());
}

int run_main(Registry registry, int argc, char** argv) {
    prepare_runner_process();
    if (death::is_death_child()) {
        death::run_death_child(registry);
    }
    return run_with_arguments(registry, platform::main_arguments(argc, argv));
}

int run_main(int argc, char** argv) {
    return run_main(CaseRegistry::instance().cases(), argc, argv);
}

} // namespace test_runner
