/*
 * Draws a finished timeline as SVG text, built up piece by piece in one string. timeline_svg first
 * collects the failures, because their number decides the size of the picture, then adds the
 * caption and legend, the worker rows, the bars, the failure list and the axis. SVG paints later
 * elements over earlier ones, so this order also decides what covers what. Bars and axis ticks
 * share one mapping from time to x, held by the picture. A failure's number links its list entry
 * to its bar, so both must count failures in the same order.
 */
#include "test_runner/report/timeline_svg.hpp"

#include "test_runner/report/junit_encoding.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace test_runner::report {

namespace {

// Layout, in pixels. Names are drawn in a monospace font, so the width of a name is its
// character count times a known advance and the picture needs no text measuring.
constexpr double width = 1200;
constexpr double label_width = 80;
constexpr double right_margin = 24;
// 1200 - 80 - 24 = 1096 pixels for the whole length of the run.
constexpr double plot_width = width - label_width - right_margin;
constexpr double rows_top = 64;
constexpr double row_height = 22;
constexpr double bar_height = 16;
constexpr double font_size = 11;
constexpr double char_advance = 0.6 * font_size;
constexpr double label_padding = 3;
constexpr double axis_height = 40;
// Even a case that took no time shows as a bar one can see and point at.
constexpr double min_bar_width = 5;
// The list of failed cases beside the plot.
constexpr double panel_gap = 16;
constexpr double panel_width = 360;
constexpr double panel_line_height = 15;
// Characters of a name in the list: the rest of the line holds its number and its time.
constexpr std::size_t panel_name_chars = 40;

// css_class is hyphenated because a space would split it into several classes; word is what people
// read. text is the colour of a name drawn on top of fill.
struct Style {
    std::string_view css_class;
    std::string_view word;
    std::string_view fill;
    std::string_view text;
};

// Indexed by the value of BarOutcome, so the entries must keep the order of its enumerators, and a
// new outcome needs an entry at the same position.
constexpr std::array<Style, 6> styles = {{
    {"passed", "passed", "#43a047", "#ffffff"},
    {"failed", "failed", "#e53935", "#ffffff"},
    {"ignored", "ignored", "#fdd835", "#000000"},
    {"time-limit-exceeded", "time limit exceeded", "#8e24aa", "#ffffff"},
    {"unfinished", "unfinished", "#9e9e9e", "#000000"},
    {"crashed", "crashed", "#212121", "#ffffff"},
}};

const Style& style_of(BarOutcome outcome) { return styles[static_cast<std::size_t>(outcome)]; }

// Formats a coordinate with at most two decimals and no padding: 78.6667 becomes 78.67 and 22
// stays 22. to_chars ignores the locale, so the decimal separator is the point that SVG requires.
std::string number(double value) {
    std::array<char, 32> buffer{};
    const double rounded = std::round(value * 100) / 100;
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), rounded,
                                   std::chars_format::fixed)
                         .ptr;
    return std::string(buffer.data(), end);
}

std::string escaped(std::string_view text) {
    std::string out;
    junit::append_attribute(out, text);
    return out;
}

// Characters, not bytes, decide how wide a name is drawn.
std::size_t character_count(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// A duration for people: microseconds below a millisecond, milliseconds below ten seconds,
// seconds above, with at most three decimals and no trailing zeros.
std::string time_text(Duration d) {
    const auto ns = static_cast<double>(d.count());
    double value = ns / 1e9;
    std::string_view unit = "s";
    // The unit is chosen before rounding: 1,500,000 ns is formatted as 1.500 and ends as 1.5ms,
    // while 9,999,999,999 ns is still below the limit for seconds and shows as 10000ms.
    if (ns < 1e6) {
        value = ns / 1e3;
        unit = "µs";
    } else if (ns < 1e10) {
        value = ns / 1e6;
        unit = "ms";
    }
    std::array<char, 32> buffer{};
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                   std::chars_format::fixed, 3)
                         .ptr;
    std::string text(buffer.data(), end);
    // The three decimals guarantee a point, which stops this loop before it reaches the zeros of
    // the whole part: 100.000 becomes 100 and 0.000 becomes 0.
    while (text.back() == '0') {
        text.pop_back();
    }
    if (text.back() == '.') {
        text.pop_back();
    }
    return text + std::string(unit);
}

