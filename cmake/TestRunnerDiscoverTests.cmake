# test_runner_discover_tests(<target> [TEST_PREFIX <prefix>])
#
# Registers one CTest test per case of a suite built on test_runner. The cases are found when
# ctest runs (not when CMake configures), by running the suite's listing through the target's
# cross-compiling emulator when there is one; each test runs exactly its case (--exact), and
# cases marked ignored are registered disabled.
function(test_runner_discover_tests target)
  cmake_parse_arguments(ARG "" "TEST_PREFIX" "" ${ARGN})
  set(add_tests_script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/TestRunnerAddTests.cmake")
  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_discovered_tests.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_discover_include.cmake")
  get_property(emulator TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)
  if(NOT emulator AND CMAKE_CROSSCOMPILING_EMULATOR)
    set(emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  endif()
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(TR_EXECUTABLE [==[$<TARGET_FILE:${target}>]==])
set(TR_EMULATOR [==[${emulator}]==])
set(TR_PREFIX [==[${ARG_TEST_PREFIX}]==])
set(TR_TESTS_FILE [==[${tests_file}]==])
if(EXISTS \"\${TR_EXECUTABLE}\")
  include([==[${add_tests_script}]==])
  include(\"\${TR_TESTS_FILE}\")
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
