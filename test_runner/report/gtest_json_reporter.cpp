/*
 * Gathers the cases of a run as they finish and writes them as one JSON document when the run ends
 * or is interrupted; nothing goes out before that. run_started takes the run's start on two
 * clocks, case_started notes a start under the case's name, and case_finished joins that start
 * with the outcome into a CaseRecord, using failures_of to cut the printed output into single
 * failures. The private write_document hands the records over to the static one, which sorts them,
 * groups them by suite and encodes them through a PieceWriter. run_started must come first, as the
 * document's start time is taken there.
 */
#include "test_runner/report/gtest_json_reporter.hpp"

#include "test_runner/report/console_writes.hpp"
#include "test_runner/report/json_encoding.hpp"
#include "test_runner/report/text_output.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <ctime>
#include <tuple>
#include <utility>

namespace test_runner::report {

namespace {

using CaseRecord = GtestJsonReporter::CaseRecord;
using WallClock = GtestJsonReporter::WallClock;

// GoogleTest's time: seconds as its stream prints a double ("0s", "0.012s", "1.5s").
std::string seconds_text(Duration time) {
    // The cast drops what is below a millisecond, so 0.9 ms gives "0s". Six significant digits
    // then limit long times: 1234567 ms becomes 1234.567 and prints as "1234.57s".
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time).count();
    std::array<char, 32> buffer{};
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                   static_cast<double>(ms) * 1e-3, std::chars_format::general, 6)
                         .ptr;
    return std::string(buffer.data(), end) + "s";
}

// The inside of a JSON string as GoogleTest writes it, which escapes the slash too.
// At most six bytes for one byte of text ("\u00XX").
constexpr std::size_t max_text_growth = json::max_escape_growth;
void append_text(std::string& out, std::string_view text) {
    std::string escaped;
    json::append_escaped(escaped, text);
    // The slash is escaped in a second pass, since append_escaped copies it unchanged: "a/b"
    // becomes "a\/b". Two bytes for a slash stay below max_text_growth, so that bound still holds.
    for (const char c : escaped) {
        if (c == '/') {
            out += '\\';
        }
        out += c;
    }
}

// "2027-01-03T07:10:39Z", in UTC, which the trailing Z says.
std::string timestamp_text(WallClock::time_point at) {
    const std::time_t seconds = WallClock::to_time_t(at);
    std::tm parts{};
#ifdef _WIN32
    // Both variants fill the caller's own struct, where plain gmtime would return shared storage.
    // Their arguments come in opposite order.
    gmtime_s(&parts, &seconds);
#else
    gmtime_r(&seconds, &parts);
#endif
    // The text takes 20 characters and a terminating zero, which fits in the 32 bytes. The
    // conversion to time_t leaves no fraction of a second.
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text.data();
}

// Appends one member on a line of its own. The value is escaped but the key is not, so keys must
// be plain literals. Pass comma as false for an object's last member, or where the text that
// follows brings its own separator; the line break is then left out too.
void key_text(std::string& out, std::string_view indent, std::string_view key,
              std::string_view value, bool comma = true) {
    out += indent;
    out += '"';
    out += key;
    out += "\": \"";
    append_text(out, value);
    out += comma ? "\",\n" : "\"";
}

void key_number(std::string& out, std::string_view indent, std::string_view key,
                std::uint64_t value, bool comma = true) {
    out += indent;
    out += '"';
    out += key;
    out += "\": ";
    json::append_unsigned(out, value);
    out += comma ? ",\n" : "";
}

struct Counts {
    std::uint64_t tests = 0;
    std::uint64_t failures = 0;
    std::uint64_t disabled = 0;
};

// Counts cases, not messages: a case with three failures adds one to failures. A disabled case
// counts in tests as well as in disabled, while a skipped one that was run counts in tests alone.
Counts counts_of(std::span<const CaseRecord> cases) {
    Counts counts;
    for (const CaseRecord& record : cases) {
        ++counts.tests;
        counts.failures += record.failures.empty() ? 0 : 1;
        counts.disabled += record.run ? 0 : 1;
    }
    return counts;
}

