#pragma once

#include "test_runner/records/case_properties.hpp"
#include "test_runner/records/durations.hpp"
#include "test_runner/records/io_error.hpp"
#include "test_runner/report/piece_writer.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The JUnit document of XML_OUTPUT_FILE, written for the tools that CI runs on it (test-result
// viewers, mergers of shards): every case with its time, ignored cases as <skipped>, failures
// with a message and their report as text, output as plain escaped text with its line breaks,
// and one <testsuite> per class. Unlike --format junit it is not one line and not CDATA.
namespace test_runner::report::ci_junit {

// The most bytes append_text and append_attribute write for one byte of text ("&quot;").
inline constexpr std::size_t max_text_growth = 6;

struct CaseRecord {
    enum class Result { Passed, Failed, TimedOut, Skipped };

    std::string class_name;
    std::string name;
    Result result = Result::Passed;
    Duration time{};
    // Failed and TimedOut: the first line of the report (a crash: the crash; a GoogleTest
    // front-end failure: its whole text); Skipped: the ignore message.
    std::string message;
    // Failed: the whole failure report (from its first line to the end of the output).
    // Views of what the run keeps, which must outlive the document's writing.
    std::string_view report;
    // What the case printed; shown for failures, and for passes with --show-output.
    std::string_view output;
    // Failed: "assert", or "crash" for a case that crashed.
    std::string type = "assert";
    // Recorded by the case (GoogleTest's RecordProperty): a <properties> element, as
    // GoogleTest writes it, only when there are some.
    CaseProperties properties{};
};

struct Document {
    std::string suite_name;        // the executable's name
    std::string timestamp;         // when the run started, "2026-12-20T21:56:08" (UTC)
    Duration time{};               // the whole run
    std::vector<CaseRecord> cases; // in arrival order
};

// Writes the document, declaration and final line feed included, in pieces as it is encoded.
IoResult write_document(const Document& document, PieceWriter& out);

// The whole document as one text.
std::string document_text(const Document& document);

// Appends text as XML character data: "&", "<" and ">" as entity references, a carriage
// return as "&#xD;" (a parser would otherwise drop it), line feeds and tabs as they are;
// invalid UTF-8 and characters XML 1.0 cannot carry become U+FFFD.
void append_text(std::string& out, std::string_view text);

// The same for an attribute value in double quotes: also '"', and tab, line feed and carriage
// return as character references.
void append_attribute(std::string& out, std::string_view text);

// Seconds with three decimals, the form CI tools read (Surefire's): "0.013".
std::string seconds(Duration d);

// Where a failure report begins in a case's output: at the first "thread '...' panicked at"
// line; nullopt when the output has none.
std::optional<std::size_t> report_start(std::string_view output);

// The failure's message: the first line of the panic message (the line after the first
// "panicked at" line) or, without a report, the first non-empty line of `fallback`.
std::string failure_message(std::string_view output, std::string_view fallback);

} // namespace test_runner::report::ci_junit
