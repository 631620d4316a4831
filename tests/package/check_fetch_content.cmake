# Builds tests/package/fetch_content, which takes the runner in with FetchContent from a local
# path, and runs its tests with ctest: each case passes or is disabled as it says.
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

set(args -S "${SOURCE_DIR}/tests/package/fetch_content" -B "${WORK_DIR}" -G Ninja
         -DCMAKE_CXX_COMPILER=${CXX_COMPILER} "-DTEST_RUNNER_SOURCE_DIR=${SOURCE_DIR}")
if(CXX_FLAGS)
  list(APPEND args "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}")
endif()
if(LINKER_FLAGS)
  list(APPEND args "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
endif()
run(${CMAKE_COMMAND} ${args})
run(${CMAKE_COMMAND} --build "${WORK_DIR}")
run(${CMAKE_CTEST_COMMAND} --test-dir "${WORK_DIR}")
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" lines "${last_output}")
set(results "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^Test +#[0-9]+: ([^ ]+) [.]+[* ]*([A-Za-z][^\n]*[^ \n0-9.]).*$"
         "\\1 \\2" line "${line}")
  string(REGEX REPLACE " +[0-9.]+ sec$" "" line "${line}")
  list(APPEND results "${line}")
endforeach()
list(SORT results)
list(JOIN results "\n" results)
set(expected [==[
Math::Adds Passed
joins_texts Passed
talks_to_a_real_server Not Run (Disabled)]==])
if(NOT results STREQUAL expected)
  message(FATAL_ERROR "ctest's results:\n${results}\nexpected:\n${expected}\n\n${last_output}")
endif()
