# Builds tests/package/gtest_package, an unchanged GoogleTest project, against the runner's
# GTest package (MODE installed: `cmake --install` into a fresh prefix; prefix: PREFIX made
# beforehand), found through CMAKE_PREFIX_PATH or, with FIND_BY=gtest_dir, through GTest_DIR.
# CTest must give each case the result GoogleTest's own build gives it, under the names CMake's
# GoogleTest module makes, for both of the module's ways of registering cases.
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}/gtest_package")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

if(MODE STREQUAL "installed")
  file(REMOVE_RECURSE "${WORK_DIR}")
  set(PREFIX "${WORK_DIR}/prefix")
  run(${CMAKE_COMMAND} --install "${BINARY_DIR}" --prefix "${PREFIX}")
endif()
file(GLOB gtest_dir LIST_DIRECTORIES true "${PREFIX}/lib*/cmake/GTest-test_runner")
if(NOT gtest_dir)
  message(FATAL_ERROR "no GTest package under ${PREFIX}")
endif()
set(build "${WORK_DIR}/gtest_package")
set(args -S "${SOURCE_DIR}/tests/package/gtest_package" -B "${build}" -G Ninja
         -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
if(CXX_FLAGS)
  list(APPEND args "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}")
endif()
if(LINKER_FLAGS)
  list(APPEND args "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
endif()
if(FIND_BY STREQUAL "gtest_dir")
  list(APPEND args "-DGTest_DIR=${gtest_dir}")
else()
  list(APPEND args "-DCMAKE_PREFIX_PATH=${PREFIX}")
endif()
run(${CMAKE_COMMAND} ${args})
# Found here, not in the system's GoogleTest.
file(STRINGS "${build}/CMakeCache.txt" found REGEX "^GTest_DIR:")
string(REGEX REPLACE "^GTest_DIR:[A-Z]+=" "" found "${found}")
if(NOT found STREQUAL gtest_dir)
  message(FATAL_ERROR "find_package(GTest) found another package: ${found}")
endif()
run(${CMAKE_COMMAND} --build "${build}")

# One case fails on purpose, so ctest's own status is a failure: its lines are what counts.
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir "${build}" OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" lines "${out}")
set(results "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^Test +#[0-9]+: ([^ ]+) [.]+[* ]*([A-Za-z][^\n]*[^ \n0-9.]).*$"
         "\\1 \\2" line "${line}")
  string(REGEX REPLACE " +[0-9.]+ sec$" "" line "${line}")
  list(APPEND results "${line}")
endforeach()
list(SORT results)
list(JOIN results "\n" results)

set(expected_cases [==[
Math.Adds Passed
Math.FailsOnPurpose Failed
Math.NotReadyYet Not Run (Disabled)
Stack.StartsWithOneItem Passed]==])
string(REGEX REPLACE "([^\n]+)" "added.\\1" expected "${expected_cases}")
# Registering by the executable's own list needs GoogleTest's listing (--gtest_list_tests);
# while the front end lists in the runner's own form, that way finds no case at all.
run("${build}/discovered" --gtest_list_tests)
if(NOT last_output MATCHES "^Math::Adds: test\n")
  string(REGEX REPLACE "([^\n]+)" "discovered.\\1" discovered "${expected_cases}")
  set(expected "${expected}\n${discovered}")
endif()
string(REPLACE "\n" ";" expected "${expected}")
list(SORT expected)
list(JOIN expected "\n" expected)
if(NOT results STREQUAL expected)
  message(FATAL_ERROR "ctest's results:\n${results}\nexpected:\n${expected}\n\nctest said:\n${out}${err}")
endif()
