#pragma once

#include "test_runner/options/engine_variables.hpp"
#include "test_runner/records/reporter.hpp"
#include "test_runner/records/terminal_output.hpp"

#include <expected>
#include <memory>
#include <optional>
#include <string>

namespace test_runner {

// A run's files beside standard output, as the engine's variables and the timeline variable
// ask for them: the shard status file (touched), the premature-exit file (present while the
// run runs), the JUnit file and the timeline picture. Nothing exists when no variable is set.
class EngineFiles {
public:
    // Touches and creates the files; the error names the variable and the file.
    static std::expected<EngineFiles, std::string> open(const options::EngineVariables& variables);

    // The run's reporter, with the JUnit file's and the timeline's reporters behind it. The
    // result must not outlive these files.
    std::unique_ptr<Reporter> wrap(std::unique_ptr<Reporter> reporter);

    // The run ended normally: removes the premature-exit file. The error names it.
    std::expected<void, std::string> finish();

private:
    EngineFiles() = default;

    std::optional<std::string> premature_exit_file_;
    std::unique_ptr<TerminalOutput> junit_output_;
    std::unique_ptr<TerminalOutput> timeline_output_;
};

} // namespace test_runner
