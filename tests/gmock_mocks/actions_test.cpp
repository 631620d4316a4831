// The actions: each one's effect on the call's result and arguments, performed through a mock.

#include "tests/gmock_mocks/intercept.hpp"

#include <gmock/gmock.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace ::testing;

// Checks what each action does to a mocked call. The interface mixes kinds of results and
// parameters (values, references, pointers, a callback, move-only pointers) so that each action
// finds a method it fits. A case sets its expectations first and calls afterwards, then reads the
// effect from the result, the arguments or a captured local. Some actions are also performed
// directly, without a mock. The DefaultValue cases change state shared by the whole process, so
// they clear it again before they end.
class Store {
public:
    virtual ~Store() = default;
    virtual int Get(int key) = 0;
    virtual int& Slot(int key) = 0;
    virtual const std::string* Name() = 0;
    virtual void Fill(int* out, int& ref) = 0;
    virtual bool Visit(int key, std::function<int(int)> visitor) = 0;
    virtual std::unique_ptr<int> Make() = 0;
    virtual void Take(std::unique_ptr<int> value) = 0;
    virtual std::string Join(const std::string& a, const std::string& b) = 0;
};

// The override in each entry makes the compiler refuse a mock whose signature has drifted from the
// interface.
class MockStore : public Store {
public:
    MOCK_METHOD(int, Get, (int key), (override));
    MOCK_METHOD(int&, Slot, (int key), (override));
    MOCK_METHOD(const std::string*, Name, (), (override));
    MOCK_METHOD(void, Fill, (int* out, int& ref), (override));
    MOCK_METHOD(bool, Visit, (int key, std::function<int(int)> visitor), (override));
    MOCK_METHOD(std::unique_ptr<int>, Make, (), (override));
    MOCK_METHOD(void, Take, (std::unique_ptr<int> value), (override));
    MOCK_METHOD(std::string, Join, (const std::string& a, const std::string& b), (override));
};

int twice(int x) { return 2 * x; }

struct Doubler {
    // Only the starting value: the case that uses this type sets 5, so Times(2) gives 10 there.
    int factor = 2;
    int Times(int x) const { return factor * x; }
    int Seven() const { return 7; }
};

struct Tripler {
    int operator()(int x) const { return 3 * x; }
};

TEST(Actions, ReturnFamily) {
    MockStore store;
    int slot = 4;
    int pointee = 11;
    EXPECT_CALL(store, Get(1)).WillOnce(Return(10));
    EXPECT_CALL(store, Get(2)).WillOnce(ReturnPointee(&pointee));
    EXPECT_CALL(store, Get(3)).WillOnce(ReturnArg<0>());
    // The action keeps a reference and no copy, so slot has to outlive the call. The check below
    // compares addresses to show it.
    EXPECT_CALL(store, Slot(1)).WillOnce(ReturnRef(slot));
    // Holds its own copy of 5 and returns a reference to that, which is why a temporary will do
    // here.
    EXPECT_CALL(store, Slot(2)).WillOnce(ReturnRefOfCopy(5));
    EXPECT_CALL(store, Name()).WillOnce(ReturnNull());
    EXPECT_EQ(store.Get(1), 10);
    // Changed after the expectation is set and before the call. ReturnPointee reads the variable
    // when the call comes, so the result is 12; Return(pointee) would have fixed it at 11.
    pointee = 12;
    EXPECT_EQ(store.Get(2), 12);
    EXPECT_EQ(store.Get(3), 3);
    EXPECT_EQ(&store.Slot(1), &slot);
    EXPECT_EQ(store.Slot(2), 5);
    EXPECT_EQ(store.Name(), nullptr);
}

