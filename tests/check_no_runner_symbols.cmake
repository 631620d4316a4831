# The product's own tests link the product library alone: not one symbol of the runner.
#   cmake -DNM=<nm> -DEXECUTABLE=<file> -P check_no_runner_symbols.cmake
execute_process(COMMAND ${NM} -C ${EXECUTABLE} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${EXECUTABLE}")
endif()
string(REGEX MATCHALL "[^\n]*test_runner::[^\n]*" runner_symbols "${symbols}")
if(runner_symbols)
  list(JOIN runner_symbols "\n" shown)
  message(FATAL_ERROR "${EXECUTABLE} carries the runner:\n${shown}")
endif()
