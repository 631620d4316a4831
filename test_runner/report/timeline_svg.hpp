#pragma once

#include "test_runner/records/durations.hpp"
#include "test_runner/records/test_descriptor.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace test_runner::report {

// How a case on the timeline ended; Unfinished for a case still running when the run stopped
// (fail-fast); Crashed for a case that ended the process.
enum class BarOutcome : std::uint8_t {
    Passed,
    Failed,
    Ignored,
    TimeLimitExceeded,
    Unfinished,
    Crashed
};

// One case from its launch to its result, measured from the start of the run.
struct TimelineBar {
    std::string name;
    std::uint64_t slot = 0;
    Duration launched{};
    Duration finished{};
    BarOutcome outcome = BarOutcome::Passed;
    // A serial case is outlined dashed, a case that ran alone solid, and the tooltip says so.
    Overlap overlap = Overlap::Any;
};

struct Timeline {
    std::vector<TimelineBar> bars;
    std::uint64_t slots = 0;
    Duration length{};   // the run's duration: the axis spans it
    std::string caption; // the run's summary line
};

// The word of an outcome, used as the bar's class and in its tooltip.
std::string_view outcome_word(BarOutcome outcome);

// One self-contained SVG document that takes its viewer's width: a row per worker slot, a bar
// per case coloured by outcome with its name and time as tooltip (and on the bar when it fits),
// a time axis and the caption. Cases shorter than a pixel and ignored cases stand side by side
// in quick lanes under their worker's row, with their count; ignored cases are marks of their
// own, drawn last. Marked cases (serial, run alone) are outlined, with the marks in the legend.
// Under the plot, when cases failed, a list of them with their times, each entry a link to its
// bar (which the link outlines). Every text is escaped; invalid UTF-8 shows as U+FFFD.
std::string timeline_svg(const Timeline& timeline);

} // namespace test_runner::report
