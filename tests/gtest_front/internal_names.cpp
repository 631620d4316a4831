// Checks of a suite's own, built from GoogleTest's internal names the way public suites build
// them: an EXPECT_THROW_MSG that also compares what(), an EXPECT_WRITE that compares what a
// statement prints, predicate formatters and a flag saver. Built at C++14 with warnings as
// errors; every case passes.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

// Starts with a successful result, so the if branch runs. Each way of failing writes its text into
// gtest_ar and jumps to the label in the else branch, where gtest_ar is still in scope and fail
// reports it. Ending in fail without a semicolon lets the caller stream more text with <<. The
// label carries __LINE__, so several uses fit in one function as long as each has its own line.
// The message must equal what() exactly; a substring is not enough.
#define SUITE_TEST_THROW_(statement, expected_exception, expected_message, fail)                   \
    GTEST_AMBIGUOUS_ELSE_BLOCKER_                                                                  \
    if (::testing::AssertionResult gtest_ar = ::testing::AssertionSuccess()) {                     \
        std::string gtest_expected_message = expected_message;                                     \
        bool gtest_caught_expected = false;                                                        \
        try {                                                                                      \
            GTEST_SUPPRESS_UNREACHABLE_CODE_WARNING_BELOW_(statement);                             \
        } catch (expected_exception const& e) {                                                    \
            if (gtest_expected_message != e.what()) {                                              \
                gtest_ar << #statement " throws an exception with a different message.\n"          \
                         << "Expected: " << gtest_expected_message << "\n"                         \
                         << "  Actual: " << e.what();                                              \
                goto GTEST_CONCAT_TOKEN_(gtest_label_testthrow_, __LINE__);                        \
            }                                                                                      \
            gtest_caught_expected = true;                                                          \
        } catch (...) {                                                                            \
            gtest_ar << "Expected: " #statement                                                    \
                        " throws an exception of type " #expected_exception                        \
                        ".\n  Actual: it throws a different type.";                                \
            goto GTEST_CONCAT_TOKEN_(gtest_label_testthrow_, __LINE__);                            \
        }                                                                                          \
        if (!gtest_caught_expected) {                                                              \
            gtest_ar << "Expected: " #statement                                                    \
                        " throws an exception of type " #expected_exception                        \
                        ".\n  Actual: it throws nothing.";                                         \
            goto GTEST_CONCAT_TOKEN_(gtest_label_testthrow_, __LINE__);                            \
        }                                                                                          \
    } else                                                                                         \
        GTEST_CONCAT_TOKEN_(gtest_label_testthrow_, __LINE__) : fail(gtest_ar.failure_message())

// Reports and lets the calling function go on.
#define EXPECT_THROW_MSG(statement, expected_exception, expected_message)                          \
    SUITE_TEST_THROW_(statement, expected_exception, expected_message, GTEST_NONFATAL_FAILURE_)
// The fatal form returns from the calling function, which therefore has to return void.
#define ASSERT_THROW_MSG(statement, expected_exception, expected_message)                          \
    SUITE_TEST_THROW_(statement, expected_exception, expected_message, GTEST_FATAL_FAILURE_)

// What a statement writes to std::cout, compared with what it should write.
class CoutCapture {
public:
    // rdbuf(new) installs the new buffer and returns the old one, so a single expression both
    // redirects and saves. It uses text_, which must already be constructed.
    CoutCapture() : saved_(std::cout.rdbuf(text_.rdbuf())) {}
    // Puts the buffer back when the statement throws; otherwise std::cout would keep pointing into
    // a destroyed stream.
    ~CoutCapture() { restore(); }
    CoutCapture(const CoutCapture&) = delete;
    CoutCapture& operator=(const CoutCapture&) = delete;
    std::string restore_and_read() {
        // Ends the capture before the text is copied out, so that a failure report printed
        // afterwards does not end up in text_.
        restore();
        return text_.str();
    }

private:
    void restore() {
        // A null saved_ means the buffer is already back. The destructor can then follow
        // restore_and_read() without installing the old buffer a second time.
        if (saved_ != nullptr) {
            std::cout.rdbuf(saved_);
            saved_ = nullptr;
        }
    }
    // Declared before saved_ because members are initialised in declaration order and saved_'s
    // initialiser needs text_'s buffer.
    std::ostringstream text_;
    std::streambuf* saved_;
};

