/*
 * Turns the built-in call-count rules into one inclusive range check and words them for failure
 * messages. Between builds the range and the other factories are narrowed forms of it, so bounds
 * are normalised in a single constructor. The resulting object is handed to a Cardinality, which
 * owns it and forwards its queries to it.
 */
#include "test_runner/gmock/cardinalities.hpp"

#include <climits>

namespace testing {

namespace {

void describe_times(int n, std::ostream* os) {
    if (n == 1) {
        *os << "once";
    } else if (n == 2) {
        *os << "twice";
    } else {
        *os << n << " times";
    }
}

// Every built-in cardinality is a range of call counts; INT_MAX stands for no upper bound.
class BetweenCardinality : public CardinalityInterface {
public:
    // A negative min becomes 0 and a max below min is raised to it, so Between(5, 2) accepts
    // exactly 5 calls. max_ reads min_, so min_ must stay declared first.
    BetweenCardinality(int min, int max) : min_(min < 0 ? 0 : min), max_(max < min_ ? min_ : max) {}

    int ConservativeLowerBound() const override { return min_; }
    int ConservativeUpperBound() const override { return max_; }
    bool IsSatisfiedByCallCount(int call_count) const override {
        return min_ <= call_count && call_count <= max_;
    }
    // Saturation starts at the maximum itself: for Between(2, 4), 4 calls are satisfied and
    // saturated, while 5 are saturated only, which counts as over-saturated.
    bool IsSaturatedByCallCount(int call_count) const override { return call_count >= max_; }
    void DescribeTo(std::ostream* os) const override {
        if (min_ == 0) {
            if (max_ == 0) {
                *os << "never called";
            } else if (max_ == INT_MAX) {
                *os << "called any number of times";
            } else {
                *os << "called at most ";
                describe_times(max_, os);
            }
        } else if (min_ == max_) {
            *os << "called ";
            describe_times(min_, os);
        } else if (max_ == INT_MAX) {
            *os << "called at least ";
            describe_times(min_, os);
        } else {
            *os << "called between " << min_ << " and " << max_ << " times";
        }
    }

private:
    int min_;
    int max_;
};

} // namespace

int CardinalityInterface::ConservativeUpperBound() const { return INT_MAX; }

void Cardinality::DescribeActualCallCountTo(int actual_call_count, std::ostream* os) {
    if (actual_call_count > 0) {
        *os << "called ";
        describe_times(actual_call_count, os);
    } else {
        *os << "never called";
    }
}

Cardinality AtLeast(int n) { return Between(n, INT_MAX); }
Cardinality AtMost(int n) { return Between(0, n); }
Cardinality AnyNumber() { return AtLeast(0); }
Cardinality Between(int min, int max) { return Cardinality(new BetweenCardinality(min, max)); }
Cardinality Exactly(int n) { return Between(n, n); }

} // namespace testing
