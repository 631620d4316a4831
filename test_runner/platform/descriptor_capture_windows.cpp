#include "test_runner/platform/descriptor_capture.hpp"

#include <utility>

namespace test_runner::platform {

struct DescriptorCapture::State {};

std::optional<DescriptorCapture> DescriptorCapture::start(int) { return std::nullopt; }

DescriptorCapture::DescriptorCapture(std::unique_ptr<State> state) : state_(std::move(state)) {}
DescriptorCapture::DescriptorCapture(DescriptorCapture&&) noexcept = default;
DescriptorCapture& DescriptorCapture::operator=(DescriptorCapture&&) noexcept = default;
DescriptorCapture::~DescriptorCapture() = default;

std::string DescriptorCapture::finish() { return {}; }

} // namespace test_runner::platform
