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

// Layout, in units of the picture's viewBox; the picture takes the width of its viewer and
// scales, so these are pixels at 960 pixels wide. Names are drawn in a monospace font, so the
// width of a name is its character count times a known advance and the picture needs no text
// measuring.
constexpr double width = 960;
constexpr double label_width = 84;
constexpr double right_margin = 32;
constexpr double plot_width = width - label_width - right_margin;
constexpr double plot_right = label_width + plot_width;
constexpr double rows_top = 64;
constexpr double row_height = 22;
constexpr double bar_height = 16;
constexpr double font_size = 12;
constexpr double small_font_size = 10;
constexpr double char_advance = 0.6 * font_size;
constexpr double label_padding = 3;
constexpr double axis_height = 40;
// A case of at least a pixel is drawn at its time, at least this wide.
constexpr double min_bar_width = 2;
// Cases shorter than a pixel, and ignored ones, go to their worker's quick lanes below its
// row: side by side in cells of this width, each as near its start as the ones before allow.
constexpr double quick_cell = 9;
constexpr double quick_row_height = 14;
constexpr double quick_bar_height = 10;
constexpr double ignored_side = 6; // the ignored mark, a square turned on its corner
// The list of failed cases under the plot.
constexpr double list_gap = 12;
constexpr double list_line_height = 16;
constexpr double list_time_width = 80;
// Characters of a name in the list: the rest of the line holds its number and its time.
constexpr std::size_t list_name_chars =
    static_cast<std::size_t>((width - 2 * 6 - list_time_width) / char_advance) - 6;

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

