#pragma once

// How the GoogleTest front end shows a value in a failure message and in PrintToString: the
// value's PrintTo found by argument-dependent lookup first, then the built-in forms of numbers,
// characters, texts and pointers, then the type's operator<<, and only then the runner's
// debug_text.

#include "test_runner/test_runner.hpp"

#include <concepts>
#include <cstddef>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace testing {

namespace detail {

std::string float_text(double value);
std::string float_text(float value);
std::string char_text(char value);
std::string c_string_text(const char* text);
std::string pointer_text(const void* pointer);

} // namespace detail

namespace detail_lookup {
// Hides every PrintTo of enclosing namespaces, so that only argument-dependent lookup finds one.
void PrintTo() = delete;

template <class T>
concept HasPrintTo = requires(const T& value, std::ostream* os) {
    PrintTo(value, os);
};

template <class T>
concept HasStreamOperator = requires(std::ostream& os, const T& value) {
    os << value;
};

template <class T> void adl_print_to(const T& value, std::ostream* os) { PrintTo(value, os); }
} // namespace detail_lookup

namespace detail {

template <class T> void print_value(const T& value, std::ostream& os) {
    using V = std::remove_cvref_t<T>;
    if constexpr (detail_lookup::HasPrintTo<V>) {
        detail_lookup::adl_print_to(value, &os);
    } else if constexpr (std::is_same_v<V, bool>) {
        os << (value ? "true" : "false");
    } else if constexpr (std::is_same_v<V, char>) {
        os << char_text(value);
    } else if constexpr (std::is_floating_point_v<V>) {
        os << float_text(
            static_cast<std::conditional_t<std::is_same_v<V, float>, float, double>>(value));
    } else if constexpr (std::is_same_v<V, signed char> || std::is_same_v<V, unsigned char>) {
        os << static_cast<int>(value);
    } else if constexpr (std::is_arithmetic_v<V>) {
        os << value;
    } else if constexpr (std::is_same_v<V, std::nullptr_t>) {
        os << "(nullptr)";
    } else if constexpr (std::is_array_v<V> &&
                         std::is_same_v<std::remove_cv_t<std::remove_extent_t<V>>, char>) {
        os << c_string_text(value);
    } else if constexpr (std::is_pointer_v<V> &&
                         std::is_same_v<std::remove_cv_t<std::remove_pointer_t<V>>, char>) {
        os << c_string_text(value);
    } else if constexpr (std::is_convertible_v<const V&, std::string_view> && std::is_class_v<V>) {
        os << test_runner::debug_text(std::string_view(value));
    } else if constexpr (std::is_pointer_v<V>) {
        os << pointer_text(reinterpret_cast<const void*>(value));
    } else if constexpr (detail_lookup::HasStreamOperator<V>) {
        os << value;
    } else {
        os << test_runner::debug_text(value);
    }
}

} // namespace detail

namespace detail {
template <class T> void print_erased(const void* value, std::ostream& os) {
    print_value(*static_cast<const T*>(value), os);
}
// Makes the stream out of line, so that every check does not compile one of its own.
std::string print_through(void (*print)(const void*, std::ostream&), const void* value);
} // namespace detail

// A value as GoogleTest's printer shows it (a user's PrintTo or operator<< included).
template <class T> std::string PrintToString(const T& value) {
    return detail::print_through(&detail::print_erased<T>, &value);
}

// Collects the text streamed into a failing check (EXPECT_EQ(a, b) << "row " << i).
class Message {
public:
    // Out of line: a failing check's message costs its check one call, not a stream.
    Message();
    Message(const Message& other);
    Message& operator=(const Message& other);
    ~Message();

    template <class T> Message& operator<<(const T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            *os_ << (value ? "true" : "false");
        } else if constexpr (std::is_pointer_v<T>) {
            if constexpr (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, char>) {
                *os_ << (value == nullptr ? "(null)" : value);
            } else if (value == nullptr) {
                *os_ << "(null)";
            } else {
                *os_ << value;
            }
        } else if constexpr (detail_lookup::HasStreamOperator<T>) {
            *os_ << value;
        } else {
            detail::print_value(value, *os_);
        }
        return *this;
    }
    Message& operator<<(std::ostream& (*manipulator)(std::ostream&)) {
        manipulator(*os_);
        return *this;
    }

    std::string GetString() const;

private:
    std::unique_ptr<std::ostringstream> os_;
};

inline std::ostream& operator<<(std::ostream& os, const Message& message) {
    return os << message.GetString();
}

} // namespace testing
