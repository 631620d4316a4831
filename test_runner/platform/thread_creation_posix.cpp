// Thread creation of the whole process, routed through the runner's inheritance source.
//
// Two ways in, chosen when the suite is linked (docs/threads.md):
// - with a shared C library, this file defines pthread_create itself: the executable's
//   definition comes first in symbol lookup, so the calls from a shared libstdc++ (std::thread,
//   std::async) reach it as well as the suite's own; the system's function is the next one
//   (a sanitizer's interceptor, else the C library's).
// - linked statically (TEST_RUNNER_WRAP_THREAD_CREATION), the linker's --wrap=pthread_create
//   sends every call of the executable, the static libstdc++'s included, to __wrap_pthread_create.

#include "test_runner/platform/platform.hpp"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <pthread.h>
#include <unistd.h>

#ifndef TEST_RUNNER_WRAP_THREAD_CREATION
#include <dlfcn.h>
#endif

namespace test_runner::platform {

namespace {

using StartRoutine = void* (*)(void*);
using CreateFunction = int (*)(pthread_t*, const pthread_attr_t*, StartRoutine, void*);

std::atomic<ThreadInheritanceSource> inheritance_source{nullptr};

// What a new thread that inherits needs: the creator's routine and argument, and the
// inheritance, which lives until the thread ends.
struct InheritingStart {
    StartRoutine start;
    void* argument;
    std::unique_ptr<ThreadInheritance> inheritance;
    void* result = nullptr;
};

void call_start(void* context) {
    auto* start = static_cast<InheritingStart*>(context);
    start->result = start->start(start->argument);
}

void* inheriting_thread_main(void* context) {
    const std::unique_ptr<InheritingStart> start(static_cast<InheritingStart*>(context));
    start->inheritance->run(&call_start, start.get());
    return start->result; // null when the routine ended by an exception
}

int create_thread(CreateFunction create, pthread_t* thread, const pthread_attr_t* attributes,
                  StartRoutine start, void* argument) noexcept {
    const ThreadInheritanceSource source = inheritance_source.load(std::memory_order_acquire);
    if (source == nullptr) {
        return create(thread, attributes, start, argument);
    }
    std::unique_ptr<InheritingStart> record;
    try {
        std::unique_ptr<ThreadInheritance> inheritance = source();
        if (!inheritance) {
            return create(thread, attributes, start, argument);
        }
        record.reset(new InheritingStart{start, argument, std::move(inheritance)});
    } catch (const std::bad_alloc&) {
        return EAGAIN;
    }
    const int code = create(thread, attributes, &inheriting_thread_main, record.get());
    if (code == 0) {
        (void)record.release(); // the new thread owns it now
    }
    return code;
}

} // namespace

void set_thread_inheritance_source(ThreadInheritanceSource source) {
    inheritance_source.store(source, std::memory_order_release);
}

} // namespace test_runner::platform

#ifdef TEST_RUNNER_WRAP_THREAD_CREATION

extern "C" int __real_pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

extern "C" int __wrap_pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                                     void* (*start)(void*), void* argument) {
    return test_runner::platform::create_thread(&__real_pthread_create, thread, attributes, start,
                                                argument);
}

#else

namespace {

test_runner::platform::CreateFunction system_pthread_create() noexcept {
    static const auto found = reinterpret_cast<test_runner::platform::CreateFunction>(
        ::dlsym(RTLD_NEXT, "pthread_create"));
    return found;
}

} // namespace

extern "C" int pthread_create(pthread_t* __restrict thread,
                              const pthread_attr_t* __restrict attributes, void* (*start)(void*),
                              void* __restrict argument) noexcept {
    const test_runner::platform::CreateFunction create = system_pthread_create();
    if (create == nullptr) {
        // Only a fully static link gets here: it needs the wrapped variant instead.
        constexpr char message[] =
            "error: test_runner cannot reach the system's pthread_create; a suite linked with "
            "-static needs the target property TEST_RUNNER_FULLY_STATIC\n";
        (void)::write(STDERR_FILENO, message, sizeof message - 1);
        std::abort();
    }
    return test_runner::platform::create_thread(create, thread, attributes, start, argument);
}

#endif
