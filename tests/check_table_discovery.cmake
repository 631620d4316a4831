# Checks that CTest discovered one test per row of fixture_tables' fifty-row table: `ctest -N`
# in BUILD_DIR lists exactly fifty tests named fixture_tables/squares::NN; and that odd labels
# give one test each that runs its own row.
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

# Labels that hold what CMake lists, CTest and terminals act on: each of the fourteen rows of
# fixture_table_labels is one test, and that test runs exactly its one row, which passes.
execute_process(COMMAND ${CTEST} --test-dir ${BUILD_DIR} -V -R "^fixture_table_labels/"
                OUTPUT_VARIABLE run RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the labelled rows failed under ctest (${status}):\n${run}")
endif()
# The summary's semicolons would split the matches as a list: they are counted without them.
string(REPLACE ";" "," run_text "${run}")
string(REGEX MATCHALL "test result: ok\\. 1 passed, 0 failed, 0 ignored, 0 measured, 13 filtered out"
       passed "${run_text}")
list(LENGTH passed count)
if(NOT count EQUAL 14 OR NOT run MATCHES "100% tests passed, 0 tests failed out of 14\n")
  message(FATAL_ERROR "expected fourteen tests that each run one row, found ${count}:\n${run}")
endif()