// A round step (1, 2 or 5 times a power of ten nanoseconds) that gives at most ten ticks.
std::int64_t tick_step(std::int64_t length_ns) {
    std::int64_t power = 1;
    while (true) {
        // Candidates grow as 1, 2, 5, 10, 20, 50 and so on, and the first that fits wins. For 7 s,
        // a step of 0.5 s gives a quotient of 14 and is passed over; 1 s gives 7 and is returned.
        for (const std::int64_t factor : {1, 2, 5}) {
            if (length_ns / (factor * power) <= 10) {
                return factor * power;
            }
        }
        power *= 10;
    }
}

// Accumulates the document and owns the time scale. The constructor writes the opening tag and the
// background, so whatever is added later lies on top of the white.
class Picture {
public:
    // A length below 1 ns is raised to 1, which keeps x_of from dividing by zero for an empty run.
    Picture(double length_ns, double total_width, double height)
        : length_ns_(std::max(length_ns, 1.0)) {
        svg_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        svg_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(total_width) +
                "\" height=\"" + number(height) + "\" viewBox=\"0 0 " + number(total_width) + " " +
                number(height) + "\" font-family=\"monospace\" font-size=\"" + number(font_size) +
                "\">\n";
        // A failure's bar is outlined when its entry in the list is followed.
        svg_ += "<style>.bar:target{stroke:#000000;stroke-width:2}</style>\n";
        svg_ += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    }

    // Time 0 falls on the left edge of the plot at 80 and the full length on 1176; half the length
    // gives 80 + 548 = 628.
    double x_of(Duration t) const {
        return label_width + static_cast<double>(t.count()) / length_ns_ * plot_width;
    }

    void add(std::string_view piece) { svg_ += piece; }

    // Moves the text out, so it must be the last call on a picture. The explicit move is needed
    // because a returned member would otherwise be copied.
    std::string finish() {
        svg_ += "</svg>\n";
        return std::move(svg_);
    }

private:
    double length_ns_;
    std::string svg_;
};

double row_top(std::uint64_t slot) { return rows_top + static_cast<double>(slot) * row_height; }

struct Mark {
    std::string_view word;
    std::string_view stroke; // the outline's attributes
};

// The outline of a marked bar; nothing for a case without a mark.
const Mark* mark_of(Overlap overlap) {
    static constexpr Mark serial{"serial", " stroke=\"#000000\" stroke-dasharray=\"3 2\""};
    static constexpr Mark alone{"runs alone", " stroke=\"#000000\" stroke-width=\"2\""};
    switch (overlap) {
    case Overlap::Serial:
        return &serial;
    case Overlap::Exclusive:
        return &alone;
    case Overlap::Any:
        break;
    }
    return nullptr;
}

void add_caption_and_legend(Picture& picture, const std::string& caption,
                            const std::vector<TimelineBar>& bars) {
    picture.add("<text class=\"caption\" x=\"" + number(label_width) +
                "\" y=\"22\" font-size=\"13\">" + escaped(caption) + "</text>\n");
    // Crashes are rare: the legend names them only when the picture shows one.
    const bool any_crash = std::any_of(bars.begin(), bars.end(), [](const TimelineBar& bar) {
        return bar.outcome == BarOutcome::Crashed;
    });
    double x = label_width;
    for (const Style& style : styles) {
        // Compares addresses, which works because the loop variable is a reference into styles; a
        // copy would never match.
        if (&style == &style_of(BarOutcome::Crashed) && !any_crash) {
            continue;
        }
        picture.add("<rect class=\"legend\" x=\"" + number(x) + "\" y=\"34\" width=\"12\" " +
                    "height=\"12\" fill=\"" + std::string(style.fill) + "\"/>");
        picture.add("<text x=\"" + number(x + 16) + "\" y=\"44\">" + std::string(style.word) +
                    "</text>\n");
        // 16 covers the square and the gap before its word, 18 the space after it. "passed"
        // advances x by 16 + 6 * 6.6 + 18 = 73.6.
        x += 16 + static_cast<double>(style.word.size()) * char_advance + 18;
    }
    // The marks that occur in the run.
    for (const Overlap overlap : {Overlap::Serial, Overlap::Exclusive}) {
        if (std::none_of(bars.begin(), bars.end(),
                         [&](const TimelineBar& bar) { return bar.overlap == overlap; })) {
            continue;
        }
        // Both overlaps in this loop have a mark, so the pointer is not null here.
        const Mark& mark = *mark_of(overlap);
        picture.add("<rect class=\"legend\" x=\"" + number(x) + "\" y=\"34\" width=\"12\" " +
                    "height=\"12\" fill=\"#ffffff\"" + std::string(mark.stroke) + "/>");
        picture.add("<text x=\"" + number(x + 16) + "\" y=\"44\">" + std::string(mark.word) +
                    "</text>\n");
        x += 16 + static_cast<double>(mark.word.size()) * char_advance + 18;
    }
}

