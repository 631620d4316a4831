#pragma once

#include "test_runner/options/engine_variables.hpp"
#include "test_runner/platform/platform.hpp"
#include "test_runner/records/reporter.hpp"
#include "test_runner/records/terminal_output.hpp"

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace test_runner {

namespace terminal {
class FileSink;
}

// A run's files beside standard output, as the engine's variables and the timeline variable
// ask for them: the shard status file (touched), the premature-exit file (present while the
// run runs), the JUnit file and the timeline picture. Nothing exists when no variable is set.
// The reports are complete or absent: they replace their files only when the run ended.
class EngineFiles {
public:
    // Checks that no two of the files (the log file included) are one, then touches and starts
    // them; the error names the variable (or option) and the file.
    static std::expected<EngineFiles, std::string> open(const options::EngineVariables& variables,
                                                        const std::optional<std::string>& logfile);

    // The run's reporter, with the JUnit file's and the timeline's reporters behind it. The
    // result must not outlive these files. The JUnit file's suite is named after the program.
    std::unique_ptr<Reporter> wrap(std::unique_ptr<Reporter> reporter, std::string_view program);

    // The run ended normally: puts the reports under their names and removes the premature-exit
    // file (only the one the run made). The error names the file.
    std::expected<void, std::string> finish();

private:
    EngineFiles() = default;

    struct PrematureExitFile {
        std::string path;
        std::pair<std::uint64_t, std::uint64_t> identity;
        bool is_device = false;
    };

    std::optional<PrematureExitFile> premature_exit_file_;
    std::unique_ptr<TerminalOutput> junit_output_;
    terminal::FileSink* junit_file_ = nullptr;
    std::unique_ptr<TerminalOutput> timeline_output_;
    terminal::FileSink* timeline_file_ = nullptr;
    std::unique_ptr<TerminalOutput> gtest_json_output_;
    terminal::FileSink* gtest_json_file_ = nullptr;
};

} // namespace test_runner