// The case's markup in out; its failures, which can be as long as what it printed, encoded in
// pieces.
IoResult write_case(PieceWriter& pieces, std::string& out, const CaseRecord& record) {
    constexpr std::string_view indent = "          ";
    out += "        {\n";
    key_text(out, indent, "name", record.name);
    key_text(out, indent, "file", record.file);
    key_number(out, indent, "line", record.line);
    key_text(out, indent, "status", record.run ? "RUN" : "NOTRUN");
    // run is tested first because a disabled case can have skipped set as well, and it must then
    // read SUPPRESSED.
    key_text(out, indent, "result",
             !record.run ? "SUPPRESSED" : (record.skipped ? "SKIPPED" : "COMPLETED"));
    // A case that never ran has no start.
    key_text(out, indent, "timestamp",
             timestamp_text(record.run ? record.start : WallClock::time_point{}));
    key_text(out, indent, "time", seconds_text(record.time));
    // No comma here, since the properties and the failures are both optional and each begins with
    // its own ",\n". With neither, the object closes straight after this member.
    key_text(out, indent, "classname", record.suite, false);
    // GoogleTest writes the key as it is; escaped here, so that any key leaves the JSON valid.
    for (const auto& [key, value] : record.properties) {
        out += ",\n";
        out += indent;
        out += '"';
        append_text(out, key);
        out += "\": \"";
        append_text(out, value);
        out += '"';
    }
    for (std::size_t i = 0; i < record.failures.size(); ++i) {
        out += i == 0 ? ",\n          \"failures\": [\n" : ",\n";
        out += "            {\n              \"failure\": \"";
        // The markup gathered so far has to reach the writer before the failure's text, which
        // bypasses out; otherwise the two would change places in the document. The exchange leaves
        // out empty for the markup that follows the text.
        if (auto r = pieces.append(std::exchange(out, {})); !r) {
            return r;
        }
        if (auto r = pieces.encoded(record.failures[i], max_text_growth, append_text); !r) {
            return r;
        }
        out += "\",\n              \"type\": \"\"\n            }";
    }
    if (!record.failures.empty()) {
        out += "\n          ]";
    }
    // The closing markup stays in out when the function returns, so the caller has to pass it on.
    out += "\n        }";
    return {};
}

// Where a failure report begins, as "file:line"; empty for any other line. The runner's own
// report ("thread 'x' (7) panicked at file:line:column:") and GoogleTest's ("file:line:
// Failure") both count.
std::string location_of(std::string_view line) {
    constexpr std::string_view panicked = " panicked at ";
    if (line.starts_with("thread '") && line.ends_with(":")) {
        const auto at = line.find(panicked);
        if (at != std::string_view::npos) {
            std::string_view place = line.substr(at + panicked.size());
            // Takes off the closing colon, then the column: "src/a.cpp:12:5:" becomes
            // "src/a.cpp:12:5" and then "src/a.cpp:12".
            place.remove_suffix(1);
            const auto column = place.rfind(':');
            return std::string(column == std::string_view::npos ? place : place.substr(0, column));
        }
    }
    constexpr std::string_view failure = ": Failure";
    // The size check keeps a bare ": Failure" from counting as a report with an empty location.
    if (line.ends_with(failure) && line.size() > failure.size()) {
        return std::string(line.substr(0, line.size() - failure.size()));
    }
    return {};
}

// "3 checks failed": the runner's closing line for a case whose checks failed before.
bool is_count_of_failed_checks(std::string_view message) {
    const auto space = message.find(' ');
    // A leading space must be refused here, because all_of is true for an empty range and " checks
    // failed" would otherwise pass as a count.
    if (space == 0 || space == std::string_view::npos) {
        return false;
    }
    const std::string_view digits = message.substr(0, space);
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           (message.substr(space) == " check failed" || message.substr(space) == " checks failed");
}

// Strips line ends from the back only, so "a\r\n\n" becomes "a"; spaces and inner line breaks
// stay.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

} // namespace

GtestJsonReporter::GtestJsonReporter(TerminalOutput& out, std::function<Clock::time_point()> now,
                                     std::function<WallClock::time_point()> wall_now,
                                     std::size_t piece_size)
    : out_(out), piece_size_(piece_size), now_(std::move(now)), wall_now_(std::move(wall_now)) {}

IoResult GtestJsonReporter::run_started(std::uint64_t, std::optional<std::uint64_t>) {
    // The steady clock serves to measure elapsed time, as it does not jump when the system time is
    // set; the wall clock serves for the timestamps.
    start_ = now_();
    wall_start_ = wall_now_();
    return {};
}

IoResult GtestJsonReporter::case_started(const TestDescriptor& descriptor) {
    // A name started again replaces its earlier start, so the time is measured from the latest
    // one.
    started_.insert_or_assign(std::string(descriptor.name), Started{now_(), wall_now_()});
    return {};
}