class Picture {
public:
    Picture(double length_ns, double height) : length_ns_(std::max(length_ns, 1.0)) {
        svg_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        // As wide as its viewer, as high as the width asks: it scales instead of being cut.
        svg_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100%\" viewBox=\"0 0 " +
                number(width) + " " + number(height) +
                "\" preserveAspectRatio=\"xMinYMin meet\" style=\"height:auto;max-width:" +
                number(3 * width) + "px\" font-family=\"monospace\" font-size=\"" +
                number(font_size) + "\">\n";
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

// The ignored mark centred on (cx, cy): yellow, outlined, unlike any bar.
std::string ignored_mark(double cx, double cy, std::string_view attributes) {
    const double half = ignored_side / 2;
    return "<rect" + std::string(attributes) + " x=\"" + number(cx - half) + "\" y=\"" +
           number(cy - half) + "\" width=\"" + number(ignored_side) + "\" height=\"" +
           number(ignored_side) + "\" fill=\"" + std::string(style_of(BarOutcome::Ignored).fill) +
           "\" stroke=\"#000000\" transform=\"rotate(45 " + number(cx) + " " + number(cy) + ")\"/>";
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
        if (&style == &style_of(BarOutcome::Crashed) && !any_crash) {
            continue;
        }
        if (&style == &style_of(BarOutcome::Ignored)) {
            picture.add(ignored_mark(x + 6, 40, " class=\"legend\""));
        } else {
            picture.add("<rect class=\"legend\" x=\"" + number(x) + "\" y=\"34\" width=\"12\" " +
                        "height=\"12\" fill=\"" + std::string(style.fill) + "\"/>");
        }
        picture.add("<text x=\"" + number(x + 16) + "\" y=\"44\">" + std::string(style.word) +
                    "</text>\n");
        x += 16 + static_cast<double>(style.word.size()) * char_advance + 18;
    }
    // The marks that occur in the run.
    for (const Overlap overlap : {Overlap::Serial, Overlap::Exclusive}) {
        if (std::none_of(bars.begin(), bars.end(),
                         [&](const TimelineBar& bar) { return bar.overlap == overlap; })) {
            continue;
        }
        const Mark& mark = *mark_of(overlap);
        picture.add("<rect class=\"legend\" x=\"" + number(x) + "\" y=\"34\" width=\"12\" " +
                    "height=\"12\" fill=\"#ffffff\"" + std::string(mark.stroke) + "/>");
        picture.add("<text x=\"" + number(x + 16) + "\" y=\"44\">" + std::string(mark.word) +
                    "</text>\n");
        x += 16 + static_cast<double>(mark.word.size()) * char_advance + 18;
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
std::string list_name(std::string_view name) {
    if (character_count(name) <= list_name_chars) {
        return std::string(name);
    }
    std::size_t kept = 0;
    std::size_t end = 0;
    while (end < name.size() && kept < list_name_chars - 1) {
        ++end;
        while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
            ++end;
        }
        ++kept;
    }
    return std::string(name.substr(0, end)) + "\xE2\x80\xA6"; // an ellipsis
}

// Where a case is drawn: in its worker's row at its time, or in a cell of a quick lane.
struct Placement {
    const TimelineBar* bar = nullptr;
    double x = 0;
    double width = 0;
    double top = 0;
    bool quick = false;
    std::optional<std::size_t> failure; // its number in the list
};

// One worker: its row, then as many quick lanes as its quick cases need.
struct Band {
    double top = 0;
    std::size_t quick_lanes = 0;
    std::size_t quick_count = 0;
    double height() const {
        return row_height + static_cast<double>(quick_lanes) * quick_row_height +
               (quick_lanes != 0 ? 4 : 0);
    }
};

struct Layout {
    std::vector<Band> bands;
    std::vector<Placement> placements; // in the order of the bars
    double rows_bottom = rows_top;
};

bool is_quick(const Picture& picture, const TimelineBar& bar) {
    return bar.outcome == BarOutcome::Ignored ||
           picture.x_of(bar.finished) - picture.x_of(bar.launched) < 1;
}

Layout lay_out(const Picture& picture, const Timeline& timeline, std::uint64_t slots) {
    Layout layout;
    layout.bands.resize(slots);
    layout.placements.resize(timeline.bars.size());
    // Per worker, the right end of what each of its quick lanes holds so far.
    std::vector<std::vector<double>> lane_ends(slots);
    std::vector<std::size_t> order(timeline.bars.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return timeline.bars[a].launched < timeline.bars[b].launched;
    });
    std::size_t failures = 0;
    for (std::size_t i = 0; i < timeline.bars.size(); ++i) {
        if (is_failure(timeline.bars[i].outcome)) {
            layout.placements[i].failure = ++failures;
        }
    }
    for (const std::size_t i : order) {
        const TimelineBar& bar = timeline.bars[i];
        Placement& placed = layout.placements[i];
        placed.bar = &bar;
        const std::uint64_t slot = std::min<std::uint64_t>(bar.slot, slots - 1);
        if (!is_quick(picture, bar)) {
            placed.x = picture.x_of(bar.launched);
            // A pixel of white between neighbours.
            placed.width = std::max(min_bar_width, picture.x_of(bar.finished) - placed.x - 1);
            continue;
        }
        placed.quick = true;
        placed.width = quick_cell - 1;
        ++layout.bands[slot].quick_count;
        std::vector<double>& ends = lane_ends[slot];
        const double wanted =
            std::clamp(picture.x_of(bar.launched), label_width, plot_right - quick_cell);
        // The first lane free at its start; else the first with room after what it holds;
        // else a new lane.
        std::size_t lane = 0;
        while (lane < ends.size() && ends[lane] > wanted) {
            ++lane;
        }
        double x = wanted;
        if (lane == ends.size()) {
            lane = 0;
            while (lane < ends.size() && ends[lane] + quick_cell > plot_right) {
                ++lane;
            }
            if (lane < ends.size()) {
                x = ends[lane];
            } else {
                ends.push_back(0);
            }
        }
        ends[lane] = x + quick_cell;
        placed.x = x;
        placed.top = static_cast<double>(lane); // the lane until the bands are known
    }
    double top = rows_top;
    for (std::uint64_t slot = 0; slot < slots; ++slot) {
        layout.bands[slot].top = top;
        layout.bands[slot].quick_lanes = lane_ends[slot].size();
        top += layout.bands[slot].height();
    }
    layout.rows_bottom = top;
    for (Placement& placed : layout.placements) {
        if (placed.bar == nullptr) {
            continue;
        }
        const Band& band = layout.bands[std::min<std::uint64_t>(placed.bar->slot, slots - 1)];
        placed.top = placed.quick ? band.top + row_height + 2 + placed.top * quick_row_height +
                                        (quick_row_height - quick_bar_height) / 2
                                  : band.top + (row_height - bar_height) / 2;
    }
    return layout;
}

void add_bands(Picture& picture, const Layout& layout) {
    for (std::size_t slot = 0; slot < layout.bands.size(); ++slot) {
        const Band& band = layout.bands[slot];
        picture.add("<rect class=\"lane\" data-slot=\"" + std::to_string(slot) + "\" x=\"0\" y=\"" +
                    number(band.top) + "\" width=\"" + number(width) + "\" height=\"" +
                    number(band.height()) + "\" fill=\"" + (slot % 2 == 1 ? "#f3f3f3" : "#ffffff") +
                    "\"/>");
        picture.add("<text x=\"6\" y=\"" + number(band.top + row_height / 2 + font_size / 3) +
                    "\">worker " + std::to_string(slot + 1) + "</text>\n");
        if (band.quick_count != 0) {
            picture.add(
                "<text class=\"quick-count\" x=\"14\" y=\"" +
                number(band.top + row_height + 2 + quick_row_height / 2 + small_font_size / 3) +
                "\" font-size=\"" + number(small_font_size) + "\" fill=\"#555555\">" +
                std::to_string(band.quick_count) + " quick<title>" +
                std::to_string(band.quick_count) +
                " cases shorter than a pixel or ignored, side by side from their start</title>" +
                "</text>\n");
        }
    }
}

// The failed cases under the plot, in the order they were launched, each with its time and a
// link to its bar.
double add_failure_list(Picture& picture, const Layout& layout, double top) {
    std::vector<const Placement*> failures;
    for (const Placement& placed : layout.placements) {
        if (placed.failure) {
            failures.push_back(&placed);
        }
    }
    if (failures.empty()) {
        return top;
    }
    std::sort(failures.begin(), failures.end(),
              [](const Placement* a, const Placement* b) { return *a->failure < *b->failure; });
    const double x = 6;
    double y = top + list_gap + 13;
    picture.add("<text class=\"failures\" x=\"" + number(x) + "\" y=\"" + number(y) +
                "\" font-size=\"13\">failed: " + std::to_string(failures.size()) + "</text>\n");
    for (const Placement* placed : failures) {
        const TimelineBar& bar = *placed->bar;
        y += list_line_height;
        picture.add("<a href=\"#" + failure_id(*placed->failure) + "\"><text x=\"" + number(x) +
                    "\" y=\"" + number(y) + "\" fill=\"" + std::string(style_of(bar.outcome).fill) +
                    "\">" + std::to_string(*placed->failure) + ". " + escaped(list_name(bar.name)) +
                    "</text><text x=\"" + number(width - x) + "\" y=\"" + number(y) +
                    "\" text-anchor=\"end\">" + time_text(bar.finished - bar.launched) +
                    "</text></a>\n");
    }
    return y + 8;
}

void add_bar(Picture& picture, const Placement& placed) {
    const TimelineBar& bar = *placed.bar;
    const Style& style = style_of(bar.outcome);
    const std::string name = escaped(bar.name);
    const Mark* const mark = mark_of(bar.overlap);
    std::string piece =
        "<g class=\"case\" data-slot=\"" + std::to_string(bar.slot) + "\"><title>" + name + " (" +
        std::string(style.word) + ", " + time_text(bar.finished - bar.launched) +
        (mark != nullptr ? ", " + std::string(mark->word) : std::string()) + ")</title>";
    const std::string id =
        placed.failure ? " id=\"" + failure_id(*placed.failure) + "\"" : std::string();
    const double height = placed.quick ? quick_bar_height : bar_height;
    if (bar.outcome == BarOutcome::Ignored) {
        piece += ignored_mark(placed.x + placed.width / 2, placed.top + height / 2,
                              " class=\"bar ignored\"");
    } else {
        piece += "<rect class=\"bar " + std::string(style.css_class) + "\"" + id + " x=\"" +
                 number(placed.x) + "\" y=\"" + number(placed.top) + "\" width=\"" +
                 number(placed.width) + "\" height=\"" + number(height) + "\" fill=\"" +
                 std::string(style.fill) + "\"" +
                 (mark != nullptr ? std::string(mark->stroke) : std::string()) + "/>";
    }
    const double name_width = static_cast<double>(character_count(bar.name)) * char_advance;
    if (!placed.quick && name_width + 2 * label_padding <= placed.width) {
        piece += "<text x=\"" + number(placed.x + label_padding) + "\" y=\"" +
                 number(placed.top + bar_height / 2 + font_size / 3) + "\" fill=\"" +
                 std::string(style.text) + "\">" + name + "</text>";
    }
    piece += "</g>\n";
    picture.add(piece);
}

void add_axis(Picture& picture, Duration length, double top) {
    picture.add("<line x1=\"" + number(label_width) + "\" y1=\"" + number(top) + "\" x2=\"" +
                number(plot_right) + "\" y2=\"" + number(top) + "\" stroke=\"#000000\"/>\n");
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

// The drawing order: passes first, then the other results, the ignored marks last, so that
// nothing covers a failure and nothing covers an ignored case.
int layer_of(BarOutcome outcome) {
    switch (outcome) {
    case BarOutcome::Passed:
        return 0;
    case BarOutcome::Ignored:
        return 2;
    case BarOutcome::Failed:
    case BarOutcome::TimeLimitExceeded:
    case BarOutcome::Unfinished:
    case BarOutcome::Crashed:
        break;
    }
    return 1;
}

} // namespace

std::string_view outcome_word(BarOutcome outcome) { return style_of(outcome).word; }

std::string timeline_svg(const Timeline& timeline) {
    const std::uint64_t slots = std::max<std::uint64_t>(timeline.slots, 1);
    std::size_t failure_count = 0;
    for (const TimelineBar& bar : timeline.bars) {
        failure_count += is_failure(bar.outcome) ? 1 : 0;
    }
    // The layout needs the time scale only, so a first picture measures and the real one,
    // whose height is then known, draws.
    const double length_ns = static_cast<double>(timeline.length.count());
    const Layout layout = lay_out(Picture(length_ns, 0), timeline, slots);
    const double axis_top = layout.rows_bottom + 6;
    const double list_height =
        failure_count == 0
            ? 0
            : list_gap + 13 + list_line_height * static_cast<double>(failure_count) + 8;
    Picture picture(length_ns, axis_top + axis_height + list_height);
    add_caption_and_legend(picture, timeline.caption, timeline.bars);
    add_bands(picture, layout);
    for (const int layer : {0, 1, 2}) {
        for (const Placement& placed : layout.placements) {
            if (placed.bar != nullptr && layer_of(placed.bar->outcome) == layer) {
                add_bar(picture, placed);
            }
        }
    }
    add_axis(picture, timeline.length, axis_top);
    add_failure_list(picture, layout, axis_top + axis_height - 12);
    return picture.finish();
}

} // namespace test_runner::report
