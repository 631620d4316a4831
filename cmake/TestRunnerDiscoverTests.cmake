# test_runner_discover_tests(<target>
#                            [EXTRA_ARGS <arg>...]
#                            [WORKING_DIRECTORY <dir>]
#                            [TEST_PREFIX <prefix>] [TEST_SUFFIX <suffix>]
#                            [PROPERTIES <name> <value>...]
#                            [TEST_LIST <variable>]
#                            [DISCOVERY_TIMEOUT <seconds>])
#
# Registers one CTest test per case of a suite built on test_runner. The cases are found when
# ctest runs (not when CMake configures), by running the suite's listing through the target's
# cross-compiling emulator when there is one, again only when the suite or these options
# changed. Each test runs exactly its case (`<suite> <EXTRA_ARGS> --exact <case>`) in
# WORKING_DIRECTORY (default: the current binary directory) and is named
# <TEST_PREFIX><case><TEST_SUFFIX>. PROPERTIES are set on every test. Cases marked ignored get
# the label `ignored` and are disabled (unless EXTRA_ARGS has --ignored or --include-ignored);
# cases that expect a panic get the label `should_panic`. TEST_LIST names the variable that
# holds the test names in CTest scripts (default: <target>_TESTS). Discovery waits
# DISCOVERY_TIMEOUT seconds per listing (default 5, or 120 through an emulator, whose first
# start may take a minute) and fails the ctest run beyond that. docs/ctest.md has examples.
function(test_runner_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG ""
    "TEST_PREFIX;TEST_SUFFIX;WORKING_DIRECTORY;DISCOVERY_TIMEOUT;TEST_LIST"
    "EXTRA_ARGS;PROPERTIES")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "test_runner_discover_tests: unknown arguments: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  list(LENGTH ARG_PROPERTIES property_items)
  math(EXPR odd "${property_items} % 2")
  if(odd)
    message(FATAL_ERROR "test_runner_discover_tests: PROPERTIES needs a value for every name")
  endif()
  get_property(emulator TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)
  if(NOT emulator AND CMAKE_CROSSCOMPILING_EMULATOR)
    set(emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  endif()
  if(NOT ARG_WORKING_DIRECTORY)
    set(ARG_WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  if(NOT ARG_DISCOVERY_TIMEOUT)
    if(emulator)
      set(ARG_DISCOVERY_TIMEOUT 120)
    else()
      set(ARG_DISCOVERY_TIMEOUT 5)
    endif()
  endif()
  if(NOT ARG_TEST_LIST)
    set(ARG_TEST_LIST ${target}_TESTS)
  endif()

  # Files of their own for every call on the same target.
  get_property(calls TARGET ${target} PROPERTY TEST_RUNNER_DISCOVERY_CALLS)
  if(calls)
    math(EXPR calls "${calls} + 1")
    set(suffix "_${calls}")
  else()
    set(calls 1)
    set(suffix "")
  endif()
  set_property(TARGET ${target} PROPERTY TEST_RUNNER_DISCOVERY_CALLS ${calls})
  set(add_tests_script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/TestRunnerAddTests.cmake")
  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_discovered_tests${suffix}.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_discover_include${suffix}.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(TR_EXECUTABLE [==[$<TARGET_FILE:${target}>]==])
set(TR_EMULATOR [==[${emulator}]==])
set(TR_PREFIX [==[${ARG_TEST_PREFIX}]==])
set(TR_SUFFIX [==[${ARG_TEST_SUFFIX}]==])
set(TR_EXTRA_ARGS [==[${ARG_EXTRA_ARGS}]==])
set(TR_PROPERTIES [==[${ARG_PROPERTIES}]==])
set(TR_WORKING_DIRECTORY [==[${ARG_WORKING_DIRECTORY}]==])
set(TR_DISCOVERY_TIMEOUT [==[${ARG_DISCOVERY_TIMEOUT}]==])
set(TR_TEST_LIST [==[${ARG_TEST_LIST}]==])
set(TR_TESTS_FILE [==[${tests_file}]==])
if(EXISTS \"\${TR_EXECUTABLE}\")
  if(NOT EXISTS \"\${TR_TESTS_FILE}\" OR \"\${TR_EXECUTABLE}\" IS_NEWER_THAN \"\${TR_TESTS_FILE}\"
     OR [==[${include_file}]==] IS_NEWER_THAN \"\${TR_TESTS_FILE}\")
    include([==[${add_tests_script}]==])
  endif()
  include(\"\${TR_TESTS_FILE}\")
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
