/*
 * Composes the text of the status line and measures it in columns. The counts and the elapsed time
 * come first, then running cases in the order given while they fit, then the number left out.
 * Widths are counted in code points throughout, so the caller can erase by the same measure.
 */
#include "test_runner/report/status_text.hpp"

#include <cstdio>

namespace test_runner::report {

namespace {

// In UTF-8 the bytes after the first of a code point have 10 as their top two bits.
bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The longest prefix of whole code points that takes at most `columns` columns.
std::string_view fitting_prefix(std::string_view text, unsigned columns) {
    unsigned used = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!is_continuation(static_cast<unsigned char>(text[i]))) {
            // Cuts only where a new code point begins: "aéb" at 2 columns gives the three bytes of
            // "aé".
            if (used == columns) {
                return text.substr(0, i);
            }
            ++used;
        }
    }
    return text;
}

std::string shown_name(std::string_view name) {
    std::string out(name);
    // A line break in a name would move the cursor off the line. One byte replaces one byte, so
    // the width stays the same.
    for (char& c : out) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            c = '?';
        }
    }
    return out;
}

} // namespace

unsigned text_columns(std::string_view text) {
    unsigned columns = 0;
    for (const char c : text) {
        columns += is_continuation(static_cast<unsigned char>(c)) ? 0 : 1;
    }
    return columns;
}

std::string status_time(Duration d) {
    const auto tenths = std::chrono::duration_cast<std::chrono::duration<long long, std::deci>>(d);
    char text[32];
    // Fractions are cut off, not rounded: 59.96 s is 599 tenths and shows "59.9s", while 65.9 s
    // shows "1m05s".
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
    if (text_columns(line) >= width) {
        return std::string(fitting_prefix(line, width));
    }
    unsigned used = text_columns(line);
    std::size_t shown = 0;
    for (const RunningCase& running : figures.running) {
        const std::string part = (shown == 0 ? "; running: " : ", ") + shown_name(running.name) +
                                 " " + status_time(running.running_for);
        const unsigned columns = text_columns(part);
        // Stops at the first case that doesn't fit, even if a shorter one follows, so the cases
        // shown are the longest running.
        if (used + columns > width) {
            break;
        }
        line += part;
        used += columns;
        ++shown;
    }
    if (shown < figures.running.size()) {
        // With five cases running and two shown this is ", +3".
        const std::string more =
            (shown == 0 ? "; running: +" : ", +") + std::to_string(figures.running.size() - shown);
        if (used + text_columns(more) <= width) {
            line += more;
        }
    }
    return line;
}

} // namespace test_runner::report
