/*
 * Checks how a CaptureBuffer splits appended text between the sink and its own store. While a
 * Streaming object lives, a named buffer hands full pieces of capture_piece_bytes to record_piece,
 * which adds them to the shared list sent, and keeps the rest. The tests join what was sent with
 * what the buffer still holds and compare that with the text they appended.
 */
#include "test_runner/run/capture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_runner::capture_piece_bytes;
using test_runner::CaptureBuffer;

// Owned copies, because the sink receives only views and the tests read the pieces after more
// appends.
struct Sent {
    std::string name;
    std::string piece;
};

// The sink is a plain function without a context argument, so its record has to be global.
std::vector<Sent> sent;

void record_piece(std::string_view name, std::string_view piece) {
    sent.push_back({std::string(name), std::string(piece)});
}

// Captures made while it lives stream to record_piece.
class Streaming {
public:
    Streaming() {
        // Pieces left from an earlier case would otherwise count towards this one.
        sent.clear();
        test_runner::stream_captures_to(&record_piece);
    }
    // The sink is shared by the whole process; left set, it would also receive the captures of
    // later tests.
    ~Streaming() { test_runner::stream_captures_to(nullptr); }
    // A destroyed copy would take the sink away while the first object still lives.
    Streaming(const Streaming&) = delete;
    Streaming& operator=(const Streaming&) = delete;
};

// Text of a size whose every byte tells where it stands.
std::string text_of(std::size_t size, std::size_t from) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // The letters 'a' to 'w' repeat every 23 bytes, so bytes shifted by any distance that is
        // not a multiple of 23 differ. With from = 25 the text begins with 'c'.
        text[i] = static_cast<char>('a' + (from + i) % 23);
    }
    return text;
}

TEST(CaptureStreaming, PiecesAreWholeAndInOrder) {
    const std::size_t piece = capture_piece_bytes;
    // The expected count is the sum of the appends divided by the piece size, rounded down: piece
    // - 1 and then 1 make exactly one piece, while 3 * piece + 5 makes three and leaves 5 bytes
    // held.
    const struct {
        std::vector<std::size_t> appends;
        std::size_t pieces;
    } cases[] = {
        {{}, 0},
        {{1}, 0},
        {{piece - 1}, 0},
        {{piece}, 1},
        {{piece - 1, 1}, 1},
        {{piece - 1, 2}, 1},
        {{3 * piece + 5}, 3},
        {{10, piece, piece, 7}, 2},
    };
    for (const auto& c : cases) {
        const Streaming streaming;
        CaptureBuffer buffer("a case");
        std::string printed;
        for (const std::size_t size : c.appends) {
            // Starting at the bytes printed so far continues the pattern across appends, so a
            // swapped or lost append shows.
            const std::string bytes = text_of(size, printed.size());
            buffer.append(bytes);
            printed += bytes;
        }
        std::string received;
        for (const Sent& s : sent) {
            EXPECT_EQ(s.name, "a case");
            EXPECT_EQ(s.piece.size(), piece);
            received += s.piece;
        }
        EXPECT_EQ(sent.size(), c.pieces) << printed.size();
        // What was not sent must be exactly the tail that follows the pieces.
        EXPECT_EQ(buffer.unlocked_view(), printed.substr(received.size()));
        received += buffer.take();
        EXPECT_EQ(received, printed);
        // The first take emptied the buffer.
        EXPECT_EQ(buffer.take(), "");
    }
}

// What a crash report reads without the lock stays where it was: the buffer never moves.
TEST(CaptureStreaming, HeldBytesNeverMove) {
    const Streaming streaming;
    CaptureBuffer buffer("moving");
    buffer.append("x");
    const char* const first = buffer.unlocked_view().data();
    // Rounding down to whole appends keeps the total short of four pieces, which is why three have
    // been sent at the end.
    for (std::size_t i = 0; i < 4 * capture_piece_bytes / 1000; ++i) {
        buffer.append(text_of(1000, i));
        ASSERT_EQ(buffer.unlocked_view().data(), first);
    }
    EXPECT_EQ(sent.size(), 3U);
}

// Without a sink, and for the buffers that are not a case's, every byte is kept.
TEST(CaptureStreaming, OtherwiseEveryByteIsKept) {
    const std::string bytes = text_of(3 * capture_piece_bytes + 1, 0);
    {
        CaptureBuffer buffer("no sink");
        buffer.append(bytes);
        EXPECT_EQ(buffer.take(), bytes);
    }
    // Now a sink is set, so it is the missing name alone that keeps the bytes in the buffer.
    const Streaming streaming;
    CaptureBuffer unnamed;
    unnamed.append(bytes);
    EXPECT_EQ(unnamed.contents(), bytes);
    EXPECT_TRUE(sent.empty());
}

} // namespace
