# Checks that CTest discovered one test per row of fixture_tables' fifty-row table: `ctest -N`
# in BUILD_DIR lists exactly fifty tests named fixture_tables/squares::NN.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${CTEST} --test-dir ${BUILD_DIR} -N -R "^fixture_tables/squares::"
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N failed with status ${status}:\n${listing}")
endif()
string(REGEX MATCHALL "fixture_tables/squares::[0-9][0-9]\n" rows "${listing}")
list(LENGTH rows count)
if(NOT count EQUAL 50 OR NOT listing MATCHES "Total Tests: 50\n")
  message(FATAL_ERROR "expected the fifty rows as fifty tests, found ${count}:\n${listing}")
endif()
