# Compiles SOURCE with COMPILER (syntax only) and checks that it fails and that its first
# error line contains the text of the source's "// first error: " line. The source's
# "// std: " line, when present, replaces -std=c++23.
cmake_minimum_required(VERSION 3.25)
file(STRINGS "${SOURCE}" expected_lines REGEX "^// first error: ")
list(GET expected_lines 0 expected)
string(REPLACE "// first error: " "" expected "${expected}")
set(std -std=c++23)
file(STRINGS "${SOURCE}" std_lines REGEX "^// std: ")
if(std_lines)
  list(GET std_lines 0 std)
  string(REPLACE "// std: " "" std "${std}")
endif()
execute_process(COMMAND ${COMPILER} ${std} -fsyntax-only -fdiagnostics-color=never
                        -I${INCLUDE_DIR} -x c++ ${SOURCE}
                RESULT_VARIABLE status ERROR_VARIABLE diagnostics OUTPUT_QUIET)
if(status EQUAL 0)
  message(FATAL_ERROR "${SOURCE} compiled; it should not")
endif()
string(REGEX MATCH "error: [^\n]*" first "${diagnostics}")
string(FIND "${first}" "${expected}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "first error is\n  ${first}\nexpected it to contain\n  ${expected}")
endif()
