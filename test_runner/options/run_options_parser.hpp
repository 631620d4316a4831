#pragma once

#include "test_runner/options/environment.hpp"
#include "test_runner/records/run_options.hpp"

#include <span>
#include <string>
#include <variant>

namespace test_runner::options {

// The options of a run, and the log-file warning ("warning: `--logfile` is deprecated", no
// line break) when --logfile was given, else empty. The caller writes it to standard error.
struct ParsedRun {
    RunOptions options;
    std::string warning;
};

// Help was asked for: the whole help output, which the caller writes to standard output.
struct HelpRequested {
    std::string text;
};

// An invalid command line or option value: one line, without the "error: " prefix.
struct UsageError {
    std::string message;
};

// A malformed environment variable read while parsing (the shuffle seed or a time limit):
// the runner stops as on a panic of its main thread.
struct RunnerStop {
    std::string message;
};

using ParseOutcome = std::variant<ParsedRun, HelpRequested, UsageError, RunnerStop>;

// Turns the process arguments (program name first) and the environment into the outcome.
// Checks run in a fixed order and the first failure is the outcome; help wins over every
// check after the syntax. It writes nothing itself.
ParseOutcome parse_run_options(std::span<const std::string> args, const EnvLookup& env);

} // namespace test_runner::options
