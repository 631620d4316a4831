// A GoogleTest suite written the way real suites are: C++14, including only gtest/gtest.h, with
// a main of its own that sets GoogleTest's flag variables. Built at every standard from C++14
// on with warnings as errors, it uses what GoogleTest's header brings in, the comparisons and
// printers GoogleTest accepts, and death checks that must not end their case.

#include <gtest/gtest.h>

namespace {

// ---- what gtest/gtest.h brings in ----

TEST(Surface, CStringFunctionsAndStreams) {
    char buffer[16];
    strcpy(buffer, "abc");
    // Three bytes take the terminator along, so the text ends after "abcde"; the memset below then
    // changes only its first byte, which gives "xbcde".
    memcpy(buffer + 3, "de", 3);
    memset(buffer, 'x', 1);
    EXPECT_STREQ(buffer, "xbcde");
    EXPECT_EQ(strlen(buffer), 5u);
    EXPECT_EQ(std::strcmp(buffer, "xbcde"), 0);
    std::cout << "to standard output\n";
    std::cerr << "to standard error\n";
    std::ostringstream os;
    // A width holds for the next insertion only, while hex stays in force: 7 is padded to "  7"
    // and 255 follows unpadded as "ff".
    os << std::setw(3) << 7 << std::hex << 255;
    EXPECT_EQ(os.str(), "  7ff");
}

TEST(Surface, TupleNamesInTesting) {
    const testing::tuple<int, char> pair = testing::make_tuple(1, 'a');
    EXPECT_EQ(testing::get<0>(pair), 1);
    EXPECT_EQ(std::get<1>(pair), 'a');
    // Checked while compiling: element 1 of the tuple, counted from 0, is the char.
    static_assert(
        std::is_same<testing::tuple_element<1, testing::tuple<int, char>>::type, char>::value,
        "tuple_element");
    EXPECT_EQ((testing::tuple_size<testing::tuple<int, char>>::value), 2u);
}

TEST(Surface, StandardLibraryNames) {
    std::map<std::string, int> counts{{"a", 1}};
    std::set<int> seen{1, 2};
    std::vector<std::unique_ptr<int>> owned;
    owned.push_back(std::unique_ptr<int>(new int(3)));
    const std::function<int(int)> twice = [](int n) { return 2 * n; };
    std::mutex mutex;
    const std::lock_guard<std::mutex> lock(mutex);
    std::atomic<int> counter{0};
    ++counter;
    std::condition_variable ready;
    ready.notify_all();
    // The terms are 1 from the map, 2 for the size of the set, 3 behind the owned pointer, 2 from
    // twice(1) and 1 from the counter: 9 in all.
    EXPECT_EQ(counts["a"] + static_cast<int>(seen.size()) + *owned[0] + twice(1) + counter, 9);
    EXPECT_GT(std::numeric_limits<int>::max(), 0);
    EXPECT_THROW(throw std::runtime_error("x"), std::runtime_error);
    EXPECT_EQ(std::make_error_code(std::errc::invalid_argument).value(), EINVAL);
    // Cleared first so that the assert holds: where NDEBUG is not defined, a failed assert would
    // end the whole process and not just this case.
    errno = 0;
    assert(errno == 0);
    EXPECT_TRUE(isalpha('a') != 0);
    EXPECT_EQ(wcslen(L"abc"), 3u);
    EXPECT_EQ(towupper(L'a'), static_cast<wint_t>(L'A'));
    EXPECT_NE(time(nullptr), static_cast<time_t>(-1));
    void* block = malloc(4);
    free(block);
    char text[8];
    snprintf(text, sizeof text, "%d", 42);
    EXPECT_STREQ(text, "42");
    // std::ratio reduces its fraction while compiling: 2/4 becomes 1/2, so the numerator is 1.
    EXPECT_EQ((std::ratio<2, 4>::num), 1);
    EXPECT_GT(INT_MAX, 0);
    EXPECT_GT(DBL_MAX, 0.0);
    EXPECT_EQ(std::string(typeid(int).name()).empty(), false);
}

#if !defined(_WIN32)
TEST(Surface, PosixNames) {
    EXPECT_GT(getpid(), 0);
    // The word struct is needed here, because the function stat has the same name and hides the
    // type.
    struct stat status;
    EXPECT_EQ(stat(".", &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(strcasecmp("ABC", "abc"), 0);
    EXPECT_NE(pthread_self(), pthread_t{});
    regex_t pattern;
    // Fatal on failure, because regexec and regfree may only be given a pattern that regcomp has
    // compiled.
    ASSERT_EQ(regcomp(&pattern, "^a+$", REG_EXTENDED | REG_NOSUB), 0);
    EXPECT_EQ(regexec(&pattern, "aaa", 0, nullptr, 0), 0);
    regfree(&pattern);
}
#endif

TEST(Surface, TempDirEndsWithASeparator) {
    const std::string dir = testing::TempDir();
    // Fatal on failure, because back() on an empty string is undefined.
    ASSERT_FALSE(dir.empty());
    EXPECT_TRUE(dir.back() == '/' || dir.back() == '\\') << dir;
}

// GoogleTest's rule: the flag (or the time when it is 0) folded into 1..99999.
TEST(Surface, RandomSeedFollowsTheFlag) {
    const int seed = testing::UnitTest::GetInstance()->random_seed();
    const std::int32_t flag = testing::FLAGS_gtest_random_seed;
    if (flag != 0) {
        // Taking 1 off before the remainder and adding it back keeps 0 out of the range: 1 stays
        // 1, 99999 stays 99999 and 100000 wraps round to 1. The unsigned arithmetic keeps a
        // negative flag from giving a negative remainder.
        EXPECT_EQ(seed, static_cast<int>((static_cast<unsigned>(flag) - 1U) % 99999U + 1U));
    }
    // With a flag of 0 the seed can't be predicted, so just its range is checked, and below that
    // asking again gives the same number.
    EXPECT_GE(seed, 1);
    EXPECT_LE(seed, 99999);
    EXPECT_EQ(seed, testing::UnitTest::GetInstance()->random_seed());
}

TEST(Surface, FlagsSetInMain) {
    // Holds because main assigns the style before RUN_ALL_TESTS. A different style given on the
    // command line is read after that assignment and would fail this case.
    EXPECT_EQ(testing::FLAGS_gtest_death_test_style, "threadsafe");
    EXPECT_EQ(GTEST_FLAG_GET(death_test_style), "threadsafe");
    // GTEST_FLAG only forms the variable's name, so the namespace has to be written in front of
    // it; GTEST_FLAG_GET and GTEST_FLAG_SET take the bare flag name.
    EXPECT_TRUE(::testing::GTEST_FLAG(catch_exceptions));
    GTEST_FLAG_SET(print_time, false);
    EXPECT_FALSE(GTEST_FLAG_GET(print_time));
}

TEST(Surface, CurrentTestInfo) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->name(), "CurrentTestInfo");
    EXPECT_STREQ(info->test_suite_name(), "Surface");
    // A plain TEST has neither a value nor a type parameter, and both are reported as null rather
    // than as empty texts. Param and Typed below check the opposite.
    EXPECT_EQ(info->value_param(), nullptr);
    EXPECT_EQ(info->type_param(), nullptr);
}

class Param : public testing::TestWithParam<int> {};
// Runs once for 7 and once for 8. The suite name is the instantiation's prefix, a slash and the
// fixture's name, so renaming either one means changing the expected text.
TEST_P(Param, InfoShowsTheValue) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    ASSERT_NE(info->value_param(), nullptr);
    EXPECT_EQ(std::string(info->value_param()), testing::PrintToString(GetParam()));
    EXPECT_STREQ(info->test_suite_name(), "Small/Param");
}
INSTANTIATE_TEST_SUITE_P(Small, Param, testing::Values(7, 8));

