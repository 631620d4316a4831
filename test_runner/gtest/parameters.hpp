/*
 * Collects test patterns and value lists per fixture type and multiplies them into cases later.
 * The generators give either a ParamGenerator or an object that converts to one once the parameter
 * type is known. ParamSuite stores patterns and instantiations as they are added, and its
 * constructor queues register_all, which evaluates each instantiation once and adds a case for
 * each pattern and value. The case's factory points the thread's current_param at its value and
 * then makes the fixture, where GetParam reads it.
 */
#pragma once

// Value-parameterised suites: TestWithParam, the generators (Values, ValuesIn, Range, Bool,
// Combine) and the instantiations that turn each pattern and value into a case when
// RUN_ALL_TESTS starts, so that patterns and instantiations may sit in any translation unit.
// Written in C++14: suites include this at their own standard.

#include "test_runner/gtest/printing.hpp"
#include "test_runner/gtest/test_case.hpp"

#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace testing {

template <class T> struct TestParamInfo {
    TestParamInfo(const T& a_param, std::size_t an_index) : param(a_param), index(an_index) {}
    T param;
    std::size_t index;
};

// Names the instantiated cases after their printed parameter.
struct PrintToStringParamName {
    template <class T> std::string operator()(const TestParamInfo<T>& info) const {
        return PrintToString(info.param);
    }
};

namespace detail {
// The parameter of the case running on this thread (a plain pointer: trivially destructible).
template <class T> thread_local const T* current_param = nullptr;
} // namespace detail

template <class T> class WithParamInterface {
public:
    using ParamType = T;
    virtual ~WithParamInterface() = default;
    // Valid only on a thread where a case factory has set the pointer for this T. A thread that
    // the case starts has its own null pointer, so read the parameter first and hand it over.
    static const T& GetParam() { return *detail::current_param<T>; }
};

template <class T> class TestWithParam : public Test, public WithParamInterface<T> {};

// The values of an instantiation, made when the instantiation is evaluated.
template <class T> class ParamGenerator {
public:
    using value_type = T;
    using iterator = typename std::vector<T>::const_iterator;

    explicit ParamGenerator(std::vector<T> values) : values_(std::move(values)) {}
    // Converts element by element, as from ParamGenerator<int> to ParamGenerator<long>. Equal
    // types are left to the ordinary copy constructor; T(value) also admits explicit constructors.
    template <class U, class = std::enable_if_t<!std::is_same<U, T>::value &&
                                                std::is_constructible<T, const U&>::value>>
    ParamGenerator(const ParamGenerator<U>& other) {
        for (const U& value : other) {
            values_.push_back(T(value));
        }
    }

    iterator begin() const { return values_.begin(); }
    iterator end() const { return values_.end(); }
    const std::vector<T>& values() const { return values_; }

private:
    std::vector<T> values_;
};

