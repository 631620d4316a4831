#pragma once

#include "test_runner/records/test_descriptor.hpp"
#include "test_runner/run/selection.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace test_runner {

// Which cases may run at the same time. All: any two. Suites: never two cases of one suite
// (the GoogleTest front end's default: suites written for a serial runner share paths and
// state between their cases). None: one case at a time.
// Processes: worker processes, each running one case at a time, a suite's cases together and
// in order; where no worker process can run, as Suites.
enum class Parallelism : std::uint8_t { All, Suites, None, Processes };

// Picks the next waiting case that may start beside the running ones. Cases wait in lanes:
// the cases of one lane start in their order and one at a time. Every case is a lane of its
// own, except that under Suites the cases of one suite share a lane and, in every mode, the
// serial cases that no suite lane holds share one lane. A serial case also waits while
// another serial case runs; an exclusive case starts only when nothing runs, and once it is
// the oldest waiting case nothing else starts before it. A case that will not run (ignored)
// is never held back. Lanes are tried in the order of their first case, so with no marks and
// All the cases start in their given order.
class LaunchOrder {
public:
    // With skips_all no case runs (every one is reported ignored), so none is held back.
    LaunchOrder(std::span<const NumberedCase> cases, Parallelism mode, bool skips_all);

    // The position of the case to start now, marked running; nothing when none may start.
    std::optional<std::size_t> next();
    // The case at the position has ended.
    void finished(std::size_t position);
    bool waiting() const { return first_live_ != none; }

private:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    struct Lane {
        std::size_t front = none; // the first case that has not started, and the last
        std::size_t back = none;
        std::size_t running = 0;
        std::size_t prev = none; // neighbours among the lanes with cases still waiting
        std::size_t next = none;
    };
    void take(std::size_t lane);

    std::vector<Overlap> overlap_; // per case, Any for cases that will not run
    std::vector<std::size_t> lane_of_;
    std::vector<std::size_t> next_in_lane_;
    std::vector<Lane> lanes_;
    std::size_t first_live_ = none;
    std::size_t running_ = 0;
    std::size_t serial_running_ = 0;
    bool exclusive_running_ = false;
};

} // namespace test_runner
