/*
 * Opens, feeds and settles the files a run writes beside its standard output. A report file passes
 * through three stages: `open` starts a sink for it, `wrap` attaches a reporter that writes to it,
 * and `finish` commits it. Between the stages the object keeps an owning output for the reporter
 * and a plain pointer to the sink underneath for the commit. `finish` belongs after the last
 * report event, and a run that ends without it leaves its reports uncommitted and its
 * premature-exit file in place.
 */
#include "test_runner/run/engine_files.hpp"

#include "test_runner/platform/platform.hpp"
#include "test_runner/report/ci_junit_reporter.hpp"
#include "test_runner/report/gtest_json_reporter.hpp"
#include "test_runner/report/tee_reporter.hpp"
#include "test_runner/report/timeline_reporter.hpp"
#include "test_runner/terminal/file_sink.hpp"
#include "test_runner/terminal/plain_terminal.hpp"

#include <vector>

namespace test_runner {

namespace {

// Names a file in error texts by who asked for it and where it is: `--logfile` with `out.txt`
// gives "--logfile `out.txt`".
std::string label(std::string_view variable, std::string_view path) {
    return std::string(variable) + " `" + std::string(path) + "`";
}

struct FileOutput {
    std::unique_ptr<TerminalOutput> output;
    // Not owned: the sink belongs to `output`, so this pointer is good only as long as `output`
    // lives.
    terminal::FileSink* file = nullptr;
};

std::expected<FileOutput, std::string> file_output(std::string_view variable,
                                                   const std::string& path) {
    auto sink = terminal::FileSink::create(label(variable, path), path);
    if (!sink) {
        // Passed on without a prefix, unlike the errors of `touch_status`, because the sink was
        // given the label when it was created.
        return std::unexpected(std::move(sink.error().message));
    }
    // Taken before the move on the next line, which leaves `sink` holding a null pointer. The sink
    // object itself stays at its address.
    terminal::FileSink* file = sink->get();
    return FileOutput{std::make_unique<terminal::PlainTerminal>(std::move(*sink)), file};
}

// The status file is only a sign that sharding is understood: an empty file, put in place whole.
std::expected<void, std::string> touch_status(std::string_view variable, const std::string& path) {
    auto file = platform::ReplacingFile::create(path, platform::Links::Refuse);
    if (!file) {
        return std::unexpected(label(variable, path) + ": " + file.error().message);
    }
    // Committed with nothing written to it, which is what makes the file empty.
    if (auto committed = file->commit(); !committed) {
        return std::unexpected(label(variable, path) + ": " + committed.error().message);
    }
    return {};
}

struct NamedFile {
    std::string name;
    // Borrowed from the caller's variables or log file option, which must outlive the list.
    const std::string* path;
};

// Two roles on one file would destroy each other's contents (a report replaced by the picture,
// or removed with the premature-exit file).
std::expected<void, std::string> check_distinct(const options::EngineVariables& variables,
                                                const std::optional<std::string>& logfile) {
    std::vector<NamedFile> files;
    const auto add = [&](std::string_view name, const std::optional<std::string>& path) {
        if (path) {
            files.push_back({std::string(name), &*path});
        }
    };
    add(options::xml_output_file_variable, variables.xml_output_file);
    add(options::timeline_variable, variables.timeline_file);
    add(options::gtest_json_variable, variables.gtest_json_file);
    add(options::premature_exit_file_variable, variables.premature_exit_file);
    add(options::shard_status_file_variable, variables.shard_status_file);
    // The log file is only compared here; `open` does not create it.
    add("--logfile", logfile);
    std::vector<std::string> keys;
    for (const NamedFile& file : files) {
        // Kept in step with `files`: `keys[i]` belongs to `files[i]`.
        keys.push_back(platform::file_key(*file.path));
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Starting at `i + 1` compares each pair once and no file with itself: six files make 15
        // pairs.
        for (std::size_t j = i + 1; j < files.size(); ++j) {
            // An empty key matches nothing, so two paths that both yield one are let through as
            // distinct.
            if (!keys[i].empty() && keys[i] == keys[j]) {
                return std::unexpected(label(files[i].name, *files[i].path) + " and " +
                                       label(files[j].name, *files[j].path) +
                                       " name the same file");
            }
        }
    }
    return {};
}

} // namespace

std::expected<EngineFiles, std::string>
EngineFiles::open(const options::EngineVariables& variables,
                  const std::optional<std::string>& logfile) {
    // Comes first, so that a clash is reported before any of the files is created or touched.
    if (auto distinct = check_distinct(variables, logfile); !distinct) {
        return std::unexpected(std::move(distinct.error()));
    }
    EngineFiles files;
    if (variables.shard_status_file) {
        if (auto touched =
                touch_status(options::shard_status_file_variable, *variables.shard_status_file);
            !touched) {
            return std::unexpected(std::move(touched.error()));
        }
    }
    if (variables.xml_output_file) {
        auto out = file_output(options::xml_output_file_variable, *variables.xml_output_file);
        if (!out) {
            return std::unexpected(std::move(out.error()));
        }
        // The output lives on the heap, so the sink pointer stored next to it stays valid when
        // `files` is moved out to the caller.
        files.junit_output_ = std::move(out->output);
        files.junit_file_ = out->file;
    }
    if (variables.timeline_file) {
        auto out = file_output(options::timeline_variable, *variables.timeline_file);
        if (!out) {
            return std::unexpected(std::move(out.error()));
        }
        files.timeline_output_ = std::move(out->output);
        files.timeline_file_ = out->file;
    }
    if (variables.gtest_json_file) {
        auto out = file_output(options::gtest_json_variable, *variables.gtest_json_file);
        if (!out) {
            return std::unexpected(std::move(out.error()));
        }
        files.gtest_json_output_ = std::move(out->output);
        files.gtest_json_file_ = out->file;
    }
    // Last, so that a refused file above leaves no sign of a crash behind.
    if (variables.premature_exit_file) {
        const std::string& path = *variables.premature_exit_file;
        auto file = platform::OutputFile::open(path, platform::Links::Refuse);
        if (!file) {
            return std::unexpected(label(options::premature_exit_file_variable, path) + ": " +
                                   file.error().message);
        }
        // The identity lets `finish` tell this file from another one later put at the same path.
        files.premature_exit_file_ = PrematureExitFile{path, file->identity(), file->is_device()};
    }
    return files;
}

// Each requested report adds one layer around the reporter so far. With all three set, the result
// is a tee of (a tee of (a tee of console and JUnit) and timeline) and JSON. With none set, the
// reporter comes back unchanged.
std::unique_ptr<Reporter> EngineFiles::wrap(std::unique_ptr<Reporter> reporter,
                                            std::string_view program) {
    if (junit_output_) {
        // The file is read by CI tools, not by people or by --format junit's consumers.
        reporter = std::make_unique<report::TeeReporter>(
            std::move(reporter), std::make_unique<report::CiJunitReporter>(
                                     *junit_output_, report::suite_name_of(program)));
    }
    if (timeline_output_) {
        reporter = std::make_unique<report::TeeReporter>(
            std::move(reporter), std::make_unique<report::TimelineReporter>(*timeline_output_));
    }
    if (gtest_json_output_) {
        reporter = std::make_unique<report::TeeReporter>(
            std::move(reporter), std::make_unique<report::GtestJsonReporter>(*gtest_json_output_));
    }
    return reporter;
}

// The reports are committed before the premature-exit file is removed, so a failed commit returns
// early and leaves that file as a sign that the run did not end properly. Reports committed before
// the failing one stay in place.
std::expected<void, std::string> EngineFiles::finish() {
    for (terminal::FileSink* file : {junit_file_, timeline_file_, gtest_json_file_}) {
        // Null for a report that was not asked for.
        if (file != nullptr) {
            if (auto committed = file->commit(); !committed) {
                return std::unexpected(std::move(committed.error().message));
            }
        }
    }
    // A device was not made by the run, so it is left where it is.
    if (premature_exit_file_ && !premature_exit_file_->is_device) {
        const PrematureExitFile& file = *premature_exit_file_;
        if (auto removed = platform::remove_file_if_same(file.path, file.identity); !removed) {
            return std::unexpected(label(options::premature_exit_file_variable, file.path) + ": " +
                                   removed.error().message);
        }
    }
    return {};
}

} // namespace test_runner
