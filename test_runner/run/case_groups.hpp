#pragma once

// Groups: a common "group::" prefix for the cases of a namespace, built at compile time.
//
//   namespace parser {
//   TR_GROUP(parser);
//   TR_TEST(rejects_empty) { ... }        // registered as parser::rejects_empty
//   namespace numbers {
//   TR_GROUP(numbers);
//   TR_TEST(rejects_sign) { ... }         // registered as parser::numbers::rejects_sign
//   }
//   }
//
// Every registration macro names its case through the nearest group found by unqualified
// lookup from where the case is written; outside every group it is the empty group of the
// global namespace below, and the name stays the identifier.

#include "test_runner/records/test_descriptor.hpp"

#include <cstddef>
#include <string_view>

namespace test_runner::detail {

// A name of N bytes (and a terminating zero) made at compile time. Objects of it are
// constexpr variables of the namespaces that use them, so their texts live for the process.
template <std::size_t N> struct CaseNameText {
    char text[N + 1] = {};

    constexpr std::string_view view() const { return {text, N}; }
};

// The length of path::part (just part when the path is empty).
constexpr std::size_t joined_length(std::size_t path, std::size_t part) {
    return path == 0 ? part : path + 2 + part;
}

// path::part, or part alone under the empty path.
template <std::size_t N, std::size_t M>
constexpr CaseNameText<joined_length(N, M - 1)> joined(const CaseNameText<N>& path,
                                                       const char (&part)[M]) {
    CaseNameText<joined_length(N, M - 1)> result;
    std::size_t at = 0;
    for (std::size_t i = 0; i < N; ++i) {
        result.text[at++] = path.text[i];
    }
    if (N != 0) {
        result.text[at++] = ':';
        result.text[at++] = ':';
    }
    for (std::size_t i = 0; i + 1 < M; ++i) {
        result.text[at++] = part[i];
    }
    return result;
}

// The part of a registered name after its last "::": the identifier written in the source.
constexpr std::string_view last_name_part(std::string_view name) {
    const std::size_t separator = name.rfind("::");
    return separator == std::string_view::npos ? name : name.substr(separator + 2);
}

} // namespace test_runner::detail

// The group of cases written outside every TR_GROUP: no prefix, no overlap mark.
constexpr test_runner::detail::CaseNameText<0> tr_detail_group{};
constexpr test_runner::Overlap tr_detail_group_overlap = test_runner::Overlap::Any;

namespace test_runner::detail {
// A nested group keeps its enclosing group's mark unless its own is stricter.
constexpr Overlap stricter(Overlap a, Overlap b) { return a < b ? b : a; }
} // namespace test_runner::detail

// Opens a group in the enclosing namespace: its cases are named group::case, below the group
// of an enclosing namespace when there is one. Once per namespace, before its cases (a case
// takes the group visible where it is written); write it as a declaration, TR_GROUP(parser);
#define TR_GROUP(group) TR_DETAIL_GROUP(group, ::test_runner::Overlap::Any)

// A group whose cases never run beside each other, nor beside other serial cases (they share
// a fixed file, a port, a process-wide setting).
#define TR_SERIAL_GROUP(group) TR_DETAIL_GROUP(group, ::test_runner::Overlap::Serial)

// A group whose cases each run beside no other case at all.
#define TR_EXCLUSIVE_GROUP(group) TR_DETAIL_GROUP(group, ::test_runner::Overlap::Exclusive)

#define TR_DETAIL_GROUP(group, overlap)                                                            \
    constexpr auto tr_detail_enclosing_group = tr_detail_group;                                    \
    constexpr auto tr_detail_enclosing_group_overlap = tr_detail_group_overlap;                    \
    constexpr auto tr_detail_group_overlap =                                                       \
        ::test_runner::detail::stricter(tr_detail_enclosing_group_overlap, overlap);               \
    constexpr auto tr_detail_group =                                                               \
        ::test_runner::detail::joined(tr_detail_enclosing_group, #group)
