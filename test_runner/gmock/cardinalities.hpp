#pragma once

// How many times an expectation may be called: Exactly, AtLeast, AtMost, Between, AnyNumber,
// and cardinalities of one's own through CardinalityInterface and MakeCardinality.

#include <memory>
#include <ostream>

namespace testing {

class CardinalityInterface {
public:
    virtual ~CardinalityInterface() = default;
    // Bounds that every call count accepted lies within (for the action-count warnings).
    virtual int ConservativeLowerBound() const { return 0; }
    virtual int ConservativeUpperBound() const;
    virtual bool IsSatisfiedByCallCount(int call_count) const = 0;
    // True when one more call would exceed the cardinality.
    virtual bool IsSaturatedByCallCount(int call_count) const = 0;
    virtual void DescribeTo(std::ostream* os) const = 0;
};

// A copyable handle to a cardinality.
class Cardinality {
public:
    Cardinality() = default;
    explicit Cardinality(const CardinalityInterface* impl) : impl_(impl) {}

    int ConservativeLowerBound() const { return impl_->ConservativeLowerBound(); }
    int ConservativeUpperBound() const { return impl_->ConservativeUpperBound(); }
    bool IsSatisfiedByCallCount(int call_count) const {
        return impl_->IsSatisfiedByCallCount(call_count);
    }
    bool IsSaturatedByCallCount(int call_count) const {
        return impl_->IsSaturatedByCallCount(call_count);
    }
    bool IsOverSaturatedByCallCount(int call_count) const {
        return impl_->IsSaturatedByCallCount(call_count) &&
               !impl_->IsSatisfiedByCallCount(call_count);
    }
    void DescribeTo(std::ostream* os) const { impl_->DescribeTo(os); }

    // "called once", "never called", "called 3 times", then " - over-saturated" and the like
    // are written by the expectation; this is the first part.
    static void DescribeActualCallCountTo(int actual_call_count, std::ostream* os);

private:
    std::shared_ptr<const CardinalityInterface> impl_;
};

Cardinality AtLeast(int n);
Cardinality AtMost(int n);
Cardinality AnyNumber();
Cardinality Between(int min, int max);
Cardinality Exactly(int n);
inline Cardinality MakeCardinality(const CardinalityInterface* c) { return Cardinality(c); }

} // namespace testing
