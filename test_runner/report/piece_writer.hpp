#pragma once

#include "test_runner/records/io_error.hpp"
#include "test_runner/records/terminal_output.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace test_runner::report {

// The size of the pieces in which a report goes out: dd's block, the write size destinations
// take best (a file's page cache is filled in large pieces for large writes; 256 KiB pieces
// made a 256 MiB report to a file 10-15 % slower), still small beside any output large enough
// to need pieces, and what holding one costs in memory.
inline constexpr std::size_t default_piece_size = std::size_t{1} << 20;

// Where a piece of about size bytes of text ends at or after size, such that no character (and
// no invalid sequence that decodes to one U+FFFD) runs across the end: encodings that treat
// text character by character give the same bytes for the pieces as for the whole. Never more
// than three bytes past size; the size of the text when it is shorter.
std::size_t piece_end(std::string_view text, std::size_t size);

// Gathers the text of a report in one buffer and writes it, flushed, whenever about a piece has
// gathered: a report of any size goes out in pieces of bounded size as it is encoded, and is
// never held whole. A piece ends between two characters. Used by one thread; the output must
// outlive the writer.
class PieceWriter {
public:
    explicit PieceWriter(TerminalOutput& out, std::size_t piece_size = default_piece_size);

    // Appends text as it is.
    IoResult append(std::string_view text);

    // Appends the encoding of text by encode(std::string& out, std::string_view part), which
    // must treat text character by character and write at most growth bytes per input byte:
    // text is handed over in parts that keep the buffer within about the piece size.
    template <class Encode>
    IoResult encoded(std::string_view text, std::size_t growth, Encode encode) {
        while (!text.empty()) {
            if (auto r = make_room(growth); !r) {
                return r;
            }
            const std::size_t part = piece_end(text, room() / growth);
            encode(buffer_, text.substr(0, part));
            text.remove_prefix(part);
        }
        return {};
    }

    // Appends what fill(std::string& out, std::size_t input_bytes) appends for about that many
    // bytes of input, writing at most growth bytes per input byte, until it returns true.
    template <class Fill> IoResult filled(std::size_t growth, Fill fill) {
        while (true) {
            if (auto r = make_room(growth); !r) {
                return r;
            }
            if (fill(buffer_, room() / growth)) {
                return {};
            }
        }
    }

    // Writes what has gathered and flushes the output.
    IoResult flush();

private:
    std::size_t room() const {
        return buffer_.size() < piece_size_ ? piece_size_ - buffer_.size() : 0;
    }
    // Writes the buffer when what is left of the piece holds fewer than a few bytes' growth.
    IoResult make_room(std::size_t growth);

    TerminalOutput* out_;
    std::size_t piece_size_;
    std::string buffer_;
};

} // namespace test_runner::report
