/*
 * Checks the basic path through a gMock mock: an abstract class is mocked with the newer and the
 * older macros, then a case sets expectations, makes the calls and compares what they return.
 * Expectations have to be set before the calls they cover, and they are verified when the mock is
 * destroyed.
 */
#include <gmock/gmock.h>

#include <map>
#include <memory>
#include <string>

using ::testing::_;
using ::testing::Return;

class Turtle {
public:
    virtual ~Turtle() = default;
    virtual void PenUp() = 0;
    virtual void Forward(int distance) = 0;
    virtual int GetX() const = 0;
    virtual bool Pair(std::pair<int, int> p, const std::string& s) = 0;
    virtual std::map<int, int> Map() = 0;
    virtual int Ref() & = 0;
};

class MockTurtle : public Turtle {
public:
    MOCK_METHOD(void, PenUp, (), (override));
    MOCK_METHOD(void, Forward, (int distance), (override));
    MOCK_METHOD(int, GetX, (), (const, override));
    MOCK_METHOD(bool, Pair, ((std::pair<int, int>), const std::string&), (override));
    MOCK_METHOD((std::map<int, int>), Map, (), (override));
    MOCK_METHOD(int, Ref, (), (ref(&), override));
    MOCK_METHOD(int, Plain, (int, int), (noexcept));
    MOCK_METHOD1(Old, int(bool));
    MOCK_CONST_METHOD2(OldConst, int(bool, char));
};

TEST(Smoke, Basic) {
    MockTurtle turtle;
    EXPECT_CALL(turtle, Forward(10)).Times(2);
    // The first call gets 5 and later ones get 7.
    EXPECT_CALL(turtle, GetX()).WillOnce(Return(5)).WillRepeatedly(Return(7));
    EXPECT_CALL(turtle, Old).WillOnce(Return(3));
    turtle.Forward(10);
    turtle.Forward(10);
    EXPECT_EQ(turtle.GetX(), 5);
    EXPECT_EQ(turtle.GetX(), 7);
    EXPECT_EQ(turtle.Old(true), 3);
    // OldConst has no expectation, so it returns the default for int, 0, without failing.
    EXPECT_EQ(turtle.OldConst(true, 'c'), 0);
}