IoResult GtestJsonReporter::case_finished(const TestDescriptor& descriptor,
                                          const TestOutcome& outcome,
                                          std::optional<Duration> exec_time,
                                          std::string_view output, const RunSummary&) {
    CaseRecord record;
    std::string_view name = descriptor.name;
    std::string_view suite = descriptor.suite;
    if (suite.empty()) {
        // Without a suite in the descriptor, the part before the last "::" serves as one:
        // "a::b::c" gives suite "a::b" and, after the prefix is removed below, name "c". A name
        // without "::" keeps an empty suite.
        const auto separator = name.rfind("::");
        suite =
            separator == std::string_view::npos ? std::string_view() : name.substr(0, separator);
    }
    // The prefix goes only when "::" follows it directly, so suite "net" does not cut into a case
    // named "network::open".
    if (!suite.empty() && name.starts_with(suite) && name.substr(suite.size()).starts_with("::")) {
        name.remove_prefix(suite.size() + 2);
    }
    record.suite = suite;
    record.name = name;
    record.file = descriptor.source_path;
    record.line = descriptor.start_line;
    record.run = !descriptor.ignore;
    record.skipped = outcome.kind == TestOutcome::Kind::Ignored;
    const auto found = started_.find(descriptor.name);
    const Clock::time_point now = now_();
    if (found != started_.end()) {
        record.start = found->second.wall;
        // A time supplied by the caller wins over the one measured here, which runs until this
        // call.
        record.time =
            exec_time.value_or(std::chrono::duration_cast<Duration>(now - found->second.at));
        started_.erase(found);
    } else {
        // A case that finishes without a recorded start gets the present moment as its start, and
        // no duration unless the caller supplied one.
        record.start = wall_now_();
        record.time = exec_time.value_or(Duration{});
    }
    if (record.skipped) {
        record.time = exec_time.value_or(record.time);
    }
    if (!record.run) {
        record.time = Duration{};
    }
    record.properties = outcome.properties;
    if (outcome.is_failure()) {
        record.failures = failures_of(output, outcome);
        // A failed case must hold at least one failure, because counts_of and write_case recognise
        // failure by this list alone. When the output names no location, the case's own file and
        // line stand in, followed by the output or the time limit note.
        if (record.failures.empty()) {
            record.failures.push_back(std::string(descriptor.source_path) + ":" +
                                      std::to_string(descriptor.start_line) + "\n" +
                                      (outcome.kind == TestOutcome::Kind::TimeLimitExceeded
                                           ? std::string("time limit exceeded")
                                           : trimmed(std::string(output))));
        }
    }
    cases_.push_back(std::move(record));
    return {};
}

std::expected<bool, IoError> GtestJsonReporter::run_finished(const RunSummary& summary) {
    if (auto written = write_document(summary); !written) {
        return std::unexpected(std::move(written.error()));
    }
    return summary.failed == 0;
}

IoResult GtestJsonReporter::run_interrupted(const RunSummary& summary, std::uint64_t) {
    // The cases still running have no result: the document holds the finished ones.
    return write_document(summary);
}

IoResult GtestJsonReporter::write_document(const RunSummary& summary) {
    const Duration time =
        summary.exec_time.value_or(std::chrono::duration_cast<Duration>(now_() - start_));
    PieceWriter pieces(out_, piece_size_);
    // The exchange moves the records out and leaves cases_ empty, so they are written once.
    return write_document(std::exchange(cases_, {}), wall_start_, time, pieces);
}

std::vector<std::string> GtestJsonReporter::failures_of(std::string_view output,
                                                        const TestOutcome& outcome) {
    std::vector<std::string> failures;
    std::string current;
    bool in_report = false;
    const auto close = [&] {
        // Text printed before the first report belongs to no failure and is dropped here.
        if (in_report) {
            failures.push_back(trimmed(std::move(current)));
        }
        current.clear();
    };
    while (!output.empty()) {
        const auto end = output.find('\n');
        const std::string_view line = output.substr(0, end);
        // Removes the line with its line break; a last line without one takes the rest, so the
        // loop ends.
        output.remove_prefix(end == std::string_view::npos ? output.size() : end + 1);
        if (const std::string location = location_of(line); !location.empty()) {
            close();
            in_report = true;
            current = location + "\n";
            continue;
        }
        if (in_report && !line.starts_with("note: run with `")) {
            current += line;
            current += '\n';
        }
    }
    close();
    // The runner's closing report repeats what the ones before it said.
    if (failures.size() > 1) {
        // The whole message after the location line must be the count, so "a.cpp:9\n3 checks
        // failed" is dropped, while a report with further lines stays. A lone report is kept
        // whatever it says, or the case would lose its only failure.
        const std::string& last = failures.back();
        const auto newline = last.find('\n');
        if (newline != std::string::npos &&
            is_count_of_failed_checks(std::string_view(last).substr(newline + 1))) {
            failures.pop_back();
        }
    }
    // Comes after the closing count is removed, so that the message joins a report that stays.
    if (outcome.kind == TestOutcome::Kind::FailedWithMessage && !failures.empty()) {
        failures.back() += "\n" + outcome.message;
    }
    return failures;
}

