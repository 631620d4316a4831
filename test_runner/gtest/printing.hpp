#pragma once

// How the GoogleTest front end shows a value in a failure message and in PrintToString: the
// value's PrintTo found by argument-dependent lookup first, then the built-in forms of numbers,
// characters, texts and pointers, then the type's operator<<, then containers, tuples and
// optionals element by element, and last the object's bytes, as GoogleTest shows them.
//
// Written in C++14: suites include this at their own standard.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#if __cplusplus >= 201703L
#include <optional>
#include <string_view>
#endif

namespace testing {

namespace detail {

std::string float_text(double value);
std::string float_text(float value);
std::string char_text(char value);
// A wide character as GoogleTest shows it: L'A' (65, 0x41), with the literal's prefix.
std::string wide_char_text(const char* prefix, std::uint32_t code);
std::string c_string_text(const char* text);
// A text quoted and escaped as the runner shows texts.
std::string quoted_text(const char* text, std::size_t size);
// Wide and UTF-16/32 texts as literals with their prefix: L"abc"; NULL for a null pointer.
std::string wide_text(const wchar_t* text, std::size_t size);
std::string wide_text(const char16_t* text, std::size_t size);
std::string wide_text(const char32_t* text, std::size_t size);
std::string wide_c_string_text(const wchar_t* text);
std::string wide_c_string_text(const char16_t* text);
std::string wide_c_string_text(const char32_t* text);
#if defined(__cpp_char8_t)
std::string wide_text(const char8_t* text, std::size_t size);
std::string wide_c_string_text(const char8_t* text);
#endif
// Wide texts in UTF-8, for streaming into a Message.
std::string utf8_text(const wchar_t* text, std::size_t size);
std::string pointer_text(const void* pointer);
// "8-byte object <01-00 00-00 02-00 00-00>": a value with no other way to be shown.
std::string bytes_text(const unsigned char* bytes, std::size_t size);

template <class...> struct make_void { using type = void; };
template <class... Ts> using void_t = typename make_void<Ts...>::type;
template <class T> using remove_cvref_t = std::remove_cv_t<std::remove_reference_t<T>>;

} // namespace detail

namespace detail_lookup {
// Hides every PrintTo of enclosing namespaces, so that only argument-dependent lookup finds one.
void PrintTo() = delete;

template <class T, class = void> struct HasPrintTo : std::false_type {};
template <class T>
struct HasPrintTo<
    T, detail::void_t<decltype(PrintTo(std::declval<const T&>(), std::declval<std::ostream*>()))>>
    : std::true_type {};

template <class T, class = void> struct HasStreamOperator : std::false_type {};
template <class T>
struct HasStreamOperator<
    T, detail::void_t<decltype(std::declval<std::ostream&>() << std::declval<const T&>())>>
    : std::true_type {};

template <class T> void adl_print_to(const T& value, std::ostream* os) { PrintTo(value, os); }
} // namespace detail_lookup

namespace detail {

// The forms a value can take, in the order they are tried.
enum class PrintKind {
    print_to,
    boolean,
    character,
    wide_character,
    floating,
    small_integer,
    arithmetic,
    null,
    enumeration,
    c_string,
    wide_c_string,
    text,
    wide_text,
    pointer,
    streamed,
    tuple,
    optional,
    container,
    bytes
};
template <PrintKind K> using PrintTag = std::integral_constant<PrintKind, K>;

template <class T, class = void> struct IsContainer : std::false_type {};
template <class T>
struct IsContainer<T, void_t<decltype(std::begin(std::declval<const T&>())),
                             decltype(std::end(std::declval<const T&>()))>> : std::true_type {};

template <class T> struct IsTuple : std::false_type {};
template <class... Ts> struct IsTuple<std::tuple<Ts...>> : std::true_type {};
template <class A, class B> struct IsTuple<std::pair<A, B>> : std::true_type {};

template <class T> struct IsOptional : std::false_type {};
#if __cplusplus >= 201703L
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
#endif

template <class C> struct IsWideUnit : std::false_type {};
template <> struct IsWideUnit<wchar_t> : std::true_type {};
template <> struct IsWideUnit<char16_t> : std::true_type {};
template <> struct IsWideUnit<char32_t> : std::true_type {};
#if defined(__cpp_char8_t)
template <> struct IsWideUnit<char8_t> : std::true_type {};
#endif

template <class T> struct IsText : std::false_type {};
template <class C, class A> struct IsText<std::basic_string<C, std::char_traits<C>, A>> {
    static constexpr bool value = std::is_same<C, char>::value || IsWideUnit<C>::value;
};
#if __cplusplus >= 201703L
template <class C> struct IsText<std::basic_string_view<C>> {
    static constexpr bool value = std::is_same<C, char>::value || IsWideUnit<C>::value;
};
#endif

template <class T> constexpr bool is_char_like_array() {
    return std::is_array<T>::value &&
           std::is_same<std::remove_cv_t<std::remove_extent_t<T>>, char>::value;
}
template <class T> constexpr bool is_wide_array() {
    return std::is_array<T>::value && IsWideUnit<std::remove_cv_t<std::remove_extent_t<T>>>::value;
}
template <class T> constexpr bool is_char_pointer() {
    return std::is_pointer<T>::value &&
           std::is_same<std::remove_cv_t<std::remove_pointer_t<T>>, char>::value;
}
template <class T> constexpr bool is_wide_pointer() {
    return std::is_pointer<T>::value &&
           IsWideUnit<std::remove_cv_t<std::remove_pointer_t<T>>>::value;
}

template <class V> constexpr PrintKind print_kind() {
    return detail_lookup::HasPrintTo<V>::value ? PrintKind::print_to
           : std::is_same<V, bool>::value      ? PrintKind::boolean
           : std::is_same<V, char>::value      ? PrintKind::character
           : IsWideUnit<V>::value              ? PrintKind::wide_character
           : std::is_floating_point<V>::value  ? PrintKind::floating
           : std::is_same<V, signed char>::value || std::is_same<V, unsigned char>::value
               ? PrintKind::small_integer
           : std::is_arithmetic<V>::value                    ? PrintKind::arithmetic
           : std::is_same<V, std::nullptr_t>::value          ? PrintKind::null
           : is_char_like_array<V>() || is_char_pointer<V>() ? PrintKind::c_string
           : is_wide_array<V>() || is_wide_pointer<V>()      ? PrintKind::wide_c_string
           : IsText<V>::value                                ? PrintKind::text
           : std::is_enum<V>::value && !detail_lookup::HasStreamOperator<V>::value
               ? PrintKind::enumeration
           : std::is_pointer<V>::value                  ? PrintKind::pointer
           : std::is_member_pointer<V>::value           ? PrintKind::bytes
           : detail_lookup::HasStreamOperator<V>::value ? PrintKind::streamed
           : IsTuple<V>::value                          ? PrintKind::tuple
           : IsOptional<V>::value                       ? PrintKind::optional
           : IsContainer<V>::value                      ? PrintKind::container
                                                        : PrintKind::bytes;
}

template <class T> void print_value(const T& value, std::ostream& os);

template <class T> void print_as(const T& value, std::ostream& os, PrintTag<PrintKind::print_to>) {
    detail_lookup::adl_print_to(value, &os);
}
template <class T> void print_as(const T& value, std::ostream& os, PrintTag<PrintKind::boolean>) {
    os << (value ? "true" : "false");
}
template <class T> void print_as(const T& value, std::ostream& os, PrintTag<PrintKind::character>) {
    os << char_text(value);
}
template <class T>
void print_as(const T& value, std::ostream& os, PrintTag<PrintKind::wide_character>) {
    const char* prefix = std::is_same<T, wchar_t>::value    ? "L"
                         : std::is_same<T, char16_t>::value ? "u"
                         : std::is_same<T, char32_t>::value ? "U"
                                                            : "u8";
    os << wide_char_text(prefix, static_cast<std::uint32_t>(value));
}
template <class T> void print_as(const T& value, std::ostream& os, PrintTag<PrintKind::floating>) {
    os << float_text(
        static_cast<std::conditional_t<std::is_same<T, float>::value, float, double>>(value));
}
template <class T>
void print_as(const T& value, std::ostream& os, PrintTag<PrintKind::small_integer>) {
    os << static_cast<int>(value);
}
template <class T>
void print_as(const T& value, std::ostream& os, PrintTag<PrintKind::arithmetic>) {
    os << value;
}
template <class T> void print_as(const T&, std::ostream& os, PrintTag<PrintKind::null>) {
    os << "(nullptr)";
}
template <class T>
void print_as(const T& value, std::ostream& os, PrintTag<PrintKind::enumeration>) {
    using U = std::underlying_type_t<T>;
    print_value(static_cast<std::conditional_t<(sizeof(U) < sizeof(int)), int, U>>(value), os);
}
template <class T> void print_as(const T& value, std::ostream& os, PrintTag<PrintKind::c_string>) {
    os << c_string_text(value);
}
template <class T>
void print_as(const T& value, std::ostream& os, PrintTag<PrintKind::wide_c_string>) {
    os << wide_c_string_text(value);
}
// Only char's overload is called for char texts: the wide overloads need a wide pointer.
inline void print_text_units(const char* data, std::size_t size, std::ostream& os) {
    os << quoted_text(data, size);
}
template <class C> void print_text_units(const C* data, std::size_t size, std::ostream& os) {
    os << wide_text(data, size);
}
template <class T> void print_as(const T& value, std::ostream& os, PrintTag<PrintKind::text>) {
    print_text_units(value.data(), value.size(), os);
}
template <class T> void print_as(const T& value, std::ostream& os, PrintTag<PrintKind::pointer>) {
    os << pointer_text(reinterpret_cast<const void*>(value));
}
template <class T> void print_as(const T& value, std::ostream& os, PrintTag<PrintKind::streamed>) {
    os << value;
}

template <class T, std::size_t... I>
void print_tuple(const T& value, std::ostream& os, std::index_sequence<I...>) {
    os << "(";
    const int expand[] = {
        0, ((I == 0 ? void() : void(os << ", ")), print_value(std::get<I>(value), os), 0)...};
    static_cast<void>(expand);
    os << ")";
}
template <class T> void print_as(const T& value, std::ostream& os, PrintTag<PrintKind::tuple>) {
    print_tuple(value, os, std::make_index_sequence<std::tuple_size<T>::value>{});
}
template <class T> void print_as(const T& value, std::ostream& os, PrintTag<PrintKind::optional>) {
    if (value) {
        os << "(";
        print_value(*value, os);
        os << ")";
    } else {
        os << "(nullopt)";
    }
}
template <class T> void print_as(const T& value, std::ostream& os, PrintTag<PrintKind::container>) {
    // GoogleTest's form and its limit: the first 32 elements, then "...".
    constexpr std::size_t shown = 32;
    std::size_t count = 0;
    os << "{";
    for (auto it = std::begin(value); it != std::end(value); ++it, ++count) {
        if (count == shown) {
            os << ", ...";
            break;
        }
        os << (count == 0 ? " " : ", ");
        print_value(*it, os);
    }
    os << (count == 0 ? "}" : " }");
}
template <class T> void print_as(const T& value, std::ostream& os, PrintTag<PrintKind::bytes>) {
    os << bytes_text(reinterpret_cast<const unsigned char*>(std::addressof(value)), sizeof(T));
}

template <class T> void print_value(const T& value, std::ostream& os) {
    using V = remove_cvref_t<T>;
    print_as<V>(value, os, PrintTag<print_kind<V>()>{});
}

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

class Message;

namespace detail {
template <class T> void stream_into(std::ostream& os, const T& value, std::true_type) {
    os << value;
}
template <class T> void stream_into(std::ostream& os, const T& value, std::false_type) {
    print_value(value, os);
}
void stream_wide(std::ostream& os, const wchar_t* text);
// What a message does with a value: wide texts in UTF-8, then the value's operator<<, then
// the printer's form.
template <class T> void stream_message(std::ostream& os, const T& value) {
    stream_into(os, value, std::integral_constant < bool,
                detail_lookup::HasStreamOperator<T>::value && !IsWideUnit<T>::value > {});
}
template <std::size_t N> void stream_message(std::ostream& os, const wchar_t (&text)[N]) {
    stream_wide(os, text);
}
} // namespace detail

// Collects the text streamed into a failing check (EXPECT_EQ(a, b) << "row " << i).
class Message {
public:
    // Out of line: a failing check's message costs its check one call, not a stream.
    Message();
    Message(const Message& other);
    Message& operator=(const Message& other);
    ~Message();

