#pragma once

// Replaces the parts of a run's output that change from run to run (times, thread ids) with
// fixed placeholders, so that whole outputs can be compared byte for byte.

#include <string>
#include <string_view>

namespace e2e {

// "finished in 0.01s" -> "finished in <T>s" (and "interrupted after"); " <0.013s>" -> " <T>";
// "exec_time": 0.0143 -> "exec_time": <T>; time="0.5" -> time="<T>".
std::string normalize_times(std::string_view text);

// "thread 'name' (12345) panicked at " -> "thread 'name' (<TID>) panicked at ".
std::string normalize_thread_ids(std::string_view text);

// "panicked at test_runner/run/x.cpp:12:5:\n" -> "panicked at <RUNNER>:\n": the runner's own
// source positions, which move whenever its code does.
std::string normalize_runner_locations(std::string_view text);

// Times and thread ids.
std::string normalize(std::string_view text);

} // namespace e2e