TEST(Actions, ReturnConvertsOnceAndMovesWhatCannotBeCopied) {
    MockStore store;
    // The literal is turned into the method's std::string result, and the same action can then
    // answer both calls.
    EXPECT_CALL(store, Join(_, _)).WillRepeatedly(Return("joined"));
    // A unique_ptr cannot be copied, so ByMove gives up its value on the one call it serves. A
    // second call would have nothing left to return, hence WillOnce.
    EXPECT_CALL(store, Make()).WillOnce(Return(ByMove(std::make_unique<int>(9))));
    EXPECT_EQ(store.Join("a", "b"), "joined");
    EXPECT_EQ(store.Join("c", "d"), "joined");
    const std::unique_ptr<int> made = store.Make();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(*made, 9);
}

TEST(Actions, InvokeCallablesFunctorsAndMethods) {
    MockStore store;
    Doubler doubler{5};
    EXPECT_CALL(store, Get(1)).WillOnce(Invoke(twice));
    // Only the address of doubler is stored, so the object must live until the call.
    EXPECT_CALL(store, Get(2)).WillOnce(Invoke(&doubler, &Doubler::Times));
    EXPECT_CALL(store, Get(3)).WillOnce(Tripler());
    EXPECT_CALL(store, Get(4)).WillOnce([](int x) { return x + 100; });
    // Drops the key, so a callable without parameters can answer a method that has one.
    EXPECT_CALL(store, Get(5)).WillOnce(InvokeWithoutArgs([] { return 42; }));
    EXPECT_CALL(store, Get(6)).WillOnce(InvokeWithoutArgs(&doubler, &Doubler::Seven));
    // A callable without parameters is also accepted directly, with no wrapper; the key 7 is
    // ignored.
    EXPECT_CALL(store, Get(7)).WillOnce([] { return -1; });
    EXPECT_EQ(store.Get(1), 2);
    EXPECT_EQ(store.Get(2), 10);
    EXPECT_EQ(store.Get(3), 9);
    EXPECT_EQ(store.Get(4), 104);
    EXPECT_EQ(store.Get(5), 42);
    EXPECT_EQ(store.Get(6), 7);
    EXPECT_EQ(store.Get(7), -1);
}

TEST(Actions, MoveOnlyCallableAndArgument) {
    MockStore store;
    auto owned = std::make_unique<int>(3);
    // Owning a unique_ptr makes this lambda move-only. WillOnce can take it because it runs once
    // at most; the result is 3 + 4 = 7.
    EXPECT_CALL(store, Get(_)).WillOnce([owned = std::move(owned)](int x) { return *owned + x; });
    int taken = 0;
    // The lambda becomes the owner and frees the integer when it returns, so the number is copied
    // out first.
    EXPECT_CALL(store, Take(_)).WillOnce([&taken](std::unique_ptr<int> value) { taken = *value; });
    EXPECT_EQ(store.Get(4), 7);
    store.Take(std::make_unique<int>(8));
    EXPECT_EQ(taken, 8);
}

TEST(Actions, InvokeArgumentCallsTheCallback) {
    MockStore store;
    // Argument positions count from zero, so InvokeArgument<1> calls the visitor, with 20. The
    // visitor returns an int, but actions before the last in DoAll must return nothing, so
    // IgnoreResult drops it and Return(true) supplies the result.
    EXPECT_CALL(store, Visit(1, _))
        .WillOnce(DoAll(IgnoreResult(InvokeArgument<1>(20)), Return(true)));
    int seen = 0;
    EXPECT_TRUE(store.Visit(1, [&seen](int x) {
        seen = x;
        return x;
    }));
    EXPECT_EQ(seen, 20);
}

TEST(Actions, SettersAndSaversReachTheArguments) {
    MockStore store;
    int saved = 0;
    int saved_pointee = 0;
    int assigned = 0;
    // The first call writes into the arguments, the second reads them back. SaveArgPointee<0>
    // follows the pointer and stores 5 in saved; SaveArg<1> copies the referenced int, 6, into
    // saved_pointee.
    EXPECT_CALL(store, Fill(_, _))
        .WillOnce(DoAll(SetArgPointee<0>(5), SetArgReferee<1>(6), Assign(&assigned, 9)))
        .WillOnce(DoAll(SaveArgPointee<0>(&saved), SaveArg<1>(&saved_pointee)));
    int out = 0;
    int ref = 0;
    store.Fill(&out, ref);
    EXPECT_EQ(out, 5);
    EXPECT_EQ(ref, 6);
    EXPECT_EQ(assigned, 9);
    // out and ref must go in untouched since the first call, because the savers read the 5 and 6
    // it left there.
    store.Fill(&out, ref);
    EXPECT_EQ(saved, 5);
    EXPECT_EQ(saved_pointee, 6);
}

