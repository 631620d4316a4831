/*
 * Sorts the cases into lanes once, in the constructor, then hands out positions one at a time.
 * Lanes are singly linked queues of positions, and the lanes that still have a waiting case form a
 * doubly linked list that next() walks. next() marks its choice running through take(), and the
 * caller must pass that position to finished() once the case ends, since the running counters
 * decide what may start.
 */
#include "test_runner/run/launch_order.hpp"

#include <string_view>
#include <unordered_map>

namespace test_runner {

LaunchOrder::LaunchOrder(std::span<const NumberedCase> cases, Parallelism mode, bool skips_all)
    : overlap_(cases.size(), Overlap::Any), lane_of_(cases.size(), none),
      next_in_lane_(cases.size(), none) {
    std::unordered_map<std::string_view, std::size_t> suite_lanes;
    std::size_t serial_lane = none;
    const auto new_lane = [&] {
        lanes_.emplace_back();
        return lanes_.size() - 1;
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const TestDescriptor& d = cases[i].descriptor;
        std::size_t lane = none;
        if (skips_all || d.ignore) {
            lane = new_lane();
        } else {
            // Only cases that will run get their mark; the others stay Any, so they never count as
            // serial or exclusive.
            overlap_[i] = d.overlap;
            if (d.overlap == Overlap::Exclusive) {
                lane = new_lane();
            } else if (mode == Parallelism::None) {
                lane = serial_lane == none ? (serial_lane = new_lane()) : serial_lane;
            } else if (mode == Parallelism::Suites && !d.suite.empty()) {
                // The index stored for a new suite is the one new_lane() is about to return, so no
                // lane may be added between the two calls.
                const auto [found, added] = suite_lanes.try_emplace(d.suite, lanes_.size());
                lane = added ? new_lane() : found->second;
            } else if (d.overlap == Overlap::Serial) {
                lane = serial_lane == none ? (serial_lane = new_lane()) : serial_lane;
            } else {
                lane = new_lane();
            }
        }
        lane_of_[i] = lane;
        Lane& l = lanes_[lane];
        (l.back == none ? l.front : next_in_lane_[l.back]) = i;
        l.back = i;
    }
    // Lanes were made in the order of their first case: link them so.
    for (std::size_t l = 0; l < lanes_.size(); ++l) {
        lanes_[l].prev = l == 0 ? none : l - 1;
        lanes_[l].next = l + 1 < lanes_.size() ? l + 1 : none;
    }
    first_live_ = lanes_.empty() ? none : 0;
}

void LaunchOrder::take(std::size_t lane) {
    Lane& l = lanes_[lane];
    const std::size_t position = l.front;
    l.front = next_in_lane_[position];
    ++l.running;
    ++running_;
    if (overlap_[position] == Overlap::Serial) {
        ++serial_running_;
    } else if (overlap_[position] == Overlap::Exclusive) {
        exclusive_running_ = true;
    }
    // The lane leaves the list when its last case starts, not when it ends; its running count
    // stays valid for finished().
    if (l.front == none) {
        // Nothing waits in it any more: unlink it.
        (l.prev == none ? first_live_ : lanes_[l.prev].next) = l.next;
        if (l.next != none) {
            lanes_[l.next].prev = l.prev;
        }
    }
}

std::optional<std::size_t> LaunchOrder::next() {
    if (exclusive_running_) {
        return std::nullopt;
    }
    for (std::size_t lane = first_live_; lane != none; lane = lanes_[lane].next) {
        const Lane& l = lanes_[lane];
        if (l.running > 0) {
            continue;
        }
        const std::size_t position = l.front;
        const Overlap overlap = overlap_[position];
        if (overlap == Overlap::Exclusive) {
            if (running_ == 0) {
                take(lane);
                return position;
            }
            // With A, X (exclusive) and B under All, A starts and its lane is unlinked, so X is
            // first and B must wait. Without this stop, later cases could keep running_ above zero
            // and X would never start.
            if (lane == first_live_) {
                return std::nullopt; // the oldest waiting case: let the run drain for it
            }
            continue;
        }
        // Under Suites, serial cases of different suites sit in different lanes, so the lane check
        // alone does not keep them apart.
        if (overlap == Overlap::Serial && serial_running_ > 0) {
            continue;
        }
        take(lane);
        return position;
    }
    // Also reached when no case waits; waiting() tells the two apart.
    return std::nullopt;
}

// Call it once per position that next() returned: the counters are unsigned and would wrap below
// zero.
void LaunchOrder::finished(std::size_t position) {
    --lanes_[lane_of_[position]].running;
    --running_;
    if (overlap_[position] == Overlap::Serial) {
        --serial_running_;
    } else if (overlap_[position] == Overlap::Exclusive) {
        exclusive_running_ = false;
    }
}

} // namespace test_runner
