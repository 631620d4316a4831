#pragma once

#include "test_runner/records/io_error.hpp"

#include <string_view>

namespace test_runner {

// Somewhere bytes are written in order, such as the log file. Records hold one without knowing
// which system call writes it: the platform's open files implement it.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual IoResult write(std::string_view bytes) = 0;
};

} // namespace test_runner