// Same shape as SUITE_TEST_THROW_: a mismatch fills gtest_ar and jumps to the failing else branch.
// The capture lives inside the if block, so leaving by goto or by an exception destroys it and
// std::cout has its buffer back before anything is reported. It swaps std::cout's buffer rather
// than a descriptor, so output through printf is not seen.
#define SUITE_TEST_WRITE_(statement, expected_output, fail)                                        \
    GTEST_AMBIGUOUS_ELSE_BLOCKER_                                                                  \
    if (::testing::AssertionResult gtest_ar = ::testing::AssertionSuccess()) {                     \
        std::string gtest_expected_output = expected_output;                                       \
        CoutCapture gtest_capture;                                                                 \
        GTEST_SUPPRESS_UNREACHABLE_CODE_WARNING_BELOW_(statement);                                 \
        std::string gtest_output = gtest_capture.restore_and_read();                               \
        if (gtest_output != gtest_expected_output) {                                               \
            gtest_ar << #statement " produces different output.\n"                                 \
                     << "Expected: " << gtest_expected_output << "\n"                              \
                     << "  Actual: " << gtest_output;                                              \
            goto GTEST_CONCAT_TOKEN_(gtest_label_testwrite_, __LINE__);                            \
        }                                                                                          \
    } else                                                                                         \
        GTEST_CONCAT_TOKEN_(gtest_label_testwrite_, __LINE__) : fail(gtest_ar.failure_message())

#define EXPECT_WRITE(statement, expected_output)                                                   \
    SUITE_TEST_WRITE_(statement, expected_output, GTEST_NONFATAL_FAILURE_)

// A check that reports through GTEST_MESSAGE_AT_ at a place of its own.
#define EXPECT_AT_PLACE(condition, file, line)                                                     \
    GTEST_AMBIGUOUS_ELSE_BLOCKER_                                                                  \
    if (condition) {                                                                               \
    } else                                                                                         \
        GTEST_MESSAGE_AT_(file, line, "condition is false: " #condition,                           \
                          ::testing::TestPartResult::kNonFatalFailure)

// GoogleTest 1.12's own headers no longer have the copy macros, and its flag saver is in its
// sources: the real GoogleTest build of this suite leaves those cases out.
#if defined(TEST_RUNNER_GTEST_GTEST_H_)
#define SUITE_HAS_OLDER_NAMES 1
#else
#define SUITE_HAS_OLDER_NAMES 0
#endif

