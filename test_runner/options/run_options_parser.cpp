/*
 * Turns the process arguments and the environment into one of four outcomes: a run, help, a usage
 * error or a stop of the runner. The arguments are first scanned against the option table; after
 * that the options are checked one group at a time, and the first failure returns at once, so the
 * order of the blocks decides which message a user sees. The `-Z` switch is settled early because
 * the later checks of experimental flags, formats and variables depend on it. Where a flag and a
 * variable set the same thing, the command line is asked first.
 */
#include "test_runner/options/run_options_parser.hpp"

#include "test_runner/options/decimal_number.hpp"
#include "test_runner/options/help_text.hpp"
#include "test_runner/options/runner_option_set.hpp"
#include "test_runner/options/time_limit_variables.hpp"

#include <array>

namespace test_runner::options {

namespace {

// Both pieces begin with a space because they are appended straight after a closing quote, a noun
// such as "flag", or the option name in the `-Z` refusal.
constexpr std::string_view dev_channel_only = " is only accepted on development-channel builds";
constexpr std::string_view with_unstable_options = " with -Z unstable-options";

// Without the switch, -Z alone would be refused next: one message names both, so that the
// second try works.
std::string unstable_refusal(std::string_view kind_before, std::string_view name,
                             std::string_view kind_after, const EnvLookup& env) {
    std::string message(kind_before);
    message += '"';
    message += name;
    message += '"';
    message += kind_after;
    message += dev_channel_only;
    message += with_unstable_options;
    // With the variable already set, the message ends after "with -Z unstable-options", since the
    // missing switch is then the one thing left to add.
    if (!env(dev_channel_variable)) {
        message += ": set ";
        message += dev_channel_variable;
        message += " and pass -Z unstable-options";
    }
    return message;
}

// Any text but exactly "0" switches a boolean variable on; unset or undecodable is off.
bool variable_switch(const EnvLookup& env, std::string_view name) {
    const std::optional<std::string> value = env(name);
    return value && *value != "0";
}

UsageError usage_error(std::string message) { return UsageError{std::move(message)}; }

} // namespace

ParseOutcome parse_run_options(std::span<const std::string> args, const EnvLookup& env) {
    OptionSet set = runner_option_set();
    set.add_flag("", "nocapture", "");

    const std::string program = args.empty() ? std::string() : args.front();
    // An empty argument list is passed on as it is, because `subspan(1)` on an empty span is
    // undefined behaviour. The program name is cut off so that it does not count as a free
    // argument, which would become a filter.
    const auto scanned = set.parse(args.empty() ? args : args.subspan(1));
    if (!scanned) {
        return usage_error(scanned.error());
    }
    const ParsedArgs& parsed = *scanned;

    // Help comes before the `-Z` check, so `--help --shuffle` prints help even where `--shuffle`
    // would be refused.
    if (parsed.present("help")) {
        return HelpRequested{help_text(program)};
    }

    bool unstable = false;
    if (parsed.present("Z")) {
        if (!env(dev_channel_variable)) {
            return usage_error("the option `Z`" + std::string(dev_channel_only) + ": set " +
                               std::string(dev_channel_variable));
        }
        if (parsed.first_value("Z") != "unstable-options") {
            return usage_error("Unrecognized option to `Z`");
        }
        unstable = true;
    }

    RunOptions options;
    // Pairs a flag with the place its presence is written to. The two timing flags go to locals,
    // because they are turned into `options.timing` further down and are not stored themselves.
    struct UnstableFlag {
        std::string_view name;
        bool* field;
    };
    bool report_time = false;
    bool ensure_time = false;
    const std::array<UnstableFlag, 5> unstable_flags{{
        {"force-run-in-process", &options.force_run_in_process},
        {"exclude-should-panic", &options.exclude_should_panic},
        {"fail-fast", &options.fail_fast},
        {"report-time", &report_time},
        {"ensure-time", &ensure_time},
    }};
    // The table order decides which refusal is reported: `--report-time --fail-fast` without `-Z`
    // names fail-fast, as it stands earlier in the table.
    for (const UnstableFlag& flag : unstable_flags) {
        const bool given = parsed.present(flag.name);
        if (given && !unstable) {
            return usage_error(unstable_refusal("the ", flag.name, " flag", env));
        }
        *flag.field = given;
    }

    // The time variables are read only when timing is on; a malformed one stops the runner.
    if (unstable && (report_time || ensure_time)) {
        auto timing = read_timing_options(ensure_time, env);
        if (!timing) {
            return RunnerStop{std::move(timing.error())};
        }
        options.timing = *timing;
    }

    // The flag needs `-Z`, but without `-Z` the variable is ignored and not refused, so a variable
    // left in the environment does not break an ordinary run.
    if (parsed.present("shuffle")) {
        if (!unstable) {
            return usage_error(unstable_refusal("the ", "shuffle", " flag", env));
        }
        options.shuffle = true;
    } else if (unstable) {
        options.shuffle = variable_switch(env, shuffle_variable);
    }

    // A seed on the command line keeps the variable from being read, so a malformed variable then
    // goes unnoticed. The two sources also fail differently: a bad argument is a usage error, a
    // bad variable stops the runner. A seed alone does not set `options.shuffle`.
    if (const auto seed = parsed.first_value("shuffle-seed")) {
        if (!unstable) {
            return usage_error(unstable_refusal("the ", "shuffle-seed", " option", env));
        }
        const auto number = parse_u64_decimal(*seed);
        if (!number) {
            return usage_error("argument for --shuffle-seed must be a number (error: " +
                               std::string(number.error()) + ")");
        }
        options.shuffle_seed = *number;
    } else if (unstable) {
        if (const auto value = env(shuffle_seed_variable)) {
            const auto number = parse_u64_decimal(*value);
            if (!number) {
                return RunnerStop{std::string(shuffle_seed_variable) + " is `" + *value +
                                  "`, should be a number."};
            }
            options.shuffle_seed = *number;
        }
    }

    const bool include_ignored = parsed.present("include-ignored");
    const bool quiet = parsed.present("quiet");
    options.exact = parsed.present("exact");
    options.list = parsed.present("list");
    options.skip = parsed.all_values("skip");
    // Neither flag or `--test` alone runs tests, `--bench` alone runs benchmarks, and both
    // together run both.
    options.run_benchmarks = parsed.present("bench");
    options.run_tests = !options.run_benchmarks || parsed.present("test");

    options.logfile = parsed.first_value("logfile");

    // This check must come before the selection below, which would otherwise let
    // `--include-ignored` win silently over `--ignored`.
    if (include_ignored && parsed.present("ignored")) {
        return usage_error("the options --include-ignored and --ignored are mutually exclusive");
    }
    options.ignored_selection = include_ignored             ? IgnoredSelection::Include
                                : parsed.present("ignored") ? IgnoredSelection::Only
                                                            : IgnoredSelection::Exclude;

    options.filters = parsed.free();

    // Any one of the three sources turns capture off. A variable set to "0" therefore does not
    // undo `--no-capture`.
    options.no_capture = parsed.present("nocapture") || parsed.present("no-capture") ||
                         variable_switch(env, no_capture_variable);

    if (const auto threads = parsed.first_value("test-threads")) {
        const auto number = parse_u64_decimal(*threads);
        if (!number) {
            return usage_error("argument for --test-threads must be a number > 0 (error: " +
                               std::string(number.error()) + ")");
        }
        // Zero parses as a valid number, so it needs a refusal of its own. Without the option,
        // `test_threads` keeps its default.
        if (*number == 0) {
            return usage_error("argument for --test-threads must not be 0");
        }
        options.test_threads = *number;
    }

    if (const auto color = parsed.first_value("color")) {
        if (*color == "auto") {
            options.color = ColorChoice::Auto;
        } else if (*color == "always") {
            options.color = ColorChoice::Always;
        } else if (*color == "never") {
            options.color = ColorChoice::Never;
        } else {
            return usage_error("argument for --color must be auto, always, or never (was " +
                               *color + ")");
        }
    }

    // `--quiet` merely sets the starting value: `--quiet --format=pretty` ends as Pretty.
    options.format = quiet ? ReportFormat::Terse : ReportFormat::Pretty;
    if (const auto format = parsed.first_value("format")) {
        if (*format == "pretty") {
            options.format = ReportFormat::Pretty;
        } else if (*format == "terse") {
            options.format = ReportFormat::Terse;
        } else if (*format == "json" || *format == "junit") {
            // The gate sits inside the json and junit branch, so pretty and terse work without
            // `-Z` and a misspelt format gets the list of valid names instead of a refusal.
            if (!unstable) {
                return usage_error(unstable_refusal("the ", *format, " format", env));
            }
            options.format = *format == "json" ? ReportFormat::Json : ReportFormat::Junit;
        } else {
            return usage_error("argument for --format must be pretty, terse, json or junit (was " +
                               *format + ")");
        }
    }

    options.show_output = parsed.present("show-output");

    std::string warning;
    if (options.logfile) {
        warning = "warning: `--logfile` is deprecated";
    }
    return ParsedRun{std::move(options), std::move(warning)};
}

} // namespace test_runner::options
