// Thread creation of the whole process, routed through the runner's inheritance source.
//
// The linker's --wrap options (docs/threads.md) send the executable's calls of pthread_create
// (winpthreads: std::thread, std::async and the suite's own calls) and of CreateThread and
// _beginthreadex, which reach the system through their import slots, to the definitions here.
// Only what is linked into the executable is wrapped: a libstdc++ or winpthreads DLL is not.

#include "test_runner/platform/platform.hpp"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <new>
#include <pthread.h>

#include <process.h>
#include <windows.h>

namespace test_runner::platform {

namespace {

std::atomic<ThreadInheritanceSource> inheritance_source{nullptr};

// Set while winpthreads creates the thread of a wrapped pthread_create: its own call of
// _beginthreadex must not pass the inheritance on a second time.
thread_local bool creating_posix_thread = false;

// What a new thread that inherits needs: the creator's routine and argument, and the
// inheritance, which lives until the thread ends.
template <class Routine, class Result> struct InheritingStart {
    Routine start;
    void* argument;
    std::unique_ptr<ThreadInheritance> inheritance;
    Result result{};

    static void call(void* context) {
        auto* self = static_cast<InheritingStart*>(context);
        self->result = self->start(self->argument);
    }

    // On the new thread; a routine that ends by an exception leaves the result 0.
    static Result run_owned(void* context) {
        const std::unique_ptr<InheritingStart> self(static_cast<InheritingStart*>(context));
        self->inheritance->run(&call, self.get());
        return self->result;
    }
};

using PosixStart = InheritingStart<void* (*)(void*), void*>;
using WindowsStart = InheritingStart<LPTHREAD_START_ROUTINE, DWORD>;
using CrtStart = InheritingStart<unsigned(__stdcall*)(void*), unsigned>;

void* posix_thread_main(void* context) { return PosixStart::run_owned(context); }
DWORD WINAPI windows_thread_main(LPVOID context) { return WindowsStart::run_owned(context); }
unsigned __stdcall crt_thread_main(void* context) { return CrtStart::run_owned(context); }

// The record of a thread that inherits from the calling thread; null when it inherits nothing
// or when memory ran out (then out_of_memory is set).
template <class Start>
std::unique_ptr<Start> inheriting_record(decltype(Start::start) start, void* argument,
                                         bool& out_of_memory) noexcept {
    const ThreadInheritanceSource source = inheritance_source.load(std::memory_order_acquire);
    if (source == nullptr || creating_posix_thread) {
        return nullptr;
    }
    try {
        if (std::unique_ptr<ThreadInheritance> inheritance = source()) {
            return std::unique_ptr<Start>(new Start{start, argument, std::move(inheritance)});
        }
    } catch (const std::bad_alloc&) {
        out_of_memory = true;
    }
    return nullptr;
}

} // namespace

void set_thread_inheritance_source(ThreadInheritanceSource source) {
    inheritance_source.store(source, std::memory_order_release);
}

} // namespace test_runner::platform

using CreateThreadFunction = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE,
                                             LPVOID, DWORD, LPDWORD);
using BeginThreadFunction = std::uintptr_t(__cdecl*)(void*, unsigned, unsigned(__stdcall*)(void*),
                                                     void*, unsigned, unsigned*);

extern "C" {
int __real_pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
// The import slots: with --wrap=__imp_X, the executable's calls of X read __wrap___imp_X.
extern CreateThreadFunction __real___imp_CreateThread;
extern BeginThreadFunction __real___imp__beginthreadex;
extern CreateThreadFunction __wrap___imp_CreateThread;
extern BeginThreadFunction __wrap___imp__beginthreadex;
}

extern "C" int __wrap_pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                                     void* (*start)(void*), void* argument) {
    using namespace test_runner::platform;
    bool out_of_memory = false;
    std::unique_ptr<PosixStart> record =
        inheriting_record<PosixStart>(start, argument, out_of_memory);
    if (out_of_memory) {
        return EAGAIN;
    }
    if (!record) {
        return __real_pthread_create(thread, attributes, start, argument);
    }
    creating_posix_thread = true;
    const int code = __real_pthread_create(thread, attributes, &posix_thread_main, record.get());
    creating_posix_thread = false;
    if (code == 0) {
        (void)record.release(); // the new thread owns it now
    }
    return code;
}

namespace {

HANDLE WINAPI inheriting_create_thread(LPSECURITY_ATTRIBUTES security, SIZE_T stack_size,
                                       LPTHREAD_START_ROUTINE start, LPVOID argument, DWORD flags,
                                       LPDWORD id) {
    using namespace test_runner::platform;
    bool out_of_memory = false;
    std::unique_ptr<WindowsStart> record =
        inheriting_record<WindowsStart>(start, argument, out_of_memory);
    if (out_of_memory) {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (!record) {
        return __real___imp_CreateThread(security, stack_size, start, argument, flags, id);
    }
    HANDLE thread = __real___imp_CreateThread(security, stack_size, &windows_thread_main,
                                              record.get(), flags, id);
    if (thread != nullptr) {
        (void)record.release();
    }
    return thread;
}

std::uintptr_t __cdecl inheriting_begin_thread(void* security, unsigned stack_size,
                                               unsigned(__stdcall* start)(void*), void* argument,
                                               unsigned flags, unsigned* id) {
    using namespace test_runner::platform;
    bool out_of_memory = false;
    std::unique_ptr<CrtStart> record = inheriting_record<CrtStart>(start, argument, out_of_memory);
    if (out_of_memory) {
        errno = EAGAIN;
        return 0;
    }
    if (!record) {
        return __real___imp__beginthreadex(security, stack_size, start, argument, flags, id);
    }
    const std::uintptr_t thread = __real___imp__beginthreadex(
        security, stack_size, &crt_thread_main, record.get(), flags, id);
    if (thread != 0) {
        (void)record.release();
    }
    return thread;
}

} // namespace

CreateThreadFunction __wrap___imp_CreateThread = &inheriting_create_thread;
BeginThreadFunction __wrap___imp__beginthreadex = &inheriting_begin_thread;
