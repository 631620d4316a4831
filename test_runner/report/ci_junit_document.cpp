/*
 * Turns a Document into JUnit XML and hands it to a PieceWriter. write_document groups the cases
 * by class and lays out the suites, and write_case adds each case's markup to a string, `out`,
 * that the two share. The long texts bypass `out` and go to the writer in encoded pieces, so the
 * markup waiting in `out` must be appended before them, or the document comes out in the wrong
 * order. report_start and failure_message work on a case's raw output instead, to find the panic
 * report and the line that sums it up.
 */
#include "test_runner/report/ci_junit_document.hpp"

#include "test_runner/records/utf8.hpp"
#include "test_runner/report/text_output.hpp"

#include <charconv>
#include <map>
#include <utility>

namespace test_runner::report::ci_junit {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// XML 1.0 carries tab, line feed, carriage return and U+0020 on, apart from U+FFFE and U+FFFF
// (surrogates never survive the lossy decoding).
bool is_xml_character(std::string_view sequence) {
    // The sequence must not be empty. The cast matters where char is signed: a lead byte such as
    // 0xE2 would be negative there and pass for a control character.
    const auto b0 = static_cast<unsigned char>(sequence[0]);
    if (b0 < 0x20) {
        return b0 == '\t' || b0 == '\n' || b0 == '\r';
    }
    return sequence != "\xEF\xBF\xBE" && sequence != "\xEF\xBF\xBF";
}

// Walks the text one UTF-8 sequence at a time and escapes what needs it; the flag picks the
// stricter rules of a quoted attribute value.
template <bool attribute> void append_encoded(std::string& out, std::string_view raw) {
    const std::string decoded = decode_utf8_lossy(raw);
    // A view: a substring copy of the rest at every character would make this quadratic.
    const std::string_view text(decoded);
    for (std::size_t i = 0; i < text.size();) {
        // After the lossy decoding each sequence is well formed, so the length is 1 to 4; the
        // lower bound of 1 guarantees that the loop advances.
        const std::size_t length = std::max<std::size_t>(utf8_sequence_length(text.substr(i)), 1);
        const std::string_view sequence = text.substr(i, length);
        i += length;
        if (!is_xml_character(sequence)) {
            // A control byte grows to three bytes here, which stays within max_text_growth.
            out += replacement;
            continue;
        }
        // The first byte is enough to decide: the cases are ASCII, and a multi-byte sequence
        // starts at 0xC2 or above, so it always reaches the default.
        switch (sequence[0]) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\r':
            out += "&#xD;";
            break;
        case '"':
            out += attribute ? "&quot;" : "\"";
            break;
        // A parser turns a literal line feed or tab in an attribute value into a space; only a
        // character reference keeps it.
        case '\n':
            out += attribute ? "&#xA;" : "\n";
            break;
        case '\t':
            out += attribute ? "&#x9;" : "\t";
            break;
        default:
            out += sequence;
        }
    }
}

struct Counts {
    std::size_t tests = 0;
    std::size_t failures = 0;
    std::size_t skipped = 0;
    Duration time{};
};

// A time-out counts as a failure, so one pass, one panic, one time-out and one skipped case give
// tests 4, failures 2, skipped 1. The time is the sum over the cases.
Counts counts_of(const std::vector<const CaseRecord*>& cases) {
    Counts counts;
    for (const CaseRecord* c : cases) {
        ++counts.tests;
        counts.failures +=
            c->result == CaseRecord::Result::Failed || c->result == CaseRecord::Result::TimedOut
                ? 1
                : 0;
        counts.skipped += c->result == CaseRecord::Result::Skipped ? 1 : 0;
        counts.time += c->time;
    }
    return counts;
}

// The time is passed apart from the counts because the root element shows the run's duration and a
// suite the sum of its cases. Errors stay at 0, as crashes are recorded as failures.
void append_counts(std::string& out, const Counts& counts, Duration time) {
    out += " tests=\"" + std::to_string(counts.tests) + "\" failures=\"" +
           std::to_string(counts.failures) + "\" errors=\"0\" skipped=\"" +
           std::to_string(counts.skipped) + "\" time=\"" + seconds(time) + "\"";
}

// The markup of a case in out, its report and output encoded in pieces: they are as large as
// what the case printed.
IoResult write_case(PieceWriter& pieces, std::string& out, const CaseRecord& c) {
    out += "    <testcase name=\"";
    append_attribute(out, c.name);
    out += "\" classname=\"";
    append_attribute(out, c.class_name);
    out += "\" time=\"" + seconds(c.time) + "\"";
    const bool has_output = !c.output.empty() && c.result != CaseRecord::Result::Skipped;
    // With nothing to nest, the element closes itself. The markup stays in `out`, and the caller
    // appends it.
    if (c.result == CaseRecord::Result::Passed && !has_output && c.properties.empty()) {
        out += "/>\n";
        return {};
    }
    out += ">\n";
    switch (c.result) {
    case CaseRecord::Result::Passed:
        break;
    case CaseRecord::Result::Failed:
        out += "      <failure message=\"";
        append_attribute(out, c.message);
        out += "\" type=\"";
        append_attribute(out, c.type);
        out += "\">";
        // The exchange passes the pending markup on and leaves `out` empty, so the closing tag
        // added after the report is not preceded by the same markup again.
        if (auto r = pieces.append(std::exchange(out, {})); !r) {
            return r;
        }
        if (auto r = pieces.encoded(c.report, max_text_growth, append_text); !r) {
            return r;
        }
        out += "</failure>\n";
        break;
    case CaseRecord::Result::TimedOut:
        out += "      <failure message=\"";
        append_attribute(out, c.message);
        out += "\" type=\"timeout\"/>\n";
        break;
    case CaseRecord::Result::Skipped:
        out += "      <skipped message=\"";
        append_attribute(out, c.message);
        out += "\"/>\n";
        break;
    }
    if (!c.properties.empty()) {
        out += "      <properties>\n";
        for (const auto& [key, value] : c.properties) {
            out += "        <property name=\"";
            append_attribute(out, key);
            out += "\" value=\"";
            append_attribute(out, value);
            out += "\"/>\n";
        }
        out += "      </properties>\n";
    }
    if (has_output) {
        out += "      <system-out>";
        if (auto r = pieces.append(std::exchange(out, {})); !r) {
            return r;
        }
        if (auto r = pieces.encoded(c.output, max_text_growth, append_text); !r) {
            return r;
        }
        out += "</system-out>\n";
    }
    out += "    </testcase>\n";
    return {};
}

