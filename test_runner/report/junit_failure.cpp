/*
 * Reads a failed case's output line by line to decide what its failure element says. The crash
 * check looks at the last line alone, while the search for a report walks from the top and yields
 * an offset. That offset must be the start given to front_end_failure_message, which cuts the
 * header's suffix without testing for it.
 */
#include "test_runner/report/junit_failure.hpp"

namespace test_runner::report::junit {

namespace {

constexpr std::string_view failure_suffix = ": Failure";
constexpr std::string_view crash_prefix = "test crashed: ";

std::string_view line_at(std::string_view text, std::size_t at) {
    const std::size_t end = text.find('\n', at);
    return text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
}

// A colon must come before the suffix's own: "a.cc:12: Failure" passes, "error: Failure" does not.
bool is_failure_header(std::string_view line) {
    return line.size() > failure_suffix.size() && line.ends_with(failure_suffix) &&
           line.find(':') < line.size() - failure_suffix.size();
}

} // namespace

std::optional<std::string> crash_message(std::string_view output) {
    std::string_view text = output;
    // Only one line feed is dropped; with a second one the last line is empty and no crash is
    // found.
    if (text.ends_with('\n')) {
        text.remove_suffix(1);
    }
    const std::size_t newline = text.rfind('\n');
    const std::string_view last =
        newline == std::string_view::npos ? text : text.substr(newline + 1);
    if (!last.starts_with(crash_prefix)) {
        return std::nullopt;
    }
    return std::string(last);
}

std::optional<std::size_t> front_end_report_start(std::string_view output) {
    bool after_empty = true;
    for (std::size_t at = 0; at < output.size();) {
        const std::string_view line = line_at(output, at);
        if (after_empty && is_failure_header(line)) {
            return at;
        }
        if (line.starts_with("thread '") && line.contains(" panicked at ")) {
            return std::nullopt; // a panic came first
        }
        after_empty = line.empty();
        // Without a final line feed this lands one past the end, and the loop test stops before
        // line_at sees it.
        at += line.size() + 1;
    }
    return std::nullopt;
}

std::string front_end_failure_message(std::string_view output, std::size_t start) {
    const std::string_view header = line_at(output, start);
    std::string message(header.substr(0, header.size() - failure_suffix.size()));
    for (std::size_t at = start + header.size() + 1; at < output.size();) {
        const std::string_view line = line_at(output, at);
        if (line.empty()) {
            break;
        }
        message += '\n';
        message += line;
        at += line.size() + 1;
    }
    return message;
}

} // namespace test_runner::report::junit
