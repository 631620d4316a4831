/*
 * Builds the text shown for --help by joining three parts: the usage block made from the option
 * table, a fixed block of notes, and a list of markers laid out in two columns. The usage rows
 * follow the option table, while the notes and marker descriptions are constants here and must be
 * kept in step with it by hand. The result is returned as a string, which parse_run_options puts
 * into HelpRequested.
 */
#include "test_runner/options/help_text.hpp"

#include "test_runner/options/runner_option_set.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace test_runner::options {

namespace {

// Ends with the attribute heading and an empty line because the output of attribute_entries is
// appended directly after it.
constexpr std::string_view notes =
    "The FILTER string is tested against the name of all tests, and only those\n"
    "tests whose names contain the filter are run. Multiple filter strings may\n"
    "be passed, which will run all tests matching any of the filters.\n"
    "\n"
    "By default, all tests are run in parallel. This can be altered with the\n"
    "--test-threads flag when running tests (set it to 1).\n"
    "\n"
    "By default, the tests are run in alphabetical order. Use --shuffle to run\n"
    "the tests in random order. Pass the generated \"shuffle seed\" to\n"
    "--shuffle-seed to run the tests in the same order again. Note that\n"
    "--shuffle and --shuffle-seed do not affect whether the tests are run in\n"
    "parallel.\n"
    "\n"
    "All tests have their standard output and standard error captured by default.\n"
    "This can be overridden with the --no-capture flag to a value other than \"0\".\n"
    "Logging is not captured by default.\n"
    "\n"
    "Test Attributes:\n"
    "\n";

struct Attribute {
    std::string_view marker;
    std::string_view description;
};

// The macros of test_runner/run/registration.hpp. There is no benchmark marker: the entry
// for benchmarks says what --bench does instead.
constexpr std::array<Attribute, 4> attributes{{
    {"TR_TEST(name)", "declares a test case: the function body that follows, taking no arguments"},
    {"--bench", "benchmarks cannot be declared: the runner has none, so --bench without "
                "--test reports every test ignored"},
    {"TR_TEST_SHOULD_PANIC(name, \"text\")",
     "declares a test case that passes only if it panics with a message containing text; "
     "TR_TEST with flags::should_panic accepts any panic"},
    {"TR_TEST_IGNORED(name, \"reason\")",
     "declares a test case marked ignored, run only by --ignored or --include-ignored; "
     "TR_TEST with flags::ignore gives no reason"},
}};

constexpr std::size_t line_width = 80;

// Four spaces, the marker in backticks padded to the longest one, " - ", and the
// description wrapped greedily within line_width, continuation lines under its first word.
std::string attribute_entries() {
    std::size_t marker_width = 0;
    for (const Attribute& a : attributes) {
        // The extra 2 is for the backticks around the marker.
        marker_width = std::max(marker_width, a.marker.size() + 2);
    }
    // The longest marker has 34 bytes, 36 with backticks, so descriptions start after 4 + 36 + 3 =
    // 43 bytes and have 37 left per line.
    const std::size_t column = 4 + marker_width + 3;
    std::string text;
    for (const Attribute& a : attributes) {
        std::string line = "    `" + std::string(a.marker) + "`";
        line.resize(4 + marker_width, ' ');
        line += " - ";
        bool line_has_word = false;
        std::string_view rest = a.description;
        while (!rest.empty()) {
            const std::size_t space = rest.find(' ');
            const std::string_view word = rest.substr(0, space);
            // Drops the word and the space after it; for the last word, where no space is found,
            // it empties rest and so ends the loop.
            rest.remove_prefix(space == std::string_view::npos ? rest.size() : space + 1);
            // The line_has_word test lets a word wider than the space left stand on its own line;
            // without it such a word would first push out a line with no text.
            if (line_has_word && line.size() + 1 + word.size() > line_width) {
                text += line;
                text += '\n';
                line.assign(column, ' ');
                line_has_word = false;
            }
            if (line_has_word) {
                line += ' ';
            }
            line += word;
            line_has_word = true;
        }
        text += line;
        text += '\n';
    }
    return text;
}

} // namespace

std::string help_text(std::string_view program_name) {
    std::string text = runner_option_set().usage("Usage: " + std::string(program_name) +
                                                 " [OPTIONS] [FILTERS...]");
    // The usage block already ends in a line break, so these two leave two empty lines before the
    // notes.
    text += "\n\n";
    text += notes;
    text += attribute_entries();
    return text;
}

} // namespace test_runner::options
