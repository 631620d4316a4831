/*
 * Gathers small writes in a string reserved up front and passes them on in order. put() does the
 * actual write and records a failure, which write() and push() check first.
 */
#include "test_runner/terminal/held_stdout.hpp"

#include "test_runner/platform/platform.hpp"

namespace test_runner::terminal {

HeldStdout::HeldStdout(std::size_t bound) : bound_(bound) { held_.reserve(bound_); }

// Whatever is left goes out: nothing written is lost on an early return.
HeldStdout::~HeldStdout() { (void)push(); }

IoResult HeldStdout::write(std::string_view bytes) {
    if (failed_) {
        return std::unexpected(*failed_);
    }
    if (held_.size() + bytes.size() <= bound_) {
        held_.append(bytes);
        return {};
    }
    if (auto pushed = push(); !pushed) {
        return pushed;
    }
    // The held bytes have already gone out, so order is kept. With a bound of 10 and 8 held, a
    // piece of 4 is held next, while one of 10 goes straight out.
    if (bytes.size() >= bound_) {
        return put(bytes);
    }
    held_.append(bytes);
    return {};
}

IoResult HeldStdout::push() {
    if (failed_) {
        return std::unexpected(*failed_);
    }
    if (held_.empty()) {
        return {};
    }
    auto written = put(held_);
    held_.clear();
    return written;
}

IoResult HeldStdout::put(std::string_view bytes) {
    auto written = platform::write_stdout(bytes);
    if (!written) {
        failed_ = written.error();
    }
    return written;
}

} // namespace test_runner::terminal
