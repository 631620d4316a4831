/*
 * Turns a flat list of cases into the indented text of --gtest_list_tests, comparing each case
 * only with the one before it to decide on a heading.
 */
#include "test_runner/gtest/listing.hpp"

#include <cstddef>

namespace testing::detail {

namespace {

// A parameter on one line: line breaks written as "\n", at most 250 characters before "...".
void append_on_one_line(std::string& out, const std::string& text) {
    constexpr std::size_t max_length = 250;
    std::size_t length = 0;
    for (const char c : text) {
        // Tested before each character, so a text of exactly 250 gets no "..."; a line break
        // counts as two and may take the length to 251.
        if (length >= max_length) {
            out += "...";
            return;
        }
        if (c == '\n') {
            out += "\\n";
            length += 2;
        } else {
            out += c;
            ++length;
        }
    }
}

} // namespace

std::string gtest_listing(const std::vector<ListedCase>& cases) {
    std::string out;
    const std::string* suite = nullptr;
    for (const ListedCase& listed : cases) {
        if (suite == nullptr || *suite != listed.suite) {
            // Points into cases, which stays unchanged here, so the name needs no copy.
            suite = &listed.suite;
            out += listed.suite + ".";
            if (!listed.type_param.empty()) {
                out += "  # TypeParam = ";
                append_on_one_line(out, listed.type_param);
            }
            out += '\n';
        }
        out += "  " + listed.name;
        if (!listed.value_param.empty()) {
            out += "  # GetParam() = ";
            append_on_one_line(out, listed.value_param);
        }
        out += '\n';
    }
    return out;
}

} // namespace testing::detail
