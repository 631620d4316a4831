// A GoogleTest suite on this runner whose cases fail every check once, beside fixtures,
// parameters, type lists, skips and traces, for the golden outputs of the end-to-end tests.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Has a stream operator, which GoogleTest uses to print both operands when a comparison fails.
struct Point {
    int x;
    int y;
    bool operator==(const Point&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Point& p) {
    return os << "(" << p.x << ", " << p.y << ")";
}

struct Celsius {
    double degrees;
    bool operator==(const Celsius&) const = default;
};
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the same namespace
// as Celsius, which has no stream operator of its own.
void PrintTo(const Celsius& c, std::ostream* os) { *os << c.degrees << " C"; }

bool is_even(int n) { return n % 2 == 0; }
bool in_order(int a, int b) { return a < b; }
bool sums_to(int a, int b, int sum) { return a + b == sum; }
// Throws for negative counts and returns the others unchanged, so one function serves both sides
// of the exception checks.
int checked(int n) {
    if (n < 0) {
        throw std::invalid_argument("negative count");
    }
    return n;
}

// Carries its own explanation: for 12 the failure shows "12 is not small" along with the checked
// expression.
testing::AssertionResult is_small(int n) {
    if (n < 10) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << n << " is not small";
}

// Returns void because a fatal ASSERT or FAIL cannot be used in a function that returns a value.
void check_positive(int n) { ASSERT_GT(n, 0) << "from a helper"; }

// ready turns true only after the pause, so a case that started before the environment was
// finished would read false. It is atomic because cases may read it from other threads.
class Announcing : public testing::Environment {
public:
    void SetUp() override {
        std::cout << "environment set up\n";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ready = true;
    }
    static inline std::atomic<bool> ready = false;
    void TearDown() override { std::cout << "environment torn down\n"; }
};
// The initialiser registers the environment during static initialisation, before any case runs.
testing::Environment* const announcing = testing::AddGlobalTestEnvironment(new Announcing);

} // namespace

TEST(Fails, True) {
    bool ready = false;
    ASSERT_TRUE(ready);
}
TEST(Fails, False) { ASSERT_FALSE(is_even(4)); }
TEST(Fails, TrueShowsTheAssertionResult) { ASSERT_TRUE(is_small(12)); }
TEST(Fails, Eq) {
    int answer = 41;
    ASSERT_EQ(answer, 42);
}
TEST(Fails, Ne) {
    int answer = 42;
    ASSERT_NE(answer, 42);
}
TEST(Fails, Lt) { ASSERT_LT(3, 2); }
TEST(Fails, Le) { ASSERT_LE(3, 2); }
TEST(Fails, Gt) { ASSERT_GT(2, 3); }
TEST(Fails, Ge) { ASSERT_GE(2, 3); }
TEST(Fails, EqShowsOperatorOutput) {
    const Point got{1, 2};
    const Point want{1, 3};
    ASSERT_EQ(got, want);
}
TEST(Fails, EqShowsPrintTo) {
    const Celsius got{20.5};
    const Celsius want{21};
    ASSERT_EQ(got, want);
}
// The two texts differ only in a tab against a space, so the message is useful only if it makes
// the tab visible.
TEST(Fails, EqShowsTextsAndCharacters) {
    const std::string name = "tab\there";
    ASSERT_EQ(name, "tab here") << "and 'x' is " << testing::PrintToString('x');
}
TEST(Fails, StrEq) {
    const char* text = "abc";
    ASSERT_STREQ(text, "abd");
}
TEST(Fails, StrNe) { ASSERT_STRNE("same", "same"); }
// The texts differ at the fourth letter, l against p, whatever the case. The next check has the
// opposite problem: its texts differ in nothing but case and so count as equal.
TEST(Fails, StrCaseEq) { ASSERT_STRCASEEQ("Hello", "help"); }
TEST(Fails, StrCaseNe) { ASSERT_STRCASENE("Hello", "hELLO"); }
// The values are more than 8000 float steps apart, where ASSERT_FLOAT_EQ tolerates four.
TEST(Fails, FloatEq) { ASSERT_FLOAT_EQ(1.0f, 1.001f); }
TEST(Fails, DoubleEq) { ASSERT_DOUBLE_EQ(0.1 + 0.2, 0.3000001); }
// The difference is 0.5, twice the permitted 0.25.
TEST(Fails, Near) { ASSERT_NEAR(1.0, 1.5, 0.25); }
// checked(1) returns normally, so the expected exception is missing. In the next case one is
// thrown, but std::invalid_argument does not derive from std::out_of_range.
TEST(Fails, Throw) { ASSERT_THROW(checked(1), std::invalid_argument); }
TEST(Fails, ThrowOtherType) { ASSERT_THROW(checked(-1), std::out_of_range); }
TEST(Fails, AnyThrow) { ASSERT_ANY_THROW(checked(1)); }
TEST(Fails, NoThrow) { ASSERT_NO_THROW(checked(-1)); }
TEST(Fails, Pred1) { ASSERT_PRED1(is_even, 3); }
TEST(Fails, Pred2) { ASSERT_PRED2(in_order, 2, 1); }
TEST(Fails, Pred3) { ASSERT_PRED3(sums_to, 1, 2, 4); }
TEST(Fails, Fail) { FAIL() << "gave up"; }
TEST(Fails, AddFailureAt) { ADD_FAILURE_AT("elsewhere.cpp", 7) << "reported there"; }
// EXPECT records a failure and carries on: rows 1 and 3 fail, ADD_FAILURE adds a third, and the
// last line is still printed.
TEST(Fails, ExpectGoesOn) {
    for (int row = 0; row < 4; ++row) {
        EXPECT_TRUE(is_even(row)) << "row " << row;
    }
    ADD_FAILURE() << "and one more";
    std::cout << "reached the end\n";
}
// In stock GoogleTest a failed ASSERT returns from the helper only, and the caller goes on.
// Whether the print below appears therefore shows if the runner ends the whole case.
TEST(Fails, AssertInHelperEndsTheCase) {
    check_positive(-1);
    std::cout << "not reached\n";
}
// Both traces are in scope at the failing check, so its report carries the two of them. A trace
// ends with its block, and its message may be any streamable value.
TEST(Fails, ScopedTrace) {
    SCOPED_TRACE("outer");
    {
        SCOPED_TRACE(42);
        EXPECT_EQ(1 + 1, 3);
    }
}
TEST(Fails, ThrowsOutOfTheBody) { checked(-5); }
// The handler would swallow an exception used to leave the case, so the failure has to be recorded
// independently of it.
TEST(Fails, SwallowedAssertStillFails) {
    try {
        ASSERT_EQ(1, 2);
    } catch (...) {
    }
}

