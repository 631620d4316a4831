#include "test_runner/platform/descriptor_capture.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/types.h>
#include <unistd.h>
#include <utility>

namespace test_runner::platform {

struct DescriptorCapture::State {
    int descriptor = -1;
    int saved = -1; // where the descriptor pointed before
    int file = -1;  // the temporary file, already unlinked
};

namespace {

// A temporary file that no other process can open: unlinked as soon as it exists.
int anonymous_temporary_file() {
    std::string pattern;
    const char* directory = std::getenv("TMPDIR");
    pattern = directory != nullptr && *directory != '\0' ? directory : "/tmp";
    if (pattern.back() != '/') {
        pattern += '/';
    }
    pattern += "test_runner_captured_stream.XXXXXX";
    const int file = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (file >= 0) {
        (void)::unlink(pattern.c_str());
    }
    return file;
}

std::string read_from_start(int file) {
    std::string bytes;
    char chunk[16384];
    off_t at = 0;
    for (;;) {
        const ssize_t got = ::pread(file, chunk, sizeof chunk, at);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return bytes;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
        at += got;
    }
}

void restore(DescriptorCapture::State& state) {
    if (state.saved < 0) {
        return;
    }
    (void)std::fflush(nullptr);
    (void)::dup2(state.saved, state.descriptor);
    (void)::close(state.saved);
    state.saved = -1;
}

} // namespace

std::optional<DescriptorCapture> DescriptorCapture::start(int descriptor) {
    auto state = std::make_unique<State>();
    state->descriptor = descriptor;
    state->file = anonymous_temporary_file();
    if (state->file < 0) {
        return std::nullopt;
    }
    state->saved = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    if (state->saved < 0) {
        (void)::close(state->file);
        return std::nullopt;
    }
    // What was written before the capture stays out of it.
    (void)std::fflush(nullptr);
    (void)::dup2(state->file, descriptor);
    return DescriptorCapture(std::move(state));
}

DescriptorCapture::DescriptorCapture(std::unique_ptr<State> state) : state_(std::move(state)) {}
DescriptorCapture::DescriptorCapture(DescriptorCapture&&) noexcept = default;
DescriptorCapture& DescriptorCapture::operator=(DescriptorCapture&&) noexcept = default;

DescriptorCapture::~DescriptorCapture() {
    if (state_) {
        restore(*state_);
        if (state_->file >= 0) {
            (void)::close(state_->file);
        }
    }
}

std::string DescriptorCapture::finish() {
    if (!state_ || state_->file < 0) {
        return {};
    }
    restore(*state_);
    std::string bytes = read_from_start(state_->file);
    (void)::close(state_->file);
    state_->file = -1;
    return bytes;
}

} // namespace test_runner::platform
