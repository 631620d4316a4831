#pragma once

// How a check shows a value: debug_text(value).
//
// The customisation point is a function debug_repr(const T&) returning a std::string (or
// anything convertible to one), declared in the namespace of T so that argument-dependent
// lookup finds it. It wins over every built-in form below:
//
//   namespace shop {
//   struct Money { long cents; };
//   inline std::string debug_repr(const Money& m) { return std::to_string(m.cents) + " cents"; }
//   } // namespace shop
//
//   TR_ASSERT_EQ(total(cart), shop::Money{250});   //   left: 240 cents
//                                                  //  right: 250 cents
//
// Without one, in this order of preference: texts quoted ("a\tb"); char and the other
// character types as a quoted character ('a', '\n'); bool; integers; floating-point values in
// the shortest form that reads back to the same value (0.30000000000000004); nullptr and null
// C strings as nullptr; enumerations as their type's unqualified name and underlying value
// (Color(2)); std::optional as none or its value; std::variant as its active alternative's
// value; std::pair and std::tuple as (a, b); std::expected as its value or unexpected(e);
// maps as {k: v, ...}; other ranges (containers, spans, views) as [a, b, c], the first 32
// elements followed by "... (N more)"; pointers as their address (0x...) or nullptr; then a
// type's operator<< when it has one; else <TypeName>. Elements and members compose: a
// std::vector<std::optional<Color>> shows as [Color(1), none].

#include <concepts>
#include <cstddef>
#include <expected>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

namespace test_runner {

// The quoted form of a text (defined with the failure reports' texts).
std::string quoted(std::string_view text);

template <class T> std::string debug_text(const T& value);

// A second customisation point, for libraries that show values by a protocol of their own
// (a front end with its own printers): a specialisation, constrained as needed, with
// `static std::string text(const T&)`. It applies inside containers and other values too;
// a debug_repr wins over it.
template <class T> struct DebugTextOverride;

namespace detail {

// Non-template workers, defined in values.cpp so that every suite does not compile them.
std::string character_text(char32_t code_point);
std::string byte_character_text(char byte);
std::string signed_text(long long value);
std::string unsigned_text(unsigned long long value);
std::string floating_text(float value);
std::string floating_text(double value);
std::string floating_text(long double value);
std::string address_text(const volatile void* address);
std::string c_string_text(const char* text);
// The type's name without the namespaces, classes and functions around it: "Color" for
// "{anonymous}::shop::Color", "Box<shop::Money>" for "shop::Box<shop::Money>".
std::string short_type_name(std::string_view qualified_name);
std::string enum_text(std::string_view qualified_name, std::string underlying);
std::string placeholder_text(std::string_view qualified_name);

// The name of a type as the compiler spells it, known at compile time (no run-time type
// information needed): the text after "T = " in the signature of type_signature<T>, e.g.
// "constexpr const char* test_runner::detail::type_signature() [with T = shop::Color]".
template <class T> constexpr const char* type_signature() { return __PRETTY_FUNCTION__; }
template <class T> constexpr std::string_view type_name() {
    const std::string_view signature = type_signature<T>();
    const std::size_t start = signature.find("T = ") + 4;
    return signature.substr(start, signature.rfind(']') - start);
}
std::string streamed_text(const void* value, void (*write)(std::ostream&, const void*));

// The shown elements of a range and the count of those left out.
class ListText {
public:
    static constexpr std::size_t shown_limit = 32;