namespace detail {

// Holds the values in their own types until a ParamGenerator<T> is asked for, so Values("a", "b")
// stores two const char* and can still become a ParamGenerator<std::string>.
template <class... Ts> class ValueArray {
public:
    explicit ValueArray(Ts... values) : values_(std::move(values)...) {}
    template <class T> operator ParamGenerator<T>() const {
        return as<T>(std::index_sequence_for<Ts...>{});
    }

private:
    template <class T, std::size_t... I> ParamGenerator<T> as(std::index_sequence<I...>) const {
        return ParamGenerator<T>(std::vector<T>{T(std::get<I>(values_))...});
    }

    std::tuple<Ts...> values_;
};

template <class T, class G> ParamGenerator<T> as_generator(const G& generator) {
    return ParamGenerator<T>(generator);
}

template <class... Gs> class CartesianProduct {
public:
    explicit CartesianProduct(Gs... generators) : generators_(std::move(generators)...) {}
    template <class... Ts> operator ParamGenerator<std::tuple<Ts...>>() const {
        return product<Ts...>(std::index_sequence_for<Ts...>{});
    }

private:
    template <class... Ts, std::size_t... I>
    ParamGenerator<std::tuple<Ts...>> product(std::index_sequence<I...>) const {
        // values() refers into a temporary generator, so the lists must be copies; the tuple makes
        // them before the temporary goes.
        const std::tuple<std::vector<Ts>...> lists{
            as_generator<Ts>(std::get<I>(generators_)).values()...};
        std::vector<std::tuple<Ts...>> values;
        const std::size_t sizes[] = {std::get<I>(lists).size()...};
        std::size_t total = 1;
        for (const std::size_t size : sizes) {
            total *= size;
        }
        // The last generator varies fastest, as in GoogleTest.
        for (std::size_t n = 0; n < total; ++n) {
            std::size_t positions[sizeof...(Ts)];
            // Reads n as a number whose digits have the list sizes as bases. With sizes 2 and 3,
            // total is 6, and n = 4 gives 4 % 3 = 1 for the second list, then 1 % 2 = 1 for the
            // first. An empty list makes total 0, so the % by its size is never reached.
            std::size_t rest = n;
            for (std::size_t k = sizeof...(Ts); k-- > 0;) {
                positions[k] = rest % sizes[k];
                rest /= sizes[k];
            }
            values.emplace_back(std::get<I>(lists)[positions[I]]...);
        }
        return ParamGenerator<std::tuple<Ts...>>(std::move(values));
    }

    std::tuple<Gs...> generators_;
};

} // namespace detail

template <class... Ts> detail::ValueArray<std::decay_t<Ts>...> Values(Ts&&... values) {
    return detail::ValueArray<std::decay_t<Ts>...>(std::forward<Ts>(values)...);
}

template <class Iterator>
ParamGenerator<typename std::iterator_traits<Iterator>::value_type> ValuesIn(Iterator begin,
                                                                             Iterator end) {
    using T = typename std::iterator_traits<Iterator>::value_type;
    return ParamGenerator<T>(std::vector<T>(begin, end));
}
template <class T, std::size_t N> ParamGenerator<T> ValuesIn(const T (&values)[N]) {
    return ValuesIn(values, values + N);
}
template <class Container>
ParamGenerator<typename Container::value_type> ValuesIn(const Container& container) {
    return ValuesIn(std::begin(container), std::end(container));
}

template <class T, class Step> ParamGenerator<T> Range(T start, T end, Step step) {
    std::vector<T> values;
    // The end is left out: Range(0, 10, 3) gives 0, 3, 6, 9, and a start at or past the end gives
    // no values. The step has to move the value up towards the end. The cast brings a sum promoted
    // to int back to a narrower T.
    for (T value = start; value < end; value = static_cast<T>(value + step)) {
        values.push_back(value);
    }
    return ParamGenerator<T>(std::move(values));
}
template <class T> ParamGenerator<T> Range(T start, T end) { return Range(start, end, 1); }

inline ParamGenerator<bool> Bool() { return ParamGenerator<bool>({false, true}); }

template <class... Gs> detail::CartesianProduct<Gs...> Combine(const Gs&... generators) {
    return detail::CartesianProduct<Gs...>(generators...);
}

