/*
 * Parses command lines against a table of option definitions and formats the same table as usage
 * text. Definitions are checked as they are added, so parse and usage can rely on unique names,
 * one-character short forms and longer long forms. parse fills a ParsedArgs whose names_ and
 * occurrences_ share the index order of the table; its queries then look an option up by either
 * form. User mistakes come back as an error string, whereas a bad definition or a query for an
 * undefined name ends the program.
 */
#include "test_runner/options/option_set.hpp"

#include "test_runner/records/utf8.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace test_runner::options {

namespace {

// A broken definition or a query for an undefined name is a fault of the program, not of its
// user: say so on standard error (unbuffered C stdio, so it is never captured) and stop.
[[noreturn]] void programming_error(std::string_view what, std::string_view name) {
    // A string_view need not end in a null byte, so the lengths are passed as the precision, which
    // printf takes as an int.
    std::fprintf(stderr, "option set misuse: %.*s '%.*s'\n", static_cast<int>(what.size()),
                 what.data(), static_cast<int>(name.size()), name.data());
    std::abort();
}

// Bytes of the character at the start of text: one UTF-8 sequence, or one byte of text that
// is not UTF-8, so that a scan always advances.
std::size_t character_length(std::string_view text) {
    return std::max<std::size_t>(1, utf8_sequence_length(text));
}

std::size_t character_count(std::string_view text) {
    std::size_t count = 0;
    while (!text.empty()) {
        text.remove_prefix(character_length(text));
        ++count;
    }
    return count;
}

std::string quoted_message(std::string_view before, std::string_view name, std::string_view after) {
    std::string message(before);
    message += '\'';
    message += name;
    message += '\'';
    message += after;
    return message;
}

bool is_white_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::vector<std::string_view> split_words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && is_white_space(line[pos])) {
            ++pos;
        }
        const std::size_t start = pos;
        while (pos < line.size() && !is_white_space(line[pos])) {
            ++pos;
        }
        if (pos > start) {
            words.push_back(line.substr(start, pos - start));
        }
    }
    return words;
}

// Help text starts after 24 bytes and runs for at most 54 more, so a row stays within 78 unless a
// single word is longer.
constexpr std::size_t help_column = 24;
constexpr std::size_t help_width = 54;

// Re-flows each line of the help text into rows of at most help_width bytes; a longer word
// stands alone. Empty lines give no row.
std::vector<std::string> help_rows(std::string_view help) {
    std::vector<std::string> rows;
    while (!help.empty()) {
        const std::size_t end = help.find('\n');
        const std::string_view line = help.substr(0, end);
        help.remove_prefix(end == std::string_view::npos ? help.size() : end + 1);
        std::string row;
        for (const std::string_view word : split_words(line)) {
            if (row.empty()) {
                row = word;
            } else if (row.size() + 1 + word.size() <= help_width) {
                row += ' ';
                row += word;
            } else {
                rows.push_back(std::move(row));
                row = word;
            }
        }
        if (!row.empty()) {
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

} // namespace

std::string_view OptionSpec::identity_name() const {
    return long_form.empty() ? std::string_view(short_form) : std::string_view(long_form);
}

// --- ParsedArgs -----------------------------------------------------------------------------

const ParsedArgs::Occurrences& ParsedArgs::occurrences_of(std::string_view name) const {
    // Either form finds the option. The empty name is ruled out because a missing form is stored
    // as an empty string and would otherwise match it.
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (!name.empty() && (names_[i].short_form == name || names_[i].long_form == name)) {
            return occurrences_[i];
        }
    }
    programming_error("query for an undefined option", name);
}

bool ParsedArgs::present(std::string_view name) const { return !occurrences_of(name).empty(); }

// A flag that occurred holds an empty optional, so the result is the same as for an absent option;
// present tells the two apart.
std::optional<std::string> ParsedArgs::first_value(std::string_view name) const {
    const Occurrences& occurrences = occurrences_of(name);
    if (occurrences.empty()) {
        return std::nullopt;
    }
    return occurrences.front();
}

std::vector<std::string> ParsedArgs::all_values(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto& occurrence : occurrences_of(name)) {
        if (occurrence) {
            values.push_back(*occurrence);
        }
    }
    return values;
}

