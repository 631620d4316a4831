// The floor of this design for a run of N cases on W workers, as a program of its own: what
// the runner's rules cost with nothing of the runner in it. The main thread launches a new
// thread per case on a 2 MiB stack that the program owns (W stacks, each reused once its
// thread is joined), never more than W alive at once; each case thread names itself after its
// case (as the run's rules ask) and sends its result on an unbounded channel (a mutex, a
// condition variable and a queue); the main thread waits with a blocking receive, joins the case's
// thread, writes the case's result line in one write, and only then launches the next case. No
// pool, no polling. It calls the system directly, on purpose: it is the yardstick for the runner,
// not part of it.
//
//     whole_worker_floor   [CASES] [WORKERS]   (10000 empty cases)
//     whole_mandated_floor [CASES] [WORKERS]   (1000 cases of about a millisecond of work)
//
// WORKERS defaults to the number of processors the process may run on. With
// WHOLE_FLOOR_RAISE_PRIORITY=1 the main thread asks for nice -20 and each case thread resets itself
// to 0, as the runner does when it may.

#include "bench/whole_process/cpu_work.hpp"

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t stack_size = 2 * 1024 * 1024;

#ifdef WHOLE_FLOOR_CPU_CASES
constexpr long default_cases = 1000;
#else
constexpr long default_cases = 10000;
#endif

struct Channel {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<long> results;

    void send(long id) {
        {
            std::lock_guard lock(mutex);
            results.push_back(id);
        }
        ready.notify_one();
    }

    long receive() {
        std::unique_lock lock(mutex);
        ready.wait(lock, [&] { return !results.empty(); });
        const long id = results.front();
        results.pop_front();
        return id;
    }
};

struct Case {
    long id = 0;
    Channel* channel = nullptr;
    bool reset_priority = false;
    std::uint64_t sink = 0;
};

void* run_case(void* argument) {
    auto* c = static_cast<Case*>(argument);
    // Case threads are named after their case.
    char name[16];
    std::snprintf(name, sizeof name, "case_%05ld", c->id);
    ::pthread_setname_np(::pthread_self(), name);
    if (c->reset_priority) {
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 0);
    }
#ifdef WHOLE_FLOOR_CPU_CASES
    c->sink = whole_process::about_a_millisecond_of_work(static_cast<std::uint64_t>(c->id));
#endif
    c->channel->send(c->id);
    return nullptr;
}

void write_all(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n <= 0) {
            std::exit(1);
        }
        done += static_cast<std::size_t>(n);
    }
}

struct Slot {
    void* stack = nullptr;
    pthread_t thread{};
    Case c;
};

} // namespace

int main(int argc, char** argv) {
    const long cases = argc > 1 ? std::strtol(argv[1], nullptr, 10) : default_cases;
    // The processors this process may run on, as the runner counts them (so that a run pinned
    // with taskset gets as many workers on both sides).
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const long processors = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0
                                ? CPU_COUNT(&allowed)
                                : static_cast<long>(std::thread::hardware_concurrency());
    const long workers = argc > 2 ? std::strtol(argv[2], nullptr, 10) : processors;
    const char* raise = std::getenv("WHOLE_FLOOR_RAISE_PRIORITY");
    const bool raised =
        raise != nullptr && std::strcmp(raise, "1") == 0 && workers > 1 &&
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), -20) == 0;

    Channel channel;
    std::vector<Slot> slots(static_cast<std::size_t>(workers));
    std::vector<long> free_slots;
    for (long s = workers - 1; s >= 0; --s) {
        free_slots.push_back(s);
    }
    std::vector<long> slot_of(static_cast<std::size_t>(cases));
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);

    write_all("\nrunning " + std::to_string(cases) + " tests\n");
    long next = 0;
    long pending = 0;
    std::uint64_t sink = 1;
    while (pending > 0 || next < cases) {
        while (pending < workers && next < cases) {
            const long s = free_slots.back();
            free_slots.pop_back();
            Slot& slot = slots[static_cast<std::size_t>(s)];
            if (slot.stack == nullptr) {
                slot.stack = ::mmap(nullptr, stack_size, PROT_READ | PROT_WRITE,
                                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
                if (slot.stack == MAP_FAILED) {
                    return 1;
                }
            }
            slot.c = Case{next, &channel, raised, 0};
            slot_of[static_cast<std::size_t>(next)] = s;
            ::pthread_attr_setstack(&attributes, slot.stack, stack_size);
            if (::pthread_create(&slot.thread, &attributes, &run_case, &slot.c) != 0) {
                return 1;
            }
            ++next;
            ++pending;
        }
        const long id = channel.receive();
        const long s = slot_of[static_cast<std::size_t>(id)];
        Slot& slot = slots[static_cast<std::size_t>(s)];
        if (::pthread_join(slot.thread, nullptr) != 0) {
            return 1;
        }
        sink ^= slot.c.sink;
        free_slots.push_back(s);
        --pending;
        char line[64];
        const int length = std::snprintf(line, sizeof line, "test case_%05ld ... ok\n", id);
        write_all(std::string(line, static_cast<std::size_t>(length)));
    }
    write_all("\ntest result: ok. " + std::to_string(cases) + " passed\n\n");
    return sink == 0 ? 1 : 0;
}