template <class T> class Typed : public testing::Test {};
using TypedTypes = testing::Types<int, char>;
TYPED_TEST_SUITE(Typed, TypedTypes);
TYPED_TEST(Typed, InfoShowsTheType) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    ASSERT_NE(info->type_param(), nullptr);
    // The body is compiled once for each type in TypedTypes, so the expected name is chosen from
    // TypeParam; a type added to the list would need its own name here.
    const bool is_int = std::is_same<TypeParam, int>::value;
    EXPECT_EQ(std::string(info->type_param()), is_int ? "int" : "char");
}

// The type-parameterised form has a fixed order: declare the suite, define its cases, register
// their names, then instantiate it with types. A case left out of the registration is an error.
template <class T> class Pattern : public testing::Test {};
TYPED_TEST_SUITE_P(Pattern);
TYPED_TEST_P(Pattern, HasASize) { EXPECT_GT(sizeof(TypeParam), 0u); }
REGISTER_TYPED_TEST_SUITE_P(Pattern, HasASize);
INSTANTIATE_TYPED_TEST_SUITE_P(Builtin, Pattern, TypedTypes);

bool all_positive(int a, int b, int c, int d, int e) {
    return a > 0 && b > 0 && c > 0 && d > 0 && e > 0;
}

TEST(Surface, MorePredicatesAndFormatters) {
    // The predicate holds because 1 + 4 equals 2 + 3. The commas between the lambda's parameters
    // are inside parentheses, so the macro still sees it as one argument.
    EXPECT_PRED4([](int a, int b, int c, int d) { return a + b == c + d; }, 1, 4, 2, 3);
    ASSERT_PRED5(all_positive, 1, 2, 3, 4, 5);
    EXPECT_PRED_FORMAT2(testing::IsSubstring, "needle", "haystack with a needle");
    EXPECT_PRED_FORMAT2(testing::IsNotSubstring, std::string("pin"), std::string("haystack"));
#if GTEST_HAS_TYPED_TEST && GTEST_HAS_TYPED_TEST_P
    // The preprocessor counts an undefined name as 0, so a missing macro leads to the failing
    // branch instead of passing unnoticed.
    SUCCEED();
#else
    FAIL() << "typed tests are there";
#endif
}