TEST(Actions, ThrowThrowsACopy) {
    MockStore store;
    EXPECT_CALL(store, Get(_)).WillOnce(Throw(std::runtime_error("no such key")));
    try {
        store.Get(1);
        // Reached only if the call returns normally. Without this line a missing exception would
        // go unnoticed.
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "no such key");
    }
}

TEST(Actions, DoDefaultTakesTheOnCallAction) {
    MockStore store;
    ON_CALL(store, Get(_)).WillByDefault(Return(50));
    ON_CALL(store, Get(2)).WillByDefault(Return(60));
    // DoDefault looks up the ON_CALL when the call arrives, newest first: key 1 fits only the
    // general one and gives 50, key 2 finds the later one and gives 60. The third call has its own
    // action and skips both.
    EXPECT_CALL(store, Get(_)).WillOnce(DoDefault()).WillOnce(DoDefault()).WillOnce(Return(1));
    EXPECT_EQ(store.Get(1), 50);
    EXPECT_EQ(store.Get(2), 60);
    EXPECT_EQ(store.Get(2), 1);
}

TEST(Actions, WithArgsPicksTheArguments) {
    MockStore store;
    // The indices choose which arguments are passed and in what order: WithArgs<1, 0> hands over
    // "b" then "a", giving "ba".
    EXPECT_CALL(store, Join(_, _))
        .WillOnce(WithArg<1>([](const std::string& b) { return b + b; }))
        .WillOnce(WithArgs<1, 0>([](const std::string& b, const std::string& a) { return b + a; }))
        .WillOnce(WithoutArgs([] { return std::string("none"); }));
    EXPECT_EQ(store.Join("a", "b"), "bb");
    EXPECT_EQ(store.Join("a", "b"), "ba");
    EXPECT_EQ(store.Join("a", "b"), "none");
}

