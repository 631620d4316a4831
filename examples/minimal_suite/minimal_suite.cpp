/*
 * Declares four small cases: two that check values, one that panics with a matching message and
 * one ignored with a reason.
 */
#include "test_runner/test_runner.hpp"

#include <stdexcept>
#include <string>

TR_TEST(adds_small_numbers) { TR_ASSERT_EQ(1 + 1, 2); }

TR_TEST(joins_texts) {
    const std::string joined = std::string("ab") + "cd";
    TR_ASSERT(joined.contains("bc"));
}

TR_TEST_SHOULD_PANIC(rejects_a_negative_size, "negative size") { TR_PANIC("negative size: -1"); }

TR_TEST_IGNORED(talks_to_a_real_server, "needs a network") { TR_PANIC("not here"); }

TR_MAIN()
