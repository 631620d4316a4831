# Runs one GoogleTest sample on this runner and on the real GoogleTest: both must pass, with
# the same number of cases.
execute_process(COMMAND ${EMULATOR} ${OURS} RESULT_VARIABLE ours_status OUTPUT_VARIABLE ours_out
                ERROR_VARIABLE ours_err)
execute_process(COMMAND ${EMULATOR} ${REAL} RESULT_VARIABLE real_status OUTPUT_VARIABLE real_out
                ERROR_VARIABLE real_err)
if(NOT ours_status EQUAL 0)
  message(FATAL_ERROR "on this runner the sample failed (${ours_status}):\n${ours_out}${ours_err}")
endif()
if(NOT real_status EQUAL 0)
  message(FATAL_ERROR "on GoogleTest the sample failed (${real_status}):\n${real_out}${real_err}")
endif()
if(NOT ours_out MATCHES "test result: ok\\. ([0-9]+) passed; 0 failed; 0 ignored")
  message(FATAL_ERROR "no summary line in:\n${ours_out}")
endif()
set(ours_count ${CMAKE_MATCH_1})
if(NOT real_out MATCHES "\\[  PASSED  \\] ([0-9]+) test")
  message(FATAL_ERROR "no summary line in:\n${real_out}")
endif()
set(real_count ${CMAKE_MATCH_1})
if(NOT ours_count EQUAL real_count)
  message(FATAL_ERROR "${ours_count} cases here, ${real_count} on GoogleTest")
endif()
message(STATUS "${ours_count} cases passed, as on GoogleTest")
