# Preprocesses SOURCE (which includes gmock/gmock.h) with the front end's include directories
# and the compiler's own after them, and fails unless the header found is the runner's. The
# header may stop the compiler with #error: only the file it found counts.
set(flags)
foreach(dir IN LISTS INCLUDES)
  list(APPEND flags -I${dir})
endforeach()
execute_process(COMMAND ${CXX} -std=c++14 -E -H ${flags} ${SOURCE}
                OUTPUT_QUIET ERROR_VARIABLE listing RESULT_VARIABLE status)
string(REGEX MATCH "(^|\n)\\. [^\n]*gmock/gmock\\.h" found "${listing}")
string(REGEX REPLACE "^\n?\\. " "" found "${found}")
if(found STREQUAL "")
  message(FATAL_ERROR "gmock/gmock.h was not found at all:\n${listing}")
endif()
string(FIND "${found}" "${EXPECTED_ROOT}" at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "gmock/gmock.h came from ${found}, not from the runner")
endif()
message(STATUS "gmock/gmock.h: ${found}")
