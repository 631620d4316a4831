/*
 * Runs failing checks inside a helper that catches the panic and returns its text, so each case
 * can compare a whole failure message. Small throwing functions supply the exceptions that the
 * throw checks have to name, and a result of "<no panic>" stands for a check that passed.
 */
#include "test_runner/checks/checks.hpp"
#include "test_runner/run/capture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// The message of the panic that a fatal check raises, or a note that it raised none.
template <class Check> std::string panic_message(Check check) {
    // The scope lasts until the function returns, so both the check and the handler run inside it.
    const auto buffer = std::make_shared<test_runner::CaptureBuffer>();
    const test_runner::CaptureScope scope(buffer);
    try {
        // Only a Panic is caught; another exception leaves the helper and fails the calling case.
        check();
    } catch (const test_runner::Panic& panic) {
        return std::string(test_runner::payload_text(panic.payload()).value_or("<no text>"));
    }
    return "<no panic>";
}

// It does not derive from std::exception, so a check that wants to compare what() finds none.
struct NoWhat {};

int throws_int() { throw 7; }
int throws_no_what() { throw NoWhat{}; }
int fails_inside() { TR_PANIC("inner failure"); }

TEST(MessageParts, TextsAsTheyAreOtherValuesAsShown) {
    const char* null_text = nullptr;
    // The parts are joined without separators after one line break. Texts carry no quotes, a null
    // text becomes "nullptr" and an empty optional becomes "none".
    EXPECT_EQ(test_runner::detail::with_message_parts("m", "row ", 3, ' ', null_text, " ",
                                                      std::string("s"), 0.5, std::optional<int>()),
              "m\nrow 3 nullptr s0.5none");
}

TEST(Checks, ExtraArgumentsFollowTheStandardMessage) {
    EXPECT_EQ(panic_message([] { TR_ASSERT(1 > 2, "row ", 4); }), "assertion failed: 1 > 2\nrow 4");
    EXPECT_EQ(panic_message([] { TR_ASSERT_EQ(1, 2, "row ", 4); }),
              "assertion `left == right` failed\n  left: 1\n right: 2\nrow 4");
}

TEST(Checks, ConditionTextIsWrittenBeforeMacrosExpand) {
#define TR_TEST_LIMIT 3
    // The expected text keeps the name TR_TEST_LIMIT; a condition turned into text after expansion
    // would read 4 < 3.
    EXPECT_EQ(panic_message([] { TR_ASSERT(4 < TR_TEST_LIMIT); }),
              "assertion failed: 4 < TR_TEST_LIMIT");
#undef TR_TEST_LIMIT
}

TEST(Checks, ThrowsNamesWhatWasThrownInstead) {
    EXPECT_EQ(panic_message([] { TR_ASSERT_THROWS(throws_int(), std::exception); }),
              "expected `throws_int()` to throw std::exception, but it threw int");
    EXPECT_EQ(panic_message([] { TR_ASSERT_NO_THROW(throws_int(), "x"); }),
              "expected `throws_int()` not to throw, but it threw int\nx");
    EXPECT_EQ(panic_message([] { TR_ASSERT_THROWS(throws_no_what(), NoWhat, "text"); }),
              "expected `throws_no_what()` to throw NoWhat with what() containing \"text\", but "
              "it has no what()");
    // Without a text to look for, the matching type is enough and the missing what() does not
    // matter.
    EXPECT_EQ(panic_message([] { TR_ASSERT_THROWS(throws_no_what(), NoWhat); }), "<no panic>");
}

TEST(Checks, AFailedCheckInsideTheExpressionIsNotItsException) {
    // The inner panic goes through unchanged: neither check reports it as thrown.
    EXPECT_EQ(panic_message([] { TR_ASSERT_THROWS(fails_inside(), std::exception); }),
              "inner failure");
    EXPECT_EQ(panic_message([] { TR_CHECK_NO_THROW(fails_inside()); }), "inner failure");
}

} // namespace
