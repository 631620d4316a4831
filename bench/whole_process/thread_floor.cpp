// The floor of a case's cost in this design, as a program of its own: for each of N cases,
// create one thread on a 2 MiB stack that this program owns and reuses after the join, let it
// return at once, join it, and make the pretty report's three writes of a result line. It
// calls the system directly, on purpose: it is the yardstick for the runner, not part of it.
//
//     whole_thread_floor [CASES]     (default 10000)

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t stack_size = 2 * 1024 * 1024;

void* empty_case(void*) { return nullptr; }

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

} // namespace

int main(int argc, char** argv) {
    const long cases = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10000;
    void* stack = ::mmap(nullptr, stack_size, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) {
        return 1;
    }
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    ::pthread_attr_setstack(&attributes, stack, stack_size);
    write_all("\nrunning " + std::to_string(cases) + " tests\n");
    char name[32];
    for (long i = 0; i < cases; ++i) {
        pthread_t thread;
        if (::pthread_create(&thread, &attributes, &empty_case, nullptr) != 0 ||
            ::pthread_join(thread, nullptr) != 0) {
            return 1;
        }
        std::snprintf(name, sizeof name, "%05ld", i);
        write_all(std::string("test trivial_") + name + " ... ");
        write_all("ok");
        write_all("\n");
    }
    write_all("\ntest result: ok. " + std::to_string(cases) + " passed\n\n");
    return 0;
}