namespace {

#if SUITE_HAS_OLDER_NAMES
class Unmovable {
public:
    // The macro below declares a copy constructor, which suppresses the implicit default
    // constructor, so it is asked for here.
    Unmovable() = default;

private:
    GTEST_DISALLOW_COPY_AND_ASSIGN_(Unmovable);
};

class Unassignable {
public:
    explicit Unassignable(int value) : value_(value) {}
    // Spelled out because the implicit copy constructor is deprecated in a class that declares its
    // own copy assignment, and this suite is built with warnings as errors.
    Unassignable(const Unassignable&) = default;
    int value() const { return value_; }

private:
    GTEST_DISALLOW_ASSIGN_(Unassignable);
    int value_;
};
#endif

void throw_runtime_error(const char* what) { throw std::runtime_error(what); }
// An int matches no handler for std::runtime_error, so it takes the macros' catch (...) path.
void throw_int() { throw 7; }
void do_nothing() {}

::testing::AssertionResult IsEven(const char* expression, int value) {
    // The remainder of a negative odd number is -1, not 1, so comparing with 0 is right for both
    // signs.
    if (value % 2 == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << expression << " is odd";
}

::testing::AssertionResult Sums(const char* a_expr, const char* b_expr, const char* c_expr, int a,
                                int b, int c) {
    // Like the other formatters here, it gets the argument texts first and then the values in the
    // same order, so the message can quote the source: Sums(1, 2, 4) gives "1 + 2 != 4".
    if (a + b == c) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << a_expr << " + " << b_expr << " != " << c_expr;
}

// Plain bool predicates, unlike the formatters: they supply no text, so the GTEST_PRED macros
// build the message from the argument texts and values.
bool Positive(int value) { return value > 0; }
bool Ascending(int a, int b, int c, int d) { return a < b && b < c && c < d; }

::testing::AssertionResult Same(const char* a_expr, const char* b_expr, int a, int b) {
    if (a == b) {
        return ::testing::AssertionSuccess();
    }
    // EqFailure takes values already turned into text. The last argument says whether case was
    // ignored, which means nothing for integers.
    return ::testing::internal::EqFailure(a_expr, b_expr, std::to_string(a), std::to_string(b),
                                          false);
}

::testing::AssertionResult AllZero(const char*, const char*, const char*, const char*, const char*,
                                   int a, int b, int c, int d, int e) {
    // The bitwise or is 0 exactly when each operand is 0; 0, 0, 1, 0, 0 gives 1 and fails.
    if ((a | b | c | d | e) == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "not all zero";
}

::testing::AssertionResult Ordered(const char*, const char*, const char*, const char*, int a, int b,
                                   int c, int d) {
    // << binds tighter than ?:, so the message belongs to the failure alone.
    return Ascending(a, b, c, d) ? ::testing::AssertionSuccess()
                                 : ::testing::AssertionFailure() << "out of order";
}

// A helper that stops at its first fatal failure.
bool helper_went_on = false;
// do_nothing() throws nothing, so the fatal check returns from here and the flag stays false. The
// flag is at namespace scope because the statement given to EXPECT_FATAL_FAILURE cannot refer to
// the calling test's local variables.
void fail_fatally_in_helper() {
    ASSERT_THROW_MSG(do_nothing(), std::runtime_error, "boom");
    helper_went_on = true;
}

} // namespace

TEST(InternalNames, ThrowMessagePasses) {
    EXPECT_THROW_MSG(throw_runtime_error("boom"), std::runtime_error, "boom");
    ASSERT_THROW_MSG(throw_runtime_error("bang"), std::runtime_error, "bang");
}

TEST(InternalNames, ThrowMessageReportsEachWayOfFailing) {
    // EXPECT_NONFATAL_FAILURE intercepts the failure and wants exactly one, containing the given
    // text. Here the type matches and "boom" differs from "bang", so the first handler reports.
    EXPECT_NONFATAL_FAILURE(
        EXPECT_THROW_MSG(throw_runtime_error("boom"), std::runtime_error, "bang"),
        "throw_runtime_error(\"boom\") throws an exception with a different "
        "message.\nExpected: bang\n  Actual: boom");
    // The expected message "x" plays no part: the type is already wrong, so what() is never
    // compared.
    EXPECT_NONFATAL_FAILURE(EXPECT_THROW_MSG(throw_int(), std::runtime_error, "x"),
                            "Expected: throw_int() throws an exception of type "
                            "std::runtime_error.\n  Actual: it throws a different type.");
    // No handler runs, so gtest_caught_expected stays false and the check after the try block
    // reports.
    EXPECT_NONFATAL_FAILURE(EXPECT_THROW_MSG(do_nothing(), std::runtime_error, "x"),
                            "Expected: do_nothing() throws an exception of type "
                            "std::runtime_error.\n  Actual: it throws nothing.");
}

TEST(InternalNames, FatalFailureInAHelper) {
    EXPECT_FATAL_FAILURE(fail_fatally_in_helper(), "it throws nothing.");
    // Proves that the fatal form left the helper rather than just recording a failure.
    EXPECT_FALSE(helper_went_on);
}

TEST(InternalNames, WriteComparesOutput) {
    EXPECT_WRITE(std::cout << "hello " << 42, "hello 42");
    // The inner check has taken its capture off std::cout before it reports, so "bye" appears in
    // the message and not on the terminal.
    EXPECT_NONFATAL_FAILURE(EXPECT_WRITE(std::cout << "bye", "hello"),
                            "std::cout << \"bye\" produces different output.\nExpected: "
                            "hello\n  Actual: bye");
}

TEST(InternalNames, MessageMacros) {
    // Text streamed after the macro starts on a new line below the macro's own message.
    EXPECT_NONFATAL_FAILURE(GTEST_NONFATAL_FAILURE_("plain text") << "and more",
                            "plain text\nand more");
    EXPECT_FATAL_FAILURE(GTEST_FATAL_FAILURE_("stops here"), "stops here");
    GTEST_SUCCESS_("recorded as a success");
    // A true condition takes the empty if branch and reports nothing, so the made-up place never
    // shows.
    EXPECT_AT_PLACE(1 + 1 == 2, "elsewhere.cpp", 7);
    // The condition appears as written, because the macro turns its source text into the message.
    EXPECT_NONFATAL_FAILURE(EXPECT_AT_PLACE(1 + 1 == 3, "elsewhere.cpp", 7),
                            "condition is false: 1 + 1 == 3");
}

TEST(InternalNames, MessageAtNamesItsPlace) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        // The reporter is in an inner block so that it is destroyed before the checks below. Those
        // then report to the real run instead of being added to results.
        EXPECT_AT_PLACE(false, "elsewhere.cpp", 7);
    }
    // Fatal, because the lines below index element 0 and must not run on an empty array.
    ASSERT_EQ(results.size(), 1);
    EXPECT_STREQ(results.GetTestPartResult(0).file_name(), "elsewhere.cpp");
    EXPECT_EQ(results.GetTestPartResult(0).line_number(), 7);
    EXPECT_STREQ(results.GetTestPartResult(0).message(), "condition is false: false");
}

