/*
 * Collects the results of a run and writes them as one JUnit document when the run finishes or is
 * interrupted. case_started notes the launch time, and case_finished turns the outcome into a
 * record and notes where the summary will keep its output. write_document then resolves those
 * notes into views of the summary and writes the document. run_started has to come first, as it
 * sets the timestamp and the start that the total time may be measured from.
 */
#include "test_runner/report/ci_junit_reporter.hpp"

#include "test_runner/report/console_writes.hpp"
#include "test_runner/report/junit_encoding.hpp"
#include "test_runner/report/junit_failure.hpp"

#include <algorithm>
#include <ctime>

namespace test_runner::report {

namespace {

using ci_junit::CaseRecord;

// Picks the suite of a case: a doctest or a name with "::" keeps the class that case_names gives,
// while a plain "reads_empty" goes to the executable's suite.
std::string class_name_of(const TestDescriptor& descriptor, const std::string& suite_name) {
    const junit::CaseNames names = junit::case_names(descriptor);
    // The kind words of --format junit ("integration", "crate", "unknown") name no group: such
    // cases belong to the executable's suite.
    if (descriptor.case_kind != CaseKind::Doctest &&
        descriptor.name.find("::") == std::string_view::npos) {
        return suite_name;
    }
    return std::string(names.class_name);
}

} // namespace

// `out` is kept by reference and must outlive the reporter. The clock and the timestamp are called
// during the run, so substitutes can make the document repeatable.
CiJunitReporter::CiJunitReporter(TerminalOutput& out, std::string suite_name,
                                 std::function<Clock::time_point()> now,
                                 std::function<std::string()> timestamp, std::size_t piece_size)
    : out_(out), now_(std::move(now)), timestamp_(std::move(timestamp)), piece_size_(piece_size) {
    document_.suite_name = std::move(suite_name);
}

std::string CiJunitReporter::utc_timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
#ifdef _WIN32
    // The two platform functions take their arguments in opposite order.
    gmtime_s(&parts, &now);
#else
    gmtime_r(&now, &parts);
#endif
    // The format yields 19 characters for a four-digit year, which fits with the terminator.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    return text;
}

IoResult CiJunitReporter::run_started(std::uint64_t, std::optional<std::uint64_t>) {
    start_ = now_();
    document_.timestamp = timestamp_();
    return {};
}

IoResult CiJunitReporter::case_started(const TestDescriptor& descriptor) {
    started_.insert_or_assign(std::string(descriptor.name), now_());
    return {};
}

IoResult CiJunitReporter::case_finished(const TestDescriptor& descriptor,
                                        const TestOutcome& outcome,
                                        std::optional<Duration> exec_time, std::string_view output,
                                        const RunSummary& summary) {
    CaseRecord record;
    record.class_name = class_name_of(descriptor, document_.suite_name);
    record.name = std::string(junit::case_names(descriptor).test_name);
    // A measured time wins over the clock. A case with neither a measured time nor a recorded
    // start keeps a time of zero.
    if (exec_time) {
        record.time = *exec_time;
    } else if (const auto found = started_.find(descriptor.name); found != started_.end()) {
        record.time = std::chrono::duration_cast<Duration>(now_() - found->second);
    }
    // Done even when the time was measured, so that started_ holds just the cases still running.
    if (const auto found = started_.find(descriptor.name); found != started_.end()) {
        started_.erase(found);
    }
    record.properties = outcome.properties;
    switch (outcome.kind) {
    case TestOutcome::Kind::Ok:
        record.result = CaseRecord::Result::Passed;
        if (summary.show_output && !output.empty()) {
            // The two sizes are the indexes that this record and its output are about to get,
            // since both are added after this point. With two passes already in the summary, the
            // output will be number 2.
            kept_.push_back({document_.cases.size(), false, summary.successes.size(), output.size(),
                             std::string_view::npos});
        }
        break;
    case TestOutcome::Kind::Failed:
    case TestOutcome::Kind::FailedWithMessage: {
        record.result = CaseRecord::Result::Failed;
        const auto panic_start = ci_junit::report_start(output);
        // Both are offsets into the output. A front-end report takes precedence over a panic, and
        // without either the report starts at 0 and covers the whole output.
        const auto front_end_start = junit::front_end_report_start(output);
        // The report runs to the end of what the run keeps, which for a failure with a note
        // is the output and the note: the console shows the note, so the report carries it.
        kept_.push_back({document_.cases.size(), true, summary.failures.size(), output.size(),
                         front_end_start.value_or(panic_start.value_or(0))});
        // This view serves the message only; the record's own report is set from the summary when
        // the document is written.
        const std::string_view report = output.substr(kept_.back().report_start);
        // A should-panic or returned failure is explained by its note, a crash by the crash,
        // a GoogleTest check by its whole text and a panic by its report.
        if (outcome.kind == TestOutcome::Kind::FailedWithMessage) {
            // The empty output rules out a panic report, so the result is the first non-empty line
            // of the note.
            record.message = ci_junit::failure_message({}, outcome.message);
        } else if (auto crash = junit::crash_message(output)) {
            record.message = std::move(*crash);
            record.type = junit::crash_failure_type;
        } else if (front_end_start) {
            record.message = junit::front_end_failure_message(output, *front_end_start);
        } else {
            record.message = ci_junit::failure_message(output, report);
        }
        break;
    }
    case TestOutcome::Kind::TimeLimitExceeded:
        record.result = CaseRecord::Result::TimedOut;
        record.message = "time limit exceeded";
        break;
    case TestOutcome::Kind::Ignored:
        record.result = CaseRecord::Result::Skipped;
        record.message = std::string(descriptor.ignore_message.value_or(""));
        // An ignored case shows no time, even if one was worked out above.
        record.time = Duration{};
        break;
    }
    // Must come after the kept_ entries, which use the size before this push as the record's
    // index.
    document_.cases.push_back(std::move(record));
    return {};
}

