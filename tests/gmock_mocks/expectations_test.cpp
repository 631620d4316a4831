// Expectations: which one answers a call, their order (InSequence, Sequence, After), retiring,
// the With clause, and the exact texts of what they report when they are not met.

#include "tests/gmock_mocks/intercept.hpp"

#include <gmock/gmock.h>

#include <string>
#include <tuple>

namespace {

using namespace ::testing;
using gmock_tests::intercept;

// Checks which expectation answers a call, how order is enforced, and what is printed when
// expectations are not met. The first cases make calls that are all allowed. Most of the reporting
// cases run a mock inside intercept and compare the captured text in full. Those texts contain
// source positions, so a case records __LINE__ just before the statement it will be blamed on, and
// this helper builds the position. The path must match the file's own, and nothing may be inserted
// between such a recording and its statement.
std::string here(int line) {
    return "tests/gmock_mocks/expectations_test.cpp:" + std::to_string(line);
}

class MockPort {
public:
    MOCK_METHOD(int, Read, (int channel));
    // An unexpected call is reported at the method's MOCK_METHOD line, so this constant must stay
    // directly above Write.
    static constexpr int write_line = __LINE__ + 1;
    MOCK_METHOD(void, Write, (int channel, int value));
    MOCK_METHOD(void, Close, ());
};

// "the first is greater than the second", for With().
class Descending : public MatcherInterface<const std::tuple<int, int>&> {
public:
    // The comparison is strict, so equal arguments do not match. The listener is left unused, and
    // the report therefore says only "don't match".
    bool MatchAndExplain(const std::tuple<int, int>& args, MatchResultListener*) const override {
        return std::get<0>(args) > std::get<1>(args);
    }
    // This wording appears after "Expected args:" in the reports compared below.
    void DescribeTo(std::ostream* os) const override { *os << "are in descending order"; }
};

TEST(Expectations, NewerExpectationsAreTriedFirst) {
    MockPort port;
    // Both expectations accept channel 7, and the newer one is tried first, giving 2. Channel 3
    // fits only the older one.
    EXPECT_CALL(port, Read(_)).WillRepeatedly(Return(1));
    EXPECT_CALL(port, Read(7)).WillRepeatedly(Return(2));
    EXPECT_EQ(port.Read(3), 1);
    EXPECT_EQ(port.Read(7), 2);
}

TEST(Expectations, RetiredExpectationsStepAside) {
    MockPort port;
    // All three accept the call, so they answer newest first: 3, 2, 1. Without RetiresOnSaturation
    // the newest would stay in front after its one call and the second call would count as excess.
    EXPECT_CALL(port, Read(_)).WillOnce(Return(1));
    EXPECT_CALL(port, Read(_)).WillOnce(Return(2)).RetiresOnSaturation();
    EXPECT_CALL(port, Read(_)).WillOnce(Return(3)).RetiresOnSaturation();
    EXPECT_EQ(port.Read(0), 3);
    EXPECT_EQ(port.Read(0), 2);
    EXPECT_EQ(port.Read(0), 1);
}

TEST(Expectations, WillOnceClausesSetTheCountWhenTimesDoesNot) {
    MockPort port;
    // With no Times, two WillOnce clauses mean exactly two calls. One WillOnce followed by
    // WillRepeatedly means at least one: first 1, then 9 as often as asked.
    EXPECT_CALL(port, Read(1)).WillOnce(Return(1)).WillOnce(Return(2));
    EXPECT_CALL(port, Read(2)).WillOnce(Return(1)).WillRepeatedly(Return(9));
    EXPECT_EQ(port.Read(1), 1);
    EXPECT_EQ(port.Read(1), 2);
    EXPECT_EQ(port.Read(2), 1);
    EXPECT_EQ(port.Read(2), 9);
    EXPECT_EQ(port.Read(2), 9);
}

TEST(Expectations, SequencesAcrossMocksAndAfter) {
    MockPort first;
    MockPort second;
    Sequence writes;
    Sequence closes;
    EXPECT_CALL(first, Write(1, _)).InSequence(writes);
    // Belonging to both sequences, this write has to follow the first mock's write and precede the
    // second mock's Close. The handle is kept so that After can name it.
    const Expectation second_write = EXPECT_CALL(second, Write(2, _)).InSequence(writes, closes);
    EXPECT_CALL(second, Close()).InSequence(closes);
    // Depends on the second write alone, so the two Close calls could come in either order.
    EXPECT_CALL(first, Close()).After(second_write);
    first.Write(1, 0);
    second.Write(2, 0);
    first.Close();
    second.Close();
}

TEST(Expectations, ExpectationSetsGatherPrerequisites) {
    MockPort port;
    ExpectationSet reads;
    reads += EXPECT_CALL(port, Read(1));
    reads += EXPECT_CALL(port, Read(2));
    EXPECT_EQ(reads.size(), 2);
    EXPECT_CALL(port, Close()).After(reads);
    // Made in the reverse of the order they were added: the set demands that both reads precede
    // Close, but sets no order between them.
    port.Read(2);
    port.Read(1);
    port.Close();
}

TEST(Expectations, WithMatchesTheArgumentsTogether) {
    MockPort port;
    // The matcher sees both arguments as one tuple, after each has passed its own wildcard: 3 > 1
    // and 5 > 4. MakeMatcher takes ownership of the new object.
    EXPECT_CALL(port, Write(_, _)).With(MakeMatcher(new Descending)).Times(2);
    port.Write(3, 1);
    port.Write(5, 4);
}

TEST(Expectations, ExpectCallWithoutArgumentListMatchesAnything) {
    MockPort port;
    EXPECT_CALL(port, Write).Times(2);
    ON_CALL(port, Read).WillByDefault(Return(4));
    // Has no action of its own, so it only demands one call; the value 4 comes from the ON_CALL.
    EXPECT_CALL(port, Read);
    port.Write(1, 2);
    port.Write(3, 4);
    EXPECT_EQ(port.Read(9), 4);
}

TEST(Reports, UnsatisfiedWithClauseNamesIt) {
    // Declared outside the lambda because the expected text is built after the lambda has run.
    int line = 0;
    const auto result = intercept([&line] {
        // Local to the lambda, so the mock is destroyed, and its unmet expectation reported, while
        // the output is still being captured.
        MockPort port;
        line = __LINE__ + 1;
        EXPECT_CALL(port, Write(_, _)).With(MakeMatcher(new Descending));
    });
    EXPECT_EQ(result.output,
              "[" + here(line) +
                  "]\n"
                  "Actual function call count doesn't match EXPECT_CALL(port, Write(_, _))...\n"
                  "    Expected args: are in descending order\n"
                  "         Expected: to be called once\n"
                  "           Actual: never called - unsatisfied and active\n");
    EXPECT_EQ(result.failures, 1u);
}

TEST(Reports, MismatchedWithClauseAndRetiredExpectationAreExplained) {
    int line = 0;
    const auto result = intercept([&line] {
        MockPort port;
        // The expected text uses this line for the first expectation and line + 1 for the second,
        // so the three statements must stay next to each other.
        line = __LINE__ + 1;
        EXPECT_CALL(port, Write(1, _)).RetiresOnSaturation();
        EXPECT_CALL(port, Write(Ge(2), Ge(1))).With(MakeMatcher(new Descending)).Times(AnyNumber());
        // Uses up the first expectation, which retires. The next call is then turned away by it as
        // retired, and by the second because 2 > 3 is false although Ge(2) and Ge(1) both accept.
        // AnyNumber keeps the second satisfied without calls, so there is one failure in all.
        port.Write(1, 0);
        port.Write(2, 3);
    });
    EXPECT_EQ(result.output,
              "[" + here(MockPort::write_line) +
                  "]\n"
                  "Unexpected mock function call - returning directly.\n"
                  "    Function call: Write(2, 3)\n"
                  "Google Mock tried the following 2 expectations, but none matched:\n"
                  "\n" +
                  here(line) +
                  ": tried expectation #0: "
                  "EXPECT_CALL(port, Write(1, _))...\n"
                  "         Expected: the expectation is active\n"
                  "           Actual: it is retired\n"
                  "         Expected: to be called once\n"
                  "           Actual: called once - saturated and retired\n"
                  "\n" +
                  here(line + 1) +
                  ": tried expectation #1: "
                  "EXPECT_CALL(port, Write(Ge(2), Ge(1)))...\n"
                  "    Expected args: are in descending order\n"
                  "           Actual: don't match\n"
                  "         Expected: to be called any number of times\n"
                  "           Actual: never called - satisfied and active\n");
    EXPECT_EQ(result.failures, 1u);
}

TEST(Reports, ActionsRunningOutWarnAndFallBackToTheDefault) {
    int line = 0;
    const auto result = intercept([&line] {
        MockPort port;
        // Two warnings are expected at this position: one when the clauses are found to give one
        // action for two calls, one when the second call finds none left and returns 0.
        line = __LINE__ + 1;
        EXPECT_CALL(port, Read(_)).Times(2).WillOnce(Return(5));
        EXPECT_EQ(port.Read(0), 5);
        EXPECT_EQ(port.Read(0), 0);
    });
    EXPECT_EQ(
        result.output,
        "\nGMOCK WARNING:\n" + here(line) +
            ": Too few actions specified in "
            "EXPECT_CALL(port, Read(_))...\n"
            "Expected to be called twice, but has only 1 WillOnce().\n"
            "\nGMOCK WARNING:\n" +
            here(line) +
            ": Actions ran out in "
            "EXPECT_CALL(port, Read(_))...\n"
            "Called 2 times, but only 1 WillOnce() is specified - returning default value.\n");
    // Warnings do not count as failures. The checks inside the lambda do, so a wrong value from
    // Read would show here.
    EXPECT_EQ(result.failures, 0u);
}

TEST(Reports, TooManyActionsWarn) {
    int line = 0;
    const auto result = intercept([&line] {
        MockPort port;
        // Times(1) leaves no call for the WillRepeatedly, and the warning comes although the
        // single Read is allowed.
        line = __LINE__ + 1;
        EXPECT_CALL(port, Read(_)).Times(1).WillOnce(Return(1)).WillRepeatedly(Return(2));
        port.Read(0);
    });
    EXPECT_EQ(result.output,
              "\nGMOCK WARNING:\n" + here(line) +
                  ": Too many actions specified in "
                  "EXPECT_CALL(port, Read(_))...\n"
                  "Expected to be called once, but has 1 WillOnce() and a WillRepeatedly().\n");
}

TEST(Reports, ExcessCallTakingTheOnCallDefaultNamesWhereItWasSet) {
    int line = 0;
    const auto result = intercept([&line] {
        MockPort port;
        // Here line is the ON_CALL and line + 1 the EXPECT_CALL; the report names both.
        line = __LINE__ + 1;
        ON_CALL(port, Read(_)).WillByDefault(Return(8));
        EXPECT_CALL(port, Read(_)).Times(0);
        // Over the limit from the first call, yet it still gets the ON_CALL's 8, which the report
        // repeats under "Returns".
        EXPECT_EQ(port.Read(4), 8);
    });
    EXPECT_EQ(result.output, "[" + here(line + 1) +
                                 "]\n"
                                 "Mock function called more times than expected - taking default "
                                 "action specified at:\n" +
                                 here(line) +
                                 ":\n"
                                 "    Function call: Read(4)\n"
                                 "          Returns: 8\n"
                                 "         Expected: to be never called\n"
                                 "           Actual: called once - over-saturated and active\n");
    EXPECT_EQ(result.failures, 1u);
}

TEST(Reports, VerifyAndClearExpectationsReportsAndForgets) {
    int line = 0;
    const auto result = intercept([&line] {
        MockPort port;
        line = __LINE__ + 1;
        EXPECT_CALL(port, Close());
        // The report is made here and not at destruction. Clearing removes the unmet expectation,
        // so the count below stays at one.
        EXPECT_FALSE(Mock::VerifyAndClearExpectations(&port));
        // Forgotten: no second report when the mock goes.
        EXPECT_CALL(port, Read(_)).WillOnce(Return(1));
        port.Read(0);
        EXPECT_TRUE(Mock::VerifyAndClearExpectations(&port));
    });
    EXPECT_EQ(result.failures, 1u);
    EXPECT_EQ(result.output,
              "[" + here(line) +
                  "]\n"
                  "Actual function call count doesn't match EXPECT_CALL(port, Close())...\n"
                  "         Expected: to be called once\n"
                  "           Actual: never called - unsatisfied and active\n");
}

TEST(Reports, VerifyAndClearAlsoForgetsTheDefaults) {
    MockPort port;
    ON_CALL(port, Read(_)).WillByDefault(Return(3));
    // Clears the expectations only, so the ON_CALL stays and the next two reads still give 3.
    EXPECT_TRUE(Mock::VerifyAndClearExpectations(&port));
    EXPECT_CALL(port, Read(_)).Times(2);
    EXPECT_EQ(port.Read(0), 3);
    EXPECT_EQ(port.Read(0), 3);
    // Drops the ON_CALL as well, after which Read falls back to int's built-in 0.
    EXPECT_TRUE(Mock::VerifyAndClear(&port));
    EXPECT_CALL(port, Read(_));
    EXPECT_EQ(port.Read(0), 0);
}

} // namespace
