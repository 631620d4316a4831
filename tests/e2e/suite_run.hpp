#pragma once

// Runs the suites built next to the test executable, as a user would, and hands back their
// outputs with times and thread ids normalised.

#include "tests/e2e/process.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

struct Run {
    int status = -1;
    std::string out;
    std::string err;
};

// A request for the executable named like a target, with argv[0] set to that name so that the
// help text does not depend on where the build lives.
ProcessRequest suite_request(std::string_view executable, std::vector<std::string> arguments,
                             Environment environment = {});

// Runs the request; a child that cannot start, is killed by a signal or times out fails the
// calling test. The outputs are normalised.
Run run_request(const ProcessRequest& request);

Run run_suite(std::string_view executable, std::vector<std::string> arguments,
              Environment environment = {});

// The lines of a text; a text ending in a line feed has no empty last line.
std::vector<std::string> lines_of(std::string_view text);

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The whole contents of a file, or an empty text when it cannot be read.
std::string read_file(const std::filesystem::path& path);

} // namespace e2e