TEST(InternalNames, AssertAndPredicateShapes) {
    // GTEST_ASSERT_ takes a finished AssertionResult, so the expression text is passed to IsEven
    // by hand; the GTEST_PRED_FORMAT macros below supply it themselves.
    GTEST_ASSERT_(IsEven("4", 4), GTEST_FATAL_FAILURE_);
    EXPECT_NONFATAL_FAILURE(GTEST_ASSERT_(IsEven("5", 5), GTEST_NONFATAL_FAILURE_), "5 is odd");
    GTEST_PRED_FORMAT1_(IsEven, 2 + 2, GTEST_NONFATAL_FAILURE_);
    // The message quotes "2 + 1" and not 3, which shows that the formatter receives the source
    // text.
    EXPECT_NONFATAL_FAILURE(GTEST_PRED_FORMAT1_(IsEven, 2 + 1, GTEST_NONFATAL_FAILURE_),
                            "2 + 1 is odd");
    GTEST_PRED_FORMAT3_(Sums, 1, 2, 3, GTEST_FATAL_FAILURE_);
    EXPECT_NONFATAL_FAILURE(GTEST_PRED_FORMAT3_(Sums, 1, 2, 4, GTEST_NONFATAL_FAILURE_),
                            "1 + 2 != 4");
    GTEST_PRED_FORMAT2_(Same, 2, 2, GTEST_FATAL_FAILURE_);
    // "Which is" follows an operand when its value reads differently from its source: 1 + 1 shows
    // 2, while 3 stands alone.
    EXPECT_NONFATAL_FAILURE(GTEST_PRED_FORMAT2_(Same, 1 + 1, 3, GTEST_NONFATAL_FAILURE_),
                            "Expected equality of these values:\n  1 + 1\n    Which is: 2\n  3");
    GTEST_PRED_FORMAT4_(Ordered, 1, 2, 3, 4, GTEST_FATAL_FAILURE_);
    // 3 < 2 is false, so Ascending fails at its second comparison.
    EXPECT_NONFATAL_FAILURE(GTEST_PRED_FORMAT4_(Ordered, 1, 3, 2, 4, GTEST_NONFATAL_FAILURE_),
                            "out of order");
    GTEST_PRED_FORMAT5_(AllZero, 0, 0, 0, 0, 0, GTEST_FATAL_FAILURE_);
    EXPECT_NONFATAL_FAILURE(GTEST_PRED_FORMAT5_(AllZero, 0, 0, 1, 0, 0, GTEST_NONFATAL_FAILURE_),
                            "not all zero");
    GTEST_PRED4_(Ascending, 1, 2, 3, 4, GTEST_FATAL_FAILURE_);
    // The text given is the start of the argument list; a substring is enough for the check, so
    // the lines for 3, 2 and 1 are left out.
    EXPECT_NONFATAL_FAILURE(GTEST_PRED4_(Ascending, 4, 3, 2, 1, GTEST_NONFATAL_FAILURE_),
                            "Ascending(4, 3, 2, 1) evaluates to false, where\n4 evaluates to 4");
    GTEST_PRED1_(Positive, 3, GTEST_NONFATAL_FAILURE_);
    // Even a literal argument is listed with its value, unlike in the equality message, which
    // drops the repetition.
    EXPECT_NONFATAL_FAILURE(GTEST_PRED1_(Positive, -3, GTEST_NONFATAL_FAILURE_),
                            "Positive(-3) evaluates to false, where\n-3 evaluates to -3");
}

