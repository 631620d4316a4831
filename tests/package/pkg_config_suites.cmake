# check_pkg_config_suites(DIR): the suites of make_project (or meson_project) built in DIR print
# exactly what their cases print, and end with status 0.
function(check_pkg_config_suites dir)
  set(native [==[

running 2 tests
test prints_from_a_thread ... ok
test talks_to_a_real_server ... ignored, needs a network

successes:

---- prints_from_a_thread stdout ----
printf
printf in a thread


successes:
    prints_from_a_thread

test result: ok. 1 passed; 0 failed; 1 ignored; 0 measured; 0 filtered out; finished in <time>

]==])
  set(gtest [==[

running 1 test
test Words::Join ... ok

successes:

---- Words::Join stdout ----
printf


successes:
    Words::Join

test result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; finished in <time>

]==])
  foreach(suite native gtest gmock)
    set(expected "${${suite}}")
    if(suite STREQUAL "gmock")
      set(expected "${gtest}")
    endif()
    execute_process(COMMAND "${dir}/${suite}_suite" --show-output --test-threads 1
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(REGEX REPLACE "finished in [0-9.]+s" "finished in <time>" out "${out}")
    if(NOT status EQUAL 0 OR NOT err STREQUAL "" OR NOT out STREQUAL expected)
      message(FATAL_ERROR "${suite}_suite: status ${status}\nstdout:\n${out}\nstderr:\n${err}\n"
              "expected stdout:\n${expected}")
    endif()
  endforeach()
endfunction()
