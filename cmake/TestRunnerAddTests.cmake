# Runs at ctest time from the file that test_runner_discover_tests generates: lists the
# suite's cases and writes one add_test per case into TR_TESTS_FILE.

function(_tr_list_cases out_var)
  execute_process(COMMAND ${TR_EMULATOR} "${TR_EXECUTABLE}" --list --format terse ${ARGN}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "listing the cases of ${TR_EXECUTABLE} failed (${status}): ${errors}")
  endif()
  string(REPLACE "\r" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(names "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^(.+): (test|benchmark)$")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out_var} "${names}" PARENT_SCOPE)
endfunction()

_tr_list_cases(all_cases)
_tr_list_cases(ignored_cases --ignored)

set(script "")
foreach(name IN LISTS all_cases)
  set(test_name "${TR_PREFIX}${name}")
  string(APPEND script
    "add_test([==[${test_name}]==] ${TR_EMULATOR} [==[${TR_EXECUTABLE}]==] --exact [==[${name}]==])\n")
  list(FIND ignored_cases "${name}" ignored_index)
  if(NOT ignored_index EQUAL -1)
    string(APPEND script "set_tests_properties([==[${test_name}]==] PROPERTIES DISABLED TRUE)\n")
  endif()
endforeach()
file(WRITE "${TR_TESTS_FILE}" "${script}")
