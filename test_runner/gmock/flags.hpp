#pragma once

// gMock's command line: InitGoogleMock takes gMock's flags (--gmock_*) and then GoogleTest's out
// of the arguments.

#include <cstdint>
#include <string>

namespace testing {

// "info", "warning" (the default) or "error": which calls of mocks are reported.
extern std::string FLAGS_gmock_verbose;
extern bool FLAGS_gmock_catch_leaked_mocks;
// 0 allow, 1 warn (the default), 2 fail: what an uninteresting call does.
extern std::int32_t FLAGS_gmock_default_mock_behavior;

void InitGoogleMock(int* argc, char** argv);
void InitGoogleMock();

} // namespace testing

#define GMOCK_FLAG(name) ::testing::FLAGS_gmock_##name
#define GMOCK_FLAG_GET(name) ::testing::FLAGS_gmock_##name
#define GMOCK_FLAG_SET(name, value) (void)(::testing::FLAGS_gmock_##name = value)
