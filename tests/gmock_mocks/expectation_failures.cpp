// A suite whose mocks fail each kind of expectation once: a call too few, a call too many,
// wrong arguments, the wrong order, an uninteresting call on a StrictMock, and a leaked mock
// whose expectation is checked when its case ends; beside cases that pass.

#include <gmock/gmock.h>

#include <thread>

namespace {

using ::testing::_;
using ::testing::AtLeast;
using ::testing::InSequence;
using ::testing::Return;
using ::testing::StrictMock;

// Drives a mocked turtle into the ways an expectation can go wrong, with a few passing cases
// beside them. Some failures are reported during the offending call, others when the mock is
// destroyed or its case ends. The failures are the intended outcome, so a change that makes such a
// case pass loses what it shows.
class Turtle {
public:
    virtual ~Turtle() = default;
    virtual void PenDown() = 0;
    virtual void Forward(int distance) = 0;
    virtual int GetX() const = 0;
};

class MockTurtle : public Turtle {
public:
    MOCK_METHOD(void, PenDown, (), (override));
    MOCK_METHOD(void, Forward, (int distance), (override));
    MOCK_METHOD(int, GetX, (), (const, override));
};

// Lowers the pen before moving; the cases about order depend on exactly this sequence.
void draw_line(Turtle& turtle, int length) {
    turtle.PenDown();
    turtle.Forward(length);
}

TEST(Expectations, TooFewCalls) {
    MockTurtle turtle;
    EXPECT_CALL(turtle, Forward(10)).Times(2);
    // One call of the two asked for. The shortfall is reported only when turtle is destroyed.
    turtle.Forward(10);
}

TEST(Expectations, TooManyCalls) {
    MockTurtle turtle;
    EXPECT_CALL(turtle, GetX()).WillOnce(Return(7));
    EXPECT_EQ(turtle.GetX(), 7);
    // The excess call still returns, with int's default 0, so this comparison holds and only the
    // extra call fails.
    EXPECT_EQ(turtle.GetX(), 0);
}

TEST(Expectations, WrongArguments) {
    MockTurtle turtle;
    EXPECT_CALL(turtle, Forward(10));
    // Reported at once, as no expectation accepts 20. The next call satisfies the expectation, so
    // nothing is added at the end.
    turtle.Forward(20);
    turtle.Forward(10);
}

TEST(Expectations, WrongOrder) {
    MockTurtle turtle;
    {
        InSequence in_order;
        EXPECT_CALL(turtle, Forward(10));
        EXPECT_CALL(turtle, PenDown());
    }
    // PenDown arrives while Forward(10) is still due, so it is refused. Forward(10) then succeeds,
    // and PenDown is left uncalled when the mock is verified.
    draw_line(turtle, 10);
}

TEST(Expectations, UninterestingCallOnAStrictMock) {
    StrictMock<MockTurtle> turtle;
    EXPECT_EQ(turtle.GetX(), 0);
}

TEST(Expectations, LeakedMockIsVerifiedWhenItsCaseEnds) {
    // Never deleted, so no destructor checks the expectation and the end of the case has to.
    auto* turtle = new MockTurtle;
    EXPECT_CALL(*turtle, PenDown());
}

TEST(Expectations, AllowedLeakIsLeftUnverified) {
    auto* turtle = new MockTurtle;
    ::testing::Mock::AllowLeak(turtle);
    EXPECT_CALL(*turtle, PenDown());
}

TEST(Expectations, CallsFromAThreadOfTheCase) {
    MockTurtle turtle;
    EXPECT_CALL(turtle, Forward(_)).Times(3);
    std::thread([&] {
        // Four calls against three expected, so the one with i = 3 is the excess.
        for (int i = 0; i < 4; ++i) {
            turtle.Forward(i);
        }
    }).join();
}

TEST(Expectations, UninterestingCallWarnsAndPasses) {
    MockTurtle turtle;
    EXPECT_EQ(turtle.GetX(), 0);
}

TEST(Expectations, MetInOrderWithActions) {
    MockTurtle turtle;
    int x = 0;
    {
        // Orders only the expectations created within this block; GetX, set outside it, may be
        // called at any time.
        InSequence in_order;
        EXPECT_CALL(turtle, PenDown());
        EXPECT_CALL(turtle, Forward(_)).Times(AtLeast(1)).WillRepeatedly([&x](int d) { x += d; });
    }
    EXPECT_CALL(turtle, GetX()).WillRepeatedly([&x] { return x; });
    draw_line(turtle, 4);
    turtle.Forward(3);
    // Forward added 4 and then 3 to x, and the GetX action reads x when called.
    EXPECT_EQ(turtle.GetX(), 7);
}

} // namespace
