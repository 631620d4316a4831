/*
 * Exercises a table with a fixed number of slots for paths. `remember` copies a path into a free
 * slot and returns its number, or -1 when none is left; `forget` frees a slot by number.
 * `remove_all` hands each kept path to a callback and leaves the table filled, so the tests use it
 * to look inside.
 */
#include "test_runner/platform/partial_file_slots.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Slots = test_runner::platform::detail::PartialFileSlots<char>;

std::vector<std::string> kept(const Slots& slots) {
    std::vector<std::string> paths;
    slots.remove_all([&paths](const char* path) { paths.emplace_back(path); });
    return paths;
}

TEST(PartialFileSlots, KeepsCopiesUntilForgottenAndRefusesWhenFull) {
    Slots slots;
    std::vector<int> numbers;
    for (int i = 0; i < Slots::slot_count; ++i) {
        // The argument is a temporary that dies with this statement, so the later walk finds the
        // right text only if the slot holds a copy.
        numbers.push_back(slots.remember("report" + std::to_string(i) + ".partial"));
        EXPECT_EQ(numbers.back(), i);
    }
    EXPECT_EQ(slots.remember("one.too.many"), -1);
    EXPECT_EQ(kept(slots).size(), static_cast<std::size_t>(Slots::slot_count));

    // A slot given up is the next one taken; what is walked is what is kept, as it was given.
    slots.forget(numbers[3]);
    // Numbers outside 0 to `slot_count - 1` change nothing, so the -1 of a refused `remember` may
    // be passed back.
    slots.forget(-1);
    slots.forget(Slots::slot_count);
    EXPECT_EQ(kept(slots).size(), static_cast<std::size_t>(Slots::slot_count - 1));
    EXPECT_EQ(slots.remember(std::string("with space\\and \xC3\xA9")), 3);
    EXPECT_EQ(kept(slots)[3], "with space\\and \xC3\xA9");

    for (int i = 0; i < Slots::slot_count; ++i) {
        slots.forget(i);
    }
    EXPECT_EQ(kept(slots), std::vector<std::string>{});
}

TEST(PartialFileSlots, WideTextIsCopiedWhole) {
    test_runner::platform::detail::PartialFileSlots<wchar_t> slots;
    const std::wstring path = L"C:\\out\\.report.xml.12.0.partial";
    ASSERT_EQ(slots.remember(path), 0);
    std::vector<std::wstring> paths;
    slots.remove_all([&paths](const wchar_t* kept_path) { paths.emplace_back(kept_path); });
    EXPECT_EQ(paths, std::vector<std::wstring>{path});
    slots.forget(0);
}

} // namespace
