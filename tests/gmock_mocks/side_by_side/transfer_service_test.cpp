// A suite written the way real projects write them, C++14 and gmock/gmock.h only. It is built
// on the real GoogleTest and gMock and on this runner; the same cases must pass and fail.

#include "transfer_service.hpp"

#include <gmock/gmock.h>

#include <string>

namespace {

using ::testing::_;
using ::testing::DoAll;
using ::testing::Eq;
using ::testing::InSequence;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::SetArgPointee;
using ::testing::StrictMock;

class MockStore : public bank::AccountStore {
public:
    MOCK_METHOD(bool, Exists, (const std::string& account), (const, override));
    MOCK_METHOD(long, Balance, (const std::string& account), (const, override));
    MOCK_METHOD(void, SetBalance, (const std::string& account, long cents), (override));
    MOCK_METHOD(bool, Lock, (const std::string& account, std::string* reason), (override));
    MOCK_METHOD(void, Unlock, (const std::string& account), (override));
};

class MockNotifier : public bank::Notifier {
public:
    MOCK_METHOD3(Sent, void(const std::string& from, const std::string& to, long cents));
    MOCK_METHOD0(Pending, int());
};

// Gives the cases a store that accepts any account and any lock, since a mock's default of false
// for bool would stop Transfer at its first check. service keeps references to both mocks, so it
// is declared after them: built last, destroyed first.
class TransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ON_CALL sets behaviour without requiring a call, and an action given by an EXPECT_CALL
        // in a case takes precedence.
        ON_CALL(store, Exists(_)).WillByDefault(Return(true));
        ON_CALL(store, Lock(_, _)).WillByDefault(Return(true));
    }

    NiceMock<MockStore> store;
    MockNotifier notifier;
    bank::TransferService service{store, notifier};
};

TEST_F(TransferTest, MovesMoneyInLockOrder) {
    {
        // Locks follow name order, not the direction of the transfer, so alice is locked first
        // although bob pays. Bob goes from 500 to 200 and alice from 10 to 310, then the locks are
        // released in reverse.
        InSequence in_order;
        EXPECT_CALL(store, Lock("alice", _)).WillOnce(Return(true));
        EXPECT_CALL(store, Lock("bob", _)).WillOnce(Return(true));
        EXPECT_CALL(store, Balance("bob")).WillOnce(Return(500));
        EXPECT_CALL(store, SetBalance("bob", 200));
        EXPECT_CALL(store, Balance("alice")).WillOnce(Return(10));
        EXPECT_CALL(store, SetBalance("alice", 310));
        EXPECT_CALL(store, Unlock("bob"));
        EXPECT_CALL(store, Unlock("alice"));
    }
    // Being outside the InSequence block, this is required once but not ordered against the store
    // calls.
    EXPECT_CALL(notifier, Sent("bob", "alice", 300));
    EXPECT_EQ(service.Transfer("bob", "alice", 300), "");
}

TEST_F(TransferTest, ReportsWhyTheStoreRefusedALock) {
    EXPECT_CALL(store, Lock("alice", _)).WillOnce(Return(true));
    // SetArgPointee<1> writes through the reason pointer, counting arguments from 0, and DoAll
    // returns the result of its last action, the refusal.
    EXPECT_CALL(store, Lock("bob", _))
        .WillOnce(DoAll(SetArgPointee<1>(std::string("bob is frozen")), Return(false)));
    // Only alice is locked by then. Once Unlock has an expectation, a call for another account
    // would match none and fail the case.
    EXPECT_CALL(store, Unlock("alice"));
    EXPECT_CALL(notifier, Sent(_, _, _)).Times(0);
    EXPECT_EQ(service.Transfer("alice", "bob", 5), "bob is frozen");
}

