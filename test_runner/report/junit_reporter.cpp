/*
 * Builds the test elements in memory while cases run and writes them once the run ends or is
 * interrupted. case_finished appends each result to document_ and notes in deferred_ where an
 * output belongs, without its text. write_rest then puts the counters in front and shifts the
 * noted positions, and write_document alternates between stretches of markup and outputs encoded
 * from the summary. Text inserted ahead of a noted position would misplace that output unless the
 * position moves too.
 */
#include "test_runner/report/junit_reporter.hpp"

#include "test_runner/report/console_writes.hpp"
#include "test_runner/report/json_encoding.hpp"
#include "test_runner/report/junit_encoding.hpp"
#include "test_runner/report/junit_failure.hpp"

#include <utility>

namespace test_runner::report {

namespace {

// Room for the testsuite opening: its fixed text and three 20-digit counters fit with margin.
constexpr std::size_t opening_room = 256;

// The most bytes the character data takes for one byte of output: a line break between two
// other characters is "]]>&#xA;<![CDATA[".
constexpr std::size_t cdata_growth = 17;

IoResult not_implemented() {
    return std::unexpected(IoError{IoErrorKind::NotFound, "not yet implemented!"});
}

// The name is written as it stands, so it must already be a valid attribute name; only the value
// is escaped.
void append_attribute_piece(std::string& doc, std::string_view name, std::string_view value) {
    doc += ' ';
    doc += name;
    doc += "=\"";
    junit::append_attribute(doc, value);
    doc += '"';
}

void append_count(std::string& doc, std::string_view name, std::uint64_t value) {
    doc += ' ';
    doc += name;
    doc += "=\"";
    json::append_unsigned(doc, value);
    doc += '"';
}

// "<testcase classname=.. name=.. time=.." without the end of the tag.
void append_testcase_opening(std::string& doc, const TestDescriptor& descriptor,
                             Duration duration) {
    const junit::CaseNames names = junit::case_names(descriptor);
    doc += "<testcase";
    append_attribute_piece(doc, "classname", names.class_name);
    append_attribute_piece(doc, "name", names.test_name);
    doc += " time=\"";
    json::append_seconds(doc, duration);
    doc += '"';
}

// ">" and the failure element of a failed result. A panic's says nothing more (its report is
// in the output); a crash and a GoogleTest check give their text as the message.
void append_failure_piece(std::string& doc, const TestOutcome& outcome, std::string_view output) {
    doc += '>';
    // The first match decides. An output that holds a failed check's report and ends with a crash
    // line is therefore reported as a crash, not as an assert.
    if (outcome.kind == TestOutcome::Kind::FailedWithMessage) {
        doc += "<failure";
        append_attribute_piece(doc, "message", outcome.message);
        doc += " type=\"assert\"/>";
    } else if (const auto crash = junit::crash_message(output)) {
        doc += "<failure";
        append_attribute_piece(doc, "message", *crash);
        append_attribute_piece(doc, "type", junit::crash_failure_type);
        doc += "/>";
    } else if (const auto start = junit::front_end_report_start(output)) {
        doc += "<failure";
        append_attribute_piece(doc, "message", junit::front_end_failure_message(output, *start));
        doc += " type=\"assert\"/>";
    } else {
        doc += "<failure type=\"assert\"/>";
    }
}

} // namespace

IoResult JunitReporter::discovery_started() { return not_implemented(); }

IoResult JunitReporter::case_discovered(const TestDescriptor&, std::string_view) {
    return not_implemented();
}

IoResult JunitReporter::discovery_finished(const ListingSummary&) { return not_implemented(); }

IoResult JunitReporter::run_started(std::uint64_t, std::optional<std::uint64_t>) {
    // No line feed follows the declaration, so the rest of the document continues on the same
    // line.
    return write_and_flush(out_, R"(<?xml version="1.0" encoding="UTF-8"?>)");
}

IoResult JunitReporter::case_started(const TestDescriptor&) { return {}; }

IoResult JunitReporter::case_timeout(const TestDescriptor&) { return {}; }

IoResult JunitReporter::case_finished(const TestDescriptor& descriptor, const TestOutcome& outcome,
                                      std::optional<Duration> exec_time, std::string_view output,
                                      const RunSummary& summary) {
    // The blank room is made with the first case, before any position is noted, because those
    // positions count from the start of the string.
    if (document_.empty()) {
        document_.assign(opening_room, ' ');
    }
    const Duration duration = exec_time.value_or(Duration::zero());
    switch (outcome.kind) {
    case TestOutcome::Kind::Ok:
        append_testcase_opening(document_, descriptor, duration);
        if (!output.empty() && summary.show_output) {
            document_ += "><system-out>";
            // The position is taken between the opening and closing tags, so the text lands inside
            // them. The index is the size of the list before this case joins it: with two passes
            // already kept, this one will be at index 2.
            deferred_.push_back({document_.size(), false, summary.successes.size(), output.size()});
            document_ += "</system-out></testcase>";
        } else {
            document_ += "/>";
        }
        break;
    case TestOutcome::Kind::Failed:
    case TestOutcome::Kind::FailedWithMessage:
        append_testcase_opening(document_, descriptor, duration);
        append_failure_piece(document_, outcome, output);
        // Unlike a pass, a failure carries its output whether or not show_output is set.
        if (!output.empty()) {
            document_ += "<system-out>";
            deferred_.push_back({document_.size(), true, summary.failures.size(), output.size()});
            document_ += "</system-out>";
        }
        document_ += "</testcase>";
        break;
    case TestOutcome::Kind::TimeLimitExceeded:
        append_testcase_opening(document_, descriptor, duration);
        // A case over its time limit gets neither its output nor a message.
        document_ += "><failure type=\"timeout\"/></testcase>";
        break;
    case TestOutcome::Kind::Ignored:
        // An ignored case has no element; write_rest gives the number of them as "skipped".
        break;
    }
    return {};
}

std::expected<bool, IoError> JunitReporter::run_finished(const RunSummary& summary) {
    // A failed write is returned as the error, so the verdict below is given only for a document
    // that was written.
    if (auto written = write_rest(summary, summary.total); !written) {
        return std::unexpected(std::move(written.error()));
    }
    return summary.failed == 0;
}

IoResult JunitReporter::run_interrupted(const RunSummary& summary, std::uint64_t) {
    // The document holds the cases that finished, so it counts those alone.
    return write_rest(summary, summary.current_test_count());
}

IoResult JunitReporter::write_rest(const RunSummary& summary, std::uint64_t tests) {
    // Taking the string leaves document_ empty, which is how case_finished knows to make the room
    // again.
    std::string document = std::exchange(document_, std::string());
    // When no case has finished there is no room yet, and the replacement below needs it.
    if (document.empty()) {
        document.assign(opening_room, ' ');
    }
    std::string opening =
        "<testsuites><testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\"";
    append_count(opening, "failures", summary.failed);
    append_count(opening, "tests", tests);
    append_count(opening, "skipped", summary.ignored);
    opening += " >";
    // The opening goes into the room left before the elements, so the document is written
    // without copying the elements once more.
    const std::size_t start = opening_room - opening.size();
    // The opening is set flush against the first element and replaces as many blanks as it has
    // bytes, so nothing behind it moves. With one-digit counters it is 104 bytes long and start is
    // 152, ending at 256 where the elements begin.
    document.replace(start, opening.size(), opening);
    document += "<system-out/><system-err/></testsuite></testsuites>\n";

    // The view passed on leaves out the unused blanks, so each position moves back by their
    // number. It cannot go below zero, since positions lie behind the room and start lies within
    // it.
    for (DeferredOutput& d : deferred_) {
        d.position -= start;
    }
    return write_document(std::string_view(document).substr(start), summary);
}

IoResult JunitReporter::write_document(std::string_view document, const RunSummary& summary) {
    // The list is emptied before the first write, so no stale positions remain even when a write
    // fails.
    const std::vector<DeferredOutput> deferred = std::exchange(deferred_, {});
    if (deferred.empty()) {
        return write_and_flush(out_, document);
    }
    PieceWriter pieces(out_, piece_size_);
    std::size_t written_up_to = 0;
    // Entries were added as the document grew, so positions ascend and the length of each stretch,
    // d.position - written_up_to, cannot wrap around.
    for (const DeferredOutput& d : deferred) {
        if (auto r = pieces.append(document.substr(written_up_to, d.position - written_up_to));
            !r) {
            return r;
        }
        written_up_to = d.position;
        // An entry that is absent or shorter than noted gives an empty text, which encodes as an
        // empty CDATA section. A longer one is cut to the noted length, which drops whatever was
        // added after the case finished.
        const std::vector<CaseOutput>& kept = d.failure ? summary.failures : summary.successes;
        const std::string_view output =
            d.index < kept.size() && kept[d.index].output.size() >= d.length
                ? std::string_view(kept[d.index].output).substr(0, d.length)
                : std::string_view();
        junit::CdataPieces cdata(output);
        // Each call encodes the next stretch and returns true once the last section is closed.
        // cdata_growth must not be less than the encoder's real worst case.
        if (auto r = pieces.filled(cdata_growth,
                                   [&cdata](std::string& out, std::size_t input_bytes) {
                                       cdata.append_next(out, input_bytes);
                                       return cdata.done();
                                   });
            !r) {
            return r;
        }
    }
    // The markup after the last output, including the closing tags, still has to go out before the
    // flush.
    if (auto r = pieces.append(document.substr(written_up_to)); !r) {
        return r;
    }
    return pieces.flush();
}

} // namespace test_runner::report
