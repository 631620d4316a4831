# Builds tests/gtest_module/project twice, on the real GoogleTest and on the installed runner,
# runs ctest on both and compares the result CTest gives each test, line by line; on the
# runner, test_runner_discover_tests gives the same results under the runner's names, and
# every discovered test wrote its own XML file.
file(REMOVE_RECURSE "${WORK_DIR}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
  endif()
endfunction()

# "NAME: Result" for every test ctest ran or left out, sorted by name.
function(ctest_results build out_var)
  execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir "${build}" -j4
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REPLACE "\n" ";" lines "${out}")
  set(results "")
  foreach(line IN LISTS lines)
    if(line MATCHES "Test +#[0-9]+: ([^ ]+) [.]+[*]* *(Passed|Failed|Skipped|Not Run \\(Disabled\\))")
      list(APPEND results "${CMAKE_MATCH_1}: ${CMAKE_MATCH_2}")
    endif()
  endforeach()
  list(SORT results)
  list(JOIN results "\n" text)
  set(${out_var} "${text}\n" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install "${BINARY_DIR}" --prefix "${WORK_DIR}/prefix")
foreach(side real ours)
  set(options "")
  if(side STREQUAL "real")
    set(options -DON_REAL_GOOGLETEST=ON)
  endif()
  run(${CMAKE_COMMAND} -S "${SOURCE_DIR}/tests/gtest_module/project" -B "${WORK_DIR}/${side}"
      -G Ninja -DCMAKE_CXX_COMPILER=${CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
      "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}" "-DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix"
      ${options})
  run(${CMAKE_COMMAND} --build "${WORK_DIR}/${side}")
  ctest_results("${WORK_DIR}/${side}" ${side}_results)
endforeach()

# What the real GoogleTest gives is written out: if it changed, the comparison would prove
# nothing. (gtest_add_tests reads the sources and sets no skip pattern: a skip passes there.)
set(expected [[added.*/Words.AreShort/*: Failed
added.Counter.SkipsInItsBody: Passed
added.Counter.StartsAtOne: Passed
added.Later.Whole: Not Run (Disabled)
added.Plain.Fails: Failed
added.Plain.Passes: Passed
added.Plain.Skips: Passed
added.Plain.Waits: Not Run (Disabled)
added.Sized/*.FitsInFour: Failed
discovered.Counter.SkipsInItsBody: Skipped
discovered.Counter.StartsAtOne: Passed
discovered.Later.Whole: Not Run (Disabled)
discovered.Plain.Fails: Failed
discovered.Plain.Passes: Passed
discovered.Plain.Skips: Skipped
discovered.Plain.Waits: Not Run (Disabled)
discovered.Sized.FitsInFour<char>: Passed
discovered.Sized.FitsInFour<long>: Failed
discovered.Some/Words.AreShort/"coffee": Failed
discovered.Some/Words.AreShort/"tea": Passed
]])
if(NOT real_results STREQUAL expected)
  message(FATAL_ERROR "on the real GoogleTest:\n${real_results}\nexpected:\n${expected}")
endif()
string(REGEX REPLACE "runner[.][^\n]*\n" "" ours_gtest_module "${ours_results}")
if(NOT ours_gtest_module STREQUAL real_results)
  message(FATAL_ERROR "on this runner:\n${ours_gtest_module}\non the real GoogleTest:\n"
                      "${real_results}")
endif()

set(expected_runner [[runner.Counter::SkipsInItsBody: Skipped
runner.Counter::StartsAtOne: Passed
runner.DISABLED_Later::Whole: Not Run (Disabled)
runner.Plain::DISABLED_Waits: Not Run (Disabled)
runner.Plain::Fails: Failed
runner.Plain::Passes: Passed
runner.Plain::Skips: Skipped
runner.Sized::0::FitsInFour: Passed
runner.Sized::1::FitsInFour: Failed
runner.Some::Words::AreShort::0: Passed
runner.Some::Words::AreShort::1: Failed
]])
string(REGEX MATCHALL "runner[.][^\n]*\n" ours_runner "${ours_results}")
string(JOIN "" ours_runner ${ours_runner})
if(NOT ours_runner STREQUAL expected_runner)
  message(FATAL_ERROR "test_runner_discover_tests gave:\n${ours_runner}\nexpected:\n"
                      "${expected_runner}")
endif()

# Each discovered test that ran wrote the file its --gtest_output named.
foreach(test Counter.SkipsInItsBody Counter.StartsAtOne Plain.Fails Plain.Passes Plain.Skips
             Sized/0.FitsInFour Sized/1.FitsInFour Some/Words.AreShort/0 Some/Words.AreShort/1)
  set(file "${WORK_DIR}/ours/xml/discovered.${test}.xml")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "no report file ${file}")
  endif()
  file(READ "${file}" report)
  if(NOT report MATCHES "<testcase ")
    message(FATAL_ERROR "${file} holds no case:\n${report}")
  endif()
endforeach()
message(STATUS "CTest gives every test the same result on both")
