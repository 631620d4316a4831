#include "test_runner/platform/platform.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace test_runner::platform {

namespace {

constexpr int interruption_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::size_t slot_size = 4096;

// Two slots: the handler reads the published one while a new text is written into the other.
struct Slot {
    std::array<char, slot_size> bytes{};
    std::size_t size = 0;
};
Slot slots[2];
std::atomic<int> published{-1}; // the slot to write, -1: none
std::atomic<bool> taken{false}; // a crash's report has the terminal
std::mutex setting;             // one writer of the slots at a time
int last_written = 1;           // guarded by setting
struct sigaction previous_actions[std::size(interruption_signals)];

void write_published() {
    if (const int slot = published.exchange(-1); slot >= 0) {
        const char* bytes = slots[slot].bytes.data();
        std::size_t left = slots[slot].size;
        while (left > 0) {
            const ssize_t written = ::write(STDOUT_FILENO, bytes, left);
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                break;
            }
            bytes += written;
            left -= static_cast<std::size_t>(written);
        }
    }
}

void on_interruption(int signal_number) {
    const int errno_saved = errno;
    write_published();
    for (std::size_t i = 0; i < std::size(interruption_signals); ++i) {
        if (interruption_signals[i] == signal_number) {
            ::sigaction(signal_number, &previous_actions[i], nullptr);
        }
    }
    // Blocked until this handler returns; then the signal takes its earlier course.
    ::raise(signal_number);
    errno = errno_saved;
}

void install_handlers() {
    for (std::size_t i = 0; i < std::size(interruption_signals); ++i) {
        struct sigaction action {};
        action.sa_handler = on_interruption;
        ::sigemptyset(&action.sa_mask);
        if (::sigaction(interruption_signals[i], nullptr, &previous_actions[i]) == 0 &&
            previous_actions[i].sa_handler != SIG_IGN) {
            ::sigaction(interruption_signals[i], &action, nullptr);
        }
    }
}

} // namespace

void write_interruption_output() {
    const int errno_saved = errno;
    taken.store(true);
    write_published();
    errno = errno_saved;
}

bool set_interruption_output(std::string_view bytes) {
    const std::lock_guard lock(setting);
    if (bytes.empty()) {
        published.store(-1);
        return !taken.load();
    }
    static std::once_flag installed;
    std::call_once(installed, install_handlers);
    const int target = 1 - last_written;
    last_written = target;
    Slot& slot = slots[target];
    slot.size = std::min(bytes.size(), slot_size);
    std::memcpy(slot.bytes.data(), bytes.data(), slot.size);
    published.store(target);
    return !taken.load();
}

} // namespace test_runner::platform
