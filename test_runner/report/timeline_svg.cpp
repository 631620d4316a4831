#include "test_runner/report/timeline_svg.hpp"

#include "test_runner/report/junit_encoding.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace test_runner::report {

namespace {

// Layout, in pixels. Names are drawn in a monospace font, so the width of a name is its
// character count times a known advance and the picture needs no text measuring.
constexpr double width = 1200;
constexpr double label_width = 80;
constexpr double right_margin = 24;
constexpr double plot_width = width - label_width - right_margin;
constexpr double rows_top = 64;
constexpr double row_height = 22;
constexpr double bar_height = 16;
constexpr double font_size = 11;
constexpr double char_advance = 0.6 * font_size;
constexpr double label_padding = 3;
constexpr double axis_height = 40;
constexpr double min_bar_width = 2;

struct Style {
    std::string_view css_class;
    std::string_view word;
    std::string_view fill;
    std::string_view text;
};

constexpr std::array<Style, 6> styles = {{
    {"passed", "passed", "#43a047", "#ffffff"},
    {"failed", "failed", "#e53935", "#ffffff"},
    {"ignored", "ignored", "#fdd835", "#000000"},
    {"time-limit-exceeded", "time limit exceeded", "#8e24aa", "#ffffff"},
    {"unfinished", "unfinished", "#9e9e9e", "#000000"},
    {"crashed", "crashed", "#212121", "#ffffff"},
}};

const Style& style_of(BarOutcome outcome) { return styles[static_cast<std::size_t>(outcome)]; }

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
        svg_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width) +
                "\" height=\"" + number(height) + "\" viewBox=\"0 0 " + number(width) + " " +
                number(height) + "\" font-family=\"monospace\" font-size=\"" + number(font_size) +
                "\">\n";
        svg_ += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    }

    double x_of(Duration t) const {
        return label_width + static_cast<double>(t.count()) / length_ns_ * plot_width;
    }

    void add(std::string_view piece) { svg_ += piece; }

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
    const bool any_crash =
        std::any_of(bars.begin(), bars.end(),
                    [](const TimelineBar& bar) { return bar.outcome == BarOutcome::Crashed; });
    double x = label_width;
    for (const Style& style : styles) {
        if (&style == &style_of(BarOutcome::Crashed) && !any_crash) {
            continue;
        }
        picture.add("<rect class=\"legend\" x=\"" + number(x) + "\" y=\"34\" width=\"12\" " +
                    "height=\"12\" fill=\"" + std::string(style.fill) + "\"/>");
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

void add_rows(Picture& picture, std::uint64_t slots) {
    for (std::uint64_t slot = 0; slot < slots; ++slot) {
        const double top = row_top(slot);
        if (slot % 2 == 1) {
            picture.add("<rect x=\"0\" y=\"" + number(top) + "\" width=\"" + number(width) +
                        "\" height=\"" + number(row_height) + "\" fill=\"#f3f3f3\"/>");
        }
        picture.add("<text x=\"6\" y=\"" + number(top + row_height / 2 + font_size / 3) +
                    "\">worker " + std::to_string(slot + 1) + "</text>\n");
    }
}

void add_bar(Picture& picture, const TimelineBar& bar) {
    const Style& style = style_of(bar.outcome);
    const double x = picture.x_of(bar.launched);
    // A pixel of white between neighbours; even a case that took no time stays visible.
    const double bar_width = std::max(min_bar_width, picture.x_of(bar.finished) - x - 1);
    const double top = row_top(bar.slot) + (row_height - bar_height) / 2;
    const std::string name = escaped(bar.name);
    const Mark* const mark = mark_of(bar.overlap);
    std::string piece = "<g class=\"case\"><title>" + name + " (" + std::string(style.word) + ", " +
                        time_text(bar.finished - bar.launched) +
                        (mark != nullptr ? ", " + std::string(mark->word) : std::string()) +
                        ")</title>";
    piece += "<rect class=\"bar " + std::string(style.css_class) + "\" x=\"" + number(x) +
             "\" y=\"" + number(top) + "\" width=\"" + number(bar_width) + "\" height=\"" +
             number(bar_height) + "\" fill=\"" + std::string(style.fill) + "\"" +
             (mark != nullptr ? std::string(mark->stroke) : std::string()) + "/>";
    const double name_width = static_cast<double>(character_count(bar.name)) * char_advance;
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
    const std::uint64_t slots = std::max<std::uint64_t>(timeline.slots, 1);
    const double axis_top = row_top(slots) + 6;
    Picture picture(static_cast<double>(timeline.length.count()), axis_top + axis_height);
    add_caption_and_legend(picture, timeline.caption, timeline.bars);
    add_rows(picture, slots);
    for (const TimelineBar& bar : timeline.bars) {
        add_bar(picture, bar);
    }
    add_axis(picture, timeline.length, axis_top);
    return picture.finish();
}

} // namespace test_runner::report
