// The GoogleTest front end's failure reports for values GoogleTest prints in forms of its own,
// from a suite built at C++14 (where GCC gives no column: the reports say 1), and a death check
// that lets its case go on.

#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Holds the full report expected from one suite whose checks fail on wide text, enums, a member
// pointer and containers, and one test that runs the suite and compares that text whole.
// e2e::run_suite hands back standard output, standard error and exit status, and the test checks
// all three. The place lines carry line numbers of tests/gtest_front/reports.cpp, so moving code
// there means editing the text here. A T placeholder stands where the duration would be, so the
// output has to reach the comparison with its clock reading already replaced.
const std::string every_report = R"golden(
running 10 tests
test Wide::StrEq ... FAILED
test Wide::StrNe ... FAILED
test Wide::Characters ... FAILED
test Wide::Strings ... FAILED
test Values::Enums ... FAILED
test Values::MemberPointer ... FAILED
test Values::OnlyPrintTo ... FAILED
test Values::Containers ... FAILED
test Values::NullPointer ... ok
test Death::LaterChecksStillRun ... FAILED

failures:

---- Wide::StrEq stdout ----

tests/gtest_front/reports.cpp:23: Failure
Expected equality of these values:
  L"caf\xE9"
  L"cafe"

---- Wide::StrNe stdout ----

tests/gtest_front/reports.cpp:24: Failure
Expected: (L"same") != (L"same"), actual: L"same" vs L"same"

---- Wide::Characters stdout ----

tests/gtest_front/reports.cpp:26: Failure
Expected equality of these values:
  L'A'
    Which is: L'A' (65, 0x41)
  L'B'
    Which is: L'B' (66, 0x42)

tests/gtest_front/reports.cpp:27: Failure
Expected equality of these values:
  u'\n'
    Which is: u'\n' (10, 0xA)
  u'x'
    Which is: u'x' (120, 0x78)

tests/gtest_front/reports.cpp:28: Failure
Expected equality of these values:
  U'\x1F600'
    Which is: U'\x1F600' (128512)
  U'\t'
    Which is: U'\t' (9)

---- Wide::Strings stdout ----

tests/gtest_front/reports.cpp:31: Failure
Expected equality of these values:
  std::wstring(L"tab\there")
    Which is: L"tab\there"
  std::wstring(L"tab here")
    Which is: L"tab here"

tests/gtest_front/reports.cpp:32: Failure
Expected equality of these values:
  std::u16string(u"\x4E2D")
    Which is: u"\x4E2D"
  std::u16string(u"a")
    Which is: u"a"

---- Values::Enums stdout ----

tests/gtest_front/reports.cpp:35: Failure
Expected equality of these values:
  kRed
    Which is: 0
  kGreen
    Which is: 2

tests/gtest_front/reports.cpp:36: Failure
Expected equality of these values:
  Size::small
    Which is: 1
  Size::large
    Which is: 9

---- Values::MemberPointer stdout ----

tests/gtest_front/reports.cpp:38: Failure
Expected equality of these values:
  &Pair::first
    Which is: 8-byte object <00-00 00-00 00-00 00-00>
  &Pair::second
    Which is: 8-byte object <04-00 00-00 00-00 00-00>

---- Values::OnlyPrintTo stdout ----

tests/gtest_front/reports.cpp:39: Failure
Expected equality of these values:
  Celsius{20}
    Which is: 20 C
  Celsius{21}
    Which is: 21 C

---- Values::Containers stdout ----

tests/gtest_front/reports.cpp:43: Failure
Expected equality of these values:
  got
    Which is: { 1, 2, 3 }
  want
    Which is: { 1, 2 }

tests/gtest_front/reports.cpp:44: Failure
Expected equality of these values:
  std::make_tuple(1, 'a')
    Which is: (1, 'a' (97, 0x61))
  std::make_tuple(1, 'b')
    Which is: (1, 'b' (98, 0x62))

---- Death::LaterChecksStillRun stdout ----

tests/gtest_front/reports.cpp:55: Failure
Expected equality of these values:
  1
  2
after the death check


failures:
    Death::LaterChecksStillRun
    Values::Containers
    Values::Enums
    Values::MemberPointer
    Values::OnlyPrintTo
    Wide::Characters
    Wide::StrEq
    Wide::StrNe
    Wide::Strings

test result: FAILED. 1 passed; 9 failed; 0 ignored; 0 measured; 0 filtered out; finished in <T>s

)golden";

// Case lines come in run order (Wide, Values, Death), while the closing list of failures is sorted
// by name. A new case in the suite therefore changes the text in several places: the count of 10,
// its own line, the summary and, if it fails, its block and its list entry.
TEST(GtestFrontReports, ValuesShowAsGoogleTestShowsThem) {
    // One worker keeps the case lines in a fixed order, which the full comparison below depends
    // on.
    const auto run = e2e::run_suite("gtest_front_reports", {"--test-threads", "1"});
    EXPECT_EQ(run.out, every_report);
    // Failure texts belong to standard output, so nothing may arrive here, the death check
    // included.
    EXPECT_EQ(run.err, "");
    // Nine of the ten cases fail, and a run with a failure exits with 101.
    EXPECT_EQ(run.status, 101);
}

} // namespace