std::string GtestJsonReporter::document_text(std::vector<CaseRecord> cases,
                                             WallClock::time_point start, Duration time) {
    TextOutput text;
    PieceWriter pieces(text);
    (void)write_document(std::move(cases), start, time, pieces); // memory does not fail
    return std::move(text.text);
}

IoResult GtestJsonReporter::write_document(std::vector<CaseRecord> cases,
                                           WallClock::time_point start, Duration time,
                                           PieceWriter& pieces) {
    // Declaration order: by file and line, the name deciding between cases of one line
    // (a parameterised or typed case's instances).
    std::stable_sort(cases.begin(), cases.end(), [](const CaseRecord& a, const CaseRecord& b) {
        return std::tie(a.file, a.line, a.name) < std::tie(b.file, b.line, b.name);
    });
    // Suites in the order of their first case; a suite's cases stay together.
    std::vector<std::string> suite_order;
    for (const CaseRecord& record : cases) {
        if (std::find(suite_order.begin(), suite_order.end(), record.suite) == suite_order.end()) {
            suite_order.push_back(record.suite);
        }
    }
    // The grouping below joins neighbours only, so a suite spread over several files would
    // otherwise appear more than once. Cases of suites A, B, A become A, A, B, and the stable sort
    // keeps the source order inside each suite.
    std::stable_sort(cases.begin(), cases.end(), [&](const CaseRecord& a, const CaseRecord& b) {
        return std::find(suite_order.begin(), suite_order.end(), a.suite) <
               std::find(suite_order.begin(), suite_order.end(), b.suite);
    });

    const Counts all = counts_of(cases);
    std::string out = "{\n";
    constexpr std::string_view top = "  ";
    key_number(out, top, "tests", all.tests);
    key_number(out, top, "failures", all.failures);
    key_number(out, top, "disabled", all.disabled);
    key_number(out, top, "errors", 0);
    key_text(out, top, "timestamp", timestamp_text(start));
    key_text(out, top, "time", seconds_text(time), false);
    out += ",\n";
    key_text(out, top, "name", "AllTests");
    out += "  \"testsuites\": [\n";
    std::size_t first = 0;
    while (first < cases.size()) {
        std::size_t last = first;
        // The first case always matches itself, so last moves at least one step and the outer loop
        // ends.
        while (last < cases.size() && cases[last].suite == cases[first].suite) {
            ++last;
        }
        const std::span<const CaseRecord> suite(cases.data() + first, last - first);
        // The suite ran from its first case's start to its last case's end.
        std::optional<WallClock::time_point> suite_start;
        WallClock::time_point suite_end{};
        for (const CaseRecord& record : suite) {
            if (!record.run) {
                continue;
            }
            const auto end =
                record.start + std::chrono::duration_cast<WallClock::duration>(record.time);
            // Cases may overlap, so the span is measured rather than the times added: one from 10
            // s to 12 s and one from 11 s to 11.5 s give 2 s. Disabled cases are passed over, as
            // their start means nothing.
            suite_start = suite_start ? std::min(*suite_start, record.start) : record.start;
            suite_end = std::max(suite_end, end);
        }
        const Counts counts = counts_of(suite);
        constexpr std::string_view indent = "      ";
        out += first == 0 ? "    {\n" : ",\n    {\n";
        key_text(out, indent, "name", suite.front().suite);
        key_number(out, indent, "tests", counts.tests);
        key_number(out, indent, "failures", counts.failures);
        key_number(out, indent, "disabled", counts.disabled);
        key_number(out, indent, "errors", 0);
        // A suite in which no case ran shows the start of the whole run and a time of "0s".
        key_text(out, indent, "timestamp", timestamp_text(suite_start.value_or(start)));
        key_text(out, indent, "time",
                 seconds_text(suite_start
                                  ? std::chrono::duration_cast<Duration>(suite_end - *suite_start)
                                  : Duration{}),
                 false);
        out += ",\n      \"testsuite\": [\n";
        for (std::size_t i = 0; i < suite.size(); ++i) {
            if (i != 0) {
                out += ",\n";
            }
            if (auto r = write_case(pieces, out, suite[i]); !r) {
                return r;
            }
            // Passes on each case as soon as it is encoded, so out never holds the markup of the
            // whole document.
            if (auto r = pieces.append(std::exchange(out, {})); !r) {
                return r;
            }
        }
        out += "\n      ]\n    }";
        first = last;
    }
    out += "\n  ]\n}\n";
    if (auto r = pieces.append(out); !r) {
        return r;
    }
    // The flush sends what the writer still holds; document_text relies on it before it takes the
    // collected text.
    return pieces.flush();
}

} // namespace test_runner::report
