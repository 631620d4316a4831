#include "test_runner/gtest/flags.hpp"

#include "test_runner/gtest/front_end.hpp"
#include "test_runner/options/gtest_variables.hpp"
#include "test_runner/platform/platform.hpp"
#include "test_runner/run/capture.hpp"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <limits>
#include <string_view>
#include <vector>

namespace testing {

// Constant-initialised, so that a suite's own static initialisers may already assign them.
constinit std::string FLAGS_gtest_filter = "*";
constinit std::string FLAGS_gtest_output;
constinit std::string FLAGS_gtest_color = "auto";
constinit bool FLAGS_gtest_also_run_disabled_tests = false;
constinit bool FLAGS_gtest_list_tests = false;
constinit bool FLAGS_gtest_fail_fast = false;
// 0 makes FrontEnd::random_seed() derive the seed from the clock.
constinit std::int32_t FLAGS_gtest_random_seed = 0;
constinit bool FLAGS_gtest_brief = false;
constinit bool FLAGS_gtest_print_time = true;
constinit bool FLAGS_gtest_shuffle = false;
constinit bool FLAGS_gtest_break_on_failure = false;
constinit bool FLAGS_gtest_catch_exceptions = true;
constinit bool FLAGS_gtest_throw_on_failure = false;
constinit bool FLAGS_gtest_print_utf8 = true;
constinit bool FLAGS_gtest_death_test_use_fork = false;
constinit bool FLAGS_gtest_show_internal_stack_frames = false;
constinit bool FLAGS_gtest_install_failure_signal_handler = false;
constinit bool FLAGS_gtest_recreate_environments_when_repeating = false;
constinit std::int32_t FLAGS_gtest_repeat = 1;
constinit std::int32_t FLAGS_gtest_stack_trace_depth = 100;
constinit std::string FLAGS_gtest_death_test_style = "fast";
constinit std::string FLAGS_gtest_stream_result_to;
constinit std::string FLAGS_gtest_flagfile;
constinit std::string FLAGS_gtest_internal_run_death_test;

namespace {

// GoogleTest reads only the first character: "0", "f" or "F" turn a flag off.
bool flag_bool(std::string_view value) {
    return value.empty() || !(value[0] == '0' || value[0] == 'f' || value[0] == 'F');
}

// A decimal number with an optional '-' (a negative --gtest_repeat repeats for ever).
std::int32_t flag_int(std::string_view value) {
    const bool negative = value.starts_with('-');
    if (negative) {
        value.remove_prefix(1);
    }
    std::int64_t number = 0;
    for (const char c : value) {
        if (c < '0' || c > '9' || number > std::numeric_limits<std::int32_t>::max()) {
            break;
        }
        number = number * 10 + (c - '0');
    }
    number = std::min<std::int64_t>(number, std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(negative ? -number : number);
}

// "xml:PATH" or "json:PATH": the file the report goes to, as GoogleTest names it. A folder,
// named with or without a separator at the end, gets `file_name` inside it; the folders that
// the file goes in are created, as GoogleTest does.
std::string report_path(std::string_view flag, std::string path, std::string_view file_name) {
    const auto ends_in_separator = [&] {
        return !path.empty() && (path.back() == '/' || path.back() == '\\');
    };
    if (path.empty() || ends_in_separator() || test_runner::platform::is_directory(path)) {
        if (!path.empty() && !ends_in_separator()) {
            path += '/';
        }
        path += file_name;
    }
    const auto separator = path.find_last_of("/\\");
    if (separator != std::string::npos && separator > 0) {
        const std::string folder = path.substr(0, separator);
        if (auto made = test_runner::platform::create_directories(folder); !made) {
            (void)test_runner::platform::write_stderr("error: --gtest_output=" + std::string(flag) +
                                                      ": folder `" + folder +
                                                      "`: " + made.error().message + "\n");
            test_runner::platform::exit_process(101);
        }
    }
    return path;
}

// The JUnit document goes where the build-and-test engine's report variable points; the JSON
// report where the runner's own variable for it does.
void apply_output(std::string_view value, std::string& ignored) {
    FLAGS_gtest_output = std::string(value);
    if (value == "xml") {
        test_runner::platform::set_env_text("XML_OUTPUT_FILE", "test_detail.xml");
    } else if (value.starts_with("xml:")) {
        test_runner::platform::set_env_text(
            "XML_OUTPUT_FILE", report_path(value, std::string(value.substr(4)), "test_detail.xml"));
    } else if (value == "json" || value.starts_with("json:")) {
        test_runner::platform::set_env_text(
            "TEST_RUNNER_GTEST_JSON",
            report_path(value, value == "json" ? std::string() : std::string(value.substr(5)),
                        "test_detail.json"));
    } else {
        ignored +=
            std::string(ignored.empty() ? "" : ", ") + "--gtest_output=" + std::string(value);
    }
}

// Applies one GoogleTest flag; false when the runner has no equivalent of it.
bool apply_flag(std::string_view name, std::string_view value, bool has_value,
                std::string& ignored) {
    if (name == "filter") {
        FLAGS_gtest_filter = std::string(value);
    } else if (name == "output") {
        apply_output(value, ignored);
    } else if (name == "color") {
        FLAGS_gtest_color = std::string(value);
    } else if (name == "also_run_disabled_tests") {
        FLAGS_gtest_also_run_disabled_tests = flag_bool(value);
    } else if (name == "list_tests") {
        FLAGS_gtest_list_tests = flag_bool(value);
    } else if (name == "fail_fast") {
        FLAGS_gtest_fail_fast = flag_bool(value);
    } else if (name == "random_seed") {
        // What UnitTest::random_seed() reports.
        FLAGS_gtest_random_seed = flag_int(value);
    } else if (name == "shuffle") {
        FLAGS_gtest_shuffle = flag_bool(value);
    } else if (name == "repeat") {
        FLAGS_gtest_repeat = flag_int(value);
    } else if (name == "recreate_environments_when_repeating") {
        // Each repetition runs in a process of its own, which sets the environments up again.
        FLAGS_gtest_recreate_environments_when_repeating = flag_bool(value);
    } else if (name == "parallel") {
        // This runner's own: which cases may run at the same time (all, suites or none).
        detail::front_end().set_parallel(std::string(value));
    } else {
        if (name == "brief") {
            FLAGS_gtest_brief = flag_bool(value);
        } else if (name == "print_time") {
            FLAGS_gtest_print_time = flag_bool(value);
        }
        ignored += std::string(ignored.empty() ? "" : ", ") + "--gtest_" + std::string(name) +
                   (has_value ? "=" + std::string(value) : std::string());
        return false;
    }
    return true;
}

// "--gtest_name=value", "-gtest_name" or "/gtest_name": the name and the value.
bool split_flag(std::string_view argument, std::string_view& name, std::string_view& value,
                bool& has_value) {
    // No prefix is the beginning of another, so their order does not matter.
    for (const std::string_view prefix : {"--gtest_", "-gtest_", "/gtest_"}) {
        if (argument.starts_with(prefix)) {
            argument.remove_prefix(prefix.size());
            // The first '=' splits, so a value may itself contain '='. The views point into the
            // argument's text and are valid as long as it is.
            const auto equals = argument.find('=');
            has_value = equals != std::string_view::npos;
            name = argument.substr(0, equals);
            value = has_value ? argument.substr(equals + 1) : std::string_view{};
            return true;
        }
    }
    return false;
}

// A glob: '*' any run of characters, '?' one character.
bool glob_matches(std::string_view pattern, std::string_view name) {
    // p and n walk the pattern and the name; star is the place of the latest '*', and resume is
    // where in the name the text after it was last tried. For "a*c" and "abcc", the 'c' fails on
    // 'b', matches the first 'c', finds the pattern used up with a character left, goes back, and
    // matches the last 'c'.
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The '*' first stands for an empty run; the branch below lengthens it when that
            // fails.
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            // Lets the latest '*' take one more character and retries the pattern after it.
            // Earlier stars need no retry, since the latest can absorb whatever they would have.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, so what is left of the pattern must be stars, which match nothing.
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

// Tries the ':'-separated globs from left to right until one matches. An empty piece, as between
// two colons, matches an empty name alone.
bool any_glob_matches(std::string_view patterns, std::string_view name) {
    while (true) {
        const auto colon = patterns.find(':');
        if (glob_matches(patterns.substr(0, colon), name)) {
            return true;
        }
        if (colon == std::string_view::npos) {
            return false;
        }
        patterns.remove_prefix(colon + 1);
    }
}

// Whether a flag still has its built-in value: a value that a suite's own main assigned wins
// over the flag's variable, which in GoogleTest is only the flag's default.
bool at_default(std::string_view name) {
    if (name == "filter") {
        return FLAGS_gtest_filter == "*";
    }
    if (name == "output") {
        return FLAGS_gtest_output.empty();
    }
    if (name == "color") {
        return FLAGS_gtest_color == "auto";
    }
    if (name == "random_seed") {
        return FLAGS_gtest_random_seed == 0;
    }
    if (name == "repeat") {
        return FLAGS_gtest_repeat == 1;
    }
    if (name == "stack_trace_depth") {
        return FLAGS_gtest_stack_trace_depth == 100;
    }
    if (name == "death_test_style") {
        return FLAGS_gtest_death_test_style == "fast";
    }
    if (name == "stream_result_to") {
        return FLAGS_gtest_stream_result_to.empty();
    }
    if (name == "flagfile") {
        return FLAGS_gtest_flagfile.empty();
    }
    const std::pair<std::string_view, const bool*> switches[] = {
        {"also_run_disabled_tests", &FLAGS_gtest_also_run_disabled_tests},
        {"fail_fast", &FLAGS_gtest_fail_fast},
        {"brief", &FLAGS_gtest_brief},
        {"shuffle", &FLAGS_gtest_shuffle},
        {"break_on_failure", &FLAGS_gtest_break_on_failure},
        {"throw_on_failure", &FLAGS_gtest_throw_on_failure},
        {"death_test_use_fork", &FLAGS_gtest_death_test_use_fork},
        {"install_failure_signal_handler", &FLAGS_gtest_install_failure_signal_handler},
        {"recreate_environments_when_repeating", &FLAGS_gtest_recreate_environments_when_repeating},
    };
    for (const auto& [flag, variable] : switches) {
        if (name == flag) {
            return !*variable;
        }
    }
    const std::pair<std::string_view, const bool*> on_switches[] = {
        {"print_time", &FLAGS_gtest_print_time},
        {"print_utf8", &FLAGS_gtest_print_utf8},
        {"catch_exceptions", &FLAGS_gtest_catch_exceptions},
    };
    for (const auto& [flag, variable] : on_switches) {
        if (name == flag) {
            return *variable;
        }
    }
    return true;
}

std::string variable_name(std::string_view flag) {
    std::string name = "GTEST_";
    for (const char c : flag) {
        name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return name;
}

} // namespace

namespace detail {

// Once, before the command line: the flags that GTEST_<FLAG> variables set.
void apply_flag_variables() {
    static bool applied = false;
    if (applied) {
        return;
    }
    applied = true;
    const test_runner::options::GtestVariables read =
        test_runner::options::read_gtest_variables([](std::string_view name) {
            return test_runner::platform::env_text(std::string(name).c_str());
        });
    std::string ignored;
    for (const auto& [name, value] : read.flags) {
        if (!at_default(name)) {
            continue;
        }
        std::string not_applied;
        if (!apply_flag(name, value, true, not_applied) || !not_applied.empty()) {
            ignored += (ignored.empty() ? "" : ", ") + variable_name(name) + "=" + value;
        }
    }
    std::cerr << read.warnings;
    if (!ignored.empty()) {
        std::cerr << "warning: GoogleTest variables without an equivalent here are ignored: "
                  << ignored << "\n";
    }
}

// GoogleTest's filter: positive globs, then after a '-' negative ones, each list ':'-separated.
bool filter_matches(const std::string& pattern, const std::string& name) {
    const std::string_view whole(pattern);
    const auto dash = whole.find('-');
    std::string_view positive = whole.substr(0, dash);
    const std::string_view negative =
        dash == std::string_view::npos ? std::string_view{} : whole.substr(dash + 1);
    // With a '-', an empty positive list means every case; without one, an empty filter
    // matches no case at all, as in GoogleTest.
    if (positive.empty() && dash != std::string_view::npos) {
        positive = "*";
    }
    return any_glob_matches(positive, name) &&
           (negative.empty() || !any_glob_matches(negative, name));
}

} // namespace detail

void InitGoogleTest(int* argc, char** argv) {
    // The warning below goes out like the runner's own text (on Windows: no "\r\n").
    test_runner::install_output_redirection();
    detail::apply_flag_variables();
    std::vector<std::string> kept;
    std::string ignored;
    int out = 0;
    for (int i = 0; i < *argc; ++i) {
        const std::string_view argument = argv[i] != nullptr ? argv[i] : "";
        std::string_view name;
        std::string_view value;
        bool has_value = false;
        if (i > 0 && split_flag(argument, name, value, has_value)) {
            (void)apply_flag(name, value, has_value, ignored);
            continue;
        }
        kept.emplace_back(argument);
        argv[out++] = argv[i];
    }
    // GoogleTest's variable stands for the flag when the flag is not given.
    if (FLAGS_gtest_output.empty()) {
        if (const auto variable = test_runner::platform::env_text("GTEST_OUTPUT");
            variable && variable->starts_with("json")) {
            apply_output(*variable, ignored);
        }
    }
    if (out < *argc) {
        argv[out] = nullptr;
    }
    *argc = out;
    // A worker started again reads the same command line: the host has warned.
    if (!ignored.empty() && !test_runner::platform::worker_role()) {
        std::cerr << "warning: GoogleTest flags without an equivalent here are ignored: " << ignored
                  << "\n";
    }
    detail::front_end().set_arguments(std::move(kept));
}

void InitGoogleTest() {
    // If the process's arguments cannot be had, no flag is changed and the front end receives no
    // arguments.
    if (auto arguments = test_runner::platform::process_arguments()) {
        std::vector<char*> argv;
        for (std::string& argument : *arguments) {
            argv.push_back(argument.data());
        }
        // The pointers refer to strings owned by arguments, which outlive the call. The changed
        // argc and argv are dropped; the effect remains in the flags and the front end.
        int argc = static_cast<int>(argv.size());
        InitGoogleTest(&argc, argv.data());
    }
}

// Takes the first of these variables that is set and not empty, without checking that the folder
// exists. A '/' is added unless the value already ends in a separator: "/work" gives "/work/".
std::string TempDir() {
    for (const char* name : {"TEST_TMPDIR", "TMPDIR", "TEMP", "TMP"}) {
        if (auto value = test_runner::platform::env_text(name); value && !value->empty()) {
            const char last = value->back();
            return last == '/' || last == '\\' ? *value : *value + "/";
        }
    }
    return "/tmp/";
}

} // namespace testing
