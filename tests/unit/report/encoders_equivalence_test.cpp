// The encoders that scan many bytes at a time against the one-byte-per-step encoders they
// replaced: random texts of every byte class, with special bytes placed around the 8-, 16- and
// 32-byte steps of the scans and around the encoders' chunk boundaries.
#include "test_runner/records/utf8.hpp"
#include "test_runner/report/json_encoding.hpp"
#include "test_runner/report/junit_encoding.hpp"
#include "tests/unit/support/reference_encoders.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Pieces that each exercise one rule of some encoder.
const std::vector<std::string> pieces = {
    "a",
    "plain text ",
    "\"",
    "\\",
    "\n",
    "\r",
    "\r\n",
    "\n\n",
    "\t",
    std::string("\0", 1),
    "\x01",
    "\x1B",
    "\x1F",
    "\x7F",
    " ",
    "]]>",
    "]]",
    "]",
    ">",
    "<?",
    "<",
    "?",
    "&",
    "caf\xC3\xA9",
    "\xE2\x82\xAC",
    "\xF0\x9F\x98\x80",
    "\xEF\xBF\xBE", // U+FFFE
    "\xEF\xBF\xBF", // U+FFFF
    "\xEF\xBF\xBD", // U+FFFD itself
    "\xEF\xBF",     // truncated
    "\xEF",
    "\xC3",
    "\x80",
    "\xBF",
    "\xFF",
    "\xC0\xAF",         // overlong
    "\xED\xA0\x80",     // surrogate
    "\xF4\x90\x80\x80", // above U+10FFFF
    "\xE2\x82",
    "\xF0\x9F\x98",
};

// Joins the wanted number of fragments, about one in eight a random byte and the others taken from
// pieces. Neighbours can complete or break each other's sequences: \xC3 followed by \x80 forms one
// valid character, while \xC3 followed by a letter stays truncated.
std::string random_text(std::mt19937_64& random, std::size_t pieces_wanted) {
    std::string text;
    // The distribution includes both bounds, hence the minus one.
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> any_byte(0, 255);
    for (std::size_t n = 0; n < pieces_wanted; ++n) {
        if (random() % 8 == 0) {
            text += static_cast<char>(any_byte(random));
        } else {
            text += pieces[pick(random)];
        }
    }
    return text;
}

std::string json_new(std::string_view text) {
    // The output starts non-empty so that an encoder which works from the start of the string,
    // instead of from where it appends, shows up as a difference.
    std::string out = "prefix";
    test_runner::report::json::append_escaped(out, text);
    return out;
}

std::string json_old(std::string_view text) {
    std::string out = "prefix";
    reference::json::append_escaped(out, text);
    return out;
}

std::string cdata_new(std::string_view text) {
    std::string out = "prefix";
    test_runner::report::junit::append_cdata(out, text);
    return out;
}

std::string cdata_old(std::string_view text) {
    std::string out = "prefix";
    reference::junit::append_cdata(out, text);
    return out;
}

std::string attribute_new(std::string_view text) {
    std::string out;
    test_runner::report::junit::append_attribute(out, text);
    return out;
}

std::string attribute_old(std::string_view text) {
    std::string out;
    reference::junit::append_attribute(out, text);
    return out;
}

// Runs one text through both versions of each encoder and of the UTF-8 functions. A failed
// ASSERT_EQ returns from this function only, so the caller's loops go on with their next text.
void expect_all_agree(const std::string& text) {
    // PrintToString escapes unprintable bytes, so a failing input can be read from the message and
    // copied into a test.
    ASSERT_EQ(json_new(text), json_old(text)) << testing::PrintToString(text);
    ASSERT_EQ(cdata_new(text), cdata_old(text)) << testing::PrintToString(text);
    ASSERT_EQ(attribute_new(text), attribute_old(text)) << testing::PrintToString(text);
    ASSERT_EQ(test_runner::decode_utf8_lossy(text), reference::decode_utf8_lossy(text))
        << testing::PrintToString(text);
    ASSERT_EQ(test_runner::is_valid_utf8(text), reference::is_valid_utf8(text))
        << testing::PrintToString(text);
}

TEST(EncodersEquivalence, RandomTextsOfEveryByteClass) {
    // The fixed seed repeats the same texts from run to run, so a failure can be reproduced.
    std::mt19937_64 random(20261220);
    for (int round = 0; round < 4000; ++round) {
        // Gives 1 to 40 fragments, so empty texts are not covered here.
        expect_all_agree(random_text(random, 1 + random() % 40));
    }
}

