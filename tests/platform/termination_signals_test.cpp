#include "platform/termination_signals.h"

#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The watch leaves alone a signal the program was started to ignore; the
// tests start from the defaults, whatever the test run ignores (under nohup,
// say), and put back what it had.
class DefaultEndingSignals {
public:
    DefaultEndingSignals()
    {
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        ::sigaction(SIGTERM, &byDefault, &term_);
        ::sigaction(SIGHUP, &byDefault, &hup_);
    }
    ~DefaultEndingSignals()
    {
        ::sigaction(SIGTERM, &term_, nullptr);
        ::sigaction(SIGHUP, &hup_, nullptr);
    }
    DefaultEndingSignals(const DefaultEndingSignals&) = delete;
    DefaultEndingSignals& operator=(const DefaultEndingSignals&) = delete;

private:
    struct sigaction term_ {};
    struct sigaction hup_ {};
};

// Each signal that arrives is waiting in the pipe, in order, once; none
// ends the process while the watch runs.
TEST(TerminationSignals, ArriveInThePipeInsteadOfEndingTheProgram)
{
    const DefaultEndingSignals defaults;
    const int pipe = platform::WatchTerminationSignals();
    ASSERT_GE(pipe, 0);
    EXPECT_EQ(platform::WatchTerminationSignals(), pipe);
    EXPECT_EQ(platform::NextTerminationSignal(), 0);
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_EQ(::raise(SIGHUP), 0);
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    EXPECT_EQ(platform::NextTerminationSignal(), SIGTERM);
    EXPECT_EQ(platform::NextTerminationSignal(), SIGHUP);
    EXPECT_EQ(platform::NextTerminationSignal(), SIGTERM);
    EXPECT_EQ(platform::NextTerminationSignal(), 0);
    platform::StopWatchingTerminationSignals();
}

// After the watch, and for a signal the program was started to ignore, the
// signals do what they did before; seen in a child process.
TEST(TerminationSignals, DoWhatTheyDidBeforeOutsideTheWatch)
{
    struct Case {
        const char* what;
        int signal;
        bool ignoredBefore;
        bool stopWatching;
        int status;   // 0: the child went on and ended itself
    };
    const Case cases[] = {
        {"SIGTERM after the watch", SIGTERM, false, true, SIGTERM},
        {"SIGHUP after the watch", SIGHUP, false, true, SIGHUP},
        {"SIGHUP ignored from the start", SIGHUP, true, false, 0},
    };
    for (const Case& c : cases) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(c.signal, c.ignoredBefore ? SIG_IGN : SIG_DFL);
            platform::WatchTerminationSignals();
            if (c.stopWatching)
                platform::StopWatchingTerminationSignals();
            ::raise(c.signal);
            ::_exit(platform::NextTerminationSignal() == 0 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (c.status == 0) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.status) << c.what;
        }
    }
}

} // namespace
