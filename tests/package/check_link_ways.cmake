# Builds tests/package/link_ways against the runner (MODE installed: `cmake --install` into a
# fresh prefix; subdirectory: the sources; prefix: a prefix made beforehand, given as PREFIX)
# and runs every executable it makes, through EMULATOR when cross-built (entries separated by
# "|"). MODE built runs the executables that the runner's own build made of it (in BIN_DIR,
# listed in WAYS_FILE). Each must print exactly what a case prints, own main or not, and end
# with status 0.
cmake_policy(VERSION 3.25)
if(MODE STREQUAL "installed" OR MODE STREQUAL "subdirectory")
  file(REMOVE_RECURSE "${WORK_DIR}")
endif()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
  endif()
endfunction()

if(MODE STREQUAL "built")
  set(ways_file "${WAYS_FILE}")
  set(bin_dir "${BIN_DIR}")
else()
  set(args -S "${SOURCE_DIR}/tests/package/link_ways" -B "${WORK_DIR}/link_ways" -G Ninja
           -DCMAKE_BUILD_TYPE=Release)
  # Only flags that were given: empty ones would replace a toolchain's own.
  if(CXX_FLAGS)
    list(APPEND args "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}")
  endif()
  if(LINKER_FLAGS)
    list(APPEND args "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
  endif()
  if(TOOLCHAIN_FILE)
    list(APPEND args "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}")
  else()
    list(APPEND args "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}")
  endif()
  if(FULLY_STATIC)
    list(APPEND args -DLINK_WAYS_FULLY_STATIC=ON)
  endif()
  if(MODE STREQUAL "installed")
    set(PREFIX "${WORK_DIR}/prefix")
    run(${CMAKE_COMMAND} --install "${BINARY_DIR}" --prefix "${PREFIX}")
  endif()
  if(MODE STREQUAL "subdirectory")
    list(APPEND args "-DTEST_RUNNER_SOURCE_DIR=${SOURCE_DIR}" -DLINK_WAYS_GTEST_PACKAGE=OFF)
  else()
    # Named by their folders, which a cross build's search (rooted in the target's system) also
    # takes as they are.
    file(GLOB runner_dir LIST_DIRECTORIES true "${PREFIX}/lib*/cmake/test_runner")
    file(GLOB gtest_dir LIST_DIRECTORIES true "${PREFIX}/lib*/cmake/GTest-test_runner")
    if(NOT runner_dir OR NOT gtest_dir)
      message(FATAL_ERROR "no test_runner or GTest package under ${PREFIX}")
    endif()
    if(TOOLCHAIN_FILE)
      list(APPEND args "-Dtest_runner_DIR=${runner_dir}" "-DGTest_DIR=${gtest_dir}")
    else()
      list(APPEND args "-DCMAKE_PREFIX_PATH=${PREFIX}")
    endif()
  endif()
  run(${CMAKE_COMMAND} ${args})
  run(${CMAKE_COMMAND} --build "${WORK_DIR}/link_ways")
  set(ways_file "${WORK_DIR}/link_ways/ways.txt")
  set(bin_dir "${WORK_DIR}/link_ways")
endif()

string(REPLACE "|" ";" emulator "${EMULATOR}")
file(READ "${ways_file}" ways)
set(capture [==[
---- Capture::EveryWayOfPrinting stdout ----
printf 1
fprintf 2
fputs
fwrite
puts
cout
printf in a thread
]==])
set(failed "")
foreach(way IN LISTS ways)
  string(REPLACE ":" ";" way "${way}")
  list(GET way 0 name)
  list(GET way 1 main)
  list(GET way 2 front)
  set(expected "")
  if(main STREQUAL "OWN_MAIN")
    set(expected "own main\n")
  endif()
  if(front STREQUAL "GMOCK")
    string(APPEND expected "
running 2 tests
test Capture::EveryWayOfPrinting ... ok
test Matchers::FindASubstring ... ok

successes:

${capture}
---- Matchers::FindASubstring stdout ----
matched


successes:
    Capture::EveryWayOfPrinting
    Matchers::FindASubstring

test result: ok. 2 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; finished in <time>

")
  else()
    string(APPEND expected "
running 1 test
test Capture::EveryWayOfPrinting ... ok

successes:

${capture}

successes:
    Capture::EveryWayOfPrinting

test result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; finished in <time>

")
  endif()
  file(GLOB executable "${bin_dir}/${name}" "${bin_dir}/${name}.exe")
  execute_process(COMMAND ${emulator} ${executable} --show-output --test-threads 1
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "finished in [0-9.]+s" "finished in <time>" out "${out}")
  if(NOT status EQUAL 0 OR NOT err STREQUAL "" OR NOT out STREQUAL expected)
    string(APPEND failed "${name}: status ${status}\nstdout:\n${out}\nstderr:\n${err}\n"
           "expected stdout:\n${expected}\n")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "${failed}")
endif()
list(LENGTH ways count)
message(STATUS "${count} ways of linking built and ran")