void add_rows(Picture& picture, std::uint64_t slots) {
    for (std::uint64_t slot = 0; slot < slots; ++slot) {
        const double top = row_top(slot);
        if (slot % 2 == 1) {
            picture.add("<rect x=\"0\" y=\"" + number(top) + "\" width=\"" + number(width) +
                        "\" height=\"" + number(row_height) + "\" fill=\"#f3f3f3\"/>");
        }
        // y is the text's baseline; a third of the font size below the middle of the row centres
        // the letters by eye. Slots count from 0, the labels from 1.
        picture.add("<text x=\"6\" y=\"" + number(top + row_height / 2 + font_size / 3) +
                    "\">worker " + std::to_string(slot + 1) + "</text>\n");
    }
}

// Decides which cases are listed and numbered. Ignored and unfinished cases are not among them.
bool is_failure(BarOutcome outcome) {
    return outcome == BarOutcome::Failed || outcome == BarOutcome::TimeLimitExceeded ||
           outcome == BarOutcome::Crashed;
}

// Used for both the bar's id and the link to it, so the two cannot drift apart in spelling.
std::string failure_id(std::size_t number) { return "failure-" + std::to_string(number); }

// The name cut to the list's width, with an ellipsis where it was cut.
std::string panel_name(std::string_view name) {
    if (character_count(name) <= panel_name_chars) {
        return std::string(name);
    }
    std::size_t kept = 0;
    std::size_t end = 0;
    // Keeps 39 characters, leaving the fortieth place for the ellipsis. The inner loop takes the
    // continuation bytes along with their lead byte, so a UTF-8 character is not cut in half.
    while (end < name.size() && kept < panel_name_chars - 1) {
        ++end;
        while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
            ++end;
        }
        ++kept;
    }
    return std::string(name.substr(0, end)) + "\xE2\x80\xA6"; // an ellipsis
}

// The failed cases beside the plot, in the order they were launched, each with its time and a
// link to its bar.
void add_failure_list(Picture& picture, const std::vector<const TimelineBar*>& failures) {
    const double x = width + panel_gap;
    picture.add("<text class=\"failures\" x=\"" + number(x) + "\" y=\"" + number(rows_top - 8) +
                "\" font-size=\"13\">failed: " + std::to_string(failures.size()) + "</text>\n");
    for (std::size_t i = 0; i < failures.size(); ++i) {
        const TimelineBar& bar = *failures[i];
        const double y = rows_top + panel_line_height * static_cast<double>(i) + font_size;
        // The number is the position in failures plus one and must equal the one add_bar received
        // for the same case. The name is cut before it is escaped, since cutting afterwards could
        // split an entity.
        picture.add("<a href=\"#" + failure_id(i + 1) + "\"><text x=\"" + number(x) + "\" y=\"" +
                    number(y) + "\" fill=\"" + std::string(style_of(bar.outcome).fill) + "\">" +
                    std::to_string(i + 1) + ". " + escaped(panel_name(bar.name)) +
                    "</text><text x=\"" + number(x + panel_width - label_padding) + "\" y=\"" +
                    number(y) + "\" text-anchor=\"end\">" + time_text(bar.finished - bar.launched) +
                    "</text></a>\n");
    }
}

