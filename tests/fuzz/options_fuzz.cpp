// Feeds arbitrary command lines and environments to the option scanner, the runner's parse
// and the usage formatter. Besides crashes and sanitizer reports it traps on broken
// properties: a deterministic parse, help that depends on nothing but the program name, and
// help rows that keep to their columns.

#include "test_runner/options/help_text.hpp"
#include "test_runner/options/option_set.hpp"
#include "test_runner/options/run_options_parser.hpp"
#include "test_runner/options/runner_option_set.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace test_runner;
using namespace test_runner::options;

void check(bool property) {
    if (!property) {
        __builtin_trap();
    }
}

constexpr std::array<std::string_view, 7> variables = {
    dev_channel_variable, no_capture_variable,       shuffle_variable,     shuffle_seed_variable,
    unit_time_variable,   integration_time_variable, doctest_time_variable};

// Input: segments separated by NUL bytes. A segment that starts with 0x01 sets a variable,
// chosen by its second byte, to the rest; a segment that starts with 0x02 is a help text for
// the usage check; every other segment is an argument.
struct Input {
    std::vector<std::string> args{"prog"};
    std::map<std::string, std::string, std::less<>> env;
    std::vector<std::string> help_texts;
};

Input split(std::string_view data) {
    Input input;
    while (true) {
        const std::size_t end = data.find('\0');
        const std::string_view segment = data.substr(0, end);
        if (segment.size() >= 2 && segment[0] == '\x01') {
            const auto index = static_cast<unsigned char>(segment[1]) % variables.size();
            input.env[std::string(variables[index])] = std::string(segment.substr(2));
        } else if (!segment.empty() && segment[0] == '\x02') {
            input.help_texts.emplace_back(segment.substr(1));
        } else {
            input.args.emplace_back(segment);
        }
        if (end == std::string_view::npos) {
            break;
        }
        data.remove_prefix(end + 1);
    }
    return input;
}

bool same(const ParseOutcome& a, const ParseOutcome& b) {
    if (a.index() != b.index()) {
        return false;
    }
    if (const auto* run = std::get_if<ParsedRun>(&a)) {
        const auto& other = std::get<ParsedRun>(b);
        return run->options == other.options && run->warning == other.warning;
    }
    if (const auto* help = std::get_if<HelpRequested>(&a)) {
        return help->text == std::get<HelpRequested>(b).text;
    }
    if (const auto* error = std::get_if<UsageError>(&a)) {
        return error->message == std::get<UsageError>(b).message;
    }
    return std::get<RunnerStop>(a).message == std::get<RunnerStop>(b).message;
}

void check_run(const RunOptions& options, const std::vector<std::string>& args) {
    check(!options.test_threads || *options.test_threads > 0);
    if (options.timing) {
        for (const TimeLimits* limits :
             {&options.timing->unit_limits, &options.timing->integration_limits,
              &options.timing->doctest_limits}) {
            check(limits->warn_time <= limits->critical_time);
        }
    }
    // Every filter is one of the arguments.
    for (const std::string& filter : options.filters) {
        bool found = false;
        for (std::size_t i = 1; i < args.size() && !found; ++i) {
            found = args[i] == filter;
        }
        check(found);
    }
}

// Each help row of a fuzzed option stays within 24 + 54 columns unless it is one word.
void check_usage(const std::string& help) {
    OptionSet set;
    set.add_value("x", "fuzzed", help, "HINT");
    const std::string usage = set.usage("B");
    const std::string prefix = "B\n\nOptions:\n    -x, --fuzzed HINT   ";
    check(usage.starts_with(prefix) && usage.ends_with('\n'));
    std::string_view rows = std::string_view(usage).substr(prefix.size());
    bool first = true;
    while (!rows.empty()) {
        const std::size_t end = rows.find('\n');
        std::string_view row = rows.substr(0, end);
        rows.remove_prefix(end + 1);
        if (!first) {
            check(row.starts_with(std::string(24, ' ')));
            row.remove_prefix(24);
        }
        first = false;
        check(row.size() <= 54 || row.find(' ') == std::string_view::npos);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Input input = split(std::string_view(reinterpret_cast<const char*>(data), size));
    const EnvLookup env = [&input](std::string_view name) -> std::optional<std::string> {
        const auto it = input.env.find(name);
        if (it == input.env.end()) {
            return std::nullopt;
        }
        return it->second;
    };

    const ParseOutcome outcome = parse_run_options(input.args, env);
    check(same(outcome, parse_run_options(input.args, env)));
    if (const auto* run = std::get_if<ParsedRun>(&outcome)) {
        check_run(run->options, input.args);
    } else if (const auto* help = std::get_if<HelpRequested>(&outcome)) {
        static const std::string expected = help_text("prog");
        check(help->text == expected);
    }

    // The general scanner on its own, with a set of other shapes.
    OptionSet set;
    set.add_flag("a", "", "")
        .add_value("b", "bee", "", "B")
        .add_repeatable_value("", "cc", "", "C");
    const std::span<const std::string> args(input.args);
    if (const auto parsed = set.parse(args.subspan(1))) {
        check(parsed->free().size() + parsed->all_values("b").size() +
                  parsed->all_values("cc").size() <=
              args.size() - 1);
        check(parsed->all_values("b").size() <= 1);
    }

    for (const std::string& help_text : input.help_texts) {
        check_usage(help_text);
    }
    return 0;
}