TEST(Passes, EveryCheck) {
    EXPECT_TRUE(true);
    EXPECT_FALSE(false);
    EXPECT_EQ(2, 1 + 1);
    EXPECT_NE(1, 2);
    EXPECT_LT(1, 2);
    EXPECT_LE(2, 2);
    EXPECT_GT(3, 2);
    EXPECT_GE(3, 3);
    EXPECT_STREQ("a", "a");
    EXPECT_STRNE("a", "b");
    EXPECT_STRCASEEQ("Abc", "aBC");
    EXPECT_STRCASENE("abc", "abd");
    // 1e-7 is less than one float step at 1.0, about 1.19e-7, but rounds up to a whole one, which
    // is within the tolerance of four.
    EXPECT_FLOAT_EQ(1.0f, 1.0f + 1e-7f);
    // 0.1 + 0.2 is one step above 0.3 as a double, so EXPECT_EQ would fail here.
    EXPECT_DOUBLE_EQ(0.1 + 0.2, 0.3);
    EXPECT_NEAR(1.0, 1.1, 0.2);
    EXPECT_THROW(checked(-1), std::invalid_argument);
    EXPECT_ANY_THROW(checked(-1));
    EXPECT_NO_THROW(checked(1));
    EXPECT_PRED1(is_even, 2);
    EXPECT_PRED2(in_order, 1, 2);
    EXPECT_PRED3(sums_to, 1, 2, 3);
    EXPECT_TRUE(is_small(3));
    EXPECT_PRED_FORMAT2(testing::DoubleLE, 1.0, 1.0);
    GTEST_FLAG_SET(print_time, false);
    EXPECT_FALSE(GTEST_FLAG_GET(print_time));
    // Until GetCapturedStdout ends the capture and returns the text, standard output is diverted
    // from the normal output.
    testing::internal::CaptureStdout();
    std::cout << "kept apart\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "kept apart\n");
    SUCCEED() << "fine";
    // Comes last so that it covers the checks above it.
    EXPECT_FALSE(HasFailure());
}

// GTEST_SKIP returns from the body, so the FAIL after it does not run.
TEST(Skips, WithReason) {
    GTEST_SKIP() << "needs a network";
    FAIL() << "not reached";
}
TEST(Skips, WithoutReason) { GTEST_SKIP(); }
TEST(Skips, DeathTest) {
    EXPECT_DEATH_IF_SUPPORTED(std::abort(), "");
    EXPECT_DEATH(std::abort(), "");
    // Reached only if the death checks let the body continue, which the skip message then shows.
    GTEST_SKIP() << "went on after the death checks";
}
// The DISABLED_ prefix keeps the case from running unless disabled cases are asked for.
TEST(Skips, DISABLED_NeverRuns) { FAIL(); }
// Prints at each stage, so the output shows the order: suite set-up once, then set-up, body and
// tear-down for each case on a new object, then suite tear-down.
class Counter : public testing::Test {
protected:
    static void SetUpTestSuite() { std::cout << "Counter suite set up\n"; }
    static void TearDownTestSuite() { std::cout << "Counter suite torn down\n"; }
    void SetUp() override {
        std::cout << "set up\n";
        count_ = 1;
    }
    void TearDown() override { std::cout << "torn down\n"; }
    // Starts at 0 and becomes 1 in SetUp, so a case that reads 1 knows SetUp ran.
    int count_ = 0;
};