// ---- comparisons and printing GoogleTest accepts ----

enum Plain { kFirst, kSecond = 5 };
enum class Scoped : short { value = 3 };
// With a four-byte int, second lies 4 bytes into the struct. print_cases expects a pointer to it
// as raw bytes, lowest first, which ties that row to the platform's size and layout of member
// pointers.
struct Member {
    int first;
    int second;
};
struct OnlyPrintTo {
    int value;
};
// Found by argument-dependent lookup, so it has to stay in the same namespace as its type; without
// it the value would be printed as raw bytes.
void PrintTo(const OnlyPrintTo& printed, std::ostream* os) { *os << "printed " << printed.value; }
// Has neither a stream operator nor a PrintTo, so it is printed byte by byte. Members of one byte
// each leave no padding, whose content would be unpredictable.
struct Bytes {
    unsigned char a;
    unsigned char b;
};

TEST(Comparisons, NullPointerLiteralsAgainstPointers) {
    const int* none = nullptr;
    const char* no_text = nullptr;
    // A literal 0 or NULL stops being a null pointer constant once a template deduces an integer
    // type for it, and comparing that with a pointer doesn't compile. These lines build only if
    // the macros keep the literal's meaning.
    EXPECT_EQ(0, none);
    EXPECT_EQ(NULL, none);
    EXPECT_EQ(nullptr, none);
    ASSERT_EQ(NULL, no_text);
    ASSERT_EQ(0, no_text);
    int value = 0;
    EXPECT_NE(nullptr, &value);
}

TEST(Comparisons, EnumsWithoutStreamOperators) {
    EXPECT_EQ(kSecond, kSecond);
    EXPECT_NE(kFirst, kSecond);
    EXPECT_EQ(Scoped::value, Scoped::value);
}

TEST(Comparisons, WideStrings) {
    const wchar_t* none = nullptr;
    EXPECT_STREQ(L"abc", L"abc");
    EXPECT_STRNE(L"abc", L"abd");
    EXPECT_STREQ(none, nullptr);
    // A null text equals only another null; it differs even from an empty one.
    EXPECT_STRNE(L"", none);
    ASSERT_STREQ(std::wstring(L"wide").c_str(), L"wide");
}

struct PrintCase {
    std::string printed;
    std::string expected;
};