TEST(InternalNames, BooleanAndThrowShapes) {
    // The third and fourth arguments are the words printed as actual and expected. The check
    // passes when the expression is true, so a failing one prints "Actual: false".
    GTEST_TEST_BOOLEAN_(1 < 2, "1 < 2", false, true, GTEST_NONFATAL_FAILURE_);
    EXPECT_NONFATAL_FAILURE(
        GTEST_TEST_BOOLEAN_(2 < 1, "2 < 1", false, true, GTEST_NONFATAL_FAILURE_),
        "Value of: 2 < 1\n  Actual: false\nExpected: true");
    GTEST_TEST_THROW_(throw_runtime_error("x"), std::runtime_error, GTEST_NONFATAL_FAILURE_);
    GTEST_TEST_ANY_THROW_(throw_int(), GTEST_NONFATAL_FAILURE_);
    GTEST_TEST_NO_THROW_(do_nothing(), GTEST_FATAL_FAILURE_);
    // The any-throw check cannot name an expected type, so its message differs from the one
    // SUITE_TEST_THROW_ gives.
    EXPECT_NONFATAL_FAILURE(GTEST_TEST_ANY_THROW_(do_nothing(), GTEST_NONFATAL_FAILURE_),
                            "Expected: do_nothing() throws an exception.\n  Actual: it doesn't.");
}

TEST(InternalNames, EqFailureAndBooleanMessage) {
    // Both values differ from their expression texts, so each operand gets a "Which is" line.
    const ::testing::AssertionResult failure =
        ::testing::internal::EqFailure("expected", "actual", "1", "2", false);
    EXPECT_FALSE(failure);
    EXPECT_STREQ(failure.message(), "Expected equality of these values:\n  expected\n    Which is: "
                                    "1\n  actual\n    Which is: 2");
    // Here each value equals its expression text, so both "Which is" lines drop out, and the final
    // true adds "Ignoring case".
    EXPECT_STREQ(::testing::internal::EqFailure("a", "b", "a", "b", true).message(),
                 "Expected equality of these values:\n  a\n  b\nIgnoring case");
    // The result passed in carries no message of its own, so nothing follows the actual value.
    EXPECT_EQ(::testing::internal::GetBoolAssertionFailureMessage(::testing::AssertionFailure(),
                                                                  "ready()", "false", "true"),
              "Value of: ready()\n  Actual: false\nExpected: true");
}