// The line starting at `at`, without its line feed; the last line runs to the end of the text.
// `at` must not exceed text.size(), or substr throws.
std::string_view line_at(std::string_view text, std::size_t at) {
    const std::size_t end = text.find('\n', at);
    return text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
}

} // namespace

void append_text(std::string& out, std::string_view text) { append_encoded<false>(out, text); }

void append_attribute(std::string& out, std::string_view text) { append_encoded<true>(out, text); }

// Adding 1000 to the remainder keeps its leading zeros: 13 ms gives "0." and "1013", whose first
// digit is dropped, hence "0.013". Fractions of a millisecond are cut off, not rounded.
std::string seconds(Duration d) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    std::string text = std::to_string(ms / 1000) + ".";
    const std::string fraction = std::to_string(1000 + ms % 1000);
    return text + fraction.substr(1);
}

std::optional<std::size_t> report_start(std::string_view output) {
    for (std::size_t at = 0; at < output.size();) {
        const std::string_view line = line_at(output, at);
        if (line.starts_with("thread '") && line.contains(" panicked at ")) {
            return at;
        }
        // Steps over the line feed too. After a last line without one, `at` ends up one past the
        // size, which ends the loop.
        at += line.size() + 1;
    }
    return std::nullopt;
}

std::string failure_message(std::string_view output, std::string_view fallback) {
    if (const auto start = report_start(output)) {
        const std::size_t next = output.find('\n', *start);
        // A panic line with nothing after it has no message to give, so the fallback is searched
        // instead. An empty line after it does count, and gives an empty message.
        if (next != std::string_view::npos && next + 1 < output.size()) {
            return std::string(line_at(output, next + 1));
        }
    }
    for (std::size_t at = 0; at < fallback.size();) {
        const std::string_view line = line_at(fallback, at);
        if (!line.empty()) {
            return std::string(line);
        }
        at += line.size() + 1;
    }
    return {};
}

IoResult write_document(const Document& document, PieceWriter& pieces) {
    // One suite per class, in the order the classes first finish a case.
    std::vector<std::string_view> classes;
    // The keys are views of the records' class names and the values point at the records, so
    // document.cases must not change while this runs.
    std::map<std::string_view, std::vector<const CaseRecord*>> by_class;
    std::vector<const CaseRecord*> all;
    for (const CaseRecord& c : document.cases) {
        auto [found, added] = by_class.try_emplace(c.class_name);
        // The map sorts by name, so the order of first appearance is kept apart: cases of classes
        // b, a, b give suite b with two cases, then suite a with one.
        if (added) {
            classes.push_back(c.class_name);
        }
        found->second.push_back(&c);
        all.push_back(&c);
    }
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"";
    append_attribute(out, document.suite_name);
    out += "\"";
    append_counts(out, counts_of(all), document.time);
    out += ">\n";
    for (std::size_t i = 0; i < classes.size(); ++i) {
        const auto& cases = by_class[classes[i]];
        const Counts counts = counts_of(cases);
        out += "  <testsuite name=\"";
        append_attribute(out, classes[i]);
        out += "\"";
        append_counts(out, counts, counts.time);
        // The timestamp goes in unescaped, so it must hold no character that XML reserves.
        out += " id=\"" + std::to_string(i) + "\" timestamp=\"" + document.timestamp + "\">\n";
        for (const CaseRecord* c : cases) {
            if (auto r = write_case(pieces, out, *c); !r) {
                return r;
            }
            // Handing over after each case keeps `out` from growing with the number of cases. The
            // suite's opening tag leaves with its first case, its closing tag with whatever is
            // appended next.
            if (auto r = pieces.append(std::exchange(out, {})); !r) {
                return r;
            }
        }
        out += "  </testsuite>\n";
    }
    out += "</testsuites>\n";
    if (auto r = pieces.append(out); !r) {
        return r;
    }
    return pieces.flush();
}

std::string document_text(const Document& document) {
    TextOutput text;
    PieceWriter pieces(text);
    (void)write_document(document, pieces); // writes to memory, which does not fail
    // The text is a member of a local, which a plain return would copy.
    return std::move(text.text);
}

} // namespace test_runner::report::ci_junit
