#pragma once

#include "test_runner/platform/platform.hpp"
#include "test_runner/terminal/output_sink.hpp"

#include <expected>
#include <memory>
#include <string>

namespace test_runner::terminal {

// A report file beside standard output (the engine's JUnit file, the timeline picture), complete
// or absent: what is written lands under the final name only on commit. Its errors start with
// the label, which names the file, so that they are not taken for errors of standard output.
class FileSink final : public OutputSink {
public:
    // Starts the file at the path (a temporary one beside it).
    static std::expected<std::unique_ptr<FileSink>, IoError> create(std::string label,
                                                                    const std::string& path);

    IoResult write(std::string_view bytes) override;
    IoResult flush() override { return {}; }
    // The document is complete: it replaces the file at the path.
    IoResult commit();

private:
    FileSink(std::string label, platform::ReplacingFile file)
        : label_(std::move(label)), file_(std::move(file)) {}

    std::string label_;
    platform::ReplacingFile file_;
};

// The error with the label in front of its description.
IoError labelled(std::string_view label, IoError error);

} // namespace test_runner::terminal
