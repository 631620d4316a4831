// A suite written the way projects write them: C++14, only gmock/gmock.h, matchers of its own
// (MATCHER, MatcherInterface, new-style matcher classes) and EXPECT_THAT. Built on gMock and on
// this runner, the same cases pass and the same cases fail.

#include <gmock/gmock.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace inventory {

struct Item {
    std::string name;
    int count;
    double price;
};

// Prices are compared exactly, with no tolerance for rounding.
inline bool operator==(const Item& a, const Item& b) {
    return a.name == b.name && a.count == b.count && a.price == b.price;
}
// Must stay in the namespace of Item, where argument-dependent lookup finds it when a failure
// message prints an item. The price is left out: three apples print as "apple x3".
inline std::ostream& operator<<(std::ostream& os, const Item& item) {
    return os << item.name << " x" << item.count;
}

// Keeps one item per name in a sorted map, so whatever walks through it goes in name order.
class Store {
public:
    void add(const std::string& name, int count, double price) {
        // Adding a name again replaces its count and price; the counts are not summed.
        items_[name] = Item{name, count, price};
    }
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const auto& entry : items_) {
            result.push_back(entry.first);
        }
        return result;
    }
    // Returns null for an unknown name. The pointer refers into the map and stays valid while
    // other items are added, but adding the same name again changes the item it points to.
    const Item* find(const std::string& name) const {
        const auto it = items_.find(name);
        return it == items_.end() ? nullptr : &it->second;
    }
    const std::map<std::string, Item>& items() const { return items_; }
    double total() const {
        double sum = 0;
        for (const auto& entry : items_) {
            sum += entry.second.count * entry.second.price;
        }
        return sum;
    }

private:
    std::map<std::string, Item> items_;
};

// Works on its own copy of the text, so the caller's string is unchanged.
inline std::string shout(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text + "!";
}

} // namespace inventory

