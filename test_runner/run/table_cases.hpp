#pragma once

// Tables of cases: one case per row of a range, named name::<label>.
//
//   struct Row { std::string_view label; std::string_view text; int want; };
//   constexpr Row parse_rows[] = {{"zero", "0", 0}, {"answer", "42", 42}};
//
//   TR_TEST_TABLE(parses, parse_rows, const Row& row) {
//       TR_ASSERT_EQ(std::stoi(std::string(row.text)), row.want);
//   }                                     // cases parses::zero and parses::answer
//
// A row's label is, in this order: what test_label(row) returns when such a function is found
// for the row's type (by argument-dependent lookup), its member `label` or `name` when that is
// text, else its index in the range (zero-padded to one width). The rows are read once, when the
// run starts (after every static initialisation), and each case keeps a copy of its row.
//
// A label becomes part of a case name as printable UTF-8 on one line: a backslash is written
// "\\", a line feed "\n", a carriage return "\r", a tab "\t", another control character
// "\u{1b}", and a byte that is not UTF-8 "\x{ff}". Distinct labels stay distinct names, and
// every name can be listed, filtered and handed to CTest as it is.

#include "test_runner/run/fixture_cases.hpp"
#include "test_runner/run/registration.hpp"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ranges>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>

namespace test_runner::detail {

template <class Row>
concept HasLabelFunction = requires(const Row& row) {
    std::string(test_label(row));
};
template <class Row>
concept HasLabelMember = requires(const Row& row) {
    std::string_view(row.label);
};
template <class Row>
concept HasNameMember = requires(const Row& row) {
    std::string_view(row.name);
};

// The index as a label, padded with zeros to the width of the last one, so that the names
// sort in the rows' order (squares::07 before squares::10).
inline std::string index_label(std::size_t index, std::size_t count) {
    std::string text = std::to_string(index);
    const std::size_t width = std::to_string(count == 0 ? 0 : count - 1).size();
    return std::string(width > text.size() ? width - text.size() : 0, '0') + text;
}

// The label as a case name shows it (see above).
std::string escaped_label(std::string_view label);

template <class Row> std::string row_label(const Row& row, std::size_t index, std::size_t count) {
    std::string label;
    if constexpr (HasLabelFunction<Row>) {
        label = std::string(test_label(row));
    } else if constexpr (HasLabelMember<Row>) {
        label = std::string(std::string_view(row.label));
    } else if constexpr (HasNameMember<Row>) {
        label = std::string(std::string_view(row.name));
    }
    return label.empty() ? index_label(index, count) : escaped_label(label);
}

// One row's case: the row, copied, and the function that checks it.
template <class Row, class Run> class TableCase final : public CaseBody {
public:
    TableCase(Row row, Run run) : row_(std::move(row)), run_(run) {}
    CaseReturn run() const override { return run_(row_); }

private:
    Row row_;
    Run run_;
};

// Adds the cases of a table when the registry is first read. `rows` returns the range; `run`
// runs one row's case. The span is the table's identifier, as for every case.
template <class Rows, class Run>
bool register_table(std::string_view name, std::source_location where, std::size_t name_offset,
                    Rows rows, Run run, std::initializer_list<CaseFlag> flags = {},
                    std::optional<std::string_view> ignore_message = std::nullopt) {
    TestDescriptor descriptor;
    descriptor.source_path = where.file_name();
    descriptor.start_line = where.line();
    descriptor.start_col = where.column() + name_offset;
    descriptor.end_line = where.line();
    descriptor.end_col = descriptor.start_col + last_name_part(name).size();
    for (const CaseFlag flag : flags) {
        flag(descriptor);
    }
    if (ignore_message) {
        descriptor.ignore = true;
        descriptor.ignore_message = ignore_message;
    }
    CaseRegistry::instance().add_later([=](CaseRegistry& registry) {
        decltype(auto) range = rows();
        static_assert(std::ranges::forward_range<decltype(range)>,
                      "TR_TEST_TABLE needs rows it can read twice: an array or a container");
        const auto count = static_cast<std::size_t>(std::ranges::distance(range));
        std::size_t index = 0;
        for (const auto& row : range) {
            using Row = std::remove_cvref_t<decltype(row)>;
            registry.add_owned(descriptor, std::string(name) + "::" + row_label(row, index, count),
                               std::make_unique<TableCase<Row, Run>>(row, run));
            ++index;
        }
    });
    return true;
}

} // namespace test_runner::detail

