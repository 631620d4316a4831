/*
 * Keeps one process-wide list of cases and hands it out by name or in the order added.
 * Registration objects each build a descriptor and add it at once, while queued adders wait until
 * a list is read. Both reading methods therefore drain that queue before they use the list.
 */
#include "test_runner/run/registration.hpp"

#include <algorithm>

namespace test_runner {

CaseRegistry& CaseRegistry::instance() {
    // Built on the first call, so registrations in any source file find it ready whatever order
    // their statics initialise in.
    static CaseRegistry registry;
    return registry;
}

void CaseRegistry::add(const TestDescriptor& descriptor) {
    cases_.push_back(descriptor);
    sorted_valid_ = false;
}

void CaseRegistry::add_owned(TestDescriptor descriptor, std::string name,
                             std::unique_ptr<const CaseBody> body) {
    // The string is stored before the name refers to it, since moving a short string can move its
    // characters too.
    descriptor.name = owned_names_.emplace_back(std::move(name));
    if (body) {
        descriptor.body = owned_bodies_.emplace_back(std::move(body)).get();
    }
    add(descriptor);
}

void CaseRegistry::add_later(std::function<void(CaseRegistry&)> adder) {
    later_.push_back(std::move(adder));
}

void CaseRegistry::add_pending() {
    while (!later_.empty()) {
        // An adder may itself call add_later, so the queue is emptied before the loop and the
        // outer loop picks up newcomers.
        auto adders = std::move(later_);
        later_.clear();
        for (const auto& adder : adders) {
            adder(*this);
        }
    }
}

Registry CaseRegistry::cases() {
    add_pending();
    if (!sorted_valid_) {
        sorted_ = cases_;
        // Stable, so cases with equal names keep their registration order.
        std::stable_sort(
            sorted_.begin(), sorted_.end(),
            [](const TestDescriptor& a, const TestDescriptor& b) { return a.name < b.name; });
        sorted_valid_ = true;
    }
    return sorted_;
}

Registry CaseRegistry::cases_in_registration_order() {
    add_pending();
    return cases_;
}

Registration::Registration(std::string_view name, std::source_location where,
                           std::size_t name_offset, Overlap group_overlap, CaseEntry entry,
                           std::initializer_list<CaseFlag> flags,
                           std::optional<std::string_view> ignore_message,
                           std::optional<std::string_view> expected_panic_text) {
    TestDescriptor descriptor;
    descriptor.name = name;
    descriptor.source_path = where.file_name();
    descriptor.start_line = where.line();
    descriptor.start_col = where.column() + name_offset;
    descriptor.end_line = where.line();
    // With column 1, offset 8 and name math::adds, the span runs from 9 to 13.
    descriptor.end_col = descriptor.start_col + detail::last_name_part(name).size();
    descriptor.entry = entry;
    // The group is the case's suite, for runs that keep suites apart.
    if (const std::size_t separator = name.rfind("::"); separator != std::string_view::npos) {
        descriptor.suite = name.substr(0, separator);
    }
    for (const CaseFlag flag : flags) {
        flag(descriptor);
    }
    // Merged after the flags, which assign the overlap outright and would otherwise replace a
    // group's exclusive mark with serial.
    descriptor.overlap = detail::stricter(group_overlap, descriptor.overlap);
    if (ignore_message) {
        descriptor.ignore = true;
        descriptor.ignore_message = ignore_message;
    }
    if (expected_panic_text) {
        descriptor.should_panic = PanicExpectation::containing(*expected_panic_text);
    }
    CaseRegistry::instance().add(descriptor);
}

} // namespace test_runner