TEST_F(TransferTest, InsufficientFundsUnlockBothAndChangeNothing) {
    // 3 is less than the 5 asked for, and by the time the balance is read both locks are held,
    // hence two unlocks.
    EXPECT_CALL(store, Balance("alice")).WillRepeatedly(Return(3));
    EXPECT_CALL(store, SetBalance(_, _)).Times(0);
    EXPECT_CALL(store, Unlock(_)).Times(2);
    EXPECT_EQ(service.Transfer("alice", "bob", 5), "insufficient funds");
}

TEST_F(TransferTest, BalancesFollowAFakeLedger) {
    long alice = 100;
    long bob = 0;
    // Both lambdas capture the locals by reference, so a balance read sees earlier writes:
    // Transfer reads 100 and writes 60 for alice, then reads 0 and writes 40 for bob.
    ON_CALL(store, Balance(_)).WillByDefault(Invoke([&](const std::string& account) {
        return account == "alice" ? alice : bob;
    }));
    EXPECT_CALL(store, SetBalance(_, _))
        .Times(2)
        .WillRepeatedly(Invoke([&](const std::string& account, long cents) {
            (account == "alice" ? alice : bob) = cents;
        }));
    EXPECT_CALL(notifier, Sent(_, _, Eq(40)));
    EXPECT_EQ(service.Transfer("alice", "bob", 40), "");
    EXPECT_EQ(alice, 60);
    EXPECT_EQ(bob, 40);
}

TEST(Transfer, RejectsNonPositiveAmountsWithoutTouchingTheStore) {
    // With no expectations set, any call on a strict mock is a failure. An amount of 0 makes
    // Transfer return before it asks the store about the accounts.
    StrictMock<MockStore> store;
    StrictMock<MockNotifier> notifier;
    bank::TransferService service(store, notifier);
    EXPECT_EQ(service.Transfer("a", "b", 0), "amount must be positive");
}

TEST(Transfer, BacklogComesFromTheNotifier) {
    NiceMock<MockStore> store;
    MockNotifier notifier;
    // The two WillOnce clauses are used in order and also fix the number of calls at two.
    EXPECT_CALL(notifier, Pending()).WillOnce(Return(2)).WillOnce(Return(0));
    bank::TransferService service(store, notifier);
    EXPECT_EQ(service.Backlog(), 2);
    EXPECT_EQ(service.Backlog(), 0);
}

// These fail on purpose, on both: the outcomes are compared, not only the passes.
TEST(Broken, NotifierNeverToldAboutAFailedTransfer) {
    NiceMock<MockStore> store;
    MockNotifier notifier;
    ON_CALL(store, Exists(_)).WillByDefault(Return(false));
    // Transfer returns at the missing account, so Sent is not called and the expectation is
    // reported as unmet when notifier is destroyed.
    EXPECT_CALL(notifier, Sent(_, _, _));
    bank::TransferService service(store, notifier);
    service.Transfer("x", "y", 1);
}

TEST(Broken, UnexpectedAccountOnAStrictStore) {
    StrictMock<MockStore> store;
    NiceMock<MockNotifier> notifier;
    // Transfer asks about y first, which matches no expectation. That unexpected call returns
    // false, so x is not asked about and its expectation goes unmet as well.
    EXPECT_CALL(store, Exists("x")).WillOnce(Return(false));
    bank::TransferService service(store, notifier);
    service.Transfer("y", "x", 1);
}

TEST(Broken, LocksTakenInTheWrongOrder) {
    NiceMock<MockStore> store;
    NiceMock<MockNotifier> notifier;
    ON_CALL(store, Exists(_)).WillByDefault(Return(true));
    InSequence in_order;
    // a sorts before z, so Transfer tries a while the sequence still waits for z. The unexpected
    // call returns false, and Transfer gives up before it reaches z.
    EXPECT_CALL(store, Lock("z", _)).WillOnce(Return(true));
    EXPECT_CALL(store, Lock("a", _)).WillOnce(Return(true));
    bank::TransferService service(store, notifier);
    service.Transfer("a", "z", 1);
}

} // namespace