    template <class T> Message& operator<<(const T& value) {
        detail::stream_message(*os_, value);
        return *this;
    }
    template <class T> Message& operator<<(T* const& pointer) {
        if (pointer == nullptr) {
            *os_ << "(null)";
        } else {
            stream_pointer(pointer);
        }
        return *this;
    }
    Message& operator<<(bool value) {
        *os_ << (value ? "true" : "false");
        return *this;
    }
    // Wide texts go into the message in UTF-8, as GoogleTest streams them.
    Message& operator<<(const std::wstring& text) {
        *os_ << detail::utf8_text(text.data(), text.size());
        return *this;
    }
    Message& operator<<(std::ostream& (*manipulator)(std::ostream&)) {
        manipulator(*os_);
        return *this;
    }

    std::string GetString() const;

private:
    template <class T> void stream_pointer(T* pointer) { detail::stream_message(*os_, pointer); }
    void stream_pointer(const char* text) { *os_ << text; }
    void stream_pointer(char* text) { *os_ << text; }
    void stream_pointer(const wchar_t* text) { detail::stream_wide(*os_, text); }
    void stream_pointer(wchar_t* text) { detail::stream_wide(*os_, text); }

    std::unique_ptr<std::ostringstream> os_;
};

inline std::ostream& operator<<(std::ostream& os, const Message& message) {
    return os << message.GetString();
}

} // namespace testing
