/*
 * Turns each call of a listing or a run into one JSON object on a line of its own. A method opens
 * the object, adds its members through the helpers and leaves it to emit to close and send the
 * line. case_finished differs when it has output to show: it sends the line through pieces_ in
 * several parts, closes the object itself and flushes at the end. A failed write is returned to
 * the caller at once.
 */
#include "test_runner/report/json_reporter.hpp"

#include "test_runner/report/console_writes.hpp"
#include "test_runner/report/json_encoding.hpp"

namespace test_runner::report {

namespace {

// Adds the quotes that append_escaped leaves out, so the text becomes a complete JSON string.
void append_text(std::string& line, std::string_view text) {
    line += '"';
    json::append_escaped(line, text);
    line += '"';
}

// Begins with the separator, so the object must already have a member. The key is copied without
// escaping and has to be a plain literal.
void append_field(std::string& line, std::string_view key, std::uint64_t value) {
    line += ", \"";
    line += key;
    line += "\": ";
    json::append_unsigned(line, value);
}

void append_time_part(std::string& line, std::optional<Duration> exec_time) {
    // Without a time the key is left out altogether, so a reader can tell "not measured" from
    // zero.
    if (exec_time) {
        line += ", \"exec_time\": ";
        json::append_seconds(line, *exec_time);
    }
}

std::string_view result_word(TestOutcome::Kind kind) {
    switch (kind) {
    case TestOutcome::Kind::Ok:
        return "ok";
    case TestOutcome::Kind::Ignored:
        return "ignored";
    case TestOutcome::Kind::Failed:
    case TestOutcome::Kind::FailedWithMessage:
    case TestOutcome::Kind::TimeLimitExceeded:
        // The three kinds of failure share one word; case_finished tells them apart by adding a
        // message or a reason.
        break;
    }
    return "failed";
}

// A started or timeout line: only the event word and the name vary.
std::string named_event(std::string_view event, std::string_view name) {
    std::string line = "{ \"type\": \"test\", \"event\": \"";
    line += event;
    line += "\", \"name\": ";
    append_text(line, name);
    // The object is left open, as emit adds the closing brace.
    return line;
}

} // namespace

IoResult JsonReporter::emit(std::string& line) {
    // Closes the object, so the line must come without its brace and without a trailing comma. The
    // line break ends the record.
    line += " }\n";
    return write_and_flush(out_, line);
}

IoResult JsonReporter::discovery_started() {
    std::string line = R"({ "type": "suite", "event": "discovery")";
    return emit(line);
}

IoResult JsonReporter::case_discovered(const TestDescriptor& descriptor, std::string_view kind) {
    std::string line = "{ \"type\": ";
    append_text(line, kind);
    line += ", \"event\": \"discovered\", \"name\": ";
    append_text(line, descriptor.name);
    line += descriptor.ignore ? ", \"ignore\": true" : ", \"ignore\": false";
    line += ", \"ignore_message\": ";
    // The key is present for every case, with an empty string when there is no message;
    // case_finished leaves its message out instead.
    append_text(line, descriptor.ignore_message.value_or(std::string_view{}));
    line += ", \"source_path\": ";
    append_text(line, descriptor.source_path);
    append_field(line, "start_line", descriptor.start_line);
    append_field(line, "start_col", descriptor.start_col);
    append_field(line, "end_line", descriptor.end_line);
    append_field(line, "end_col", descriptor.end_col);
    return emit(line);
}

IoResult JsonReporter::discovery_finished(const ListingSummary& summary) {
    std::string line = R"({ "type": "suite", "event": "completed")";
    append_field(line, "tests", summary.tests);
    append_field(line, "benchmarks", summary.benchmarks);
    // The total is tests plus benchmarks; the ignored count is given beside it and not added: 5
    // tests and 2 benchmarks give 7, however many are ignored.
    append_field(line, "total", summary.tests + summary.benchmarks);
    append_field(line, "ignored", summary.ignored);
    return emit(line);
}

IoResult JsonReporter::run_started(std::uint64_t test_count,
                                   std::optional<std::uint64_t> shuffle_seed) {
    std::string line = R"({ "type": "suite", "event": "started")";
    append_field(line, "test_count", test_count);
    // The seed appears only when the caller passes one.
    if (shuffle_seed) {
        append_field(line, "shuffle_seed", *shuffle_seed);
    }
    return emit(line);
}

IoResult JsonReporter::case_started(const TestDescriptor& descriptor) {
    std::string line = named_event("started", descriptor.name);
    return emit(line);
}

IoResult JsonReporter::case_timeout(const TestDescriptor& descriptor) {
    std::string line = named_event("timeout", descriptor.name);
    return emit(line);
}

IoResult JsonReporter::case_finished(const TestDescriptor& descriptor, const TestOutcome& outcome,
                                     std::optional<Duration> exec_time, std::string_view output,
                                     const RunSummary& summary) {
    // A passing case shows its output only if the summary asks for it; any other outcome shows it
    // whenever there is some.
    const bool with_output =
        !output.empty() && (outcome.kind != TestOutcome::Kind::Ok || summary.show_output);
    std::string line = "{ \"type\": \"test\", \"name\": ";
    append_text(line, descriptor.name);
    line += ", \"event\": \"";
    line += result_word(outcome.kind);
    line += '"';
    append_time_part(line, exec_time);
    if (with_output) {
        // The output is encoded into pieces that go out as they fill, never whole.
        line += ", \"stdout\": \"";
        // The opening part must go through the same writer as the output, ahead of it, so that the
        // parts arrive in order.
        if (auto r = pieces_.append(line); !r) {
            return r;
        }
        if (auto r = pieces_.encoded(output, json::max_escape_growth, json::append_escaped); !r) {
            return r;
        }
        // Starts the rest of the line with the quote that closes the stdout string; whatever is
        // added below follows it.
        line.assign(1, '"');
    }
    if (outcome.kind == TestOutcome::Kind::FailedWithMessage) {
        line += ", \"message\": ";
        append_text(line, outcome.message);
    } else if (outcome.kind == TestOutcome::Kind::TimeLimitExceeded) {
        line += R"(, "reason": "time limit exceeded")";
    } else if (outcome.kind == TestOutcome::Kind::Ignored && descriptor.ignore_message) {
        line += ", \"message\": ";
        append_text(line, *descriptor.ignore_message);
    }
    // Without output nothing has gone to pieces_, so the complete line takes the usual way.
    if (!with_output) {
        return emit(line);
    }
    line += " }\n";
    if (auto r = pieces_.append(line); !r) {
        return r;
    }
    // Sends what the writer still holds, so the event is out before the next one starts.
    return pieces_.flush();
}

std::expected<bool, IoError> JsonReporter::run_finished(const RunSummary& summary) {
    // Only the failed count decides, so a run in which every case was ignored or filtered out
    // still reports "ok".
    const bool success = summary.failed == 0;
    std::string line = "{ \"type\": \"suite\", \"event\": \"";
    // Both words bring the quote that closes the event string opened above.
    line += success ? "ok\"" : "failed\"";
    append_field(line, "passed", summary.passed);
    append_field(line, "failed", summary.failed);
    append_field(line, "ignored", summary.ignored);
    append_field(line, "measured", summary.measured);
    append_field(line, "filtered_out", summary.filtered_out);
    append_time_part(line, summary.exec_time);
    if (auto emitted = emit(line); !emitted) {
        return std::unexpected(std::move(emitted.error()));
    }
    // A line that was written yields the run's verdict; the error branch is for failed writes, not
    // for failed tests.
    return success;
}

IoResult JsonReporter::run_interrupted(const RunSummary& summary, std::uint64_t unfinished) {
    std::string line = R"({ "type": "suite", "event": "interrupted")";
    append_field(line, "passed", summary.passed);
    append_field(line, "failed", summary.failed);
    append_field(line, "ignored", summary.ignored);
    append_field(line, "measured", summary.measured);
    append_field(line, "filtered_out", summary.filtered_out);
    // Tells how many cases have no result, which the other counts do not show.
    append_field(line, "unfinished", unfinished);
    append_time_part(line, summary.exec_time);
    return emit(line);
}

} // namespace test_runner::report