namespace {

using ::testing::AllOf;
using ::testing::AnyOf;
using ::testing::Contains;
using ::testing::DoubleNear;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::Field;
using ::testing::Gt;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Key;
using ::testing::Matcher;
using ::testing::MatchResultListener;
using ::testing::Not;
using ::testing::NotNull;
using ::testing::Pair;
using ::testing::Pointee;
using ::testing::SizeIs;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;

// Only a to z are refused, so digits, punctuation and an empty string pass: "HI!" counts as upper
// case.
MATCHER(IsUpperCase, "is all upper case") {
    return std::none_of(arg.begin(), arg.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Works for any type with a count member. The explanation is written on a mismatch alone.
MATCHER_P(HasCount, expected, "has count " + ::testing::PrintToString(expected)) {
    if (arg.count != expected) {
        *result_listener << "whose count is " << arg.count;
        return false;
    }
    return true;
}

// Both ends are included, so a price equal to low or high passes.
MATCHER_P2(CostsBetween, low, high, "") { return arg.price >= low && arg.price <= high; }

// The classic way to write a matcher: derive from MatcherInterface and override its virtual
// methods. DescribeNegationTo is not overridden, so the inherited one wraps the description in
// "not (...)".
class NamedMatcher : public ::testing::MatcherInterface<const inventory::Item&> {
public:
    explicit NamedMatcher(std::string name) : name_(std::move(name)) {}
    bool MatchAndExplain(const inventory::Item& item,
                         MatchResultListener* listener) const override {
        *listener << "named " << item.name;
        return item.name == name_;
    }
    void DescribeTo(std::ostream* os) const override { *os << "is named " << name_; }

private:
    std::string name_;
};

Matcher<const inventory::Item&> IsNamed(const std::string& name) {
    // MakeMatcher takes ownership of the new object, so it must not be deleted here or shared with
    // another matcher.
    return ::testing::MakeMatcher(new NamedMatcher(name));
}

// A matcher class of the newer kind: no base class.
class InStock {
public:
    using is_gtest_matcher = void;
    // No virtual method is involved; the is_gtest_matcher alias marks the class, and the three
    // methods are found by name and signature.
    bool MatchAndExplain(const inventory::Item& item, std::ostream* os) const {
        // The stream is null when the caller wants just the result, so it must be tested before
        // writing.
        if (os != nullptr) {
            *os << "with " << item.count << " in stock";
        }
        return item.count > 0;
    }
    void DescribeTo(std::ostream* os) const { *os << "is in stock"; }
    void DescribeNegationTo(std::ostream* os) const { *os << "is out of stock"; }
};

// Each case gets a fresh fixture, and SetUp fills it before the body runs, so no case sees
// another's changes.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        store_.add("apple", 3, 0.5);
        // A count of 0 makes pear the item that is out of stock, on which Not(InStock()) and
        // FailsOnCount rely.
        store_.add("pear", 0, 0.75);
        store_.add("plum", 12, 0.25);
    }
    inventory::Store store_;
};

TEST_F(StoreTest, NamesAreSorted) {
    EXPECT_THAT(store_.names(), ElementsAre("apple", "pear", "plum"));
    // The shortest names, "pear" and "plum", have four letters, just above the bound of 3.
    EXPECT_THAT(store_.names(), Each(AllOf(SizeIs(Gt(3u)), Not(IsEmpty()))));
}

TEST_F(StoreTest, NamesInAnyOrder) {
    EXPECT_THAT(store_.names(), UnorderedElementsAre("plum", "apple", "pear"));
    EXPECT_THAT(store_.names(), Contains(StartsWith("pe")));
}

TEST_F(StoreTest, FindsItems) {
    EXPECT_THAT(store_.find("apple"), NotNull());
    EXPECT_THAT(store_.find("apple"), Pointee(HasCount(3)));
    // Goes in steps: Pointee follows the pointer, Field picks the price, DoubleNear compares it.
    EXPECT_THAT(store_.find("plum"),
                Pointee(Field(&inventory::Item::price, DoubleNear(0.25, 1e-9))));
}

TEST_F(StoreTest, ItemsByKey) {
    EXPECT_THAT(store_.items(), Contains(Key("pear")));
    // Pair takes a map entry apart, so HasCount receives the Item and not the whole entry.
    EXPECT_THAT(store_.items(), Contains(Pair("plum", HasCount(12))));
}

TEST_F(StoreTest, CustomMatchers) {
    EXPECT_THAT(*store_.find("apple"), IsNamed("apple"));
    EXPECT_THAT(*store_.find("apple"), InStock());
    EXPECT_THAT(*store_.find("pear"), Not(InStock()));
    EXPECT_THAT(*store_.find("plum"), CostsBetween(0.1, 0.3));
}

TEST_F(StoreTest, Total) {
    // 3 * 0.5 + 0 * 0.75 + 12 * 0.25 = 1.5 + 0 + 3 = 4.5.
    EXPECT_THAT(store_.total(), DoubleNear(4.5, 1e-9));
    ASSERT_THAT(store_.total(), Gt(4.0));
}

TEST(Shout, UpperCasesAndExclaims) {
    EXPECT_THAT(inventory::shout("hi"), IsUpperCase());
    EXPECT_THAT(inventory::shout("hi"), EndsWith("!"));
    EXPECT_THAT(inventory::shout("hello there"), AllOf(HasSubstr("THERE"), StartsWith("HELLO")));
}

TEST(Shout, AnyOf) { EXPECT_THAT(inventory::shout("a"), AnyOf("A!", "B!")); }

// The cases below fail on purpose: both frameworks must fail them.
TEST_F(StoreTest, FailsOnCount) { EXPECT_THAT(*store_.find("pear"), HasCount(2)); }

TEST_F(StoreTest, FailsOnOrder) {
    // The names come out as apple, pear, plum, so the first two positions mismatch and the third
    // fits.
    EXPECT_THAT(store_.names(), ElementsAre("pear", "apple", "plum"));
}

TEST_F(StoreTest, FailsOnMissingItem) {
    // Must be the fatal form: find returns null here, and the next line would dereference it if
    // the case went on.
    ASSERT_THAT(store_.find("kiwi"), NotNull());
    EXPECT_THAT(store_.find("kiwi")->count, Gt(0));
}

TEST(Shout, FailsOnLowerCase) { EXPECT_THAT(std::string("quiet"), IsUpperCase()); }

TEST(Shout, FailsOnTuple) {
    // The first field fits; the case fails on "b" against "c".
    EXPECT_THAT(std::make_tuple(1, std::string("b")), ::testing::FieldsAre(1, "c"));
}

} // namespace
