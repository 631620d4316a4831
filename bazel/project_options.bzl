"""What the CMake build's project_options and static runtime give, for the Bazel build."""

# The CMake build's language standard and warnings (cmake/warnings.cmake). Bazel names sources
# relative to the workspace root, so failure reports need no prefix map here; the map covers
# the sandbox and execution root all the same.
PROJECT_COPTS = [
    "-std=c++23",
    "-Wall",
    "-Wextra",
    "-Wpedantic",
    "-Wshadow",
    "-Wconversion",
    "-Wno-sign-conversion",
    "-Werror",
    "-Wno-restrict",
    "-ffile-prefix-map=/proc/self/cwd/=",
]

# Executables carry their runtime, as with CMake: a static C++ and C runtime.
PROJECT_LINKOPTS = [
    "-static",
    "-no-pie",
    "-static-libstdc++",
    "-static-libgcc",
    "-pthread",
]
