# Makes the Debian package of the build (cpack -G DEB), checks what it declares and holds, and
# unpacks it into WORK_DIR/root (dpkg-deb -x: nothing is installed on the machine). From that
# alone: an outside project finds it with find_package(test_runner), an unchanged GoogleTest
# project with find_package(GTest), every way of linking the front end links, and a Makefile
# project builds its suites from the pkg-config files. Status 77 where dpkg-deb is missing.
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")

find_program(DPKG_DEB dpkg-deb)
find_program(PKG_CONFIG pkg-config)
find_program(MAKE make)
if(NOT DPKG_DEB OR NOT PKG_CONFIG OR NOT MAKE)
  message("skipped: needs dpkg-deb, pkg-config and make")
  cmake_language(EXIT 77)
endif()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

run(${CPACK_COMMAND} -G DEB --config "${BINARY_DIR}/CPackConfig.cmake" -B "${WORK_DIR}/deb")
file(GLOB deb "${WORK_DIR}/deb/*.deb")
list(LENGTH deb count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} packages: ${deb}")
endif()

run(${DPKG_DEB} --field "${deb}" Package Version Section Depends)
string(REGEX MATCH "Depends: [^\n]*" depends "${last_output}")
string(REGEX REPLACE "\nDepends: [^\n]*" "" fields "${last_output}")
set(expected_fields "Package: libtest-runner-dev\nVersion: ${VERSION}\nSection: libdevel\n")
if(NOT fields STREQUAL expected_fields OR NOT depends MATCHES "^Depends: libc6-dev, libstdc[+][+]-[0-9]+-dev$")
  message(FATAL_ERROR "the package declares:\n${last_output}\nexpected:\n${expected_fields}Depends: libc6-dev, libstdc++-N-dev")
endif()
# Where the machine's apt can tell, the package's dependencies resolve (a simulation only).
find_program(APT_GET apt-get)
if(APT_GET)
  run(${APT_GET} install --simulate --no-install-recommends "${deb}")
  if(NOT last_output MATCHES "\nInst libtest-runner-dev ")
    message(FATAL_ERROR "apt-get would not install the package:\n${last_output}")
  endif()
endif()

run(${DPKG_DEB} --contents "${deb}")
string(REGEX MATCHALL "[.]/usr/[^\n]*[^/\n]\n" files "${last_output}")
string(REGEX REPLACE "\n;?" ";" files "${files}")
list(FILTER files EXCLUDE REGEX "^[.]/usr/include/test_runner/")
list(FILTER files EXCLUDE REGEX "^[.]/usr/lib/libtest_runner_[a-z_]+[.]a;?$")
list(REMOVE_ITEM files "")
list(SORT files)
list(JOIN files "\n" files)
set(expected_files [==[
./usr/lib/cmake/GTest-test_runner/GTestConfig.cmake
./usr/lib/cmake/GTest-test_runner/GTestConfigVersion.cmake
./usr/lib/cmake/test_runner/TestRunnerAddTests.cmake
./usr/lib/cmake/test_runner/TestRunnerDiscoverTests.cmake
./usr/lib/cmake/test_runner/test_runner-config-version.cmake
./usr/lib/cmake/test_runner/test_runner-config.cmake
./usr/lib/cmake/test_runner/test_runner_targets-release.cmake
./usr/lib/cmake/test_runner/test_runner_targets.cmake
./usr/lib/libtext_unicode.a
./usr/lib/pkgconfig/test_runner.pc
./usr/lib/pkgconfig/test_runner_gmock_main.pc
./usr/lib/pkgconfig/test_runner_gtest_main.pc]==])
string(TOLOWER "${BUILD_TYPE}" build_type)
string(REPLACE "-release" "-${build_type}" expected_files "${expected_files}")
if(NOT files STREQUAL expected_files)
  message(FATAL_ERROR "the package holds (besides headers and runner libraries):\n${files}\nexpected:\n${expected_files}")
endif()
foreach(file include/test_runner/test_runner.hpp include/test_runner/gtest/include/gtest/gtest.h
             include/test_runner/gmock/include/gmock/gmock.h lib/libtest_runner_gtest_main.a
             lib/libtest_runner_gmock_main.a lib/libtest_runner_run.a)
  if(NOT last_output MATCHES "[.]/usr/${file}\n")
    message(FATAL_ERROR "the package has no ${file}")
  endif()
endforeach()

set(root "${WORK_DIR}/root")
run(${DPKG_DEB} -x "${deb}" "${root}")
set(prefix "${root}/usr")
set(compiler_args -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
if(CXX_FLAGS)
  list(APPEND compiler_args "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}")
endif()
if(LINKER_FLAGS)
  list(APPEND compiler_args "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
endif()

# find_package(test_runner): the example project, its cases as CTest tests.
run(${CMAKE_COMMAND} -S "${SOURCE_DIR}/examples/minimal_suite" -B "${WORK_DIR}/minimal_suite"
    -G Ninja ${compiler_args} "-DCMAKE_PREFIX_PATH=${prefix}")
run(${CMAKE_COMMAND} --build "${WORK_DIR}/minimal_suite")
run(${CMAKE_CTEST_COMMAND} --test-dir "${WORK_DIR}/minimal_suite")
if(NOT last_output MATCHES "\n100% tests passed, 0 tests failed out of 3\n")
  message(FATAL_ERROR "the example suite on the package:\n${last_output}")
endif()

# find_package(GTest), found through GTest_DIR; and every way of linking the front end.
set(script_args -DSOURCE_DIR=${SOURCE_DIR} -DWORK_DIR=${WORK_DIR} -DMODE=prefix
                -DPREFIX=${prefix} -DCXX_COMPILER=${CXX_COMPILER} "-DCXX_FLAGS=${CXX_FLAGS}"
                "-DLINKER_FLAGS=${LINKER_FLAGS}")
run(${CMAKE_COMMAND} ${script_args} -DFIND_BY=gtest_dir
    -P "${CMAKE_CURRENT_LIST_DIR}/check_gtest_package.cmake")
run(${CMAKE_COMMAND} ${script_args} -DFULLY_STATIC=${FULLY_STATIC}
    -P "${CMAKE_CURRENT_LIST_DIR}/check_link_ways.cmake")

# pkg-config, from the unpacked files alone (they find their prefix from their own place).
set(ENV{PKG_CONFIG_PATH} "${prefix}/lib/pkgconfig")
set(ENV{PKG_CONFIG_LIBDIR} "${prefix}/lib/pkgconfig")
foreach(pc test_runner test_runner_gtest_main test_runner_gmock_main)
  run(${PKG_CONFIG} --cflags --libs ${pc})
  if(NOT last_output MATCHES "-I${prefix}/lib/pkgconfig/[.][.]/[.][.]/include"
     OR NOT last_output MATCHES "-L${prefix}/lib/pkgconfig/[.][.]/[.][.]/lib")
    message(FATAL_ERROR "pkg-config ${pc} does not point into the package:\n${last_output}")
  endif()
endforeach()
file(MAKE_DIRECTORY "${WORK_DIR}/make_project")
set(ENV{CXX} "${CXX_COMPILER}")
set(ENV{CXXFLAGS} "${CXX_FLAGS} ${LINKER_FLAGS}")
run(${MAKE} -C "${SOURCE_DIR}/tests/package/make_project" "OUT=${WORK_DIR}/make_project")
include("${CMAKE_CURRENT_LIST_DIR}/pkg_config_suites.cmake")
check_pkg_config_suites("${WORK_DIR}/make_project")
