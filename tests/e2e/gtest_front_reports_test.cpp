// The GoogleTest front end's failure reports for values GoogleTest prints in forms of its own,
// from a suite built at C++14 (where GCC gives no column: the reports say 1), and a death check
// that lets its case go on.

#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string every_report = R"golden(
running 10 tests
test Death::LaterChecksStillRun ... FAILED
test Values::Containers ... FAILED
test Values::Enums ... FAILED
test Values::MemberPointer ... FAILED
test Values::NullPointer ... ok
test Values::OnlyPrintTo ... FAILED
test Wide::Characters ... FAILED
test Wide::StrEq ... FAILED
test Wide::StrNe ... FAILED
test Wide::Strings ... FAILED

failures:

---- Death::LaterChecksStillRun stdout ----

thread 'Death::LaterChecksStillRun' (<TID>) panicked at tests/gtest_front/reports.cpp:55:1:
Expected equality of these values:
  1
  2
after the death check
note: run with `TEST_RUNNER_BACKTRACE=1` environment variable to display a backtrace

thread 'Death::LaterChecksStillRun' (<TID>) panicked at tests/gtest_front/reports.cpp:53:6:
1 check failed

---- Values::Containers stdout ----

thread 'Values::Containers' (<TID>) panicked at tests/gtest_front/reports.cpp:43:1:
Expected equality of these values:
  got
    Which is: { 1, 2, 3 }
  want
    Which is: { 1, 2 }

thread 'Values::Containers' (<TID>) panicked at tests/gtest_front/reports.cpp:44:1:
Expected equality of these values:
  std::make_tuple(1, 'a')
    Which is: (1, 'a' (97, 0x61))
  std::make_tuple(1, 'b')
    Which is: (1, 'b' (98, 0x62))

thread 'Values::Containers' (<TID>) panicked at tests/gtest_front/reports.cpp:40:6:
2 checks failed

---- Values::Enums stdout ----

thread 'Values::Enums' (<TID>) panicked at tests/gtest_front/reports.cpp:35:1:
Expected equality of these values:
  kRed
    Which is: 0
  kGreen
    Which is: 2

thread 'Values::Enums' (<TID>) panicked at tests/gtest_front/reports.cpp:36:1:
Expected equality of these values:
  Size::small
    Which is: 1
  Size::large
    Which is: 9

thread 'Values::Enums' (<TID>) panicked at tests/gtest_front/reports.cpp:34:6:
2 checks failed

---- Values::MemberPointer stdout ----

thread 'Values::MemberPointer' (<TID>) panicked at tests/gtest_front/reports.cpp:38:1:
Expected equality of these values:
  &Pair::first
    Which is: 8-byte object <00-00 00-00 00-00 00-00>
  &Pair::second
    Which is: 8-byte object <04-00 00-00 00-00 00-00>

thread 'Values::MemberPointer' (<TID>) panicked at tests/gtest_front/reports.cpp:38:6:
1 check failed

---- Values::OnlyPrintTo stdout ----

thread 'Values::OnlyPrintTo' (<TID>) panicked at tests/gtest_front/reports.cpp:39:1:
Expected equality of these values:
  Celsius{20}
    Which is: 20 C
  Celsius{21}
    Which is: 21 C

thread 'Values::OnlyPrintTo' (<TID>) panicked at tests/gtest_front/reports.cpp:39:6:
1 check failed

---- Wide::Characters stdout ----

thread 'Wide::Characters' (<TID>) panicked at tests/gtest_front/reports.cpp:26:1:
Expected equality of these values:
  L'A'
    Which is: L'A' (65, 0x41)
  L'B'
    Which is: L'B' (66, 0x42)

thread 'Wide::Characters' (<TID>) panicked at tests/gtest_front/reports.cpp:27:1:
Expected equality of these values:
  u'\n'
    Which is: u'\n' (10, 0xA)
  u'x'
    Which is: u'x' (120, 0x78)

thread 'Wide::Characters' (<TID>) panicked at tests/gtest_front/reports.cpp:28:1:
Expected equality of these values:
  U'\x1F600'
    Which is: U'\x1F600' (128512)
  U'\t'
    Which is: U'\t' (9)

thread 'Wide::Characters' (<TID>) panicked at tests/gtest_front/reports.cpp:25:6:
3 checks failed

---- Wide::StrEq stdout ----

thread 'Wide::StrEq' (<TID>) panicked at tests/gtest_front/reports.cpp:23:1:
Expected equality of these values:
  L"caf\xE9"
  L"cafe"

thread 'Wide::StrEq' (<TID>) panicked at tests/gtest_front/reports.cpp:23:6:
1 check failed

---- Wide::StrNe stdout ----

thread 'Wide::StrNe' (<TID>) panicked at tests/gtest_front/reports.cpp:24:1:
Expected: (L"same") != (L"same"), actual: L"same" vs L"same"

thread 'Wide::StrNe' (<TID>) panicked at tests/gtest_front/reports.cpp:24:6:
1 check failed

---- Wide::Strings stdout ----

thread 'Wide::Strings' (<TID>) panicked at tests/gtest_front/reports.cpp:31:1:
Expected equality of these values:
  std::wstring(L"tab\there")
    Which is: L"tab\there"
  std::wstring(L"tab here")
    Which is: L"tab here"

thread 'Wide::Strings' (<TID>) panicked at tests/gtest_front/reports.cpp:32:1:
Expected equality of these values:
  std::u16string(u"\x4E2D")
    Which is: u"\x4E2D"
  std::u16string(u"a")
    Which is: u"a"

thread 'Wide::Strings' (<TID>) panicked at tests/gtest_front/reports.cpp:30:6:
2 checks failed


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

TEST(GtestFrontReports, ValuesShowAsGoogleTestShowsThem) {
    const auto run = e2e::run_suite("gtest_front_reports", {"--test-threads", "1"});
    EXPECT_EQ(run.out, every_report);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 101);
}

} // namespace