TEST(InternalNames, AlwaysTrueAndFalse) {
    EXPECT_TRUE(::testing::internal::AlwaysTrue());
    EXPECT_FALSE(::testing::internal::AlwaysFalse());
    int reached = 0;
    // The wrapped statement really runs, once: reached goes from 0 to 1.
    GTEST_SUPPRESS_UNREACHABLE_CODE_WARNING_BELOW_(++reached);
    EXPECT_EQ(reached, 1);
    // The else of a caller's if binds to the caller's if, not to one inside the macro.
    if (reached == 2)
        GTEST_SUPPRESS_UNREACHABLE_CODE_WARNING_BELOW_(reached = 10);
    else
        reached = 20;
    // reached was 1, so the condition is false and the else sets 20. Had the else bound to an if
    // inside the macro, neither branch would have run and reached would still be 1.
    EXPECT_EQ(reached, 20);
}

TEST(InternalNames, ConcatTokens) {
    // Pastes joined_ and 12 into the name joined_12. The check macros above build their labels the
    // same way from __LINE__.
    const int GTEST_CONCAT_TOKEN_(joined_, 12) = 5;
    EXPECT_EQ(joined_12, 5);
}

TEST(InternalNames, TypeNames) {
    EXPECT_EQ(::testing::internal::GetTypeName<int>(), "int");
    EXPECT_EQ(::testing::internal::GetTypeName<std::runtime_error>(), "std::runtime_error");
    // This overload takes a type_info, where the two above take the type as a template argument.
    EXPECT_EQ(::testing::internal::GetTypeName(typeid(double)), "double");
}

#if SUITE_HAS_OLDER_NAMES
TEST(InternalNames, DisallowedCopiesAndUnusedValues) {
    // These hold at compile time, so a macro that stopped deleting the copies would break the
    // build rather than fail the case. C++14 requires the message argument.
    static_assert(!std::is_copy_constructible<Unmovable>::value, "copying is disallowed");
    static_assert(!std::is_copy_assignable<Unmovable>::value, "assigning is disallowed");
    static_assert(std::is_copy_constructible<Unassignable>::value, "copying stays");
    static_assert(!std::is_copy_assignable<Unassignable>::value, "assigning is disallowed");
    const Unassignable value(3);
    // Uses the copy constructor that must survive GTEST_DISALLOW_ASSIGN_.
    const Unassignable copy(value);
    EXPECT_EQ(copy.value(), 3);
    // The attribute silences the unused-variable warning, which would otherwise stop a build that
    // treats warnings as errors.
    const Unmovable unused GTEST_ATTRIBUTE_UNUSED_;
}

TEST(InternalNames, FlagSaverPutsFlagsBack) {
    // The run's own values are read before the saver exists; they may come from the command line,
    // so the final checks compare with these and not with defaults.
    const std::string filter = GTEST_FLAG_GET(filter);
    const bool fail_fast = GTEST_FLAG_GET(fail_fast);
    const std::int32_t repeat = GTEST_FLAG_GET(repeat);
    {
        // Saves the flags when constructed and puts them back when destroyed, so the changes must
        // stay inside this block; otherwise they would leak into the rest of the run.
        const ::testing::internal::GTestFlagSaver saver;
        GTEST_FLAG_SET(filter, "Changed.*");
        // Negated rather than set to a constant, so the value changes whatever the run started
        // with.
        GTEST_FLAG_SET(fail_fast, !fail_fast);
        GTEST_FLAG_SET(repeat, 12);
        EXPECT_EQ(GTEST_FLAG_GET(filter), "Changed.*");
        EXPECT_EQ(GTEST_FLAG_GET(repeat), 12);
    }
    EXPECT_EQ(GTEST_FLAG_GET(filter), filter);
    EXPECT_EQ(GTEST_FLAG_GET(fail_fast), fail_fast);
    EXPECT_EQ(GTEST_FLAG_GET(repeat), repeat);
}

#endif

// Skipping returns from the case and records it as skipped, which is not a failure.
TEST(InternalNames, SkipThroughTheInternalMacro) { GTEST_SKIP_("not on this machine"); }
