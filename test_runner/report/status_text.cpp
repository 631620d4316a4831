/*
 * Turns the figures of a run into one line of text that fits a given number of terminal columns.
 * Text is walked one code point at a time by a strict UTF-8 decoder, and both the measuring and
 * the cutting rest on it, so they agree on where a character ends and how wide it is. The counts
 * and the elapsed time come first, then running cases while they fit, then a count of those left
 * out. Case names are made printable before they are measured.
 */
#include "test_runner/report/status_text.hpp"

#include "crates/text/src/unicode/display_width.hpp"

#include <cstdio>
#include <optional>

namespace test_runner::report {

namespace {

// The code point at the front of the text and its length in bytes; nothing for bytes that are
// not UTF-8 (one of them is passed over).
struct Decoded {
    std::optional<char32_t> code_point;
    std::size_t size = 1;
};

// The text must not be empty, since its first byte is read unchecked. A failed decode returns the
// default size of 1, so callers that advance by the size always move on and try again at the next
// byte.
Decoded decode_front(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text.front());
    if (lead < 0x80) {
        return {lead, 1};
    }
    // Continuation bytes cannot lead, and 0xC0 and 0xC1 could only begin overlong two-byte forms.
    // Leaving them out here is why the overlong test below needs to look at sizes 3 and 4 only.
    const std::size_t size = lead >= 0xC2 && lead <= 0xDF   ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
    if (size == 0 || text.size() < size) {
        return {};
    }
    // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. For E2 80 A6 this starts at 0x2, and the loop makes it 0x80 and then 0x2026.
    char32_t c = lead & (0x7F >> size);
    for (std::size_t i = 1; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80) {
            return {};
        }
        c = (c << 6) | (byte & 0x3F);
    }
    const bool overlong = (size == 3 && c < 0x800) || (size == 4 && c < 0x10000);
    if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return {};
    }
    return {c, size};
}

unsigned columns_of(const Decoded& decoded) {
    return decoded.code_point ? ::text::unicode::display_width(*decoded.code_point) : 1;
}

// The longest prefix of whole code points that takes at most `columns` columns.
std::string_view fitting_prefix(std::string_view text, unsigned columns) {
    unsigned used = 0;
    for (std::size_t i = 0; i < text.size();) {
        const Decoded decoded = decode_front(text.substr(i));
        const unsigned width = columns_of(decoded);
        // A code point of width zero still passes when the columns are used up, so a combining
        // mark stays with the character before it.
        if (used + width > columns) {
            return text.substr(0, i);
        }
        used += width;
        i += decoded.size;
    }
    return text;
}

// A name as the line shows it: what the terminal would act on or could not show (control
// characters, bytes that are not UTF-8) is a question mark.
std::string shown_name(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        const Decoded decoded = decode_front(name.substr(i));
        // Besides the controls below 0x20 this catches DEL and the range 0x80 to 0x9F, which
        // arrives as valid two-byte UTF-8 and so is not stopped by the decoder.
        const bool control =
            decoded.code_point && (*decoded.code_point < 0x20 ||
                                   (*decoded.code_point >= 0x7F && *decoded.code_point < 0xA0));
        if (!decoded.code_point || control) {
            out += '?';
        } else {
            out += name.substr(i, decoded.size);
        }
        i += decoded.size;
    }
    return out;
}

} // namespace

unsigned text_columns(std::string_view text) {
    unsigned columns = 0;
    for (std::size_t i = 0; i < text.size();) {
        const Decoded decoded = decode_front(text.substr(i));
        columns += columns_of(decoded);
        i += decoded.size;
    }
    return columns;
}

// Tenths are cut, not rounded, so 59.99s shows as "59.9s" and never as "60.0s". From 600 tenths on
// the tenths are dropped, and minutes are not carried into hours.
std::string status_time(Duration d) {
    const auto tenths = std::chrono::duration_cast<std::chrono::duration<long long, std::deci>>(d);
    char text[32];
    if (tenths.count() < 600) {
        std::snprintf(text, sizeof text, "%lld.%llds", tenths.count() / 10, tenths.count() % 10);
    } else {
        const long long seconds = tenths.count() / 10;
        std::snprintf(text, sizeof text, "%lldm%02llds", seconds / 60, seconds % 60);
    }
    return text;
}

std::string status_text(const StatusFigures& figures, unsigned width) {
    std::string line = std::to_string(figures.done) + "/" + std::to_string(figures.total) +
                       " done, " + std::to_string(figures.failed) + " failed, " +
                       status_time(figures.elapsed);
    // With no column left after the figures there is no room for cases, so the line ends here, cut
    // if it is too long.
    if (text_columns(line) >= width) {
        return std::string(fitting_prefix(line, width));
    }
    unsigned used = text_columns(line);
    std::size_t shown = 0;
    for (const RunningCase& running : figures.running) {
        const std::string part = (shown == 0 ? "; running: " : ", ") + shown_name(running.name) +
                                 " " + status_time(running.running_for);
        const unsigned columns = text_columns(part);
        // The first case that does not fit ends the list, even if a shorter one follows, so the
        // cases shown are the ones at the front of the given order.
        if (used + columns > width) {
            break;
        }
        line += part;
        used += columns;
        ++shown;
    }
    // No room is kept back for this count. With the header's example and its two cases, the
    // figures take 26 columns and "slow" brings them to 47; "parse" would need 59. At width 51 the
    // line ends in ", +1", while at width 50 that count is dropped as well.
    if (shown < figures.running.size()) {
        const std::string more =
            (shown == 0 ? "; running: +" : ", +") + std::to_string(figures.running.size() - shown);
        if (used + text_columns(more) <= width) {
            line += more;
        }
    }
    return line;
}

} // namespace test_runner::report
