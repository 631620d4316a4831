/*
 * Writes a report through a replacing file and puts the label in front of each error that the file
 * reports. A sink exists only if its file could be created, and commit has to follow the last
 * write.
 */
#include "test_runner/terminal/file_sink.hpp"

namespace test_runner::terminal {

IoError labelled(std::string_view label, IoError error) {
    error.message = std::string(label) + ": " + error.message;
    return error;
}

std::expected<std::unique_ptr<FileSink>, IoError> FileSink::create(std::string label,
                                                                   const std::string& path) {
    auto file = platform::ReplacingFile::create(path, platform::Links::Follow);
    if (!file) {
        return std::unexpected(labelled(label, std::move(file.error())));
    }
    // The constructor is private, so make_unique could not call it. The label is moved only here,
    // after the error path has used it.
    return std::unique_ptr<FileSink>(new FileSink(std::move(label), std::move(*file)));
}

IoResult FileSink::write(std::string_view bytes) {
    if (auto written = file_.write(bytes); !written) {
        return std::unexpected(labelled(label_, std::move(written.error())));
    }
    return {};
}

IoResult FileSink::commit() {
    if (auto committed = file_.commit(); !committed) {
        return std::unexpected(labelled(label_, std::move(committed.error())));
    }
    return {};
}

} // namespace test_runner::terminal
