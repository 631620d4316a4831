#include "test_runner/report/timeline_svg.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using test_runner::report::BarOutcome;
using test_runner::report::Timeline;
using test_runner::report::timeline_svg;
using test_runner::report::TimelineBar;

// The search goes on one character after each match, so overlapping matches would count, too.
std::size_t count_of(const std::string& text, std::string_view piece) {
    std::size_t count = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
        ++count;
    }
    return count;
}

// The group drawn for the named case, from its start to its end.
std::string group_of(const std::string& svg, std::string_view name) {
    // The " (" after the name keeps a longer name with the same beginning from matching. The name
    // must be given as it appears in the markup, after escaping.
    const auto title = svg.find("<title>" + std::string(name) + " (");
    if (title == std::string::npos) {
        return {};
    }
    // Goes back from the title to the nearest opening tag, then forward to the closing one, whose
    // 4 characters are included. A case that is not drawn gives an empty string, in which no piece
    // is found.
    const auto start = svg.rfind("<g ", title);
    return svg.substr(start, svg.find("</g>", title) + 4 - start);
}

Timeline two_workers() {
    Timeline t;
    t.slots = 2;
    t.length = 100ms;
    t.caption = "test result: FAILED. 1 passed; 1 failed; 1 ignored; 0 measured; 0 filtered out; "
                "finished in 0.10s";
    // Each outcome occurs once. The ignored case takes no time and begins where too_slow begins in
    // the same row, and cut_off follows directly after the first bar of row 0.
    t.bars = {
        {"a_long_passing_case", 0, 0ms, 60ms, BarOutcome::Passed},
        {"fails", 1, 0ms, 10ms, BarOutcome::Failed},
        {"skipped", 1, 10ms, 10ms, BarOutcome::Ignored},
        {"too_slow", 1, 10ms, 100ms, BarOutcome::TimeLimitExceeded},
        {"cut_off", 0, 60ms, 100ms, BarOutcome::Unfinished},
    };
    return t;
}

TEST(TimelineSvg, OneBarPerCaseInItsRowAndColour) {
    const std::string svg = timeline_svg(two_workers());
    EXPECT_EQ(count_of(svg, "<rect class=\"bar "), 5u);
    // Rows start at y 64 and are 22 high; bars are 16 high, centred; the plot spans x 84 to
    // 928. Worker 2's ignored case adds a quick lane under its row.
    EXPECT_NE(group_of(svg, "a_long_passing_case")
                  .find("class=\"bar passed\" x=\"84\" y=\"67\" width=\"505.4\" height=\"16\" "
                        "fill=\"#43a047\""),
              std::string::npos);
    EXPECT_NE(
        group_of(svg, "fails").find("class=\"bar failed\" id=\"failure-1\" x=\"84\" y=\"89\""),
        std::string::npos);
    EXPECT_NE(group_of(svg, "too_slow").find("class=\"bar time-limit-exceeded\""),
              std::string::npos);
    EXPECT_NE(group_of(svg, "cut_off").find("class=\"bar unfinished\" x=\"590.4\" y=\"67\""),
              std::string::npos);
    // The ignored case is a mark of its own in the quick lane: a square on its corner.
    EXPECT_EQ(group_of(svg, "skipped"),
              "<g class=\"case\" data-slot=\"1\"><title>skipped (ignored, 0µs)</title><rect "
              "class=\"bar ignored\" x=\"169.4\" y=\"114\" width=\"6\" height=\"6\" "
              "fill=\"#fdd835\" stroke=\"#000000\" transform=\"rotate(45 172.4 117)\"/></g>");
    EXPECT_NE(svg.find("<rect class=\"lane\" data-slot=\"1\" x=\"0\" y=\"86\" width=\"960\" "
                       "height=\"40\" fill=\"#f3f3f3\"/>"),
              std::string::npos)
        << svg;
    EXPECT_NE(svg.find(">1 quick<title>"), std::string::npos);
}

