/*
 * Turns run and listing events into terminal text, written as each event arrives. A case's line is
 * its name part, its result word and, with timing options, its time. With one worker the name part
 * goes out in case_started and the rest in case_finished; with several, case_finished writes it
 * all. name_part_open_ carries that split over to case_finished or run_interrupted. Both ways to
 * end a run write the same sections first and differ in the closing line. The first write that
 * fails ends the handler, which returns the error.
 */
#include "test_runner/report/pretty_reporter.hpp"

#include "test_runner/report/console_lines.hpp"
#include "test_runner/report/sections.hpp"

#include <string>

namespace test_runner::report {

namespace {

// The mode shown after a case's name; an ignored case shows none.
std::optional<std::string_view> test_mode(const TestDescriptor& descriptor) {
    // The order of the checks decides when several properties are set: an ignored case that should
    // panic shows no mode, and one that should panic and is also compile_only shows "should
    // panic".
    if (descriptor.ignore) {
        return std::nullopt;
    }
    if (descriptor.should_panic.kind != PanicExpectation::Kind::NotExpected) {
        return "should panic";
    }
    if (descriptor.expect_compile_failure) {
        return "compile fail";
    }
    if (descriptor.compile_only) {
        return "compile";
    }
    return std::nullopt;
}

// Ends in a space so that the result word can follow directly: a case x that should panic gives
// "test x - should panic ... ".
std::string name_part(const TestDescriptor& descriptor) {
    std::string text = "test " + std::string(descriptor.name);
    if (const auto mode = test_mode(descriptor)) {
        text += " - ";
        text += *mode;
    }
    text += " ... ";
    return text;
}

struct ResultWord {
    std::string text;
    TerminalColor color;
};

ResultWord result_word(const TestDescriptor& descriptor, const TestOutcome& outcome) {
    switch (outcome.kind) {
    case TestOutcome::Kind::Ok:
        return {"ok", colors::green};
    case TestOutcome::Kind::Failed:
    case TestOutcome::Kind::FailedWithMessage:
        return {"FAILED", colors::red};
    case TestOutcome::Kind::Ignored:
        if (descriptor.ignore_message) {
            return {"ignored, " + std::string(*descriptor.ignore_message), colors::yellow};
        }
        return {"ignored", colors::yellow};
    // Leaves the switch for the return below it, which also gives a kind outside the listed ones a
    // result.
    case TestOutcome::Kind::TimeLimitExceeded:
        break;
    }
    return {"FAILED (time limit exceeded)", colors::red};
}

// Every count but 1 takes the plural, zero included: "0 tests", "1 test", "2 tests".
std::string count_words(std::uint64_t count, std::string_view word) {
    std::string text = std::to_string(count) + " " + std::string(word);
    if (count != 1) {
        text += 's';
    }
    return text;
}

} // namespace

PrettyReporter::PrettyReporter(TerminalOutput& out, bool use_color, bool is_multithreaded,
                               std::optional<TimingOptions> timing)
    : writer_(out, use_color), is_multithreaded_(is_multithreaded), timing_(std::move(timing)) {}

IoResult PrettyReporter::discovery_started() { return {}; }

IoResult PrettyReporter::case_discovered(const TestDescriptor& descriptor, std::string_view kind) {
    return write_listing_line(writer_, descriptor, kind);
}

IoResult PrettyReporter::discovery_finished(const ListingSummary& summary) {
    // The blank line parts the listed cases from the count. With nothing listed, the count line "0
    // tests, 0 benchmarks" stands alone.
    if (summary.tests + summary.benchmarks != 0) {
        if (auto r = writer_.plain("\n"); !r) {
            return r;
        }
    }
    return writer_.plain(count_words(summary.tests, "test") + ", " +
                         count_words(summary.benchmarks, "benchmark") + "\n");
}

IoResult PrettyReporter::run_started(std::uint64_t test_count,
                                     std::optional<std::uint64_t> shuffle_seed) {
    return write_run_header(writer_, test_count, shuffle_seed);
}

IoResult PrettyReporter::case_started(const TestDescriptor& descriptor) {
    // With several workers results arrive out of launch order: the whole line waits for the
    // result.
    if (is_multithreaded_) {
        return {};
    }
    // Set before the write, so that a line cut short by a failed write still counts as open.
    name_part_open_ = true;
    return write_name_part(descriptor);
}

IoResult PrettyReporter::case_timeout(const TestDescriptor& descriptor) {
    return write_timeout_warning(writer_, descriptor);
}

IoResult PrettyReporter::case_finished(const TestDescriptor& descriptor, const TestOutcome& outcome,
                                       std::optional<Duration> exec_time, std::string_view,
                                       const RunSummary&) {
    // Cleared before anything is written: this call ends the line itself, and a later
    // run_interrupted must not add a second line break.
    name_part_open_ = false;
    if (!writer_.use_color()) {
        // Without colour the rest of the line is plain text: one write for it, and with
        // several workers for the whole line.
        std::string line = is_multithreaded_ ? name_part(descriptor) : std::string();
        line += result_word(descriptor, outcome).text;
        // Forms the same text as write_time, so a time reads alike with and without colour. It
        // needs both the timing options and a measured time.
        if (timing_ && exec_time) {
            line += " <" + format_case_time(*exec_time) + ">";
        }
        line += '\n';
        return writer_.plain(line);
    }
    // With one worker, case_started has already written this part.
    if (is_multithreaded_) {
        if (auto r = write_name_part(descriptor); !r) {
            return r;
        }
    }
    if (auto r = write_result_word(descriptor, outcome); !r) {
        return r;
    }
    if (timing_ && exec_time) {
        if (auto r = write_time(descriptor, *exec_time); !r) {
            return r;
        }
    }
    return writer_.plain("\n");
}

// The value tells whether the run passed, the error that the report could not be written. A run
// with failed cases is therefore an ordinary false.
std::expected<bool, IoError> PrettyReporter::run_finished(const RunSummary& summary) {
    if (auto r = write_sections(summary); !r) {
        return std::unexpected(std::move(r.error()));
    }
    if (auto r = write_result_line(writer_, summary); !r) {
        return std::unexpected(std::move(r.error()));
    }
    return summary.failed == 0;
}

IoResult PrettyReporter::run_interrupted(const RunSummary& summary, std::uint64_t unfinished) {
    // A single worker's open "test x ... " line has no result to come.
    if (name_part_open_) {
        name_part_open_ = false;
        if (auto r = writer_.plain("\n"); !r) {
            return r;
        }
    }
    if (auto r = write_sections(summary); !r) {
        return r;
    }
    return write_interrupted_line(writer_, summary, unfinished);
}

IoResult PrettyReporter::write_sections(const RunSummary& summary) {
    // Asking for output gives a successes section even when its list is empty, whereas the failure
    // sections below are left out when they have no entries.
    if (summary.show_output) {
        if (auto r = write_section(writer_, "successes", summary.successes); !r) {
            return r;
        }
    }
    if (summary.failed != 0) {
        if (!summary.failures.empty()) {
            if (auto r = write_section(writer_, "failures", summary.failures); !r) {
                return r;
            }
        }
        // Cases over their time limit have a list of their own, so a run whose failures are all of
        // that kind shows this section alone.
        if (!summary.time_limit_failures.empty()) {
            if (auto r = write_section(writer_, "failures (time limit exceeded)",
                                       summary.time_limit_failures);
                !r) {
                return r;
            }
        }
    }
    return {};
}

IoResult PrettyReporter::write_name_part(const TestDescriptor& descriptor) {
    return writer_.plain(name_part(descriptor));
}

IoResult PrettyReporter::write_result_word(const TestDescriptor& descriptor,
                                           const TestOutcome& outcome) {
    const ResultWord word = result_word(descriptor, outcome);
    return writer_.colored(word.text, word.color);
}

// Reads *timing_ when colour is on, so callers must first check that timing_ is set, as
// case_finished does. The colour depends on the case's kind as well as on its time.
IoResult PrettyReporter::write_time(const TestDescriptor& descriptor, Duration exec_time) {
    const std::string text = " <" + format_case_time(exec_time) + ">";
    if (writer_.use_color()) {
        switch (time_class(*timing_, descriptor.case_kind, exec_time)) {
        case TimeClass::Critical:
            return writer_.colored(text, colors::red);
        case TimeClass::Warning:
            return writer_.colored(text, colors::yellow);
        case TimeClass::Normal:
            break;
        }
    }
    return writer_.plain(text);
}

} // namespace test_runner::report