namespace detail {

template <class P> using ParamNamer = std::function<std::string(const TestParamInfo<P>&)>;

// Both helpers take the same argument list, with or without a namer, so a caller can pass it on
// without counting. Without a namer, namer_of returns an empty function and register_pattern falls
// back to the index.
template <class P, class G> const G& first_of(const G& generator) { return generator; }
template <class P, class G, class N> const G& first_of(const G& generator, const N&) {
    return generator;
}
template <class P, class G> ParamNamer<P> namer_of(const G&) { return {}; }
template <class P, class G, class N> ParamNamer<P> namer_of(const G&, N namer) {
    return ParamNamer<P>(std::move(namer));
}

// The patterns (TEST_P) and instantiations of one parameterised fixture.
template <class Fixture> class ParamSuite {
public:
    using P = typename Fixture::ParamType;

    // One instance per fixture type, made by the first call; the name given in later calls is
    // ignored.
    static ParamSuite& get(const char* suite) {
        static ParamSuite instance(suite);
        return instance;
    }

    // Keeps the name pointer, not a copy, so the text must outlive registration, as a string
    // literal does. The constant true lets the call initialise a namespace-scope variable.
    bool add_pattern(const char* name, TestFactory make, SourcePlace where) {
        patterns_.push_back({name, make, where});
        return true;
    }
    bool instantiate(const char* prefix, ParamGenerator<P> (*values)(), ParamNamer<P> namer,
                     SourcePlace where) {
        instantiations_.push_back({prefix, values, std::move(namer), where});
        return true;
    }

private:
    struct Pattern {
        const char* name;
        TestFactory make;
        SourcePlace where;
    };
    struct Instantiation {
        const char* prefix;
        ParamGenerator<P> (*values)();
        ParamNamer<P> namer;
        SourcePlace where;
    };

    explicit ParamSuite(const char* suite) : suite_(suite) {
        add_deferred_registration(&ParamSuite::register_all);
    }

    // GoogleTest's order: each pattern over every instantiation, so that the suites
    // ("Prefix/Suite") come in the order of the instantiations and each lists the patterns in
    // the order they were written.
    static void register_all() {
        ParamSuite& self = *instance_of();
        std::vector<std::shared_ptr<const std::vector<P>>> values_of;
        // The values are computed once per instantiation and shared, so all patterns see the same
        // elements. values_of[n] belongs to instantiations_[n].
        for (const Instantiation& inst : self.instantiations_) {
            values_of.push_back(std::make_shared<const std::vector<P>>(inst.values().values()));
        }
        for (const Pattern& pattern : self.patterns_) {
            for (std::size_t n = 0; n < self.instantiations_.size(); ++n) {
                register_pattern(self, pattern, self.instantiations_[n], values_of[n]);
            }
        }
    }

    static void register_pattern(const ParamSuite& self, const Pattern& pattern,
                                 const Instantiation& inst,
                                 const std::shared_ptr<const std::vector<P>>& values) {
        // With prefix Small, suite Cache, pattern Evicts and no namer, the first value gives suite
        // Small/Cache, case Evicts/0 and runner name Small::Cache::Evicts::0. An empty prefix
        // drops out with its separator, leaving Cache and Cache::Evicts::0. An empty value list
        // adds no cases.
        const std::string prefix(inst.prefix);
        const std::string suite = prefix.empty() ? self.suite_ : prefix + "/" + self.suite_;
        SuiteState* state = suite_state_of<Fixture>(suite.c_str());
        for (std::size_t i = 0; i < values->size(); ++i) {
            const std::string suffix =
                inst.namer ? inst.namer(TestParamInfo<P>((*values)[i], i)) : std::to_string(i);
            std::string runner_name = prefix.empty() ? std::string() : prefix + "::";
            runner_name += self.suite_ + "::" + pattern.name + "::" + suffix;
            TestInfo info(suite, std::string(pattern.name) + "/" + suffix, {},
                          PrintToString((*values)[i]));
            const TestFactory make = pattern.make;
            // The parameter is set on the case's thread before its fixture is made, so that
            // the constructor may read it too.
            CaseFactory factory = [values, i, make]() -> Test* {
                current_param<P> = &(*values)[i];
                return make();
            };
            add_case(std::move(runner_name), std::move(info), std::move(factory), state,
                     pattern.where, 7);
        }
    }

    // The null name goes unused: register_all is queued only by the constructor, so the instance
    // already exists when this is called.
    static ParamSuite* instance_of() { return &get(nullptr); }

    std::string suite_;
    std::vector<Pattern> patterns_;
    std::vector<Instantiation> instantiations_;
};

} // namespace detail

} // namespace testing
