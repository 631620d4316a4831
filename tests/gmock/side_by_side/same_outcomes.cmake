# Runs a suite built on this runner and the same suite built on GoogleTest and gMock: the same
# cases must pass and the same cases fail.
execute_process(COMMAND ${EMULATOR} ${OURS} --test-threads 1 RESULT_VARIABLE ours_status
                OUTPUT_VARIABLE ours_out ERROR_VARIABLE ours_err)
execute_process(COMMAND ${EMULATOR} ${REAL} RESULT_VARIABLE real_status OUTPUT_VARIABLE real_out
                ERROR_VARIABLE real_err)

function(outcomes_of_ours text result)
  string(REGEX MATCHALL "test [A-Za-z0-9_:]+ \\.\\.\\. (ok|FAILED)" lines "${text}")
  set(outcomes)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^test ([A-Za-z0-9_]+)::([A-Za-z0-9_:]+) \\.\\.\\. (ok|FAILED)$"
                         "\\1.\\2 \\3" outcome "${line}")
    string(REPLACE " ok" " passed" outcome "${outcome}")
    string(REPLACE " FAILED" " failed" outcome "${outcome}")
    list(APPEND outcomes "${outcome}")
  endforeach()
  list(SORT outcomes)
  set(${result} "${outcomes}" PARENT_SCOPE)
endfunction()

function(outcomes_of_gtest text result)
  string(REGEX MATCHALL "\\[ +(OK|FAILED) +\\] [A-Za-z0-9_./]+ \\([0-9]+ ms\\)" lines "${text}")
  set(outcomes)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^\\[ +(OK|FAILED) +\\] ([A-Za-z0-9_./]+) .*$" "\\2 \\1" outcome "${line}")
    string(REPLACE " OK" " passed" outcome "${outcome}")
    string(REPLACE " FAILED" " failed" outcome "${outcome}")
    list(APPEND outcomes "${outcome}")
  endforeach()
  list(SORT outcomes)
  set(${result} "${outcomes}" PARENT_SCOPE)
endfunction()

outcomes_of_ours("${ours_out}" ours)
outcomes_of_gtest("${real_out}" real)
if(NOT ours STREQUAL real OR "${ours}" STREQUAL "")
  message(FATAL_ERROR "outcomes differ\nhere:   ${ours}\ngMock:  ${real}\n\n${ours_out}${ours_err}")
endif()
if((ours_status EQUAL 0) AND NOT (real_status EQUAL 0) OR (real_status EQUAL 0) AND NOT (ours_status EQUAL 0))
  message(FATAL_ERROR "status ${ours_status} here, ${real_status} on gMock")
endif()
list(LENGTH ours count)
message(STATUS "${count} cases with the same outcomes as on gMock")
