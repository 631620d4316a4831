#pragma once

#include "test_runner/records/io_error.hpp"
#include "test_runner/terminal/output_sink.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace test_runner::terminal {

// Standard output gathered into pieces: a report of thousands of short lines goes out in a few
// writes instead of one per line. The owner pushes what is held whenever the order against
// anything else on the terminal matters (before it waits, before standard error, before another
// process may print); a piece that would outgrow the bound goes out at once. The first failed
// write is kept, and every later write and push returns it. Used by one thread only.
class HeldStdout {
public:
    static constexpr std::size_t default_bound = 64 * 1024;

    explicit HeldStdout(std::size_t bound = default_bound);
    HeldStdout(const HeldStdout&) = delete;
    HeldStdout& operator=(const HeldStdout&) = delete;
    ~HeldStdout();

    IoResult write(std::string_view bytes);
    // Writes what is held.
    IoResult push();

private:
    IoResult put(std::string_view bytes);

    std::size_t bound_;
    std::string held_;
    std::optional<IoError> failed_;
};

// A terminal's bytes into a HeldStdout, which must outlive it. Its flush leaves the bytes held:
// the reporters flush after every line, and the holder decides when they go.
class HeldStdoutSink final : public OutputSink {
public:
    explicit HeldStdoutSink(HeldStdout& held) : held_(held) {}

    IoResult write(std::string_view bytes) override { return held_.write(bytes); }
    IoResult flush() override { return {}; }

private:
    HeldStdout& held_;
};

} // namespace test_runner::terminal
