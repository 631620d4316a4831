// A suite that GoogleTest allows to be built without exceptions, without RTTI, or both: built
// here in all four ways. A fatal failure returns from the function it is in, after which the
// function's locals are destroyed and a lock it holds is free; typed tests, matchers and mocks
// work; type names come from the compiler when there is no RTTI.

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace shapes {
struct Widget {
    int size = 0;
};
} // namespace shapes

namespace {

std::mutex shared_mutex;
int destroyed = 0;
int reached_after_failure = 0;

struct Counted {
    Counted() = default;
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    ~Counted() { ++destroyed; }
};

void fail_holding_a_lock() {
    const std::lock_guard<std::mutex> hold(shared_mutex);
    const Counted local;
    ASSERT_EQ(1 + 1, 3) << "one plus one";
    ++reached_after_failure;
}

void fail_plainly() {
    const Counted local;
    FAIL() << "stopped";
    ++reached_after_failure;
}

class Shape {
public:
    virtual ~Shape() = default;
    virtual int Area(int scale) const = 0;
    virtual std::string Name() const = 0;
};

class MockShape : public Shape {
public:
    MOCK_METHOD(int, Area, (int scale), (const, override));
    MOCK_METHOD(std::string, Name, (), (const, override));
};

} // namespace

TEST(FatalFailure, ReturnsFromItsFunctionAfterDestroyingLocals) {
    destroyed = 0;
    reached_after_failure = 0;
    EXPECT_FATAL_FAILURE(fail_holding_a_lock(), "one plus one");
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(reached_after_failure, 0);
    // The guard was destroyed with the function: the lock is free again.
    ASSERT_TRUE(shared_mutex.try_lock());
    shared_mutex.unlock();
    EXPECT_FATAL_FAILURE(fail_plainly(), "stopped");
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(reached_after_failure, 0);
}

TEST(FatalFailure, NonFatalOnesLetTheFunctionGoOn) {
    int reached = 0;
    EXPECT_NONFATAL_FAILURE(
        {
            EXPECT_EQ(1, 2);
            ++reached;
        },
        "Expected equality of these values:");
    EXPECT_EQ(reached, 1);
}

class SkippedInSetUp : public ::testing::Test {
protected:
    void SetUp() override { GTEST_SKIP() << "nothing to do here"; }
};

TEST_F(SkippedInSetUp, BodyDoesNotRun) { ADD_FAILURE() << "the body ran after a skip"; }

template <class T> class Typed : public ::testing::Test {};
using TypedTypes = ::testing::Types<int, shapes::Widget>;
TYPED_TEST_SUITE(Typed, TypedTypes);

TYPED_TEST(Typed, KnowsItsTypeName) {
    const char* const type = ::testing::UnitTest::GetInstance()->current_test_info()->type_param();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(std::string(type), ::testing::internal::GetTypeName<TypeParam>());
    EXPECT_THAT(std::string(type), ::testing::AnyOf("int", "shapes::Widget"));
}

TEST(TypeNames, ComeFromTheCompiler) {
    EXPECT_EQ(::testing::internal::GetTypeName<int>(), "int");
    EXPECT_EQ(::testing::internal::GetTypeName<shapes::Widget>(), "shapes::Widget");
}

TEST(Matchers, MatchAndExplain) {
    const std::vector<int> values{1, 2, 3};
    EXPECT_THAT(values, ::testing::ElementsAre(1, 2, 3));
    EXPECT_THAT(values, ::testing::Contains(2));
    EXPECT_THAT(std::string("hello world"), ::testing::HasSubstr("lo wo"));
    EXPECT_NONFATAL_FAILURE(EXPECT_THAT(5, ::testing::Eq(6)),
                            "Value of: 5\nExpected: is equal to 6\n  Actual: 5 (of type int)");
}

TEST(Mocks, ExpectationsAndDefaultValues) {
    MockShape shape;
    EXPECT_CALL(shape, Area(2)).WillOnce(::testing::Return(8));
    EXPECT_CALL(shape, Name()).Times(2);
    EXPECT_EQ(shape.Area(2), 8);
    EXPECT_EQ(shape.Name(), "");
    ::testing::DefaultValue<std::string>::Set("square");
    EXPECT_EQ(shape.Name(), "square");
    ::testing::DefaultValue<std::string>::Clear();
}

// Fails on purpose when run on its own: what follows the assertion must not run, and the lock
// the body held must be free in TearDown.
class Failing : public ::testing::Test {
protected:
    void TearDown() override {
        if (shared_mutex.try_lock()) {
            shared_mutex.unlock();
            std::printf("lock free in TearDown\n");
        }
        std::printf("%d destroyed before TearDown\n", destroyed);
    }
};

TEST_F(Failing, AssertStopsTheBody) {
    destroyed = 0;
    const std::lock_guard<std::mutex> hold(shared_mutex);
    const Counted local;
    ASSERT_EQ(2 * 2, 5);
    std::printf("after the assertion\n");
}

#if !GTEST_HAS_EXCEPTIONS
// Without exceptions a fatal failure in a helper returns from the helper only, as in
// GoogleTest: the caller goes on and sees it. Fails on purpose when run on its own.
TEST(FailingHelper, CallerGoesOnAndSeesTheFatalFailure) {
    fail_plainly();
    std::printf("caller went on, fatal failure seen: %d\n", HasFatalFailure() ? 1 : 0);
    EXPECT_NO_FATAL_FAILURE(fail_plainly());
    EXPECT_NO_FATAL_FAILURE(std::printf("a statement without a fatal failure\n"));
    ASSERT_NO_FATAL_FAILURE(fail_plainly());
    std::printf("after ASSERT_NO_FATAL_FAILURE\n");
}
#endif