std::expected<bool, IoError> CiJunitReporter::run_finished(const RunSummary& summary) {
    // A write error takes the place of the verdict; a document that was written with failures in
    // it still returns false.
    if (auto written = write_document(summary); !written) {
        return std::unexpected(std::move(written.error()));
    }
    return summary.failed == 0;
}

IoResult CiJunitReporter::run_interrupted(const RunSummary& summary, std::uint64_t) {
    // The cases still running have no result to record: the document holds the finished ones.
    return write_document(summary);
}

IoResult CiJunitReporter::write_document(const RunSummary& summary) {
    document_.time =
        summary.exec_time.value_or(std::chrono::duration_cast<Duration>(now_() - start_));
    // kept_ is emptied along with the cases below, because its entries index into them.
    for (const KeptOutput& k : std::exchange(kept_, {})) {
        const std::vector<CaseOutput>& kept = k.failure ? summary.failures : summary.successes;
        // If the summary lacks the entry or holds less text than the case printed, the record is
        // written without output or report.
        const std::string_view text =
            k.index < kept.size() && kept[k.index].output.size() >= k.length
                ? std::string_view(kept[k.index].output)
                : std::string_view();
        CaseRecord& record = document_.cases[k.record];
        // The length cuts off a note, while the report runs on through it: with 100 bytes of
        // output, a 20-byte note and a report start of 40, the output is bytes 0 to 99 and the
        // report 40 to 119.
        record.output = text.substr(0, std::min(text.size(), k.length));
        if (k.report_start != std::string_view::npos) {
            record.report = text.substr(std::min(text.size(), k.report_start));
        }
    }
    PieceWriter pieces(out_, piece_size_);
    auto written = ci_junit::write_document(document_, pieces);
    // The records hold views of the summary, which may not outlive this call, so they go even when
    // the write failed.
    document_.cases.clear();
    return written;
}

// Both separators count on every platform, and the suffix matches in any case: "C:\bin\Suite.EXE"
// gives "Suite".
std::string suite_name_of(std::string_view program) {
    const std::size_t slash = program.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? program : program.substr(slash + 1);
    // A file named just ".exe" keeps its name, as removing the suffix would leave nothing.
    if (name.size() > 4) {
        std::string lower(name.substr(name.size() - 4));
        for (char& c : lower) {
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        if (lower == ".exe") {
            name.remove_suffix(4);
        }
    }
    // A path that ends in a separator has no file name and gives "test".
    return name.empty() ? std::string("test") : std::string(name);
}

} // namespace test_runner::report
