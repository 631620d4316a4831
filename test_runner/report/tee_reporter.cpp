/*
 * Forwards the events of a run to two reporters in a fixed order, the first one completely before
 * the second. A failure in the first keeps the second from being called for that event. Nothing is
 * remembered between events, so a later event is again offered to the first reporter.
 */
#include "test_runner/report/tee_reporter.hpp"

namespace test_runner::report {

namespace {

// Once the first call has succeeded, the second call's result is the result of the event. The
// callable runs before this returns, which is why the callers' lambdas may capture their arguments
// by reference.
template <typename Call> IoResult both(Reporter& first, Reporter& second, Call call) {
    if (auto r = call(first); !r) {
        return r;
    }
    return call(second);
}

} // namespace

IoResult TeeReporter::discovery_started() { return first_->discovery_started(); }

IoResult TeeReporter::case_discovered(const TestDescriptor& descriptor, std::string_view kind) {
    return first_->case_discovered(descriptor, kind);
}

IoResult TeeReporter::discovery_finished(const ListingSummary& summary) {
    return first_->discovery_finished(summary);
}

IoResult TeeReporter::run_started(std::uint64_t test_count,
                                  std::optional<std::uint64_t> shuffle_seed) {
    return both(*first_, *second_,
                [&](Reporter& r) { return r.run_started(test_count, shuffle_seed); });
}

IoResult TeeReporter::case_started(const TestDescriptor& descriptor) {
    return both(*first_, *second_, [&](Reporter& r) { return r.case_started(descriptor); });
}

IoResult TeeReporter::case_timeout(const TestDescriptor& descriptor) {
    return both(*first_, *second_, [&](Reporter& r) { return r.case_timeout(descriptor); });
}

IoResult TeeReporter::case_finished(const TestDescriptor& descriptor, const TestOutcome& outcome,
                                    std::optional<Duration> exec_time, std::string_view output,
                                    const RunSummary& summary) {
    return both(*first_, *second_, [&](Reporter& r) {
        return r.case_finished(descriptor, outcome, exec_time, output, summary);
    });
}

// Written out instead of using the helper because the result carries a bool besides the error. The
// second reporter's bool is dropped and only its error counts: if the first says true and the
// second false, the answer is true.
std::expected<bool, IoError> TeeReporter::run_finished(const RunSummary& summary) {
    auto first = first_->run_finished(summary);
    if (!first) {
        return first;
    }
    if (auto second = second_->run_finished(summary); !second) {
        return std::unexpected(std::move(second.error()));
    }
    return *first;
}

IoResult TeeReporter::run_interrupted(const RunSummary& summary, std::uint64_t unfinished) {
    return both(*first_, *second_,
                [&](Reporter& r) { return r.run_interrupted(summary, unfinished); });
}

} // namespace test_runner::report
