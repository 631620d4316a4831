/*
 * Picks the limits for a kind of case and grades a measured time against them.
 */
#include "test_runner/records/run_options.hpp"

namespace test_runner {

const TimeLimits& TimingOptions::limits_for(CaseKind kind) const {
    switch (kind) {
    case CaseKind::Unit:
        return unit_limits;
    case CaseKind::Integration:
        return integration_limits;
    case CaseKind::Doctest:
        return doctest_limits;
    case CaseKind::Unknown:
        break;
    }
    // A constant with static storage; the other kinds return references into this object, which
    // must outlive them.
    return unknown_kind_limits;
}

TimeClass time_class(const TimingOptions& timing, CaseKind kind, Duration measured) {
    const TimeLimits& limits = timing.limits_for(kind);
    // Tested first, since such a time passes warn_time too: with default unit limits 100 ms is
    // Critical, 99 ms Warning.
    if (measured >= limits.critical_time) {
        return TimeClass::Critical;
    }
    if (measured >= limits.warn_time) {
        return TimeClass::Warning;
    }
    return TimeClass::Normal;
}

} // namespace test_runner
