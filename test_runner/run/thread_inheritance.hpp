#pragma once

namespace test_runner {

// Makes every thread that a case creates (std::thread, std::jthread, std::async,
// pthread_create, and on Windows CreateThread and _beginthreadex, as far as the link allows)
// share the case's capture target and failures record, as start_thread's threads do: what it
// prints lands in the case's output, and a panic or an exception that ends it fails the case
// and ends only that thread. Threads created outside cases start untouched. Idempotent; called
// by the runner's entry before any case runs.
void install_thread_inheritance();

} // namespace test_runner