// Cases shorter than a pixel would pile up at their start: they stand side by side in their
// worker's quick lanes instead, each as near its start as the ones before it allow, and the
// lane says how many there are.
TEST(TimelineSvg, CasesShorterThanAPixelStandSideBySide) {
    Timeline t;
    t.slots = 2;
    t.length = 10s;
    t.caption = "c";
    t.bars.push_back({"long", 0, 0ms, 10s, BarOutcome::Passed});
    for (int i = 0; i < 120; ++i) {
        const auto at = std::chrono::microseconds(10 * i);
        t.bars.push_back({"quick_" + std::to_string(i), 1, at, at + 10us,
                          i == 50 ? BarOutcome::Failed : BarOutcome::Passed});
    }
    t.bars.push_back({"later", 1, 5s, 5s + 1us, BarOutcome::Passed});
    const std::string svg = timeline_svg(t);
    EXPECT_NE(svg.find(">121 quick<title>"), std::string::npos);
    // 9 wide cells from x 84: 93 fit before 928, the rest go to a second lane.
    EXPECT_NE(group_of(svg, "quick_0").find("x=\"84\" y=\"112\" width=\"8\" height=\"10\""),
              std::string::npos);
    EXPECT_NE(group_of(svg, "quick_1").find("x=\"93\" y=\"112\""), std::string::npos);
    EXPECT_NE(group_of(svg, "quick_92").find("x=\"912\" y=\"112\""), std::string::npos);
    EXPECT_NE(group_of(svg, "quick_93").find("x=\"84.08\" y=\"126\""), std::string::npos);
    // A case stays at its time in the first lane free there.
    EXPECT_NE(group_of(svg, "later").find("x=\"506\" y=\"126\""), std::string::npos) << svg;
    EXPECT_NE(group_of(svg, "quick_50").find("class=\"bar failed\" id=\"failure-1\""),
              std::string::npos);
    // Each case is drawn once, and none twice in the same place.
    EXPECT_EQ(count_of(svg, "<g class=\"case\""), 122u);
}

TEST(TimelineSvg, MarkedCasesAreOutlinedAndTheLegendNamesTheirMarks) {
    Timeline t = two_workers();
    EXPECT_EQ(timeline_svg(t).find("stroke=\"#000000\" stroke-"), std::string::npos);
    t.bars[0].overlap = test_runner::Overlap::Exclusive;
    t.bars[1].overlap = test_runner::Overlap::Serial;
    const std::string svg = timeline_svg(t);
    EXPECT_NE(group_of(svg, "a_long_passing_case")
                  .find("fill=\"#43a047\" stroke=\"#000000\" stroke-width=\"2\"/>"),
              std::string::npos);
    EXPECT_NE(svg.find("<title>a_long_passing_case (passed, 60ms, runs alone)</title>"),
              std::string::npos);
    EXPECT_NE(group_of(svg, "fails").find("stroke=\"#000000\" stroke-dasharray=\"3 2\"/>"),
              std::string::npos);
    EXPECT_NE(svg.find("<title>fails (failed, 10ms, serial)</title>"), std::string::npos);
    EXPECT_NE(svg.find(">serial</text>"), std::string::npos);
    EXPECT_NE(svg.find(">runs alone</text>"), std::string::npos);
    EXPECT_EQ(group_of(svg, "skipped").find("stroke-"), std::string::npos);
}

// Under the plot: the failed cases with their times, each a link to its bar.
TEST(TimelineSvg, ListsTheFailuresLinkedToTheirBars) {
    const std::string svg = timeline_svg(two_workers());
    EXPECT_NE(svg.find(">failed: 2</text>"), std::string::npos);
    EXPECT_NE(svg.find("<a href=\"#failure-1\"><text x=\"6\" y=\"201\" fill=\"#e53935\">1. "
                       "fails</text><text x=\"954\" y=\"201\" text-anchor=\"end\">10ms</text></a>"),
              std::string::npos)
        << svg;
    EXPECT_NE(svg.find("<a href=\"#failure-2\"><text x=\"6\" y=\"217\" fill=\"#8e24aa\">2. "
                       "too_slow</text>"),
              std::string::npos);
    EXPECT_NE(group_of(svg, "too_slow").find("id=\"failure-2\""), std::string::npos);
    EXPECT_NE(svg.find(".bar:target{"), std::string::npos);
}

// The picture takes its viewer's width and scales: its size is its viewBox alone.
TEST(TimelineSvg, ScalesToItsViewer) {
    Timeline t = two_workers();
    t.bars = {{"passes", 0, 0ms, 60ms, BarOutcome::Passed}};
    const std::string svg = timeline_svg(t);
    EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100%\" "
                       "viewBox=\"0 0 960 154\" preserveAspectRatio=\"xMinYMin meet\" "
                       "style=\"height:auto;max-width:2880px\" "),
              std::string::npos)
        << svg;
    EXPECT_EQ(svg.find("failed: "), std::string::npos);
    EXPECT_EQ(svg.find("<a "), std::string::npos);
    EXPECT_EQ(svg.find(" quick<"), std::string::npos);
}

// A short failure between two passes of its row is drawn after them, so nothing covers it.
TEST(TimelineSvg, FailuresAndIgnoredCasesAreDrawnOverPasses) {
    Timeline t = two_workers();
    t.length = 10s;
    t.bars = {
        {"first", 0, 0ms, 5s, BarOutcome::Passed},
        {"quick_failure", 0, 5s, 5s, BarOutcome::Failed},
        {"then", 0, 5s, 10s, BarOutcome::Passed},
    };
    const std::string svg = timeline_svg(t);
    EXPECT_LT(svg.find("<title>then ("), svg.find("<title>quick_failure ("));
}