// --- OptionSet ------------------------------------------------------------------------------

OptionSet& OptionSet::add_flag(std::string_view short_form, std::string_view long_form,
                               std::string_view help) {
    return add(
        {std::string(short_form), std::string(long_form), std::string(help), {}, false, false});
}

OptionSet& OptionSet::add_value(std::string_view short_form, std::string_view long_form,
                                std::string_view help, std::string_view hint) {
    return add({std::string(short_form), std::string(long_form), std::string(help),
                std::string(hint), true, false});
}

OptionSet& OptionSet::add_repeatable_value(std::string_view short_form, std::string_view long_form,
                                           std::string_view help, std::string_view hint) {
    return add({std::string(short_form), std::string(long_form), std::string(help),
                std::string(hint), true, true});
}

// Checks the definition before storing it, so specs_ never holds a broken one, and returns the set
// so that calls can be chained.
OptionSet& OptionSet::add(OptionSpec spec) {
    if (!spec.short_form.empty() && character_count(spec.short_form) != 1) {
        programming_error("short form of more than one character", spec.short_form);
    }
    // parse looks up a one-character name after two dashes among the short forms, so a
    // one-character long form could not be reached.
    if (!spec.long_form.empty() && character_count(spec.long_form) < 2) {
        programming_error("long form of fewer than two characters", spec.long_form);
    }
    if (spec.short_form.empty() && spec.long_form.empty()) {
        programming_error("option without a name", spec.help);
    }
    // Two definitions with one name would make the queries ambiguous.
    for (const OptionSpec& existing : specs_) {
        if (!spec.short_form.empty() && existing.short_form == spec.short_form) {
            programming_error("short form defined twice", spec.short_form);
        }
        if (!spec.long_form.empty() && existing.long_form == spec.long_form) {
            programming_error("long form defined twice", spec.long_form);
        }
    }
    specs_.push_back(std::move(spec));
    return *this;
}