// failure is the case's number in the list, or empty for a case that is not listed; its bar then
// gets no id.
void add_bar(Picture& picture, const TimelineBar& bar, std::optional<std::size_t> failure) {
    const Style& style = style_of(bar.outcome);
    const double x = picture.x_of(bar.launched);
    // A pixel of white between neighbours.
    const double bar_width = std::max(min_bar_width, picture.x_of(bar.finished) - x - 1);
    const double top = row_top(bar.slot) + (row_height - bar_height) / 2;
    const std::string name = escaped(bar.name);
    const Mark* const mark = mark_of(bar.overlap);
    // The title comes first in the group and serves as the tooltip for the bar and its name alike,
    // so a name too long to be drawn can still be read.
    std::string piece = "<g class=\"case\"><title>" + name + " (" + std::string(style.word) + ", " +
                        time_text(bar.finished - bar.launched) +
                        (mark != nullptr ? ", " + std::string(mark->word) : std::string()) +
                        ")</title>";
    piece += "<rect class=\"bar " + std::string(style.css_class) + "\"" +
             (failure ? " id=\"" + failure_id(*failure) + "\"" : std::string()) + " x=\"" +
             number(x) + "\" y=\"" + number(top) + "\" width=\"" + number(bar_width) +
             "\" height=\"" + number(bar_height) + "\" fill=\"" + std::string(style.fill) + "\"" +
             (mark != nullptr ? std::string(mark->stroke) : std::string()) + "/>";
    const double name_width = static_cast<double>(character_count(bar.name)) * char_advance;
    // The name is drawn whole or not at all. Three characters need 3 * 6.6 + 2 * 3 = 25.8 pixels.
    if (name_width + 2 * label_padding <= bar_width) {
        piece += "<text x=\"" + number(x + label_padding) + "\" y=\"" +
                 number(top + bar_height / 2 + font_size / 3) + "\" fill=\"" +
                 std::string(style.text) + "\">" + name + "</text>";
    }
    piece += "</g>\n";
    picture.add(piece);
}

void add_axis(Picture& picture, Duration length, double top) {
    picture.add("<line x1=\"" + number(label_width) + "\" y1=\"" + number(top) + "\" x2=\"" +
                number(label_width + plot_width) + "\" y2=\"" + number(top) +
                "\" stroke=\"#000000\"/>\n");
    // Raised to 1 just as in Picture, so that the ticks and the scale agree for a run of length
    // zero.
    const std::int64_t length_ns = std::max<std::int64_t>(length.count(), 1);
    const std::int64_t step = tick_step(length_ns);
    for (std::int64_t t = 0; t <= length_ns; t += step) {
        const double x = picture.x_of(Duration(t));
        picture.add("<line x1=\"" + number(x) + "\" y1=\"" + number(top) + "\" x2=\"" + number(x) +
                    "\" y2=\"" + number(top + 5) + "\" stroke=\"#000000\"/>");
        picture.add("<text x=\"" + number(x) + "\" y=\"" + number(top + 18) +
                    "\" text-anchor=\"middle\">" + (t == 0 ? "0" : time_text(Duration(t))) +
                    "</text>\n");
    }
}

} // namespace

std::string_view outcome_word(BarOutcome outcome) { return style_of(outcome).word; }

std::string timeline_svg(const Timeline& timeline) {
    // A run without cases still gets one empty row.
    const std::uint64_t slots = std::max<std::uint64_t>(timeline.slots, 1);
    const double axis_top = row_top(slots) + 6;
    std::vector<const TimelineBar*> failures;
    for (const TimelineBar& bar : timeline.bars) {
        if (is_failure(bar.outcome)) {
            // Points into timeline.bars, which is not changed while the picture is drawn.
            failures.push_back(&bar);
        }
    }
    const double list_bottom =
        rows_top + panel_line_height * static_cast<double>(failures.size()) + 10;
    // The taller side sets the height. With 4 slots the axis starts at 64 + 88 + 6 = 158 and the
    // plot needs 198; ten failures need 64 + 150 + 10 = 224, so the picture is 224 high.
    Picture picture(static_cast<double>(timeline.length.count()),
                    failures.empty() ? width : width + panel_gap + panel_width,
                    std::max(axis_top + axis_height, list_bottom));
    add_caption_and_legend(picture, timeline.caption, timeline.bars);
    add_rows(picture, slots);
    // Passes first: a short failure or ignored case next to them is drawn on top.
    for (const TimelineBar& bar : timeline.bars) {
        if (bar.outcome == BarOutcome::Passed) {
            add_bar(picture, bar, std::nullopt);
        }
    }
    std::size_t failure = 0;
    // Goes through the bars in the order in which failures was filled, so the counter reproduces
    // each case's position in the list. It advances only for failures, because the conditional
    // evaluates just the chosen branch.
    for (const TimelineBar& bar : timeline.bars) {
        if (bar.outcome != BarOutcome::Passed) {
            add_bar(picture, bar,
                    is_failure(bar.outcome) ? std::optional(++failure) : std::nullopt);
        }
    }
    if (!failures.empty()) {
        add_failure_list(picture, failures);
    }
    add_axis(picture, timeline.length, axis_top);
    return picture.finish();
}

} // namespace test_runner::report
