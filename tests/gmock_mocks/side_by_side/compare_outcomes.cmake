# Runs one suite built on this runner and on the real GoogleTest and gMock: the same cases must
# pass and the same fail (names compared as GoogleTest's Suite.Name).
execute_process(COMMAND ${EMULATOR} ${OURS} --test-threads 1 OUTPUT_VARIABLE ours_out
                ERROR_VARIABLE ours_err RESULT_VARIABLE ours_status)
execute_process(COMMAND ${EMULATOR} ${REAL} OUTPUT_VARIABLE real_out ERROR_VARIABLE real_err
                RESULT_VARIABLE real_status)

string(REGEX MATCHALL "test [A-Za-z0-9_:]+ \\.\\.\\. (ok|FAILED)" ours_lines "${ours_out}")
set(ours)
foreach(line IN LISTS ours_lines)
  string(REGEX REPLACE "test ([A-Za-z0-9_]+)::([A-Za-z0-9_]+) \\.\\.\\. (ok|FAILED)" "\\1.\\2 \\3"
         entry "${line}")
  list(APPEND ours "${entry}")
endforeach()
string(REGEX MATCHALL "\\[ +(OK|FAILED) +\\] [A-Za-z0-9_]+\\.[A-Za-z0-9_]+ \\(" real_lines
       "${real_out}")
set(real)
foreach(line IN LISTS real_lines)
  string(REGEX REPLACE "\\[ +(OK|FAILED) +\\] ([A-Za-z0-9_.]+) \\(" "\\2 \\1" entry "${line}")
  string(REPLACE " OK" " ok" entry "${entry}")
  list(APPEND real "${entry}")
endforeach()
list(SORT ours)
list(SORT real)
list(LENGTH real real_count)
if(real_count EQUAL 0)
  message(FATAL_ERROR "no case outcomes from GoogleTest:\n${real_out}${real_err}")
endif()
if(NOT ours STREQUAL real)
  message(FATAL_ERROR "outcomes differ\nhere:       ${ours}\nGoogleTest: ${real}\n"
                      "--- here:\n${ours_out}${ours_err}\n--- GoogleTest:\n${real_out}${real_err}")
endif()
if(ours_status EQUAL 0 OR real_status EQUAL 0)
  message(FATAL_ERROR "the failing cases did not fail both runs (${ours_status}, ${real_status})")
endif()
message(STATUS "${real_count} cases with the same outcomes: ${ours}")
