#pragma once

#include "test_runner/records/test_descriptor.hpp"

#include <string>
#include <string_view>

// Text encodings of the JUnit XML document. Everything they write keeps the document on one
// line and well-formed: text is first decoded as UTF-8 (invalid sequences become U+FFFD), and
// characters that XML 1.0 cannot carry at all (control characters other than tab, line feed
// and carriage return, and U+FFFE, U+FFFF) become U+FFFD as well.
namespace test_runner::report::junit {

// Appends captured output as character data: CDATA sections wrapped around the text, where
// "]]>" is split as "]]]]><![CDATA[>", "<?" as "<]]><![CDATA[?", and each line feed and each
// carriage return is carried as the reference "&#xA;" or "&#xD;" between two sections (inside
// CDATA, a parser would normalise a carriage return away). The empty section between two
// consecutive line breaks is left out; the empty sections at either end stay.
// The text that an XML parser reads back is exactly the decoded output. Linear in its size.
void append_cdata(std::string& out, std::string_view output);

// The same character data in pieces, for output too large to encode whole beside itself: the
// pieces appended one after another are exactly what append_cdata appends.
class CdataPieces {
public:
    // The output must outlive the pieces.
    explicit CdataPieces(std::string_view output) : text_(output) {}

    // Appends the encoding of about input_bytes more bytes of the output (at least one
    // character); the first call also opens the first section, the last closes the last one.
    void append_next(std::string& out, std::size_t input_bytes);
    bool done() const { return finished_; }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    bool started_ = false;
    bool finished_ = false;
};

// Appends text as the value of a double-quoted attribute (no quotes): "&", "<", ">" and '"'
// become entity references, tab, line feed and carriage return character references.
void append_attribute(std::string& out, std::string_view text);

// The class and test names under which a case appears in the document.
struct CaseNames {
    std::string_view class_name;
    std::string_view test_name;
};

// Integration: "integration" and the name. Unit: the name split at every "::", the parts
// before the last joined again with "::" (or "crate" when there is no "::"), and the last part.
// Doctest: the parts before and after the first " - ", white space trimmed (without " - ",
// "doctest" and the trimmed name). Unknown: "unknown" and the name. Views into the descriptor's
// name or into static text.
CaseNames case_names(const TestDescriptor& descriptor);

} // namespace test_runner::report::junit
