#include "test_runner/report/junit_reporter.hpp"

#include "test_runner/report/json_encoding.hpp"
#include "test_runner/report/junit_encoding.hpp"

#include <utility>

namespace test_runner::report {

namespace {

IoResult not_implemented() {
    return std::unexpected(IoError{IoErrorKind::NotFound, "not yet implemented!"});
}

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

void append_system_out(std::string& doc, std::string_view output) {
    doc += "<system-out>";
    junit::append_cdata(doc, output);
    doc += "</system-out>";
}

void append_failure(std::string& doc, const TestOutcome& outcome, std::string_view output) {
    doc += '>';
    if (outcome.kind == TestOutcome::Kind::FailedWithMessage) {
        doc += "<failure";
        append_attribute_piece(doc, "message", outcome.message);
        doc += " type=\"assert\"/>";
    } else {
        doc += "<failure type=\"assert\"/>";
    }
    if (!output.empty()) {
        append_system_out(doc, output);
    }
    doc += "</testcase>";
}

} // namespace

IoResult JunitReporter::write_and_flush(std::string_view text) {
    if (auto written = out_.write(text); !written) {
        return written;
    }
    return out_.flush();
}

IoResult JunitReporter::discovery_started() { return not_implemented(); }

IoResult JunitReporter::case_discovered(const TestDescriptor&, std::string_view) {
    return not_implemented();
}

IoResult JunitReporter::discovery_finished(const ListingSummary&) { return not_implemented(); }

IoResult JunitReporter::run_started(std::uint64_t, std::optional<std::uint64_t>) {
    return write_and_flush(R"(<?xml version="1.0" encoding="UTF-8"?>)");
}

IoResult JunitReporter::case_started(const TestDescriptor&) { return {}; }

IoResult JunitReporter::case_timeout(const TestDescriptor&) { return {}; }

IoResult JunitReporter::case_finished(const TestDescriptor& descriptor, const TestOutcome& outcome,
                                      std::optional<Duration> exec_time, std::string_view output,
                                      const RunSummary&) {
    results_.push_back(StoredResult{descriptor, outcome, exec_time.value_or(Duration::zero()),
                                    std::string(output)});
    return {};
}

std::expected<bool, IoError> JunitReporter::run_finished(const RunSummary& summary) {
    const std::vector<StoredResult> results = std::exchange(results_, {});

    std::size_t expected_size = 512;
    for (const StoredResult& result : results) {
        expected_size += 256 + result.descriptor.name.size() + result.output.size();
    }
    std::string doc;
    doc.reserve(expected_size);

    doc += "<testsuites><testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\"";
    append_count(doc, "failures", summary.failed);
    append_count(doc, "tests", summary.total);
    append_count(doc, "skipped", summary.ignored);
    doc += " >";
    for (const StoredResult& result : results) {
        switch (result.outcome.kind) {
        case TestOutcome::Kind::Ok:
            append_testcase_opening(doc, result.descriptor, result.duration);
            if (!result.output.empty() && summary.show_output) {
                doc += '>';
                append_system_out(doc, result.output);
                doc += "</testcase>";
            } else {
                doc += "/>";
            }
            break;
        case TestOutcome::Kind::Failed:
        case TestOutcome::Kind::FailedWithMessage:
            append_testcase_opening(doc, result.descriptor, result.duration);
            append_failure(doc, result.outcome, result.output);
            break;
        case TestOutcome::Kind::TimeLimitExceeded:
            append_testcase_opening(doc, result.descriptor, result.duration);
            doc += "><failure type=\"timeout\"/></testcase>";
            break;
        case TestOutcome::Kind::Ignored:
            break;
        }
    }
    doc += "<system-out/><system-err/></testsuite></testsuites>\n";

    if (auto written = write_and_flush(doc); !written) {
        return std::unexpected(std::move(written.error()));
    }
    return summary.failed == 0;
}

} // namespace test_runner::report