TEST(EncodersEquivalence, EverySpecialPieceAtEveryOffsetAroundTheScanSteps) {
    // A clean run of 0 to 40 bytes, the piece, and a clean or special tail: the piece lands
    // before, on and after the 8-, 16- and 32-byte boundaries, and at the very end.
    for (const std::string& piece : pieces) {
        for (std::size_t offset = 0; offset <= 40; ++offset) {
            for (const std::string_view tail : {"", "x", "]]>", "\n", "\xC3"}) {
                expect_all_agree(std::string(offset, 'a') + piece + std::string(tail));
                // A run of closing brackets lets the end marker form across a joint: with the
                // piece > the last two brackets of the run complete ]]>, which a scan looking at
                // one block alone could miss.
                expect_all_agree(std::string(offset, ']') + piece + std::string(tail));
            }
        }
    }
}

// Puts each byte value at the first or last position of a scan step, such as 7 and 8 or 31 and 32,
// inside text that is otherwise clean.
TEST(EncodersEquivalence, EverySingleByteAndEveryPairWithinAWord) {
    for (int b = 0; b < 256; ++b) {
        for (const std::size_t at : {0u, 7u, 8u, 15u, 16u, 17u, 31u, 32u, 33u}) {
            // 48 bytes leave room for the second byte, whose highest index is 34, and for clean
            // text after it.
            std::string text(48, 'z');
            text[at] = static_cast<char>(b);
            expect_all_agree(text);
            // 0xBF is a continuation byte, so its meaning depends on the byte before it: after
            // 0xC3 it completes a character, after a letter it is invalid. At positions 7, 15 and
            // 31 the pair lies across a step.
            text[at + 1] = static_cast<char>(0xBF);
            expect_all_agree(text);
        }
    }
}

TEST(EncodersEquivalence, LongTextsAcrossTheEncodersChunks) {
    // Characters and markers that straddle the 16 KiB steps of the encoders.
    std::mt19937_64 random(42);
    for (const std::size_t around : {4096u, 16384u, 32768u}) {
        for (std::size_t shift = 0; shift < 6; ++shift) {
            for (const std::string& piece :
                 {std::string("\xF0\x9F\x98\x80"), std::string("]]>"), std::string("\r\n\n"),
                  std::string("\xEF\xBF\xBF"), std::string("\xF0\x9F\x98")}) {
                // A shift of 0 starts the piece exactly on the boundary, and 1 to 5 start it that
                // many bytes earlier. With 16384 and a shift of 2, a four-byte character has two
                // bytes on each side.
                std::string text(around - shift, 'q');
                text += piece;
                text += random_text(random, 20);
                expect_all_agree(text);
            }
        }
    }
    std::string big;
    // Grows the text to at least 1 MiB, so that many chunk boundaries fall at places nobody
    // picked.
    while (big.size() < (1u << 20)) {
        big += random_text(random, 64);
        // Clean runs of 0 to 299 bytes let the wide scans get going and move the following
        // fragments to irregular offsets.
        big += std::string(random() % 300, 'c');
    }
    expect_all_agree(big);
}

} // namespace

namespace {

// Encoding a text step by step must give the same bytes as encoding it in one call, whatever the
// step size. The result of append_cdata is the reference.
TEST(CdataPieces, PiecesOfAnySizeAddUpToTheWholeEncoding) {
    std::mt19937_64 random(99);
    for (int round = 0; round < 300; ++round) {
        std::string text = random_text(random, random() % 60);
        // Six of the 300 rounds get a run of 40000 bytes, longer than the largest piece size, so
        // that even 16385 needs several steps. The marker and line feeds after it then fall in a
        // later piece.
        if (round % 50 == 0) {
            text += std::string(40000, 'l') + "]]>\n\n" + random_text(random, 30);
        }
        std::string whole;
        test_runner::report::junit::append_cdata(whole, text);
        for (const std::size_t piece_size : {1u, 2u, 3u, 7u, 16u, 17u, 4096u, 16385u}) {
            // The leading x must survive, which shows that append_next adds to the string it is
            // given.
            std::string encoded = "x";
            test_runner::report::junit::CdataPieces encoder(text);
            // Ends only if append_next always makes progress, even with a piece size of 1, which
            // is smaller than a multi-byte character or the ]]> marker.
            while (!encoder.done()) {
                encoder.append_next(encoded, piece_size);
            }
            ASSERT_EQ(encoded, "x" + whole) << piece_size << " " << testing::PrintToString(text);
        }
    }
}

} // namespace
