// MOCK_METHOD's forms: qualifiers, reference qualifiers, noexcept, types with commas, the older
// MOCK_METHODn macros, overloads, class templates, MockFunction; and the nice, naggy and strict
// reactions to calls nobody expected.

#include "tests/gmock_mocks/intercept.hpp"

#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

namespace {

using namespace ::testing;
using gmock_tests::intercept;

class Shape {
public:
    virtual ~Shape() = default;
    virtual int Sides() const = 0;
    virtual void Resize(double factor) = 0;
    virtual std::pair<int, int> Corner(int index) const = 0;
    virtual bool Accepts(std::map<std::string, int> table, const std::string& key) = 0;
    virtual int Lvalue() & = 0;
    virtual int Rvalue() && = 0;
    virtual int Overloaded(int x) = 0;
    virtual int Overloaded(const std::string& x) = 0;
    virtual int Overloaded(int x) const = 0;
    virtual int Final() = 0;
};

class MockShape : public Shape {
public:
    MOCK_METHOD(int, Sides, (), (const, override));
    // Holds the line number of the Resize declaration, which the strict case below expects to find
    // in the report. The two lines must stay adjacent, since anything put between them makes this
    // number wrong.
    static constexpr int resize_line = __LINE__ + 1;
    MOCK_METHOD(void, Resize, (double factor), (override));
    // The return type has its own parentheses because the preprocessor would otherwise split
    // std::pair<int, int> at its comma. In Accepts they go round the type and name of the
    // parameter together.
    MOCK_METHOD((std::pair<int, int>), Corner, (int index), (const, override));
    MOCK_METHOD(bool, Accepts, ((std::map<std::string, int> table), const std::string& key),
                (override));
    MOCK_METHOD(int, Lvalue, (), (ref(&), override));
    MOCK_METHOD(int, Rvalue, (), (ref(&&), override));
    MOCK_METHOD(int, Overloaded, (int x), (override));
    MOCK_METHOD(int, Overloaded, (const std::string& x), (override));
    MOCK_METHOD(int, Overloaded, (int x), (const, override));
    // Quiet and Many have no counterpart in Shape, so neither can say override.
    MOCK_METHOD(int, Quiet, (int x), (noexcept));
    MOCK_METHOD(int, Final, (), (override, final));
    MOCK_METHOD(int, Many, (int, int, int, int, int, int, int, int, int, int, int, int));
};

// Empty here; a Windows suite writes STDMETHODCALLTYPE.
#define TEST_CALLING_CONVENTION

class MockWithConvention {
public:
    MOCK_METHOD(int, Convened, (int x), (Calltype(TEST_CALLING_CONVENTION)));
    MOCK_METHOD1_WITH_CALLTYPE(TEST_CALLING_CONVENTION, Old, int(int));
};

class Legacy {
public:
    virtual ~Legacy() = default;
    virtual int Add(int a, int b) = 0;
    virtual std::string Name() const = 0;
};

// The older macros take a function type and carry the argument count, and CONST where needed, in
// their names. These lines write no override, so a signature that drifted from Legacy would leave
// the class abstract instead of failing here. Pair is not part of Legacy.
class MockLegacy : public Legacy {
public:
    MOCK_METHOD2(Add, int(int a, int b));
    MOCK_CONST_METHOD0(Name, std::string());
    MOCK_METHOD1(Pair, std::pair<int, int>(int));
};

template <class T> class Container {
public:
    virtual ~Container() = default;
    virtual void Push(const T& value) = 0;
    virtual T Pop() = 0;
};

template <class T> class MockContainer : public Container<T> {
public:
    MOCK_METHOD(void, Push, (const T& value), (override));
    MOCK_METHOD(T, Pop, (), (override));
};

TEST(MockMethod, QualifiersAndTypesWithCommas) {
    MockShape shape;
    const MockShape& view = shape;
    EXPECT_CALL(view, Sides()).WillOnce(Return(4));
    EXPECT_CALL(shape, Corner(1)).WillOnce(Return(std::make_pair(2, 3)));
    EXPECT_CALL(shape, Accepts(_, "key")).WillOnce(Return(true));
    // With neither Times nor an action the expectation wants exactly one call, and a void method
    // needs no return value. Resize(1.5) meets it because 1.5 is greater than 1.0.
    EXPECT_CALL(shape, Resize(Gt(1.0)));
    EXPECT_EQ(view.Sides(), 4);
    EXPECT_EQ(shape.Corner(1), std::make_pair(2, 3));
    EXPECT_TRUE(shape.Accepts({{"a", 1}}, "key"));
    shape.Resize(1.5);
}

TEST(MockMethod, ReferenceQualifiedMethods) {
    MockShape shape;
    EXPECT_CALL(shape, Lvalue()).WillOnce(Return(1));
    // std::move only casts here: a && qualified method can be chosen on an rvalue alone, both when
    // the expectation is set and when the call is made. Nothing is moved out of shape.
    EXPECT_CALL(std::move(shape), Rvalue()).WillOnce(Return(2));
    EXPECT_EQ(shape.Lvalue(), 1);
    EXPECT_EQ(std::move(shape).Rvalue(), 2);
}

TEST(MockMethod, OverloadsAreToldApartByArgumentsAndConstness) {
    MockShape shape;
    const MockShape& view = shape;
    // A bare wildcard would fit both the int and the string overload and be ambiguous, so the
    // matchers name the parameter type. The third expectation goes through the const reference,
    // which selects the const overload: 5 on view gives 3, while 9 on shape gives 1.
    EXPECT_CALL(shape, Overloaded(An<int>())).WillOnce(Return(1));
    EXPECT_CALL(shape, Overloaded(A<const std::string&>())).WillOnce(Return(2));
    EXPECT_CALL(view, Overloaded(5)).WillOnce(Return(3));
    EXPECT_EQ(shape.Overloaded(9), 1);
    EXPECT_EQ(shape.Overloaded(std::string("x")), 2);
    EXPECT_EQ(view.Overloaded(5), 3);
}

TEST(MockMethod, NoexceptFinalAndManyArguments) {
    MockShape shape;
    // noexcept does not evaluate its operand, so this adds no call to the count for Quiet.
    static_assert(noexcept(shape.Quiet(1)), "noexcept is kept");
    EXPECT_CALL(shape, Quiet(3)).WillOnce(Return(30));
    EXPECT_CALL(shape, Final()).WillOnce(Return(1));
    // Only the first and the twelfth argument are pinned. 78 is the sum of 1 to 12, but it comes
    // from Return; nothing adds the arguments.
    EXPECT_CALL(shape, Many(1, _, _, _, _, _, _, _, _, _, _, 12)).WillOnce(Return(78));
    EXPECT_EQ(shape.Quiet(3), 30);
    EXPECT_EQ(shape.Final(), 1);
    EXPECT_EQ(shape.Many(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12), 78);
}

TEST(MockMethod, CallingConventions) {
    MockWithConvention mock;
    EXPECT_CALL(mock, Convened(1)).WillOnce(Return(2));
    EXPECT_CALL(mock, Old(3)).WillOnce(Return(4));
    EXPECT_EQ(mock.Convened(1), 2);
    EXPECT_EQ(mock.Old(3), 4);
}

TEST(MockMethod, OlderMacros) {
    MockLegacy legacy;
    EXPECT_CALL(legacy, Add(1, 2)).WillOnce(Return(3));
    EXPECT_CALL(legacy, Name()).WillOnce(Return("legacy"));
    EXPECT_CALL(legacy, Pair(_)).WillOnce(Return(std::make_pair(1, 1)));
    EXPECT_EQ(legacy.Add(1, 2), 3);
    EXPECT_EQ(legacy.Name(), "legacy");
    EXPECT_EQ(legacy.Pair(0), std::make_pair(1, 1));
}

TEST(MockMethod, ClassTemplates) {
    MockContainer<std::string> container;
    EXPECT_CALL(container, Push("a"));
    EXPECT_CALL(container, Pop()).WillOnce(Return("a"));
    container.Push("a");
    EXPECT_EQ(container.Pop(), "a");
}

TEST(MockMethod, MockFunctionStandsInForACallback) {
    MockFunction<int(int, const std::string&)> callback;
    EXPECT_CALL(callback, Call(2, "two")).WillOnce(Return(22));
    // The std::function forwards to callback.Call, so the expectation above covers calls made
    // through it, and callback has to outlive it.
    const std::function<int(int, const std::string&)> function = callback.AsStdFunction();
    EXPECT_EQ(function(2, "two"), 22);
    MockFunction<void()> checkpoint;
    EXPECT_CALL(checkpoint, Call);
    checkpoint.Call();
}

TEST(Reactions, NiceIsSilentNaggyWarnsStrictFails) {
    const auto nice = intercept([] {
        // No action is set, so Sides returns the default for int, 0, and the nice mock writes
        // nothing about the call.
        NiceMock<MockShape> shape;
        EXPECT_EQ(shape.Sides(), 0);
        EXPECT_TRUE(Mock::IsNice(&shape));
    });
    EXPECT_EQ(nice.output, "");
    EXPECT_EQ(nice.failures, 0u);

    int line = 0;
    const auto naggy = intercept([&line] {
        NaggyMock<MockLegacy> legacy;
        // Records the line of the ON_CALL, which the warning cites as the source of the default
        // action, so this must stay directly above it. The lambda captures line by reference
        // because the expected text is built after it has run.
        line = __LINE__ + 1;
        ON_CALL(legacy, Add(_, _)).WillByDefault(Return(5));
        EXPECT_EQ(legacy.Add(2, 3), 5);
        EXPECT_TRUE(Mock::IsNaggy(&legacy));
    });
    EXPECT_EQ(naggy.output,
              "\nGMOCK WARNING:\nUninteresting mock function call - taking default action "
              "specified at:\ntests/gmock_mocks/mock_method_test.cpp:" +
                  std::to_string(line) +
                  ":\n    Function call: Add(2, 3)\n          Returns: 5\n"
                  "NOTE: You can safely ignore the above warning unless this call should not "
                  "happen.  Do not suppress it by blindly adding an EXPECT_CALL() if you don't "
                  "mean to enforce the call.  See https://github.com/google/googletest/blob/main/"
                  "docs/gmock_cook_book.md#knowing-when-to-expect for details.\n");
    EXPECT_EQ(naggy.failures, 0u);

    // Resize is void and has no ON_CALL, so the report says it returns directly and cites the
    // MOCK_METHOD line. The strict mock turns the uninteresting call into one failure, where the
    // nice and naggy ones count none.
    const auto strict = intercept([] {
        StrictMock<MockShape> shape;
        shape.Resize(2.5);
        EXPECT_TRUE(Mock::IsStrict(&shape));
    });
    EXPECT_EQ(strict.output,
              "[tests/gmock_mocks/mock_method_test.cpp:" + std::to_string(MockShape::resize_line) +
                  "]\nUninteresting mock function call - returning directly.\n"
                  "    Function call: Resize(2.5)\n");
    EXPECT_EQ(strict.failures, 1u);
}

TEST(Reactions, ExpectedCallsOnAStrictMockPassAndReferencesShowTheirAddress) {
    StrictMock<MockShape> shape;
    EXPECT_CALL(shape, Accepts(_, _)).WillOnce(Return(true));
    EXPECT_TRUE(shape.Accepts({}, "k"));
    const std::string key = "k";
    const auto unexpected = intercept([&key] {
        StrictMock<MockShape> other;
        // Times(0) turns the call below into a failure, whose report prints the argument.
        EXPECT_CALL(other, Overloaded(A<const std::string&>())).Times(0);
        other.Overloaded(key);
    });
    // key travels by reference down to the mock, so the report shows the address of this very
    // object before its value.
    std::ostringstream address;
    address << static_cast<const void*>(&key);
    EXPECT_NE(
        unexpected.output.find("    Function call: Overloaded(@" + address.str() + " \"k\")\n"),
        std::string::npos)
        << unexpected.output;
}

TEST(Reactions, DefaultMockBehaviourFlagSetsTheReactionOfPlainMocks) {
    // For this flag 0 allows uninteresting calls silently, 1 warns and 2 fails. It is global to
    // the process, so it goes back to 1, gMock's default, before the output is checked.
    GMOCK_FLAG_SET(default_mock_behavior, 0);
    const auto allowed = intercept([] {
        MockShape shape;
        shape.Resize(1.0);
    });
    GMOCK_FLAG_SET(default_mock_behavior, 1);
    EXPECT_EQ(allowed.output, "");
}

} // namespace