// Ignored marks come last: no bar, not even a failure's, is drawn over them.
TEST(TimelineSvg, IgnoredMarksAreDrawnLast) {
    const std::string svg = timeline_svg(two_workers());
    EXPECT_GT(svg.find("<title>skipped ("), svg.find("<title>too_slow ("));
    EXPECT_GT(svg.find("<title>skipped ("), svg.find("<title>cut_off ("));
}

// Long names are cut in the list (the tooltip keeps them whole).
TEST(TimelineSvg, LongNamesAreCutInTheList) {
    Timeline t = two_workers();
    t.bars = {{std::string(60, 'a') + "\xC3\xA9" + std::string(60, 'b'), 0, 0ms, 1ms,
               BarOutcome::Failed}};
    const std::string svg = timeline_svg(t);
    EXPECT_NE(svg.find(">1. " + std::string(60, 'a') + "\xC3\xA9" + std::string(52, 'b') +
                       "\xE2\x80\xA6</text>"),
              std::string::npos)
        << svg;
}

TEST(TimelineSvg, TooltipsGiveNameOutcomeAndTime) {
    const std::string svg = timeline_svg(two_workers());
    EXPECT_NE(svg.find("<title>a_long_passing_case (passed, 60ms)</title>"), std::string::npos);
    // A time of zero is given in microseconds, unlike the others here.
    EXPECT_NE(svg.find("<title>skipped (ignored, 0µs)</title>"), std::string::npos);
    // The time is the length of the bar, 100ms - 10ms, not the moment it ended.
    EXPECT_NE(svg.find("<title>too_slow (time limit exceeded, 90ms)</title>"), std::string::npos);
}

TEST(TimelineSvg, NameOnTheBarOnlyWhenItFits) {
    const std::string svg = timeline_svg(two_workers());
    EXPECT_NE(group_of(svg, "a_long_passing_case").find(">a_long_passing_case</text>"),
              std::string::npos);
    // 10 ms is 108.6 pixels: room for "fails" (33 pixels), none on a bar of two.
    EXPECT_NE(group_of(svg, "fails").find(">fails</text>"), std::string::npos);
    // The name is still in the title of the group, so the test looks for a text element and not
    // for the name.
    EXPECT_EQ(group_of(svg, "skipped").find("<text"), std::string::npos);
}

TEST(TimelineSvg, CaptionRowsAndAxis) {
    const std::string svg = timeline_svg(two_workers());
    // Searching backwards from position 0 can match at the very start and nowhere else. An XML
    // declaration has to be the first thing in the document.
    EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
    EXPECT_NE(svg.find(">test result: FAILED. 1 passed; 1 failed; 1 ignored; 0 measured; 0 "
                       "filtered out; finished in 0.10s</text>"),
              std::string::npos);
    // One label for each slot, however many bars the row holds.
    EXPECT_EQ(count_of(svg, ">worker "), 2u);
    // 100 ms in steps of 10 ms: eleven ticks, 0 to 100ms.
    EXPECT_NE(svg.find(">0</text>"), std::string::npos);
    EXPECT_NE(svg.find(">10ms</text>"), std::string::npos);
    EXPECT_NE(svg.find(">100ms</text>"), std::string::npos);
    // Counts the centred texts, which are the tick labels; another centred text in the picture
    // would break this number.
    EXPECT_EQ(count_of(svg, "text-anchor=\"middle\""), 11u);
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
}

TEST(TimelineSvg, TextIsEscaped) {
    Timeline t;
    t.slots = 1;
    t.length = 1s;
    t.caption = "a < b & \"c\"";
    // The last byte can never occur in UTF-8. It has to be replaced by U+FFFD, the bytes EF BF BD,
    // or XML parsers would reject the document.
    t.bars = {{"case<1>&\"x\" \xFF", 0, 0ms, 1s, BarOutcome::Passed}};
    const std::string svg = timeline_svg(t);
    EXPECT_NE(svg.find(">a &lt; b &amp; &quot;c&quot;</text>"), std::string::npos);
    // One second is still written in milliseconds. The title and the label on the bar are checked
    // separately, as both carry the name.
    EXPECT_NE(svg.find("<title>case&lt;1&gt;&amp;&quot;x&quot; \xEF\xBF\xBD (passed, 1000ms)"),
              std::string::npos);
    EXPECT_NE(svg.find(">case&lt;1&gt;&amp;&quot;x&quot; \xEF\xBF\xBD</text>"), std::string::npos);
}

TEST(TimelineSvg, AnEmptyRunStillDrawsARowAndAnAxis) {
    // Slots, length and bars keep their defaults. One worker row and the zero of the axis are
    // expected even so.
    Timeline t;
    t.caption = "test result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; 4 filtered out; "
                "finished in 0.00s";
    const std::string svg = timeline_svg(t);
    EXPECT_EQ(count_of(svg, "<rect class=\"bar "), 0u);
    EXPECT_EQ(count_of(svg, ">worker "), 1u);
    EXPECT_NE(svg.find(">0</text>"), std::string::npos);
}

} // namespace
