#pragma once

#include "test_runner/run/panic.hpp"

#include <source_location>
#include <string>

namespace test_runner {

// A stop of the runner's own thread: the entry writes it as a failure report of the thread
// "main" and ends the process with status 101.
struct RunnerStop {
    std::string message;
    PanicLocation where;

    static RunnerStop here(std::string message,
                           std::source_location at = std::source_location::current()) {
        return {std::move(message), PanicLocation::from(at)};
    }
};

} // namespace test_runner
