# Runs at ctest time from the file that test_runner_discover_tests generates: lists the
# suite's cases and writes one add_test per case into TR_TESTS_FILE.

# CTest reads its files with the oldest policies.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

# A text as a CMake bracket argument, which keeps spaces, quotes and semicolons.
function(_tr_bracket out_var text)
  set(${out_var} "[==[${text}]==]" PARENT_SCOPE)
endfunction()

# The names of the cases that the suite lists with the given options.
function(_tr_list_cases out_var)
  execute_process(COMMAND ${TR_EMULATOR} "${TR_EXECUTABLE}" --list --format terse ${ARGN}
                  WORKING_DIRECTORY "${TR_WORKING_DIRECTORY}"
                  TIMEOUT ${TR_DISCOVERY_TIMEOUT}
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
# Leaving out the cases that expect a panic takes the development channel, for this listing
# only: the tests themselves run in ctest's own environment.
if(DEFINED ENV{TEST_RUNNER_DEV_CHANNEL})
  set(saved_channel "$ENV{TEST_RUNNER_DEV_CHANNEL}")
endif()
set(ENV{TEST_RUNNER_DEV_CHANNEL} 1)
_tr_list_cases(cases_without_panic -Z unstable-options --exclude-should-panic)
if(DEFINED saved_channel)
  set(ENV{TEST_RUNNER_DEV_CHANNEL} "${saved_channel}")
else()
  unset(ENV{TEST_RUNNER_DEV_CHANNEL})
endif()

# Ignored cases run when the extra arguments ask for them.
set(disable_ignored TRUE)
if("--ignored" IN_LIST TR_EXTRA_ARGS OR "--include-ignored" IN_LIST TR_EXTRA_ARGS)
  set(disable_ignored FALSE)
endif()

set(common_arguments "")
foreach(argument IN LISTS TR_EXTRA_ARGS)
  _tr_bracket(quoted "${argument}")
  string(APPEND common_arguments " ${quoted}")
endforeach()
_tr_bracket(executable "${TR_EXECUTABLE}")
_tr_bracket(directory "${TR_WORKING_DIRECTORY}")

# The properties in pairs; the labels of the options are kept apart, so that a case's own
# labels add to them.
set(properties "")
set(option_labels "")
list(LENGTH TR_PROPERTIES property_items)
if(property_items GREATER 0)
  math(EXPR last "${property_items} - 1")
  foreach(index RANGE 0 ${last} 2)
    math(EXPR value_index "${index} + 1")
    list(GET TR_PROPERTIES ${index} name)
    list(GET TR_PROPERTIES ${value_index} value)
    if(name STREQUAL "LABELS")
      list(APPEND option_labels ${value})
    else()
      _tr_bracket(quoted "${value}")
      string(APPEND properties " ${name} ${quoted}")
    endif()
  endforeach()
endif()

_tr_bracket(skip_pattern [[ \.\.\. ignored|\[  SKIPPED \]|"event": *"ignored"]])
set(script "")
set(test_names "")
foreach(name IN LISTS all_cases)
  set(test_name "${TR_PREFIX}${name}${TR_SUFFIX}")
  list(APPEND test_names "${test_name}")
  _tr_bracket(quoted_test "${test_name}")
  _tr_bracket(quoted_case "${name}")
  string(APPEND script "add_test(${quoted_test} ${TR_EMULATOR} ${executable}${common_arguments} "
                       "--exact ${quoted_case})\n")
  set(labels ${option_labels})
  # A case that ends ignored when it runs (a skip from inside it, GTEST_SKIP among them) is
  # CTest's Skipped: the runner's line for it, or GoogleTest's that the front end writes too.
  set(case_properties " WORKING_DIRECTORY ${directory} SKIP_REGULAR_EXPRESSION ${skip_pattern}${properties}")
  if(name IN_LIST ignored_cases)
    list(APPEND labels ignored)
    if(disable_ignored)
      string(APPEND case_properties " DISABLED TRUE")
    endif()
  endif()
  if(NOT name IN_LIST cases_without_panic)
    list(APPEND labels should_panic)
  endif()
  if(labels)
    _tr_bracket(quoted "${labels}")
    string(APPEND case_properties " LABELS ${quoted}")
  endif()
  string(APPEND script "set_tests_properties(${quoted_test} PROPERTIES${case_properties})\n")
endforeach()
_tr_bracket(quoted "${test_names}")
string(APPEND script "set(${TR_TEST_LIST} ${quoted})\n")
file(WRITE "${TR_TESTS_FILE}" "${script}")
cmake_policy(POP)
