#include "test_runner/report/piece_writer.hpp"

#include "test_runner/report/console_writes.hpp"

#include <algorithm>

namespace test_runner::report {

namespace {

constexpr bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A character, or an invalid sequence taken as one, is a byte that is not a continuation byte
// followed by at most three continuation bytes.
constexpr std::size_t longest_sequence = 4;

} // namespace

std::size_t piece_end(std::string_view text, std::size_t size) {
    // A unit starts at a byte that is not a continuation byte, and after three continuation
    // bytes in a row whatever unit they belong to has ended (what follows starts one, even a
    // stray continuation byte).
    const auto starts_unit = [text](std::size_t at) {
        return !is_continuation(text[at]) ||
               (at >= longest_sequence - 1 && is_continuation(text[at - 1]) &&
                is_continuation(text[at - 2]) && is_continuation(text[at - 3]));
    };
    for (std::size_t end = std::max<std::size_t>(size, 1); end < text.size(); ++end) {
        if (starts_unit(end)) {
            return end;
        }
    }
    return text.size();
}

PieceWriter::PieceWriter(TerminalOutput& out, std::size_t piece_size)
    : out_(&out), piece_size_(std::max<std::size_t>(piece_size, 1)) {}

IoResult PieceWriter::append(std::string_view text) {
    while (!text.empty()) {
        if (auto r = make_room(1); !r) {
            return r;
        }
        // Pieces end between characters, so that an output that converts each write (a
        // console) never gets half of one.
        const std::size_t part = piece_end(text, room());
        buffer_.append(text.substr(0, part));
        text.remove_prefix(part);
    }
    return {};
}

IoResult PieceWriter::make_room(std::size_t growth) {
    // Parts shrink with the room left; below an eighth of a piece they are not worth a call.
    if (room() >= std::max(growth * longest_sequence, piece_size_ / 8) || buffer_.empty()) {
        return {};
    }
    return flush();
}

IoResult PieceWriter::flush() {
    if (buffer_.empty()) {
        return out_->flush();
    }
    auto r = write_and_flush(*out_, buffer_);
    buffer_.clear();
    return r;
}

} // namespace test_runner::report
