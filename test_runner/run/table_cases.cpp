/*
 * Turns a row's label into printable one-line text for a case name. The label is walked from front
 * to back: each step measures one UTF-8 sequence, then copies it whole or writes an escape, so
 * malformed input is escaped and not rejected.
 */
#include "test_runner/run/table_cases.hpp"

#include <cstdio>

namespace test_runner::detail {

namespace {

// The length of the well-formed UTF-8 sequence at the front of the text, 0 when there is none.
std::size_t sequence_size(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text.front());
    // 0xC0 and 0xC1 could only begin overlong two-byte forms, so the overlong test below needs
    // sizes 3 and 4 only.
    const std::size_t size = lead < 0x80                    ? 1
                             : lead >= 0xC2 && lead <= 0xDF ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
    if (size == 0 || text.size() < size) {
        return 0;
    }
    // Keeps the lead's payload bits: 0xE2 with size 3 is masked by 0x0F, giving 2. For ASCII the
    // mask also drops a data bit, harmless because c is only range-checked.
    char32_t c = lead & (0x7F >> size);
    for (std::size_t i = 1; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (byte & 0x3F);
    }
    const bool overlong = (size == 3 && c < 0x800) || (size == 4 && c < 0x10000);
    return overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? 0 : size;
}

std::string hex_escape(const char* kind, unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "\\%s{%x}", kind, value);
    return text;
}

} // namespace

std::string escaped_label(std::string_view label) {
    std::string out;
    out.reserve(label.size());
    for (std::size_t i = 0; i < label.size();) {
        const std::size_t size = sequence_size(label.substr(i));
        if (size == 0) {
            out += hex_escape("x", static_cast<unsigned char>(label[i]));
            // Skips one byte only, so what follows is examined afresh: E2 41 becomes \x{e2}A.
            ++i;
            continue;
        }
        const auto lead = static_cast<unsigned char>(label[i]);
        const bool c1_control =
            size == 2 && lead == 0xC2 && static_cast<unsigned char>(label[i + 1]) < 0xA0;
        if (lead == '\\') {
            // Doubling keeps a literal backslash and n distinct from an escaped line feed.
            out += "\\\\";
        } else if (lead == '\n') {
            out += "\\n";
        } else if (lead == '\r') {
            out += "\\r";
        } else if (lead == '\t') {
            out += "\\t";
        } else if (lead < 0x20 || lead == 0x7F) {
            out += hex_escape("u", lead);
        } else if (c1_control) {
            out += hex_escape("u", static_cast<unsigned char>(label[i + 1]));
        } else {
            out.append(label.substr(i, size));
        }
        i += size;
    }
    return out;
}

} // namespace test_runner::detail