// clang-format off
#define TR_DETAIL_REGISTER_TABLE(name, offset, rows, run, ...)                                     \
    static constexpr auto tr_name_##name = ::test_runner::detail::joined(tr_detail_group, #name);  \
    [[maybe_unused]] static const bool tr_registration_##name =                                    \
        ::test_runner::detail::register_table(                                                     \
            tr_name_##name.view(), std::source_location::current(), offset,                        \
            []() -> decltype(auto) { return (rows); }, run __VA_OPT__(, ) __VA_ARGS__)
// clang-format on

// Defines one case per row of `rows` (an array, a container, or any expression giving a
// range, read when the run starts): TR_TEST_TABLE(name, rows, const Row& row) { body }, with
// the flags of TR_TEST as an optional fourth argument, and TR_TEST_TABLE_IGNORED's reason.
#define TR_TEST_TABLE(name, rows, row_parameter, ...)                                              \
    static void name(row_parameter);                                                               \
    TR_DETAIL_REGISTER_TABLE(name, 14, rows, [](const auto& tr_row) -> ::test_runner::CaseReturn { \
        name(tr_row);                                                                              \
        return {};                                                                                 \
    } __VA_OPT__(, ) __VA_ARGS__);                                                                 \
    static void name(row_parameter)

// The same for a table whose every row is ignored, with a reason.
#define TR_TEST_TABLE_IGNORED(name, rows, row_parameter, reason)                                   \
    static void name(row_parameter);                                                               \
    TR_DETAIL_REGISTER_TABLE(                                                                      \
        name, 22, rows,                                                                            \
        [](const auto& tr_row) -> ::test_runner::CaseReturn {                                      \
            name(tr_row);                                                                          \
            return {};                                                                             \
        },                                                                                         \
        {::test_runner::flags::ignore}, reason);                                                   \
    static void name(row_parameter)

// A table on a fixture: each row's case runs the body as a member of a fresh Fixture, as
// TR_TEST_F does, and is named Fixture::name::<label>.
// clang-format off
#define TR_TEST_TABLE_F(fixture, name, rows, row_parameter, ...)                                   \
    namespace {                                                                                    \
    class tr_fixture_case_##fixture##_##name final : public fixture {                              \
    public:                                                                                        \
        void tr_detail_body(row_parameter);                                                        \
    };                                                                                             \
    }                                                                                              \
    static constexpr auto tr_fixture_name_##fixture##_##name = ::test_runner::detail::joined(      \
        ::test_runner::detail::joined(tr_detail_group, #fixture), #name);                          \
    [[maybe_unused]] static const bool tr_fixture_registration_##fixture##_##name =                \
        ::test_runner::detail::register_table(                                                     \
            tr_fixture_name_##fixture##_##name.view(), std::source_location::current(),            \
            sizeof("TR_TEST_TABLE_F(" #fixture ", ") - 1,                                          \
            []() -> decltype(auto) { return (rows); },                                             \
            [](const auto& tr_row) -> ::test_runner::CaseReturn {                                  \
                return ::test_runner::detail::run_on_fixture<                                      \
                    tr_fixture_case_##fixture##_##name>(                                           \
                    [&](tr_fixture_case_##fixture##_##name& tr_case) {                             \
                        tr_case.tr_detail_body(tr_row);                                            \
                    });                                                                            \
            } __VA_OPT__(, ) __VA_ARGS__);                                                         \
    void tr_fixture_case_##fixture##_##name::tr_detail_body(row_parameter)
// clang-format on
