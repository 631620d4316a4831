# Fails when a Windows executable registers thread-local destructors. With mingw-w64's emulated
# TLS such a destructor runs after the thread's storage has been freed, which corrupts the heap
# now and then when a worker thread ends; the runner's thread-locals must stay trivially
# destructible.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${NM} --defined-only ${EXECUTABLE}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed with status ${status}")
endif()
if(symbols MATCHES "[ \t]__cxa_thread_atexit\n")
  message(FATAL_ERROR "the executable registers thread-local destructors (__cxa_thread_atexit)")
endif()
