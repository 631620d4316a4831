# Builds examples/minimal_suite against the runner (MODE installed or subdirectory), then
# checks that ctest lists every case and runs each one on its own. Against the installed
# runner, tests/package/consumer (no C++ standard of its own) checks the options of the CTest
# function. MODE without_gtest configures the project with GoogleTest hidden and its tests off
# and builds the runner and the credential suite.
file(REMOVE_RECURSE "${WORK_DIR}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

if(MODE STREQUAL "without_gtest")
  run(${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${WORK_DIR}/project" -G Ninja
      -DCMAKE_CXX_COMPILER=${CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
      "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
      -DTEST_RUNNER_BUILD_TESTS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
      -DTEST_RUNNER_STATIC_RUNTIME=${STATIC_RUNTIME})
  run(${CMAKE_COMMAND} --build "${WORK_DIR}/project" --target credential_config_tests)
  run("${WORK_DIR}/project/bin/credential_config_tests")
  return()
endif()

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

if(NOT MODE STREQUAL "installed")
  return()
endif()

set(consumer "${WORK_DIR}/consumer")
run(${CMAKE_COMMAND} -S "${SOURCE_DIR}/tests/package/consumer" -B "${consumer}" -G Ninja
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}" "-DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix")
run(${CMAKE_COMMAND} --build "${consumer}")

# A property of a test in ctest's JSON listing as text (lists joined by ;, as ctest sorts
# them), or "-" when unset.
function(test_property out_var tests_json index property)
  string(JSON count LENGTH "${tests_json}" ${index} properties)
  set(found "-")
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(p RANGE ${last})
      string(JSON name GET "${tests_json}" ${index} properties ${p} name)
      if(name STREQUAL property)
        string(JSON type TYPE "${tests_json}" ${index} properties ${p} value)
        if(type STREQUAL "ARRAY")
          string(JSON length LENGTH "${tests_json}" ${index} properties ${p} value)
          math(EXPR last_item "${length} - 1")
          set(found "")
          foreach(item RANGE ${last_item})
            string(JSON value GET "${tests_json}" ${index} properties ${p} value ${item})
            list(APPEND found "${value}")
          endforeach()
        else()
          string(JSON found GET "${tests_json}" ${index} properties ${p} value)
        endif()
      endif()
    endforeach()
  endif()
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

run(${CMAKE_CTEST_COMMAND} --test-dir "${consumer}" --show-only=json-v1)
string(JSON tests GET "${last_output}" tests)
string(JSON test_count LENGTH "${tests}")
set(described "")
math(EXPR last_test "${test_count} - 1")
foreach(index RANGE ${last_test})
  string(JSON name GET "${tests}" ${index} name)
  string(JSON command_length LENGTH "${tests}" ${index} command)
  set(command "")
  math(EXPR last_word "${command_length} - 1")
  foreach(word RANGE 1 ${last_word})
    string(JSON value GET "${tests}" ${index} command ${word})
    string(APPEND command " ${value}")
  endforeach()
  set(line "${name}:${command}")
  foreach(property LABELS DISABLED TIMEOUT COST PASS_REGULAR_EXPRESSION WORKING_DIRECTORY)
    test_property(value "${tests}" ${index} ${property})
    string(REPLACE "${consumer}" "<build>" value "${value}")
    string(REPLACE "${SOURCE_DIR}/" "<src>/" value "${value}")
    string(APPEND line " ${property}=${value}")
  endforeach()
  string(APPEND described "${line}\n")
endforeach()
set(expected_tests [==[
reads_the_greeting: --exact reads_the_greeting LABELS=- DISABLED=- TIMEOUT=- COST=- PASS_REGULAR_EXPRESSION=- WORKING_DIRECTORY=<build>
rejects_a_negative_size: --exact rejects_a_negative_size LABELS=should_panic DISABLED=- TIMEOUT=- COST=- PASS_REGULAR_EXPRESSION=- WORKING_DIRECTORY=<build>
talks_to_a_real_server: --exact talks_to_a_real_server LABELS=ignored DISABLED=ON TIMEOUT=- COST=- PASS_REGULAR_EXPRESSION=- WORKING_DIRECTORY=<build>
shown.reads_the_greeting.in_data: --show-output --exact reads_the_greeting LABELS=shown DISABLED=- TIMEOUT=30.0 COST=7.0 PASS_REGULAR_EXPRESSION=greeting: hello WORKING_DIRECTORY=<src>/tests/package/consumer/data
shown.rejects_a_negative_size.in_data: --show-output --exact rejects_a_negative_size LABELS=should_panic;shown DISABLED=- TIMEOUT=30.0 COST=7.0 PASS_REGULAR_EXPRESSION=greeting: hello WORKING_DIRECTORY=<src>/tests/package/consumer/data
shown.talks_to_a_real_server.in_data: --show-output --exact talks_to_a_real_server LABELS=ignored;shown DISABLED=ON TIMEOUT=30.0 COST=7.0 PASS_REGULAR_EXPRESSION=greeting: hello WORKING_DIRECTORY=<src>/tests/package/consumer/data
]==])
if(NOT described STREQUAL expected_tests)
  message(FATAL_ERROR "the consumer's tests are not as expected:\n${described}\nexpected:\n${expected_tests}")
endif()

# The runs: the shown tests pass only with the extra argument, the working directory and the
# pass expression applied; labels select the cases that expect a panic.
run(${CMAKE_CTEST_COMMAND} --test-dir "${consumer}" --output-on-failure)
if(NOT last_output MATCHES "100% tests passed, 0 tests failed out of 4\n")
  message(FATAL_ERROR "the consumer's tests did not all pass:\n${last_output}")
endif()
run(${CMAKE_CTEST_COMMAND} --test-dir "${consumer}" -L should_panic)
if(NOT last_output MATCHES "100% tests passed, 0 tests failed out of 2\n")
  message(FATAL_ERROR "the should_panic label does not select two tests:\n${last_output}")
endif()
