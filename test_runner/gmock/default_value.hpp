#pragma once

// What a mock function returns when nothing says otherwise: the value DefaultValue<T> was
// given, else the built-in one (false, 0, a null pointer, an empty text, T()), else a failure
// of the call for types that have none (references, types without a default constructor).

#include "test_runner/gtest/type_name.hpp"
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>

#include <string>
#include <utility>

namespace testing {
namespace internal {

// Ends the call with a failure: the function's result type has no default value.
[[noreturn]] void fail_without_default_value(const std::string& type_name);
// The lock that guards every piece of the mock layer's shared state.
std::recursive_mutex& gmock_mutex();

template <class T, bool = std::is_default_constructible<T>::value> struct BuiltInDefault {
    static bool Exists() { return true; }
    static T Get() { return T(); }
};
template <class T> struct BuiltInDefault<T, false> {
    static bool Exists() { return false; }
    static T Get() { fail_without_default_value(detail::type_name<T>()); }
};

} // namespace internal

template <class T> class BuiltInDefaultValue {
public:
    static bool Exists() { return internal::BuiltInDefault<T>::Exists(); }
    static T Get() { return internal::BuiltInDefault<T>::Get(); }
};
template <class T> class BuiltInDefaultValue<T&> {
public:
    static bool Exists() { return false; }
    static T& Get() { internal::fail_without_default_value(detail::type_name<T>()); }
};
template <> class BuiltInDefaultValue<void> {
public:
    static bool Exists() { return true; }
    static void Get() {}
};

// The default value of T for every mock function returning T, process-wide.
template <class T> class DefaultValue {
public:
    static void Set(T value) {
        auto copy = std::make_shared<T>(std::move(value));
        install([copy] { return T(*copy); });
    }
    // A factory makes a fresh value for each call, for types that cannot be copied.
    using FactoryFunction = T (*)();
    static void SetFactory(FactoryFunction factory) { install(std::function<T()>(factory)); }
    static void Clear() {
        const std::lock_guard<std::recursive_mutex> lock(internal::gmock_mutex());
        producer().reset();
    }
    static bool IsSet() {
        const std::lock_guard<std::recursive_mutex> lock(internal::gmock_mutex());
        return static_cast<bool>(producer());
    }
    static bool Exists() { return IsSet() || BuiltInDefaultValue<T>::Exists(); }
    static T Get() {
        std::shared_ptr<std::function<T()>> current;
        {
            const std::lock_guard<std::recursive_mutex> lock(internal::gmock_mutex());
            current = producer();
        }
        return current ? (*current)() : BuiltInDefaultValue<T>::Get();
    }

private:
    static void install(std::function<T()> factory) {
        auto made = std::make_shared<std::function<T()>>(std::move(factory));
        const std::lock_guard<std::recursive_mutex> lock(internal::gmock_mutex());
        producer() = std::move(made);
    }
    static std::shared_ptr<std::function<T()>>& producer() {
        static std::shared_ptr<std::function<T()>> value;
        return value;
    }
};

template <class T> class DefaultValue<T&> {
public:
    static void Set(T& value) {
        const std::lock_guard<std::recursive_mutex> lock(internal::gmock_mutex());
        address() = &value;
    }
    static void Clear() {
        const std::lock_guard<std::recursive_mutex> lock(internal::gmock_mutex());
        address() = nullptr;
    }
    static bool IsSet() {
        const std::lock_guard<std::recursive_mutex> lock(internal::gmock_mutex());
        return address() != nullptr;
    }
    static bool Exists() { return IsSet(); }
    static T& Get() {
        T* value = nullptr;
        {
            const std::lock_guard<std::recursive_mutex> lock(internal::gmock_mutex());
            value = address();
        }
        return value != nullptr ? *value : BuiltInDefaultValue<T&>::Get();
    }

private:
    static T*& address() {
        static T* value = nullptr;
        return value;
    }
};

template <> class DefaultValue<void> {
public:
    static bool Exists() { return true; }
    static void Get() {}
};

} // namespace testing
