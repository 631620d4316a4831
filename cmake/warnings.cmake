# Warnings are errors on GCC; sources name themselves relative to the project root, so no
# path of the build machine reaches a binary, a report or a failure message.
add_library(project_options INTERFACE)
target_compile_options(project_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
  $<$<CXX_COMPILER_ID:GNU>:-Werror>
  # GCC 12 at -O3 reports std::string concatenation as overlapping memcpy (a known false
  # positive of its -Wrestrict), which would break Release builds.
  $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>
  -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
target_include_directories(project_options INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)

# Executables carry their runtime: start-up is cheaper and the Windows build needs no DLLs.
option(TEST_RUNNER_STATIC_RUNTIME "Link executables with a static C++ runtime" ON)
function(project_static_runtime target)
  if(NOT TEST_RUNNER_STATIC_RUNTIME)
    return()
  endif()
  target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  if(WIN32)
    target_link_options(${target} PRIVATE -static)
  elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    # Suites link the C library in too: without the dynamic loader a run of the four cases
    # starts about 0.3 ms sooner. The runner needs nothing that glibc loads at run time (no
    # NSS, iconv or dlopen). GoogleTest executables stay dynamic: their start-up does not
    # matter, and GoogleTest's socket listener would make the static link warn.
    target_link_options(${target} PRIVATE
      $<$<NOT:$<IN_LIST:GTest::gtest,$<TARGET_PROPERTY:LINK_LIBRARIES>>>:-static>)
    # A fully static suite reaches the system's thread creation through the linker's --wrap.
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if(NOT "GTest::gtest" IN_LIST libraries)
      set_target_properties(${target} PROPERTIES TEST_RUNNER_FULLY_STATIC ON)
    endif()
  endif()
endfunction()
