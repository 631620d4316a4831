# `cpack -G DEB` in the build directory makes a Debian package of the installed runner: the
# libraries, headers, CMake packages (test_runner and GTest) and pkg-config files. The
# libraries are static, so the package needs only what links them: the C++ library that
# built them.
set(CPACK_PACKAGE_NAME libtest-runner-dev)
set(CPACK_PACKAGE_VENDOR credential_config_tests)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "In-process C++23 test runner with a GoogleTest and gMock interface")
set(CPACK_PACKAGE_CONTACT "credential_config_tests maintainers <maintainers@invalid>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  string(REGEX MATCH "^[0-9]+" gcc_major ${CMAKE_CXX_COMPILER_VERSION})
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6-dev, libstdc++-${gcc_major}-dev")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
include(CPack)
