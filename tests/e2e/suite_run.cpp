/*
 * Builds child-process requests for suites, runs them and turns the results into text that tests
 * can compare. Start failures, timeouts and signals are recorded here as test failures, so a
 * caller is left with the status and the normalised outputs.
 */
#include "tests/e2e/suite_run.hpp"

#include "tests/e2e/normalize.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

namespace e2e {

ProcessRequest suite_request(std::string_view executable, std::vector<std::string> arguments,
                             Environment environment) {
    ProcessRequest request;
    request.program = sibling_executable(executable);
    request.argv0 = std::string(executable);
    request.arguments = std::move(arguments);
    request.environment = std::move(environment);
    return request;
}

Run run_request(const ProcessRequest& request) {
    const auto result = run_process(request);
    if (!result) {
        // ADD_FAILURE is not fatal: the caller goes on with a default Run, status -1 and empty
        // outputs.
        ADD_FAILURE() << "could not start " << request.program << ": " << result.error();
        return {};
    }
    EXPECT_FALSE(result->timed_out) << request.program << " was killed after the timeout";
    EXPECT_FALSE(result->signal.has_value())
        << request.program << " ended by signal " << result->signal.value_or(0);
    return Run{result->status, normalize(result->out), normalize(result->err)};
}

Run run_suite(std::string_view executable, std::vector<std::string> arguments,
              Environment environment) {
    return run_request(suite_request(executable, std::move(arguments), std::move(environment)));
}

std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        // npos marks a last line without a line feed, which empties the view and ends the loop.
        // "a\n\nb" gives "a", "" and "b".
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

TempDir::TempDir() {
    std::random_device entropy;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base / ("e2e-" + std::to_string(entropy()) + std::to_string(entropy()));
        // False means that the directory already exists, so another name is drawn; other errors
        // throw.
        if (std::filesystem::create_directory(path_)) {
            break;
        }
    }
}

TempDir::~TempDir() {
    // With an error code, a failed removal is dropped instead of thrown out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

} // namespace e2e
