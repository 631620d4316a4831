#pragma once

// A type's name for case listings and failure messages. With RTTI it is the demangled name of
// its type_info; without, the compiler's own spelling of the type as it writes it into a
// function's signature (__PRETTY_FUNCTION__), or "<type>" where the compiler gives none, as
// GoogleTest prints then. Written in C++14: suites include this at their own standard, with or
// without RTTI.

#include <string>

#if defined(__GXX_RTTI) || defined(_CPPRTTI) || (defined(__cpp_rtti) && __cpp_rtti)
#define GTEST_DETAIL_HAS_RTTI 1
#include <typeinfo>
#else
#define GTEST_DETAIL_HAS_RTTI 0
#endif

namespace std {
class type_info;
}

namespace testing {
namespace detail {

// A type's name as the compiler's demangler gives it.
std::string type_name_of(const std::type_info& type);

// The type bound to the first template parameter in a function signature as GCC and Clang
// write it ("... [with T = int; ...]", "... [T = int]"); "<type>" if there is none.
std::string type_from_signature(const char* signature);

template <class T> std::string compiler_type_name() {
#if defined(__GNUC__) || defined(__clang__)
    return type_from_signature(__PRETTY_FUNCTION__);
#else
    return "<type>";
#endif
}

template <class T> std::string type_name() {
#if GTEST_DETAIL_HAS_RTTI
    return type_name_of(typeid(T));
#else
    return compiler_type_name<T>();
#endif
}

} // namespace detail
} // namespace testing
