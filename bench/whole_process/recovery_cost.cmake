# What crash recovery costs: a suite of crashing cases, beside the printing suite and the
# credential suite that recovery_cost.py times with recovery on and off.
set(crash_suite_source ${CMAKE_CURRENT_BINARY_DIR}/generated/crash_runner.cpp)
add_custom_command(
  OUTPUT ${crash_suite_source}
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/generate_crash_suite.py
          ${crash_suite_source}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/generate_crash_suite.py
  COMMENT "Generating the crashing-cases benchmark suite"
  VERBATIM)
add_executable(whole_crash_runner ${crash_suite_source})
target_link_libraries(whole_crash_runner PRIVATE test_runner project_options)
project_static_runtime(whole_crash_runner)

add_custom_target(recovery_cost_benchmarks
  DEPENDS whole_crash_runner whole_print_runner credential_config_tests)
add_dependencies(whole_process_benchmarks recovery_cost_benchmarks)