// Walks the arguments once from left to right, recording each occurrence under the index of its
// definition. The first unknown name, missing value or unwanted value ends the scan; repetition is
// checked only afterwards.
std::expected<ParsedArgs, std::string> OptionSet::parse(std::span<const std::string> args) const {
    ParsedArgs result;
    result.names_.reserve(specs_.size());
    for (const OptionSpec& spec : specs_) {
        result.names_.push_back({spec.short_form, spec.long_form});
    }
    result.occurrences_.resize(specs_.size());

    const auto find = [this](std::string_view name, bool as_short) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < specs_.size(); ++i) {
            const std::string& form = as_short ? specs_[i].short_form : specs_[i].long_form;
            // An argument such as --=x yields an empty name, which must not match an option that
            // has no long form.
            if (!form.empty() && form == name) {
                return i;
            }
        }
        return std::nullopt;
    };
    const auto unrecognized = [](std::string_view name) {
        return std::unexpected(quoted_message("Unrecognized option: ", name, ""));
    };
    const auto missing = [](std::string_view name) {
        return std::unexpected(quoted_message("Argument to option ", name, " missing"));
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg.empty() || arg[0] != '-' || arg == "-") {
            result.free_.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            // The arguments after the separator are copied as they are, even those that start with
            // a dash; the separator itself is dropped.
            const auto rest = args.subspan(i + 1);
            result.free_.insert(result.free_.end(), rest.begin(), rest.end());
            break;
        }
        if (arg.starts_with("--")) {
            const std::string_view body = arg.substr(2);
            // Only the first equals sign splits, so --skip=a=b has the name skip and the value
            // a=b. Without one, equals is npos and the name is the whole body.
            const std::size_t equals = body.find('=');
            const std::string_view name = body.substr(0, equals);
            // A one-character long name is the short option of that letter (--q is -q).
            const auto index = find(name, character_count(name) == 1);
            if (!index) {
                return unrecognized(name);
            }
            auto& occurrences = result.occurrences_[*index];
            if (!specs_[*index].takes_value) {
                if (equals != std::string_view::npos) {
                    return std::unexpected(
                        quoted_message("Option ", name, " does not take an argument"));
                }
                occurrences.emplace_back(std::nullopt);
            } else if (equals != std::string_view::npos) {
                // With --name= the value is empty but still present, and the next argument is not
                // consumed.
                occurrences.emplace_back(std::string(body.substr(equals + 1)));
            } else if (i + 1 < args.size()) {
                // The next argument is taken whatever it looks like: if skip takes a value, --skip
                // --list gives it the value --list. Advancing i keeps that argument from being
                // scanned again as an option.
                occurrences.emplace_back(args[++i]);
            } else {
                return missing(name);
            }
            continue;
        }
        // A group of short options: flags record themselves, a value option takes the rest
        // of the group or, at its end, the next argument.
        std::size_t pos = 1;
        // If q is a flag and Z takes a value, -qZfoo records q and then gives Z the value foo. An
        // equals sign has no special meaning here: -Z=foo gives the value =foo.
        while (pos < arg.size()) {
            const std::size_t length = character_length(arg.substr(pos));
            const std::string_view letter = arg.substr(pos, length);
            pos += length;
            const auto index = find(letter, true);
            if (!index) {
                return unrecognized(letter);
            }
            auto& occurrences = result.occurrences_[*index];
            if (!specs_[*index].takes_value) {
                occurrences.emplace_back(std::nullopt);
                continue;
            }
            if (pos < arg.size()) {
                occurrences.emplace_back(std::string(arg.substr(pos)));
            } else if (i + 1 < args.size()) {
                occurrences.emplace_back(args[++i]);
            } else {
                return missing(letter);
            }
            break;
        }
    }

    // Runs after the scan, so a syntax error anywhere wins over repetition. It follows the table,
    // so of two repeated options the one defined first is named, not the one typed first.
    for (std::size_t i = 0; i < specs_.size(); ++i) {
        if (!specs_[i].repeatable && result.occurrences_[i].size() > 1) {
            return std::unexpected(
                quoted_message("Option ", specs_[i].identity_name(), " given more than once"));
        }
    }
    return result;
}

std::string OptionSet::usage(std::string_view brief) const {
    // When some option has a short form, rows without one get four spaces in its place, the width
    // of a dash, a letter, a comma and a space, so that the long forms line up.
    const bool any_short = std::any_of(specs_.begin(), specs_.end(),
                                       [](const OptionSpec& s) { return !s.short_form.empty(); });
    std::string text(brief);
    text += "\n\nOptions:\n";
    for (std::size_t i = 0; i < specs_.size(); ++i) {
        const OptionSpec& spec = specs_[i];
        std::string row = "    ";
        if (!spec.short_form.empty()) {
            row += '-';
            row += spec.short_form;
            row += spec.long_form.empty() ? " " : ", ";
        } else if (any_short) {
            row += "    ";
        }
        if (!spec.long_form.empty()) {
            row += "--";
            row += spec.long_form;
            row += ' ';
        }
        if (spec.takes_value) {
            row += spec.hint;
        }
        const std::string indent(help_column, ' ');
        // The test is strict so that at least one space separates the name from the help. In a
        // table with short forms, a flag with a 13-byte long name fills 4 + 4 + 2 + 13 + 1 = 24
        // bytes, so its help starts on the next line.
        if (row.size() < help_column) {
            row.resize(help_column, ' ');
        } else {
            row += '\n';
            row += indent;
        }
        const std::vector<std::string> rows = help_rows(spec.help);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (r > 0) {
                row += '\n';
                row += indent;
            }
            row += rows[r];
        }
        // Placed before the rows after the first, since the last row gets its break after the
        // loop.
        if (i > 0) {
            text += '\n';
        }
        text += row;
    }
    text += '\n';
    return text;
}

} // namespace test_runner::options