// Each row pairs what the printer gives with the text wanted. A character's code follows in
// decimal, and in hex too from 10 on, unless the escape already shows the hex: 9 stands alone, 10
// adds 0xA, 233 does not repeat E9. The u"ut" literal is split because f would otherwise be read
// as another hex digit, and the printed form is split for the same reason.
std::vector<PrintCase> print_cases() {
    using testing::PrintToString;
    std::vector<PrintCase> cases = {
        {PrintToString(L'A'), "L'A' (65, 0x41)"},
        {PrintToString(u'A'), "u'A' (65, 0x41)"},
        {PrintToString(U'A'), "U'A' (65, 0x41)"},
        {PrintToString(L'\t'), "L'\\t' (9)"},
        {PrintToString(L'\n'), "L'\\n' (10, 0xA)"},
        {PrintToString(L'\''), "L'\\'' (39, 0x27)"},
        {PrintToString(L'\xE9'), "L'\\xE9' (233)"},
        {PrintToString(L'\0'), "L'\\0'"},
        {PrintToString(U'\x1F600'), "U'\\x1F600' (128512)"},
        {PrintToString(L"wide\t\"x\""), "L\"wide\\t\\\"x\\\"\""},
        {PrintToString(u"ut\x1234"
                       u"f"),
         "u\"ut\\x1234\" u\"f\""},
        {PrintToString(U"x"), "U\"x\""},
        {PrintToString(static_cast<const wchar_t*>(nullptr)), "NULL"},
        {PrintToString(std::wstring(L"ws")), "L\"ws\""},
        {PrintToString(std::u16string(u"16")), "u\"16\""},
        {PrintToString(std::u32string(U"32")), "U\"32\""},
        {PrintToString(nullptr), "(nullptr)"},
        {PrintToString(&Member::second), "8-byte object <04-00 00-00 00-00 00-00>"},
        {PrintToString(OnlyPrintTo{4}), "printed 4"},
        {PrintToString(Bytes{1, 0xAB}), "2-byte object <01-AB>"},
        {PrintToString(kSecond), "5"},
        {PrintToString(Scoped::value), "3"},
        {PrintToString(std::vector<int>{1, 2}), "{ 1, 2 }"},
        {PrintToString(std::vector<int>{}), "{}"},
        {PrintToString(std::map<int, std::string>{{1, "a"}}), "{ (1, \"a\") }"},
        {PrintToString(std::make_pair(1, 2.5)), "(1, 2.5)"},
        {PrintToString(std::vector<std::vector<int>>{{1}, {}}), "{ { 1 }, {} }"},
        {PrintToString(std::string("tab\there")), "\"tab\\there\""},
        {PrintToString(true), "true"},
    };
#if defined(__cpp_char8_t)
    // Only where char8_t is a type of its own does a u8 literal print with its prefix, so these
    // rows depend on the feature macro.
    cases.push_back({PrintToString(u8'A'), "u8'A' (65, 0x41)"});
    cases.push_back({PrintToString(u8"a"), "u8\"a\""});
#endif
#if __cplusplus >= 201703L
    cases.push_back({PrintToString(std::optional<int>(3)), "(3)"});
    cases.push_back({PrintToString(std::optional<int>()), "(nullopt)"});
    cases.push_back({PrintToString(std::string_view("view")), "\"view\""});
    cases.push_back({PrintToString(std::wstring_view(L"view")), "L\"view\""});
#endif
    return cases;
}

TEST(Printing, EachFormAsGoogleTestShowsIt) {
    for (const PrintCase& row : print_cases()) {
        // Not fatal, so one wrong row doesn't hide the rows after it.
        EXPECT_EQ(row.printed, row.expected);
    }
}

TEST(Printing, MessagesTakeWideTexts) {
    // The wide texts come out narrow in the message, and a null wide pointer becomes "(null)",
    // unlike the "NULL" that PrintToString gives for it.
    const testing::Message message = testing::Message()
                                     << L"wide" << ' ' << std::wstring(L"text") << ' '
                                     << static_cast<const wchar_t*>(nullptr);
    EXPECT_EQ(message.GetString(), "wide text (null)");
}

// ---- death checks compile their statement and let the case go on ----

// Ends the process in a debug build only, as a failed debug assertion does.
void fail_debug_check() {
#ifndef NDEBUG
    std::abort();
#endif
}

TEST(Death, ChecksAfterADeathCheckStillRun) {
    int reached = 0;
    const auto crash = [] { std::abort(); };
    // Used only inside a death statement: if the macro dropped its statement instead of compiling
    // it, the type would be unused and could raise a warning, which the build treats as an error.
    typedef int OnlyInADeathCheck;
    EXPECT_DEATH(crash(), "");
    // An exit with a non-zero code, here 1, counts as a death just as an abort does.
    ASSERT_DEATH(std::exit(OnlyInADeathCheck{1}), "") << "never shown";
    // With NDEBUG the statement runs here, as GoogleTest has it: it must not die there.
    EXPECT_DEBUG_DEATH(fail_debug_check(), "");
    EXPECT_DEATH_IF_SUPPORTED(crash(), "");
    ASSERT_DEATH_IF_SUPPORTED(crash(), "");
    EXPECT_EXIT(std::exit(3), testing::ExitedWithCode(3), "");
#if !defined(_WIN32)
    // Left out on Windows, where a process doesn't end by a signal and KilledBySignal is not
    // available.
    ASSERT_EXIT(raise(SIGKILL), testing::KilledBySignal(SIGKILL), "");
#endif
    // Reached only if each death ended a child process and no ASSERT form above returned early
    // from the case.
    ++reached;
    EXPECT_EQ(reached, 1);
}

} // namespace

int main(int argc, char** argv) {
    // Set before InitGoogleTest, so that a flag on the command line can still replace it, and
    // before the first death check runs.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    testing::InitGoogleTest(&argc, argv);
    // The result must be returned, as it is what turns a failed case into a non-zero exit code.
    return RUN_ALL_TESTS();
}
