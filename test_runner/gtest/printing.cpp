#include "test_runner/gtest/printing.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace testing {

Message::Message() : os_(std::make_unique<std::ostringstream>()) {}
Message::Message(const Message& other) : Message() { *os_ << other.GetString(); }
Message& Message::operator=(const Message& other) {
    os_->str(other.GetString());
    return *this;
}
Message::~Message() = default;
std::string Message::GetString() const { return os_->str(); }

} // namespace testing

namespace testing::detail {

std::string print_through(void (*print)(const void*, std::ostream&), const void* value) {
    std::ostringstream os;
    print(value, os);
    return std::move(os).str();
}

namespace {
template <class F> std::string shortest(F value) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    // The shortest text that reads back as the same value: two different values never look
    // alike in a failure message.
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc{} ? std::string(buffer, end) : std::string("?");
}
} // namespace

std::string float_text(double value) { return shortest(value); }
std::string float_text(float value) { return shortest(value); }

std::string char_text(char value) {
    const auto code = static_cast<unsigned char>(value);
    std::string text = test_runner::debug_text(std::string_view(&value, 1));
    // 'a' (97, 0x61), as GoogleTest shows a character.
    text.front() = '\'';
    text.back() = '\'';
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, " (%d, 0x%X)", static_cast<int>(value), code);
    return text + numbers;
}

std::string c_string_text(const char* text) {
    return text == nullptr ? std::string("NULL") : test_runner::debug_text(std::string_view(text));
}

std::string pointer_text(const void* pointer) {
    if (pointer == nullptr) {
        return "NULL";
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%p", pointer);
    return buffer;
}

} // namespace testing::detail
