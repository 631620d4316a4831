/*
 * Checks how the console writer turns a piece of text into output calls: colour if wanted, the
 * text, a reset, then one flush. A recording output makes the order visible, and a failing output
 * shows that the first error ends the sequence and reaches the caller.
 */
#include "test_runner/report/console_writes.hpp"

#include "tests/unit/report/console_test_support.hpp"

#include <gtest/gtest.h>

namespace {

using console_test::FailingOutput;
using test_runner::report::ConsoleWriter;

TEST(ConsoleWriter, PlainWriteIsTheTextAndOneFlush) {
    test_support::RecordingOutput out;
    ConsoleWriter writer(out, true);
    ASSERT_TRUE(writer.plain("running 4 tests\n"));
    EXPECT_EQ(out.text, "running 4 tests\n");
    EXPECT_EQ(out.writes, 1);
    EXPECT_EQ(out.flushes, 1);
}

TEST(ConsoleWriter, ColouredWriteWrapsTheTextInColourAndReset) {
    test_support::RecordingOutput out;
    ConsoleWriter writer(out, true);
    ASSERT_TRUE(writer.colored("ok", test_runner::colors::green));
    // Colour calls leave markers in the recorded text, so this one comparison also proves their
    // order around the text.
    EXPECT_EQ(out.text, "<fg 2>ok<reset>");
    EXPECT_EQ(out.flushes, 1);
}

TEST(ConsoleWriter, ColouredWriteWithoutColourIsPlain) {
    test_support::RecordingOutput out;
    ConsoleWriter writer(out, false);
    ASSERT_TRUE(writer.colored("FAILED", test_runner::colors::red));
    EXPECT_EQ(out.text, "FAILED");
    EXPECT_EQ(out.flushes, 1);
}

TEST(ConsoleWriter, ColourThatCannotBeAppliedStillWritesTheText) {
    test_support::RecordingOutput out(false);
    ConsoleWriter writer(out, true);
    // Colour is asked for but the output does not apply it; that is no error, and no reset marker
    // may follow the text.
    ASSERT_TRUE(writer.colored("ok", test_runner::colors::green));
    EXPECT_EQ(out.text, "ok");
}

TEST(ConsoleWriter, EveryFailingCallEndsTheWriteWithItsError) {
    struct Row {
        FailingOutput::Call call;
        bool coloured;
    };
    // Write and Flush are listed twice because the plain and the coloured path must each stop at
    // them.
    const Row rows[] = {
        {FailingOutput::Call::Write, false},        {FailingOutput::Call::Flush, false},
        {FailingOutput::Call::SetForeground, true}, {FailingOutput::Call::Write, true},
        {FailingOutput::Call::Reset, true},         {FailingOutput::Call::Flush, true},
    };
    for (const Row& row : rows) {
        FailingOutput out(row.call, 0);
        ConsoleWriter writer(out, true);
        const auto result =
            row.coloured ? writer.colored("ok", test_runner::colors::green) : writer.plain("ok");
        ASSERT_FALSE(result) << static_cast<int>(row.call);
        EXPECT_EQ(result.error().message, console_test::broken_pipe.message);
        // Zero also means that no reset is tried after the text of a coloured write has failed.
        EXPECT_EQ(out.calls_after_failure, 0) << static_cast<int>(row.call);
    }
}

} // namespace
