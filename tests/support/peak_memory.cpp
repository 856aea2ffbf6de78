// Runs the program its arguments name (a full path, then that program's
// arguments) as a child of its own, and when the child has ended writes
// "peak kilobytes: N" on its standard error: the most memory the child held
// resident at once. Its exit code is the child's.
//
// A child spawned straight from a large test process is charged, by the
// kernel's count, the memory of that process as it stood when the child
// began; a child of this small program is charged only its own.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 127;
    const pid_t pid = ::fork();
    if (pid < 0)
        return 127;
    if (pid == 0) {
        ::execv(argv[1], argv + 1);
        ::_exit(127);
    }
    int status = 0;
    rusage usage {};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    std::fprintf(stderr, "peak kilobytes: %ld\n", usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 127;
}
