#pragma once

// The untyped half of an expectation (what EXPECT_CALL sets up): where it was written, how many
// calls it wants and got, whether it is retired, and the expectations that must be satisfied
// before it may match; with the handles a suite orders expectations by: Expectation,
// ExpectationSet, Sequence and InSequence. All of it is guarded by the mock layer's lock.

#include "test_runner/gmock/cardinalities.hpp"

#include <cstddef>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace testing {

class Expectation;
class ExpectationSet;
class Sequence;

namespace internal {

// The case an expectation belongs to: its failures are counted there, its reports written
// into that case's output, wherever the mock is destroyed or called. Defined out of line.
struct CaseOwner;
// The case of the calling thread; null outside every case.
std::shared_ptr<CaseOwner> current_case_owner();
bool is_current_case(const CaseOwner* owner);

class ExpectationBase : public std::enable_shared_from_this<ExpectationBase> {
public:
    ExpectationBase(const char* file, int line, std::string source_text);
    virtual ~ExpectationBase();
    ExpectationBase(const ExpectationBase&) = delete;
    ExpectationBase& operator=(const ExpectationBase&) = delete;

    const char* file() const { return file_; }
    int line() const { return line_; }
    const std::string& source_text() const { return source_text_; }
    const std::shared_ptr<CaseOwner>& owner() const { return owner_; }

    // The Times clause; without one the actions decide (once, n WillOnce, at least n).
    void specify_cardinality(const Cardinality& cardinality);
    bool cardinality_specified() const { return cardinality_specified_; }
    const Cardinality& cardinality() const { return cardinality_; }

    int call_count() const { return call_count_; }
    void increment_call_count() { ++call_count_; }
    bool IsSatisfied() const { return cardinality_.IsSatisfiedByCallCount(call_count_); }
    bool IsSaturated() const { return cardinality_.IsSaturatedByCallCount(call_count_); }
    bool IsOverSaturated() const { return cardinality_.IsOverSaturatedByCallCount(call_count_); }
    bool is_retired() const { return retired_; }
    void Retire() { retired_ = true; }
    void set_retires_on_saturation() { retires_on_saturation_ = true; }
    bool retires_on_saturation() const { return retires_on_saturation_; }

    void add_prerequisite(const std::shared_ptr<ExpectationBase>& prerequisite);
    // Retires every expectation that had to come before this one (it matched a call).
    void RetireAllPreRequisites();
    bool AllPrerequisitesAreSatisfied() const;
    std::vector<const ExpectationBase*> unsatisfied_prerequisites() const;

    // "file:line: "
    void DescribeLocationTo(std::ostream* os) const;
    // "         Expected: to be called once\n           Actual: never called - unsatisfied and
    // active\n"
    void DescribeCallCountTo(std::ostream* os) const;
    // The With clause's "    Expected args: ..." line, when there is one.
    virtual void MaybeDescribeExtraMatcherTo(std::ostream* os) const = 0;

    // The warning about WillOnce clauses that a Times clause cannot all use, or that cannot
    // cover it, once per expectation.
    void check_action_count_once();

protected:
    int will_once_count_ = 0;
    bool repeated_action_specified_ = false;
    bool extra_matcher_specified_ = false;
    void note_will_once();
    void note_will_repeatedly();

private:
    const char* file_;
    int line_;
    std::string source_text_;
    std::shared_ptr<CaseOwner> owner_;
    Cardinality cardinality_;
    bool cardinality_specified_ = false;
    int call_count_ = 0;
    bool retired_ = false;
    bool retires_on_saturation_ = false;
    bool action_count_checked_ = false;
    std::vector<std::shared_ptr<ExpectationBase>> prerequisites_;
};

// Adds a new expectation to the sequence of the calling thread's InSequence, if one is alive.
void add_to_implicit_sequence(const Expectation& expectation);

} // namespace internal

// A handle to an expectation, for After() and sequences: `Expectation e = EXPECT_CALL(...);`.
class Expectation {
public:
    Expectation() = default;
    // From what EXPECT_CALL returns.
    Expectation(internal::ExpectationBase& expectation) // NOLINT: implicit, as GoogleTest's
        : base_(expectation.shared_from_this()) {}
    explicit Expectation(std::shared_ptr<internal::ExpectationBase> base)
        : base_(std::move(base)) {}

    const std::shared_ptr<internal::ExpectationBase>& expectation_base() const { return base_; }
    friend bool operator==(const Expectation& a, const Expectation& b) {
        return a.base_ == b.base_;
    }
    friend bool operator!=(const Expectation& a, const Expectation& b) { return !(a == b); }
    friend bool operator<(const Expectation& a, const Expectation& b) { return a.base_ < b.base_; }

private:
    std::shared_ptr<internal::ExpectationBase> base_;
};

class ExpectationSet {
public:
    using const_iterator = std::set<Expectation>::const_iterator;
    using value_type = Expectation;

    ExpectationSet() = default;
    ExpectationSet(internal::ExpectationBase& expectation) {
        *this += Expectation(expectation);
    }                                                                        // NOLINT
    ExpectationSet(const Expectation& expectation) { *this += expectation; } // NOLINT

    ExpectationSet& operator+=(const Expectation& expectation) {
        expectations_.insert(expectation);
        return *this;
    }
    int size() const { return static_cast<int>(expectations_.size()); }
    const_iterator begin() const { return expectations_.begin(); }
    const_iterator end() const { return expectations_.end(); }
    friend bool operator==(const ExpectationSet& a, const ExpectationSet& b) {
        return a.expectations_ == b.expectations_;
    }
    friend bool operator!=(const ExpectationSet& a, const ExpectationSet& b) { return !(a == b); }

private:
    std::set<Expectation> expectations_;
};

// Expectations added to a sequence must match in the order they were added. Copies share the
// sequence.
class Sequence {
public:
    Sequence() : last_(std::make_shared<Expectation>()) {}
    void AddExpectation(const Expectation& expectation) const;

private:
    std::shared_ptr<Expectation> last_;
};

// While alive, every expectation the calling thread sets up joins one sequence.
class InSequence {
public:
    InSequence();
    ~InSequence();
    InSequence(const InSequence&) = delete;
    InSequence& operator=(const InSequence&) = delete;

private:
    bool owns_sequence_;
};

} // namespace testing
