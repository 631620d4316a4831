// A GoogleTest suite in C++14 whose checks fail on values that GoogleTest prints in forms of
// its own (wide characters and texts, enums, member pointers, types with only PrintTo,
// containers), for the golden outputs of the end-to-end tests.

#include <gtest/gtest.h>

namespace {

enum Colour { kRed, kGreen = 2 };
enum class Size : unsigned char { small = 1, large = 9 };
struct Pair {
    int first;
    int second;
};
struct Celsius {
    int degrees;
};
bool operator==(const Celsius& a, const Celsius& b) { return a.degrees == b.degrees; }
void PrintTo(const Celsius& value, std::ostream* os) { *os << value.degrees << " C"; }

} // namespace

TEST(Wide, StrEq) { EXPECT_STREQ(L"caf\xE9", L"cafe"); }
TEST(Wide, StrNe) { EXPECT_STRNE(L"same", L"same"); }
TEST(Wide, Characters) {
    EXPECT_EQ(L'A', L'B');
    EXPECT_EQ(u'\n', u'x');
    EXPECT_EQ(U'\x1F600', U'\t');
}
TEST(Wide, Strings) {
    EXPECT_EQ(std::wstring(L"tab\there"), std::wstring(L"tab here"));
    EXPECT_EQ(std::u16string(u"\x4E2D"), std::u16string(u"a"));
}
TEST(Values, Enums) {
    EXPECT_EQ(kRed, kGreen);
    EXPECT_EQ(Size::small, Size::large);
}
TEST(Values, MemberPointer) { EXPECT_EQ(&Pair::first, &Pair::second); }
TEST(Values, OnlyPrintTo) { EXPECT_EQ(Celsius{20}, Celsius{21}); }
TEST(Values, Containers) {
    const std::vector<int> got{1, 2, 3};
    const std::vector<int> want{1, 2};
    EXPECT_EQ(got, want);
    EXPECT_EQ(std::make_tuple(1, 'a'), std::make_tuple(1, 'b'));
}
TEST(Values, NullPointer) {
    int value = 0;
    int* none = nullptr;
    EXPECT_EQ(NULL, none);
    EXPECT_EQ(0, none);
    EXPECT_EQ(nullptr, &value == none ? none : nullptr);
}
TEST(Death, LaterChecksStillRun) {
    EXPECT_DEATH(std::abort(), "");
    EXPECT_EQ(1, 2) << "after the death check";
}
