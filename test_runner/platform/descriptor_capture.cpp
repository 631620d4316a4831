/*
 * Redirects a descriptor by exchanging what it refers to: start keeps a copy of the old target in
 * saved and points the descriptor at a temporary file, and restore undoes that. Both finish and
 * the destructor go through restore, which sets saved to -1 once done, so a second call changes
 * nothing.
 */
#include "test_runner/platform/descriptor_capture.hpp"

#include <cstdio>
#include <utility>

namespace test_runner::platform {

using detail::close_descriptor;
using detail::move_descriptor;

namespace {

void restore(DescriptorCapture::State& state) {
    if (state.saved < 0) {
        return;
    }
    (void)std::fflush(nullptr);
    // The flush has to come before this: bytes still buffered by C stdio would otherwise reach the
    // old target and miss the capture.
    move_descriptor(state.saved, state.descriptor);
    close_descriptor(state.saved);
    state.saved = -1;
}

} // namespace

std::optional<DescriptorCapture> DescriptorCapture::start(int descriptor) {
    auto state = std::make_unique<State>();
    state->descriptor = descriptor;
    state->file = detail::anonymous_temporary_file();
    if (state->file < 0) {
        return std::nullopt;
    }
    state->saved = detail::copy_descriptor(descriptor);
    if (state->saved < 0) {
        close_descriptor(state->file);
        return std::nullopt;
    }
    // What was written before the capture stays out of it.
    (void)std::fflush(nullptr);
    move_descriptor(state->file, descriptor);
    return DescriptorCapture(std::move(state));
}

DescriptorCapture::DescriptorCapture(std::unique_ptr<State> state) : state_(std::move(state)) {}
DescriptorCapture::DescriptorCapture(DescriptorCapture&&) noexcept = default;
DescriptorCapture& DescriptorCapture::operator=(DescriptorCapture&&) noexcept = default;

DescriptorCapture::~DescriptorCapture() {
    if (state_) {
        restore(*state_);
        if (state_->file >= 0) {
            close_descriptor(state_->file);
        }
    }
}

std::string DescriptorCapture::finish() {
    if (!state_ || state_->file < 0) {
        return {};
    }
    restore(*state_);
    std::string bytes = detail::read_from_start(state_->file);
    close_descriptor(state_->file);
    // With -1 here the destructor does not close the file again, and another finish returns an
    // empty string.
    state_->file = -1;
    return bytes;
}

} // namespace test_runner::platform
