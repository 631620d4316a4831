# Builds examples/minimal_suite against the runner (MODE installed or subdirectory), then
# checks that ctest lists every case and runs each one on its own.
file(REMOVE_RECURSE "${WORK_DIR}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

set(example_args -S "${SOURCE_DIR}/examples/minimal_suite" -B "${WORK_DIR}/example" -G Ninja
                 -DCMAKE_CXX_COMPILER=${CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
                 "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
if(MODE STREQUAL "installed")
  run(${CMAKE_COMMAND} --install "${BINARY_DIR}" --prefix "${WORK_DIR}/prefix")
  list(APPEND example_args "-DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix")
else()
  list(APPEND example_args "-DTEST_RUNNER_SOURCE_DIR=${SOURCE_DIR}")
endif()
run(${CMAKE_COMMAND} ${example_args})
run(${CMAKE_COMMAND} --build "${WORK_DIR}/example")

run(${CMAKE_CTEST_COMMAND} --test-dir "${WORK_DIR}/example" -N)
foreach(name adds_small_numbers joins_texts rejects_a_negative_size talks_to_a_real_server)
  if(NOT last_output MATCHES "Test +#[0-9]+: ${name}( \\(Disabled\\))?\n")
    message(FATAL_ERROR "ctest does not list ${name}:\n${last_output}")
  endif()
endforeach()

run(${CMAKE_CTEST_COMMAND} --test-dir "${WORK_DIR}/example" --output-on-failure)
if(NOT last_output MATCHES "talks_to_a_real_server [.]+[*]+Not Run \\(Disabled\\)")
  message(FATAL_ERROR "the ignored case is not disabled:\n${last_output}")
endif()
run(${CMAKE_CTEST_COMMAND} --test-dir "${WORK_DIR}/example" -R joins)
if(NOT last_output MATCHES "100% tests passed, 0 tests failed out of 1\n")
  message(FATAL_ERROR "ctest -R did not run exactly one case:\n${last_output}")
endif()

# A GoogleTest suite on test_runner::gtest_main, discovered by ctest under this runner's names.
string(REPLACE "examples/minimal_suite" "examples/gtest_suite" gtest_args "${example_args}")
string(REPLACE "${WORK_DIR}/example" "${WORK_DIR}/gtest_example" gtest_args "${gtest_args}")
run(${CMAKE_COMMAND} ${gtest_args})
run(${CMAKE_COMMAND} --build "${WORK_DIR}/gtest_example")
run(${CMAKE_CTEST_COMMAND} --test-dir "${WORK_DIR}/gtest_example" --output-on-failure)
foreach(name Math::Adds Stack::StartsWithOneItem Words::Lengths::AreShort::0
             Words::Lengths::AreShort::1)
  if(NOT last_output MATCHES "Test +#[0-9]+: ${name} [.]+ +Passed")
    message(FATAL_ERROR "ctest did not pass ${name}:\n${last_output}")
  endif()
endforeach()
if(NOT last_output MATCHES "Stack::DISABLED_NotReadyYet [.]+[*]+Not Run \\(Disabled\\)")
  message(FATAL_ERROR "the DISABLED_ case is not disabled:\n${last_output}")
endif()
