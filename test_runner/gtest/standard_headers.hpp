#pragma once

// What GoogleTest's gtest/gtest.h makes available besides its own names: suites call strcpy,
// std::cout or std::get having included only gtest/gtest.h, so the same standard and system
// headers come in here (GoogleTest 1.12's list, as its header includes them on each system
// and standard).

#include <atomic>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <clocale>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <cwctype>
#include <exception>
#include <functional>
#include <initializer_list>
#include <iomanip>
#include <ios>
#include <iosfwd>
#include <iostream>
#include <istream>
#include <iterator>
#include <limits>
#include <locale>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <ostream>
#include <ratio>
#include <set>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <system_error>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <float.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if __cplusplus >= 201703L
#include <any>
#include <array>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <variant>
#endif
#if __cplusplus >= 202002L
#include <compare>
#include <concepts>
#endif

#if defined(_WIN32)
#include <direct.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#else
#include <locale.h>
#include <pthread.h>
#include <regex.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#if defined(__GNUC__) && __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif
