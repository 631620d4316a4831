# Builds tests/package/meson_project with Meson from the pkg-config files of the Debian package
# that the test package_debian unpacked (PREFIX), then runs its suites directly and through
# `meson test`. Status 77 where Meson is missing.
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")

find_program(MESON meson)
if(NOT MESON)
  message("skipped: needs meson (Debian: meson)")
  cmake_language(EXIT 77)
endif()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
  endif()
endfunction()

set(ENV{PKG_CONFIG_PATH} "${PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_LIBDIR} "${PREFIX}/lib/pkgconfig")
set(ENV{CXX} "${CXX_COMPILER}")
set(ENV{CXXFLAGS} "${CXX_FLAGS}")
set(ENV{LDFLAGS} "${LINKER_FLAGS}")
run(${MESON} setup "${WORK_DIR}" "${SOURCE_DIR}/tests/package/meson_project")
run(${MESON} compile -C "${WORK_DIR}")
include("${CMAKE_CURRENT_LIST_DIR}/pkg_config_suites.cmake")
check_pkg_config_suites("${WORK_DIR}")
run(${MESON} test -C "${WORK_DIR}")
