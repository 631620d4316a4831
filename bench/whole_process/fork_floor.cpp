// The floor of a run with crash recovery, as a program of its own: what recovery cannot do
// without. The process forks once, the child ends at once, and the parent waits for it; nothing
// else. It calls the system directly, on purpose: it is the yardstick for the runner's
// start-up, not part of it.
//
//     whole_fork_floor

#include <sys/wait.h>
#include <unistd.h>

int main() {
    const pid_t child = ::fork();
    if (child < 0) {
        return 1;
    }
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
