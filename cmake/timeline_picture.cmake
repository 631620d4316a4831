# Draws the README's picture of a run: the timeline fixture's two hundred cases on sixteen
# workers, written to OUT_DIR/timeline.svg (and, with CHROMIUM, rendered to timeline.png).
# With COMMITTED, also checks that the committed picture is what the current runner draws:
# the same document apart from the times and positions, which change from run to run.
cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY "${OUT_DIR}")
set(svg "${OUT_DIR}/timeline.svg")
set(ENV{TEST_RUNNER_DEV_CHANNEL} 1)
set(ENV{TEST_RUNNER_TIME_UNIT} "10,20")
set(ENV{TEST_RUNNER_TIMELINE} "${svg}")
execute_process(COMMAND "${SUITE}" -Z unstable-options --ensure-time --test-threads 16 -q
                OUTPUT_QUIET RESULT_VARIABLE status)
# The fixture fails some cases on purpose.
if(NOT status EQUAL 101 OR NOT EXISTS "${svg}")
  message(FATAL_ERROR "the timeline fixture ended with status ${status} and no picture")
endif()

if(CHROMIUM)
  set(flags --headless --disable-gpu --no-first-run --disable-background-networking
            --disable-component-update --disable-sync "--user-data-dir=${OUT_DIR}/chromium-profile")
  # The browser's sandbox refuses to run as root.
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(uid STREQUAL "0")
    list(APPEND flags --no-sandbox)
  endif()
  execute_process(COMMAND "${CHROMIUM}" ${flags} "--screenshot=${OUT_DIR}/timeline.png"
                          --window-size=1200,480 "file://${svg}"
                  OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "chromium could not render ${svg}")
  endif()
endif()

if(COMMITTED)
  # What stays when the times go: the document's structure, names, outcomes and colours.
  function(skeleton path out_var)
    file(READ "${path}" text)
    string(FIND "${text}" "<line " axis)
    string(SUBSTRING "${text}" 0 ${axis} text)
    string(REGEX REPLACE "<text x=\"[^\"]*\" y=\"[^\"]*\" fill=\"[^\"]*\">[^<]*</text>" "" text
                         "${text}")
    # Which workers have quick lanes depends on where the quick cases happened to run.
    string(REGEX REPLACE "<text class=\"quick-count\"[^<]*<title>[^<]*</title></text>\n" ""
                         text "${text}")
    string(REGEX REPLACE "[0-9]+(\\.[0-9]+)?(µs|ms|s\\))?" "N" text "${text}")
    set(${out_var} "${text}" PARENT_SCOPE)
  endfunction()
  skeleton("${svg}" drawn)
  skeleton("${COMMITTED}" committed)
  if(NOT drawn STREQUAL committed)
    message(FATAL_ERROR "docs/timeline.svg is not what the runner draws now; "
                        "run scripts/update_timeline_picture.sh and commit the result")
  endif()
endif()