TEST(Actions, DoAllRunsEveryActionAndReturnsTheLast) {
    MockStore store;
    std::vector<int> order;
    // The first lambda pushes a fixed 1 and the second pushes the key, 2, so the vector proves the
    // order. Only the last action sets the result.
    EXPECT_CALL(store, Get(_))
        .WillOnce(DoAll([&order] { order.push_back(1); }, [&order](int x) { order.push_back(x); },
                        Return(3)));
    EXPECT_EQ(store.Get(2), 3);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// In these macros arg0 is the mocked method's first argument, and the result type comes from the
// method the action is attached to.
ACTION(AddOne) { return arg0 + 1; }
ACTION_P(AddTo, amount) { return arg0 + amount; }
// Limits the argument to the range from low to high, both included: 9 with bounds 0 and 5 becomes
// 5.
ACTION_P2(Between, low, high) { return arg0 < low ? low : arg0 > high ? high : arg0; }
// Has no return statement, so it suits a void method whose first argument is a pointer.
ACTION(StoreFive) { *arg0 = 5; }

TEST(Actions, ActionMacros) {
    MockStore store;
    // One action per call, in order: 1 + 1 = 2, 1 + 10 = 11, then 9 cut down to 5.
    EXPECT_CALL(store, Get(_)).WillOnce(AddOne()).WillOnce(AddTo(10)).WillOnce(Between(0, 5));
    EXPECT_CALL(store, Fill(_, _)).WillOnce(StoreFive());
    EXPECT_EQ(store.Get(1), 2);
    EXPECT_EQ(store.Get(1), 11);
    EXPECT_EQ(store.Get(9), 5);
    int out = 0;
    int ref = 0;
    store.Fill(&out, ref);
    EXPECT_EQ(out, 5);
}

class Negate : public ActionInterface<int(int)> {
public:
    // The arguments come packed in a tuple even when there is just one.
    int Perform(const std::tuple<int>& args) override { return -std::get<0>(args); }
};

struct ReturnSecond {
    // Being a template, it fits signatures of different types, as long as there are at least two
    // arguments and the second converts to the result.
    template <class Result, class ArgumentTuple> Result Perform(const ArgumentTuple& args) const {
        return std::get<1>(args);
    }
};

TEST(Actions, ActionObjectsOfOnesOwn) {
    // MakeAction takes ownership of the new object, so nothing deletes it here.
    const Action<int(int)> negate = MakeAction(new Negate);
    EXPECT_EQ(negate.Perform(std::make_tuple(4)), -4);
    const Action<int(int, int)> second = MakePolymorphicAction(ReturnSecond());
    EXPECT_EQ(second.Perform(std::make_tuple(1, 2)), 2);
    const Action<int(int)> lambda = [](int x) { return x * x; };
    EXPECT_EQ(lambda.Perform(std::make_tuple(5)), 25);
    // An Action built from nothing stands for "do the default".
    EXPECT_TRUE(Action<int(int)>().IsDoDefault());
}

TEST(DefaultValues, BuiltInThenSetThenCleared) {
    MockStore store;
    // With no ON_CALL to find, DoDefault falls back to DefaultValue and then to the built-in
    // value. WillRepeatedly lets the same expectation answer before, during and after the preset.
    EXPECT_CALL(store, Get(_)).WillRepeatedly(DoDefault());
    EXPECT_CALL(store, Join(_, _)).WillRepeatedly(DoDefault());
    EXPECT_CALL(store, Name()).WillRepeatedly(DoDefault());
    EXPECT_EQ(store.Get(1), 0);
    EXPECT_EQ(store.Join("a", "b"), "");
    EXPECT_EQ(store.Name(), nullptr);
    // Applies to every mock method returning std::string until it is cleared, not just to this
    // store, which is why Clear must follow.
    DefaultValue<std::string>::Set("preset");
    EXPECT_TRUE(DefaultValue<std::string>::IsSet());
    EXPECT_EQ(store.Join("a", "b"), "preset");
    DefaultValue<std::string>::Clear();
    EXPECT_FALSE(DefaultValue<std::string>::IsSet());
    EXPECT_EQ(store.Join("a", "b"), "");
    EXPECT_TRUE(DefaultValue<int>::Exists());
    // A reference has no built-in default, as there is no object for it to refer to.
    EXPECT_FALSE(DefaultValue<int&>::Exists());
}

struct NoDefault {
    // Declaring this constructor removes the implicit default one, so gMock cannot make a value by
    // itself.
    explicit NoDefault(int v) : value(v) {}
    int value;
};

class MockFactory {
public:
    MOCK_METHOD(NoDefault, Make, ());
};

TEST(DefaultValues, ATypeWithoutOneEndsTheCallWithAPanic) {
    const auto result = gmock_tests::intercept([] {
        // NiceMock keeps the warning about an uninteresting call out of the captured text.
        NiceMock<MockFactory> factory;
        // The panic is caught inside the body. If it escaped, it would pass through intercept and
        // no result would come back to look at.
        try {
            factory.Make();
            ADD_FAILURE() << "no panic";
        } catch (const test_runner::Panic&) {
        }
    });
    EXPECT_NE(result.output.find("the mock function returns (anonymous namespace)::NoDefault, "
                                 "which has no default value"),
              std::string::npos)
        << result.output;
    // The factory is called to build the value, so the kind of call that panicked above now
    // returns 3. It is cleared at the end to leave the type without a default again.
    DefaultValue<NoDefault>::SetFactory([] { return NoDefault(3); });
    NiceMock<MockFactory> factory;
    EXPECT_EQ(factory.Make().value, 3);
    DefaultValue<NoDefault>::Clear();
}

} // namespace
