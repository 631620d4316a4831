# What an installation gives besides the runner's own CMake package: GoogleTest's package names
# on the front end, and pkg-config files for projects that do not use CMake.

# The GoogleTest release whose interface the front end provides.
set(TEST_RUNNER_GTEST_VERSION 1.12.1)
# A folder of its own (found as GTest*), so that it never overwrites nor is overwritten by
# GoogleTest's own package in the same prefix.
set(gtest_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/GTest-test_runner)
set(GTEST_FRONT_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/test_runner/gtest/include)
set(GMOCK_FRONT_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/test_runner/gmock/include)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/GTestConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/GTestConfig.cmake INSTALL_DESTINATION ${gtest_package_dir}
  PATH_VARS GTEST_FRONT_INCLUDE_DIR GMOCK_FRONT_INCLUDE_DIR CMAKE_INSTALL_INCLUDEDIR)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/GTestConfigVersion.cmake
  VERSION ${TEST_RUNNER_GTEST_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/GTestConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/GTestConfigVersion.cmake
        DESTINATION ${gtest_package_dir})

# pkg-config: the dynamically linked form of a Linux suite (the runner reaches the suite's
# printf and thread creation by interposition; the exported names let shared libraries that a
# case calls reach them too). The files find their prefix from their own place, so an
# installation can be moved.
if(NOT WIN32)
  set(pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  file(RELATIVE_PATH PC_PREFIX_FROM_PCFILEDIR /root/${pc_dir} /root)
  string(REGEX REPLACE "/$" "" PC_PREFIX_FROM_PCFILEDIR "${PC_PREFIX_FROM_PCFILEDIR}")
  # In link order: each library before the ones it needs.
  set(pc_libs checks run terminal report options values thread_creation platform records)
  list(TRANSFORM pc_libs PREPEND -ltest_runner_)
  list(APPEND pc_libs -ltext_unicode -pthread ${CMAKE_DL_LIBS})
  list(TRANSFORM pc_libs REPLACE "^dl$" "-ldl")
  set(pc_exported ${stdio_calls})
  list(TRANSFORM pc_exported PREPEND "-Wl,--export-dynamic-symbol=")
  list(JOIN pc_libs " " PC_RUNNER_LIBS)
  list(JOIN pc_exported " " pc_exported)
  string(APPEND PC_RUNNER_LIBS " ${pc_exported}")
  foreach(pc test_runner test_runner_gtest_main test_runner_gmock_main)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/pkgconfig/${pc}.pc.in
                   ${CMAKE_CURRENT_BINARY_DIR}/pkgconfig/${pc}.pc @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/pkgconfig/${pc}.pc DESTINATION ${pc_dir})
  endforeach()
endif()
