/*
 * Applies the recognised gMock options to global flags and removes them from argv before
 * GoogleTest parses the remainder. An option that is not recognised stays in place.
 */
#include "test_runner/gmock/flags.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace testing {

std::string FLAGS_gmock_verbose = "warning";
bool FLAGS_gmock_catch_leaked_mocks = true;
std::int32_t FLAGS_gmock_default_mock_behavior = 1;

namespace {

// "--gmock_name=value" or "--gmock_name" (a true boolean); the name without its prefix.
bool apply_flag(std::string_view argument) {
    constexpr std::string_view prefix = "--gmock_";
    if (!argument.starts_with(prefix)) {
        return false;
    }
    argument.remove_prefix(prefix.size());
    // For verbose=info the name is verbose and the value info; without an equals sign substr takes
    // the whole rest as the name.
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const std::string value =
        equals == std::string_view::npos ? "" : std::string(argument.substr(equals + 1));
    if (name == "verbose") {
        FLAGS_gmock_verbose = value;
    } else if (name == "catch_leaked_mocks") {
        // Only 0 and false turn it off; the bare flag turns it on.
        FLAGS_gmock_catch_leaked_mocks = value.empty() || (value != "0" && value != "false");
    } else if (name == "default_mock_behavior") {
        FLAGS_gmock_default_mock_behavior = static_cast<std::int32_t>(std::atoi(value.c_str()));
    } else {
        return false;
    }
    return true;
}

} // namespace

void InitGoogleMock(int* argc, char** argv) {
    int out = 0;
    for (int i = 0; i < *argc; ++i) {
        // argv[0] is the program name and is kept. Writing in place works because out never passes
        // i.
        if (i > 0 && argv[i] != nullptr && apply_flag(argv[i])) {
            continue;
        }
        argv[out++] = argv[i];
    }
    if (out < *argc) {
        argv[out] = nullptr;
    }
    *argc = out;
    InitGoogleTest(argc, argv);
}

void InitGoogleMock() { InitGoogleTest(); }

} // namespace testing
