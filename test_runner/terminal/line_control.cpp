/*
 * Chooses how a live status line can be erased and builds the bytes that do it. The overload
 * taking RunOptions gathers the facts about the process into a StatusLineSetting, and the other
 * overload decides from that setting alone. An empty result means that no status line is drawn.
 */
#include "test_runner/terminal/line_control.hpp"

#include "test_runner/platform/platform.hpp"
#include "test_runner/terminal/color_choice.hpp"
#include "test_runner/terminal/terminfo_finder.hpp"
#include "test_runner/terminal/terminfo_reader.hpp"

#include <charconv>

namespace test_runner::terminal {

namespace {

constexpr unsigned default_columns = 80;

// Removes each "$<...>" group, so "\x1b[K$<3>" becomes "\x1b[K". A "$<" with no closing ">" is
// kept as ordinary text.
std::string without_padding(std::string_view capability) {
    std::string bytes;
    for (std::size_t i = 0; i < capability.size(); ++i) {
        if (capability.substr(i, 2) == "$<") {
            const std::size_t end = capability.find('>', i);
            if (end != std::string_view::npos) {
                // The loop's own increment then steps past the ">".
                i = end;
                continue;
            }
        }
        bytes += capability[i];
    }
    return bytes;
}

std::string repeated(const std::string& bytes, unsigned count) {
    std::string out;
    out.reserve(bytes.size() * count);
    for (unsigned i = 0; i < count; ++i) {
        out += bytes;
    }
    return out;
}

} // namespace

// For column 5 and width 3 this gives three cursor_left, then clear_to_end. Without clear_to_end
// it gives three cursor_left, three spaces and three cursor_left again, because the spaces move
// the cursor forward.
std::string LineControl::erase(unsigned column, unsigned width) const {
    // From the first column a carriage return is shorter than `width` steps to the left.
    const std::string back = column == 0 ? carriage_return : repeated(cursor_left, width);
    if (!clear_to_end.empty()) {
        return back + clear_to_end;
    }
    return back + std::string(width, ' ') + back;
}

std::optional<LineControl> line_control_for(const TerminalDescription& description,
                                            unsigned columns) {
    const auto el = description.strings.find("el");
    // An "el" made up of padding alone counts as missing, since an empty clear_to_end would select
    // overwriting with spaces.
    if (el == description.strings.end() || without_padding(el->second).empty()) {
        return std::nullopt;
    }
    LineControl control;
    control.clear_to_end = without_padding(el->second);
    if (const auto cr = description.strings.find("cr"); cr != description.strings.end()) {
        // An empty result keeps the default, as erase needs bytes that really move the cursor.
        if (auto bytes = without_padding(cr->second); !bytes.empty()) {
            control.carriage_return = std::move(bytes);
        }
    }
    if (const auto left = description.strings.find("cub1"); left != description.strings.end()) {
        if (auto bytes = without_padding(left->second); !bytes.empty()) {
            control.cursor_left = std::move(bytes);
        }
    }
    control.columns = columns;
    return control;
}

std::optional<LineControl> choose_line_control(const StatusLineSetting& setting) {
    // These tests come first so that a refused status line never costs a description lookup. Only
    // the exact text "0" switches it off; an unset variable does not.
    if ((setting.format != ReportFormat::Pretty && setting.format != ReportFormat::Terse) ||
        setting.no_capture || setting.progress_variable == "0" || !setting.is_terminal) {
        return std::nullopt;
    }
    const unsigned columns = setting.columns.value_or(default_columns);
    if (setting.description) {
        if (const auto description = setting.description()) {
            // A description without a usable "el" is no refusal: the choice falls through to the
            // cases below.
            if (auto control = line_control_for(*description, columns)) {
                return control;
            }
        }
    }
    if (setting.is_msys_terminal) {
        LineControl control;
        control.clear_to_end = "\x1b[K";
        control.columns = columns;
        return control;
    }
    if (setting.is_console) {
        // clear_to_end stays empty here, so erase overwrites with spaces.
        LineControl control;
        control.columns = columns;
        return control;
    }
    return std::nullopt;
}

std::optional<LineControl> choose_line_control(const RunOptions& options) {
    StatusLineSetting setting;
    setting.format = options.format;
    setting.no_capture = options.no_capture;
    setting.progress_variable = platform::env_text("TEST_RUNNER_PROGRESS");
    const auto pipe_name = platform::stdout_pipe_name();
    setting.is_msys_terminal = pipe_name && is_msys_terminal_pipe(*pipe_name);
    setting.is_terminal = platform::stdout_has_console_mode() || setting.is_msys_terminal;
#ifdef _WIN32
    // Elsewhere is_console stays false, so a terminal without a usable description does not get
    // the overwriting fallback.
    setting.is_console = platform::stdout_has_console_mode();
#endif
    // Captures nothing and reads TERM only when called. An unset TERM, a description that is not
    // found and one that cannot be read all give an empty result.
    setting.description = []() -> std::optional<TerminalDescription> {
        const auto term = platform::env_text("TERM");
        if (!term) {
            return std::nullopt;
        }
        const EnvironmentLookup environment = [](std::string_view name) {
            return platform::env_text(std::string(name).c_str());
        };
        const auto path = find_description(*term, environment, platform::home_directory());
        if (!path) {
            return std::nullopt;
        }
        auto description = read_description(*path);
        if (!description) {
            return std::nullopt;
        }
        return std::move(*description);
    };
    setting.columns = platform::stdout_columns();
    // COLUMNS is consulted only when the platform reports no width; if both fail, default_columns
    // applies later.
    if (!setting.columns) {
        // A malformed COLUMNS is no width.
        if (const auto text = platform::env_text("COLUMNS")) {
            unsigned columns = 0;
            const auto [end, error] =
                std::from_chars(text->data(), text->data() + text->size(), columns);
            // The whole text must be one positive number that fits: "120" is taken, while "120x",
            // "0" and an empty text are not.
            if (error == std::errc() && end == text->data() + text->size() && columns > 0) {
                setting.columns = columns;
            }
        }
    }
    return choose_line_control(setting);
}

} // namespace test_runner::terminal
