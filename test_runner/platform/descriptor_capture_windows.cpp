#include "test_runner/platform/descriptor_capture.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <windows.h>

namespace test_runner::platform {

struct DescriptorCapture::State {
    int descriptor = -1;
    int saved = -1; // where the descriptor pointed before
    int file = -1;  // the temporary file, removed when it is closed
};

namespace {

// A temporary file of this process alone, removed by the system once its last descriptor is
// closed (_O_TEMPORARY), however the process ends.
int anonymous_temporary_file() {
    wchar_t directory[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, directory);
    if (length == 0 || length > MAX_PATH) {
        return -1;
    }
    const std::wstring prefix = std::wstring(directory, length) + L"test_runner_captured_stream." +
                                std::to_wstring(::GetCurrentProcessId()) + L".";
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::wstring name =
            prefix + std::to_wstring(::GetTickCount64()) + L"." + std::to_wstring(attempt);
        const int file = ::_wopen(
            name.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY | _O_NOINHERIT,
            _S_IREAD | _S_IWRITE);
        if (file >= 0 || errno != EEXIST) {
            return file;
        }
    }
    return -1;
}

std::string read_from_start(int file) {
    std::string bytes;
    if (::_lseeki64(file, 0, SEEK_SET) != 0) {
        return bytes;
    }
    char chunk[16384];
    for (;;) {
        const int got = ::_read(file, chunk, sizeof chunk);
        if (got <= 0) {
            return bytes;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
}

void restore(DescriptorCapture::State& state) {
    if (state.saved < 0) {
        return;
    }
    (void)std::fflush(nullptr);
    (void)::_dup2(state.saved, state.descriptor);
    (void)::_close(state.saved);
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
    state->saved = ::_dup(descriptor);
    if (state->saved < 0) {
        (void)::_close(state->file);
        return std::nullopt;
    }
    // What was written before the capture stays out of it.
    (void)std::fflush(nullptr);
    (void)::_dup2(state->file, descriptor);
    return DescriptorCapture(std::move(state));
}

DescriptorCapture::DescriptorCapture(std::unique_ptr<State> state) : state_(std::move(state)) {}
DescriptorCapture::DescriptorCapture(DescriptorCapture&&) noexcept = default;
DescriptorCapture& DescriptorCapture::operator=(DescriptorCapture&&) noexcept = default;

DescriptorCapture::~DescriptorCapture() {
    if (state_) {
        restore(*state_);
        if (state_->file >= 0) {
            (void)::_close(state_->file);
        }
    }
}

std::string DescriptorCapture::finish() {
    if (!state_ || state_->file < 0) {
        return {};
    }
    restore(*state_);
    std::string bytes = read_from_start(state_->file);
    (void)::_close(state_->file);
    state_->file = -1;
    return bytes;
}

} // namespace test_runner::platform
