/*
 * Collects the GoogleTest flags given through the environment as name and value pairs, led by a
 * table that says how each value is to be read. The reader walks the table in order, asks the
 * lookup for each derived variable name, tries a Bazel variable for two of the flags, and then
 * normalises the value by its kind. An unusable number becomes warning text and not an error, so
 * reading goes on with the next flag.
 */
#include "test_runner/options/gtest_variables.hpp"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace test_runner::options {

namespace {

enum class Kind : std::uint8_t { Switch, Number, Text };

struct Flag {
    std::string_view name;
    Kind kind;
    std::string_view default_value; // what the warning names for a number
};

// The flags GoogleTest 1.12 reads from the environment, each from GTEST_ and its name in
// capitals.
constexpr std::array flags{
    Flag{"also_run_disabled_tests", Kind::Switch, ""},
    Flag{"break_on_failure", Kind::Switch, ""},
    Flag{"brief", Kind::Switch, ""},
    Flag{"catch_exceptions", Kind::Switch, ""},
    Flag{"color", Kind::Text, ""},
    Flag{"death_test_style", Kind::Text, ""},
    Flag{"death_test_use_fork", Kind::Switch, ""},
    Flag{"fail_fast", Kind::Switch, ""},
    Flag{"filter", Kind::Text, ""},
    Flag{"flagfile", Kind::Text, ""},
    Flag{"install_failure_signal_handler", Kind::Switch, ""},
    Flag{"output", Kind::Text, ""},
    Flag{"print_time", Kind::Switch, ""},
    Flag{"print_utf8", Kind::Switch, ""},
    Flag{"random_seed", Kind::Number, "0"},
    Flag{"recreate_environments_when_repeating", Kind::Switch, ""},
    Flag{"repeat", Kind::Number, "1"},
    Flag{"shuffle", Kind::Switch, ""},
    Flag{"stack_trace_depth", Kind::Number, "100"},
    Flag{"stream_result_to", Kind::Text, ""},
    Flag{"throw_on_failure", Kind::Switch, ""},
};

// Raises the letters a to z and keeps the rest, so "fail_fast" gives "GTEST_FAIL_FAST".
std::string variable_of(std::string_view flag) {
    std::string name = "GTEST_";
    for (const char c : flag) {
        name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return name;
}

// strtol's reading, as GoogleTest's: leading blanks and a sign allowed, nothing after the
// digits, and the value within 32 bits.
std::optional<std::int32_t> whole_number(const std::string& text, std::string_view variable,
                                         std::string& warnings) {
    // strtol sets errno on overflow but does not clear it on success, so an ERANGE left by an
    // earlier call would be taken for this value's.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Trailing text is judged before the range, so "12x" gets this message. Empty text has nothing
    // trailing and gives 0.
    if (*end != '\0') {
        warnings += "WARNING: Environment variable " + std::string(variable) +
                    " is expected to be a 32-bit integer, but actually has value \"" + text +
                    "\".\n";
        return std::nullopt;
    }
    // Where long has 64 bits, 3000000000 parses and the comparison catches it; where it has 32,
    // strtol reports ERANGE.
    if (errno == ERANGE || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        warnings += "WARNING: Environment variable " + std::string(variable) +
                    " is expected to be a 32-bit integer, but actually has value " + text +
                    ", which overflows.\n";
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

GtestVariables read_gtest_variables(const EnvLookup& env) {
    GtestVariables read;
    for (const Flag& flag : flags) {
        const std::string variable = variable_of(flag.name);
        std::optional<std::string> value = env(variable);
        // The flag's own variable wins over Bazel's. Once Bazel's is set, a value other than "1"
        // becomes an explicit "0", not an absent flag.
        if (!value && flag.name == "fail_fast") {
            if (const auto bazel = env("TESTBRIDGE_TEST_RUNNER_FAIL_FAST")) {
                value = *bazel == "1" ? "1" : "0";
            }
        }
        if (!value && flag.name == "filter") {
            value = env("TESTBRIDGE_TEST_ONLY"); // Bazel's --test_filter
        }
        if (!value) {
            continue;
        }
        switch (flag.kind) {
        case Kind::Switch:
            // Only the exact text "0" switches off; "false" or empty text switches on.
            read.flags.emplace_back(flag.name, *value == "0" ? "0" : "1");
            break;
        case Kind::Number:
            if (const auto number = whole_number(*value, variable, read.warnings)) {
                // Printed again from the parsed number, so " +07" is stored as "7".
                read.flags.emplace_back(flag.name, std::to_string(*number));
            } else {
                // Completes the warning that whole_number began; the flag itself gets no entry.
                read.warnings +=
                    "The default value " + std::string(flag.default_value) + " is used.\n";
            }
            break;
        case Kind::Text:
            read.flags.emplace_back(flag.name, std::move(*value));
            break;
        }
    }
    return read;
}

} // namespace test_runner::options