TEST_F(Counter, StartsAtOne) { EXPECT_EQ(count_, 1); }
// 1 does not equal 2, yet TearDown still runs after the fatal failure.
TEST_F(Counter, FailsAndTearsDown) {
    std::cout << "body of " << testing::UnitTest::GetInstance()->current_test_info()->name()
              << "\n";
    ASSERT_EQ(count_, 2);
}

class Parity : public testing::TestWithParam<int> {};
TEST_P(Parity, IsEven) { EXPECT_TRUE(is_even(GetParam())); }
// 2 passes and 3 fails.
INSTANTIATE_TEST_SUITE_P(Small, Parity, testing::Values(2, 3));
// Range leaves out its end, so this gives 4 and 6, which the lambda names n4 and n6.
INSTANTIATE_TEST_SUITE_P(Named, Parity, testing::Range(4, 8, 2),
                         [](const testing::TestParamInfo<int>& info) {
                             return "n" + std::to_string(info.param);
                         });
INSTANTIATE_TEST_SUITE_P(Printed, Parity, testing::ValuesIn({10, 12}),
                         testing::PrintToStringParamName());

class Grid : public testing::TestWithParam<std::tuple<bool, int>> {};
TEST_P(Grid, Runs) { EXPECT_GE(std::get<1>(GetParam()), 0); }
// Combine pairs both booleans with both numbers, which makes four cases.
INSTANTIATE_TEST_SUITE_P(All, Grid, testing::Combine(testing::Bool(), testing::Values(0, 1)));

template <class T> class Zero : public testing::Test {};
using ZeroTypes = testing::Types<int, double>;
TYPED_TEST_SUITE(Zero, ZeroTypes);
// TypeParam{} is value-initialised, giving 0 and 0.0, both false.
TYPED_TEST(Zero, IsFalse) { EXPECT_FALSE(TypeParam{}); }

// Supplies the suffixes for the typed suite below: int is named "int", and char, at index 1,
// becomes "type1".
struct TypeNames {
    template <class T> static std::string GetName(int index) {
        return std::is_same_v<T, int> ? "int" : "type" + std::to_string(index);
    }
};
template <class T> class Labelled : public testing::Test {};
using LabelledTypes = testing::Types<int, char>;
TYPED_TEST_SUITE(Labelled, LabelledTypes, TypeNames);
TYPED_TEST(Labelled, HasASize) { EXPECT_GT(sizeof(TypeParam), 0u); }

template <class T> class Sized : public testing::Test {};
TYPED_TEST_SUITE_P(Sized);
TYPED_TEST_P(Sized, AtLeastOneByte) { EXPECT_GE(sizeof(TypeParam), 1u); }
// Holds for char and fails for long long, which has at least 64 bits.
TYPED_TEST_P(Sized, AtMostFour) { EXPECT_LE(sizeof(TypeParam), 4u); }
// The patterns must be registered by name before the suite can be instantiated with types.
REGISTER_TYPED_TEST_SUITE_P(Sized, AtLeastOneByte, AtMostFour);
using SizedTypes = testing::Types<char, long long>;
INSTANTIATE_TYPED_TEST_SUITE_P(Builtin, Sized, SizedTypes);

// Every case of the suite sees its set-up done exactly once, whichever worker starts first.
class Shared : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ++set_ups;
        // The pause keeps ready false for a while after set_ups is counted, so a case that did not
        // wait for the set-up would fail.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ready = true;
    }
    static void TearDownTestSuite() {
        // Reports more than 1 if several workers each ran the set-up.
        std::cout << "Shared suite set up " << set_ups << " time(s)\n";
    }
    static inline std::atomic<int> set_ups = 0;
    static inline std::atomic<bool> ready = false;
};
TEST_F(Shared, A) { EXPECT_TRUE(ready); }
TEST_F(Shared, B) { EXPECT_TRUE(ready); }
TEST_F(Shared, C) { EXPECT_TRUE(ready); }
TEST_F(Shared, D) { EXPECT_TRUE(ready); }
TEST_F(Shared, E) { EXPECT_TRUE(ready); }
TEST_F(Shared, F) { EXPECT_TRUE(ready); }
TEST(Environment, IsSetUpBeforeTheFirstCase) { EXPECT_TRUE(Announcing::ready); }
TEST(Environment, IsSetUpBeforeTheSecondCase) { EXPECT_TRUE(Announcing::ready); }
TEST(Environment, IsSetUpBeforeTheThirdCase) { EXPECT_TRUE(Announcing::ready); }