    ListText(char open, char close) : open_(open), close_(close) {}
    // False once the limit is reached: the caller then only counts what is left.
    bool wants_more() const { return shown_ < shown_limit; }
    void add(const std::string& element);
    void add_entry(const std::string& key, const std::string& value);
    static constexpr std::size_t count_limit = 1'000'000;
    // Elements left out; `more` when there are others beyond those counted.
    void skip(std::size_t count, bool more = false) {
        skipped_ += count;
        more_ = more_ || more;
    }
    std::string finish() &&;

private:
    std::string text_;
    std::size_t shown_ = 0;
    std::size_t skipped_ = 0;
    bool more_ = false;
    char open_;
    char close_;
};

template <class T>
concept HasDebugRepr = requires(const T& value) {
    { debug_repr(value) } -> std::convertible_to<std::string>;
};

template <class T>
concept HasDebugTextOverride = requires(const T& value) {
    { DebugTextOverride<T>::text(value) } -> std::convertible_to<std::string>;
};

template <class T>
concept CharPointer = std::is_pointer_v<T> &&
    (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, char>);

template <class T>
concept Text = !CharPointer<T> && std::is_convertible_v<const T&, std::string_view>;

template <class T>
concept CharacterType = std::is_same_v<T, char> || std::is_same_v<T, wchar_t> ||
    std::is_same_v<T, char8_t> || std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t>;

template <class T, template <class...> class Template> constexpr bool is_instance_of = false;
template <class... A, template <class...> class Template>
constexpr bool is_instance_of<Template<A...>, Template> = true;

template <class T>
concept Iterable = requires(T& value) {
    std::begin(value);
    std::end(value);
};

// A map: a range of key-value pairs that names its key and mapped types.
template <class T>
concept MapLike = Iterable<const T> && requires {
    typename T::key_type;
    typename T::mapped_type;
};

template <class T>
concept Streamable = requires(std::ostream& out, const T& value) {
    out << value;
};

template <class T> void write_streamed(std::ostream& out, const void* value) {
    out << *static_cast<const T*>(value);
}

// A range whose elements are not of its own type (a filesystem path iterates over paths).
template <class T>
concept ListLike = Iterable<const T> &&
    !std::is_same_v<std::remove_cvref_t<decltype(*std::begin(std::declval<const T&>()))>, T>;

// Views that iterate only when not const (a filter view, say) are shown from a copy.
template <class T>
concept MutableListLike = !Iterable<const T> && Iterable<T> && std::is_copy_constructible_v<T>;

// An element as its own value type when the range hands out proxies (std::vector<bool>).
template <class Iterator> std::string element_text(const Iterator& it) {
    using Reference = decltype(*it);
    using Value = std::iter_value_t<Iterator>;
    if constexpr (!std::is_reference_v<Reference> && std::is_convertible_v<Reference, Value> &&
                  !std::is_same_v<std::remove_cv_t<Reference>, Value>) {
        return debug_text(static_cast<Value>(*it));
    } else {
        return debug_text(*it);
    }
}

template <class Range> std::string list_text(Range& range) {
    constexpr bool map = MapLike<std::remove_const_t<Range>>;
    ListText list = map ? ListText('{', '}') : ListText('[', ']');
    auto it = std::begin(range);
    const auto end = std::end(range);
    for (; it != end && list.wants_more(); ++it) {
        if constexpr (map) {
            list.add_entry(debug_text(it->first), debug_text(it->second));
        } else {
            list.add(element_text(it));
        }
    }
    if (it != end) {
        if constexpr (requires { std::size(range); }) {
            list.skip(static_cast<std::size_t>(std::size(range)) - ListText::shown_limit);
        } else {
            // Counted up to a bound, since a view may never end.
            std::size_t counted = 0;
            for (; it != end && counted < ListText::count_limit; ++it) {
                ++counted;
            }
            list.skip(counted, it != end);
        }
    }
    return std::move(list).finish();
}

template <class Tuple> std::string tuple_text(const Tuple& tuple) {
    std::string out = "(";
    std::apply(
        [&out](const auto&... members) {
            std::size_t index = 0;
            ((out += (index++ == 0 ? "" : ", "), out += debug_text(members)), ...);
        },
        tuple);
    out += ')';
    return out;
}

} // namespace detail

template <class T> std::string debug_text(const T& value) {
    using namespace detail;
    if constexpr (HasDebugRepr<T>) {
        return std::string(debug_repr(value));
    } else if constexpr (HasDebugTextOverride<T>) {
        return std::string(DebugTextOverride<T>::text(value));
    } else if constexpr (CharPointer<T>) {
        return c_string_text(value);
    } else if constexpr (Text<T>) {
        return quoted(std::string_view(value));
    } else if constexpr (std::is_same_v<T, char>) {
        return byte_character_text(value);
    } else if constexpr (CharacterType<T>) {
        return character_text(static_cast<char32_t>(value));
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        return signed_text(value);
    } else if constexpr (std::is_integral_v<T>) {
        return unsigned_text(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return floating_text(value);
    } else if constexpr (std::is_null_pointer_v<T> || std::is_same_v<T, std::nullopt_t>) {
        return std::is_null_pointer_v<T> ? "nullptr" : "none";
    } else if constexpr (std::is_enum_v<T>) {
        return enum_text(type_name<T>(), debug_text(+std::to_underlying(value)));
    } else if constexpr (is_instance_of<T, std::optional>) {
        return value ? debug_text(*value) : std::string("none");
    } else if constexpr (is_instance_of<T, std::variant>) {
        if (value.valueless_by_exception()) {
            return "valueless";
        }
        return std::visit([](const auto& held) { return debug_text(held); }, value);
    } else if constexpr (is_instance_of<T, std::pair> || is_instance_of<T, std::tuple>) {
        return tuple_text(value);
    } else if constexpr (is_instance_of<T, std::unexpected>) {
        return "unexpected(" + debug_text(value.error()) + ")";
    } else if constexpr (is_instance_of<T, std::expected>) {
        if (!value) {
            return "unexpected(" + debug_text(value.error()) + ")";
        }
        if constexpr (std::is_void_v<typename T::value_type>) {
            return "(void)";
        } else {
            return debug_text(*value);
        }
    } else if constexpr (ListLike<T>) {
        return list_text(value);
    } else if constexpr (MutableListLike<T>) {
        T copy = value;
        return list_text(copy);
    } else if constexpr (std::is_pointer_v<T>) {
        if (value == nullptr) {
            return "nullptr";
        }
        if constexpr (std::is_function_v<std::remove_pointer_t<T>>) {
            return address_text(reinterpret_cast<const void*>(value));
        } else {
            return address_text(value);
        }
    } else if constexpr (Streamable<T>) {
        return streamed_text(std::addressof(value), &write_streamed<T>);
    } else {
        return placeholder_text(type_name<T>());
    }
}

} // namespace test_runner
