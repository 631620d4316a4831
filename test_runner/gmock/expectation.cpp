/*
 * Keeps the call-count and ordering state of expectations and walks the graph of prerequisites
 * between them. Sequences and After clauses add edges to that graph; a call may match only when
 * everything reachable is satisfied, and a match then retires what came before. Without a Times
 * clause, the count is derived again as each action is added. The graph walks and counters take no
 * lock themselves and rely on the caller holding gmock_mutex, while Sequence::AddExpectation takes
 * it on its own.
 */
#include "test_runner/gmock/expectation.hpp"

#include "test_runner/gmock/default_value.hpp"
#include "test_runner/gmock/mock_registry.hpp"

#include <sstream>

namespace testing {

namespace internal {

// The owner is taken from the constructing thread's current case, so a later failure can be
// charged to that case even if the call comes from elsewhere. Exactly(1) stands until a clause
// changes it.
ExpectationBase::ExpectationBase(const char* file, int line, std::string source_text)
    : file_(file), line_(line), source_text_(std::move(source_text)), owner_(current_case_owner()),
      cardinality_(Exactly(1)) {}

ExpectationBase::~ExpectationBase() = default;

void ExpectationBase::specify_cardinality(const Cardinality& cardinality) {
    // The flag stops later action clauses from replacing this count.
    cardinality_specified_ = true;
    cardinality_ = cardinality;
}

// Without a Times clause: n WillOnce mean exactly n calls, a WillRepeatedly after them at
// least n.
void ExpectationBase::note_will_once() {
    ++will_once_count_;
    if (!cardinality_specified_) {
        cardinality_ = Exactly(will_once_count_);
    }
}

void ExpectationBase::note_will_repeatedly() {
    repeated_action_specified_ = true;
    if (!cardinality_specified_) {
        cardinality_ = AtLeast(will_once_count_);
    }
}

void ExpectationBase::add_prerequisite(const std::shared_ptr<ExpectationBase>& prerequisite) {
    // Null handles are dropped, and so is the expectation itself, since a link to itself could
    // keep the graph walks from ending.
    if (prerequisite && prerequisite.get() != this) {
        prerequisites_.push_back(prerequisite);
    }
}

void ExpectationBase::RetireAllPreRequisites() {
    if (retired_) {
        // An expectation is retired only after the ones before it.
        return;
    }
    // With A before B before C, a call matching C retires B, then A. Branches already retired are
    // not entered again.
    std::vector<ExpectationBase*> pending{this};
    while (!pending.empty()) {
        ExpectationBase* expectation = pending.back();
        pending.pop_back();
        for (const auto& prerequisite : expectation->prerequisites_) {
            if (!prerequisite->retired_) {
                prerequisite->Retire();
                pending.push_back(prerequisite.get());
            }
        }
    }
}

bool ExpectationBase::AllPrerequisitesAreSatisfied() const {
    // The walk is transitive: a satisfied direct prerequisite does not hide an unsatisfied one
    // further back.
    std::vector<const ExpectationBase*> pending{this};
    while (!pending.empty()) {
        const ExpectationBase* expectation = pending.back();
        pending.pop_back();
        for (const auto& prerequisite : expectation->prerequisites_) {
            if (!prerequisite->IsSatisfied()) {
                return false;
            }
            pending.push_back(prerequisite.get());
        }
    }
    return true;
}

std::vector<const ExpectationBase*> ExpectationBase::unsatisfied_prerequisites() const {
    std::vector<const ExpectationBase*> unsatisfied;
    std::vector<const ExpectationBase*> pending{this};
    while (!pending.empty()) {
        const ExpectationBase* expectation = pending.back();
        pending.pop_back();
        for (const auto& prerequisite : expectation->prerequisites_) {
            if (prerequisite->IsSatisfied()) {
                // A satisfied one that is still active may have unsatisfied ones before it.
                if (!prerequisite->retired_) {
                    pending.push_back(prerequisite.get());
                }
            } else {
                // Two paths can lead to the same prerequisite, which should be listed once.
                bool seen = false;
                for (const ExpectationBase* known : unsatisfied) {
                    seen = seen || known == prerequisite.get();
                }
                if (!seen) {
                    unsatisfied.push_back(prerequisite.get());
                }
            }
        }
    }
    return unsatisfied;
}

void ExpectationBase::DescribeLocationTo(std::ostream* os) const {
    *os << file_ << ":" << line_ << ": ";
}

void ExpectationBase::DescribeCallCountTo(std::ostream* os) const {
    *os << "         Expected: to be ";
    cardinality_.DescribeTo(os);
    *os << "\n           Actual: ";
    // Of the states that follow, over-saturation is tested before saturation because an
    // over-saturated count is saturated too.
    Cardinality::DescribeActualCallCountTo(call_count_, os);
    *os << " - "
        << (IsOverSaturated() ? "over-saturated"
            : IsSaturated()   ? "saturated"
            : IsSatisfied()   ? "satisfied"
                              : "unsatisfied")
        << " and " << (retired_ ? "retired" : "active") << "\n";
}

// Compares the actions with an explicit Times clause. Times(1) with two WillOnce has too many, as
// has Times(2) with two WillOnce and a WillRepeatedly that could never run; Times(3) with one
// WillOnce has too few. With no WillOnce there is no shortage to report.
void ExpectationBase::check_action_count_once() {
    if (action_count_checked_) {
        return;
    }
    action_count_checked_ = true;
    if (!cardinality_specified_) {
        // Inferred from the actions: they agree by construction.
        return;
    }
    const int upper = cardinality_.ConservativeUpperBound();
    const int lower = cardinality_.ConservativeLowerBound();
    bool too_many = false;
    if (will_once_count_ > upper || (will_once_count_ == upper && repeated_action_specified_)) {
        too_many = true;
    } else if (will_once_count_ > 0 && will_once_count_ < lower && !repeated_action_specified_) {
        too_many = false;
    } else {
        return;
    }
    std::ostringstream text;
    DescribeLocationTo(&text);
    text << "Too " << (too_many ? "many" : "few") << " actions specified in " << source_text_
         << "...\nExpected to be ";
    cardinality_.DescribeTo(&text);
    text << ", but has " << (too_many ? "" : "only ") << will_once_count_ << " WillOnce()"
         << (will_once_count_ == 1 ? "" : "s");
    if (repeated_action_specified_) {
        text << " and a WillRepeatedly()";
    }
    text << ".";
    log_warning(text.str());
}

namespace {
// The innermost living InSequence's sequence on this thread (a trivially destructible
// thread-local).
thread_local Sequence* implicit_sequence = nullptr;
} // namespace

void add_to_implicit_sequence(const Expectation& expectation) {
    if (implicit_sequence != nullptr) {
        implicit_sequence->AddExpectation(expectation);
    }
}

} // namespace internal

// Adding A, B and C links B to A and C to B, which is enough because the checks are transitive.
// The last element is shared by copies of the sequence, which is why a const method can advance
// it.
void Sequence::AddExpectation(const Expectation& expectation) const {
    const std::lock_guard<std::recursive_mutex> lock(internal::gmock_mutex());
    if (*last_ != expectation) {
        if (last_->expectation_base()) {
            expectation.expectation_base()->add_prerequisite(last_->expectation_base());
        }
        *last_ = expectation;
    }
}

// A nested InSequence finds a sequence in place and joins it; only the outermost one creates and
// deletes it.
InSequence::InSequence() : owns_sequence_(internal::implicit_sequence == nullptr) {
    if (owns_sequence_) {
        internal::implicit_sequence = new Sequence;
    }
}

InSequence::~InSequence() {
    if (owns_sequence_) {
        delete internal::implicit_sequence;
        internal::implicit_sequence = nullptr;
    }
}

} // namespace testing
