#include "platform/termination_signals.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int WatchedSignals[] = {SIGTERM, SIGHUP};
constexpr int WatchedCount = sizeof WatchedSignals / sizeof WatchedSignals[0];

// What each signal did before the handlers were installed.
struct sigaction g_before[WatchedCount];
bool g_watching = false;

// The pipe lives for the whole process: a handler may run at any moment,
// and must find its end still open.
int g_readEnd = -1;
volatile sig_atomic_t g_writeEnd = -1;

// Only async-signal-safe calls: write() and errno.
void OnTerminationSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe holds signals enough already.
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &number, 1);
    errno = saved;
}

} // namespace

int WatchTerminationSignals()
{
    if (g_readEnd < 0) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
            return -1;
        g_readEnd = ends[0];
        g_writeEnd = ends[1];
    }
    if (g_watching)
        return g_readEnd;
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < WatchedCount; ++i) {
        ::sigaction(WatchedSignals[i], nullptr, &g_before[i]);
        // A signal the program was started to ignore (nohup) stays ignored.
        if (g_before[i].sa_handler != SIG_IGN)
            ::sigaction(WatchedSignals[i], &action, nullptr);
    }
    g_watching = true;
    return g_readEnd;
}

void StopWatchingTerminationSignals()
{
    if (!g_watching)
        return;
    for (int i = 0; i < WatchedCount; ++i)
        ::sigaction(WatchedSignals[i], &g_before[i], nullptr);
    g_watching = false;
}

int NextTerminationSignal()
{
    unsigned char number = 0;
    for (;;) {
        const ssize_t got = g_readEnd < 0 ? 0 : ::read(g_readEnd, &number, 1);
        if (got < 0 && errno == EINTR)
            continue;
        return got == 1 ? number : 0;
    }
}

} // namespace platform
