#include "test_runner/run/engine_files.hpp"

#include "test_runner/platform/platform.hpp"
#include "test_runner/report/ci_junit_reporter.hpp"
#include "test_runner/report/tee_reporter.hpp"
#include "test_runner/report/timeline_reporter.hpp"
#include "test_runner/terminal/file_sink.hpp"
#include "test_runner/terminal/plain_terminal.hpp"

namespace test_runner {

namespace {

std::string label(std::string_view variable, std::string_view path) {
    return std::string(variable) + " `" + std::string(path) + "`";
}

std::expected<std::unique_ptr<TerminalOutput>, std::string> file_output(std::string_view variable,
                                                                        const std::string& path) {
    auto sink = terminal::FileSink::create(label(variable, path), path);
    if (!sink) {
        return std::unexpected(std::move(sink.error().message));
    }
    return std::make_unique<terminal::PlainTerminal>(std::move(*sink));
}

std::expected<void, std::string> touch(std::string_view variable, const std::string& path) {
    if (auto file = platform::OutputFile::create(path); !file) {
        return std::unexpected(label(variable, path) + ": " + file.error().message);
    }
    return {};
}

} // namespace

std::expected<EngineFiles, std::string>
EngineFiles::open(const options::EngineVariables& variables) {
    EngineFiles files;
    if (variables.shard_status_file) {
        if (auto touched = touch(options::shard_status_file_variable, *variables.shard_status_file);
            !touched) {
            return std::unexpected(std::move(touched.error()));
        }
    }
    if (variables.xml_output_file) {
        auto out = file_output(options::xml_output_file_variable, *variables.xml_output_file);
        if (!out) {
            return std::unexpected(std::move(out.error()));
        }
        files.junit_output_ = std::move(*out);
    }
    if (variables.timeline_file) {
        auto out = file_output(options::timeline_variable, *variables.timeline_file);
        if (!out) {
            return std::unexpected(std::move(out.error()));
        }
        files.timeline_output_ = std::move(*out);
    }
    // Last, so that a refused file above leaves no sign of a crash behind.
    if (variables.premature_exit_file) {
        if (auto touched =
                touch(options::premature_exit_file_variable, *variables.premature_exit_file);
            !touched) {
            return std::unexpected(std::move(touched.error()));
        }
        files.premature_exit_file_ = variables.premature_exit_file;
    }
    return files;
}

std::unique_ptr<Reporter> EngineFiles::wrap(std::unique_ptr<Reporter> reporter) {
    if (junit_output_) {
        // The file is read by CI tools, not by people or by --format junit's consumers.
        const auto arguments = platform::process_arguments();
        const std::string program = arguments && !arguments->empty() ? arguments->front() : "";
        reporter = std::make_unique<report::TeeReporter>(
            std::move(reporter), std::make_unique<report::CiJunitReporter>(
                                     *junit_output_, report::suite_name_of(program)));
    }
    if (timeline_output_) {
        reporter = std::make_unique<report::TeeReporter>(
            std::move(reporter), std::make_unique<report::TimelineReporter>(*timeline_output_));
    }
    return reporter;
}

std::expected<void, std::string> EngineFiles::finish() {
    if (premature_exit_file_) {
        if (auto removed = platform::remove_file(*premature_exit_file_); !removed) {
            return std::unexpected(
                label(options::premature_exit_file_variable, *premature_exit_file_) + ": " +
                removed.error().message);
        }
    }
    return {};
}

} // namespace test_runner
