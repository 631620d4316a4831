#pragma once

// A small general command-line parser: an ordered table of option definitions, a scanner that
// turns arguments into occurrences and free arguments, three queries, and a usage formatter.
// It knows nothing of any program that uses it.

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace test_runner::options {

// One option definition. At least one of the two forms is present; the short form is one
// character, the long form two or more.
struct OptionSpec {
    std::string short_form;
    std::string long_form;
    std::string help; // may hold several lines
    std::string hint; // value placeholder for the usage block; empty for flags
    bool takes_value = false;
    bool repeatable = false;

    // The long form when there is one, else the short form.
    std::string_view identity_name() const;
};

// The result of a successful scan: the occurrences of every option, in command-line order,
// and the free arguments. It keeps its own copy of the option names, so it outlives the set.
class ParsedArgs {
public:
    // True when the option (named by its short or long form) occurred at least once.
    bool present(std::string_view name) const;
    // The value of the option's first occurrence; none when absent or a flag.
    std::optional<std::string> first_value(std::string_view name) const;
    // The values of all the option's occurrences, in command-line order.
    std::vector<std::string> all_values(std::string_view name) const;
    // The free arguments, in command-line order.
    const std::vector<std::string>& free() const { return free_; }

private:
    friend class OptionSet;
    struct Names {
        std::string short_form;
        std::string long_form;
    };
    // A flag occurrence holds no value.
    using Occurrences = std::vector<std::optional<std::string>>;

    const Occurrences& occurrences_of(std::string_view name) const;

    std::vector<Names> names_;
    std::vector<Occurrences> occurrences_; // parallel to names_
    std::vector<std::string> free_;
};

// The ordered option table. The order of addition is the order of the usage rows and of the
// repetition check. A definition that breaks the invariants is a programming error: the
// program stops with a message on standard error.
class OptionSet {
public:
    OptionSet& add_flag(std::string_view short_form, std::string_view long_form,
                        std::string_view help);
    OptionSet& add_value(std::string_view short_form, std::string_view long_form,
                         std::string_view help, std::string_view hint);
    OptionSet& add_repeatable_value(std::string_view short_form, std::string_view long_form,
                                    std::string_view help, std::string_view hint);

    // Scans the arguments (without the program name); the error is one line of text.
    std::expected<ParsedArgs, std::string> parse(std::span<const std::string> args) const;

    // The brief, an empty line, "Options:" and one row per option, ending in a line break.
    std::string usage(std::string_view brief) const;

    std::span<const OptionSpec> specs() const { return specs_; }

private:
    OptionSet& add(OptionSpec spec);

    std::vector<OptionSpec> specs_;
};

} // namespace test_runner::options
