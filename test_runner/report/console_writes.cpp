/*
 * Passes text to the terminal output and flushes it, handing the first error back to the caller.
 * Coloured text takes the same path as plain text when colour is off.
 */
#include "test_runner/report/console_writes.hpp"

namespace test_runner::report {

IoResult write_and_flush(TerminalOutput& out, std::string_view text) {
    if (auto written = out.write(text); !written) {
        return written;
    }
    return out.flush();
}

IoResult ConsoleWriter::plain(std::string_view text) { return write_and_flush(*out_, text); }

// The colour is reset before the single flush at the end, so the word and the reset go out
// together.
IoResult ConsoleWriter::colored(std::string_view text, TerminalColor color) {
    if (!use_color_) {
        return plain(text);
    }
    // Whether the output could apply the colour does not matter: the word is written anyway.
    if (auto applied = out_->set_foreground(color); !applied) {
        return std::unexpected(std::move(applied.error()));
    }
    if (auto written = out_->write(text); !written) {
        return written;
    }
    if (auto reset = out_->reset(); !reset) {
        return std::unexpected(std::move(reset.error()));
    }
    return out_->flush();
}

} // namespace test_runner::report
