// The system asks the program to end: a desktop logout sends SIGTERM, a
// terminal that goes away SIGHUP. A real process of the program's frame,
// holding a modified score, is sent the signal: it keeps the score in the
// automatic-save file for the next start, removes its undo file and ends by
// itself, leaving the score's own file as it was.

#include "app/main_form.h"
#include "files/score_reader.h"
#include "gui/small_score.h"
#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/undo_ring.h"
#include "window/gui/score_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const char* const DataVariable = "SCORVANE_SIGNAL_TEST_DATA";
const char* const ScoreVariable = "SCORVANE_SIGNAL_TEST_SCORE";
const char* const ReadyLine = "frame ready with a modified score";

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int ObjectsOfFirstStave(const fs::path& file)
{
    Score score;
    ReadScoreFile(file.string(), score);
    return score.NStaves >= 1 && score.Staves[1] ? score.Stave(1).nobj : -1;
}

// The program under test, run by the test below in a process of its own:
// the frame opens the score named to it, an edit takes the last object of
// the first stave away, and the frame's event loop runs until the process
// is asked to end.
TEST(EndOnSignal, DISABLED_FrameWithAModifiedScore)
{
    const char* data = std::getenv(DataVariable);
    const char* scoreFile = std::getenv(ScoreVariable);
    ASSERT_TRUE(data && scoreFile);
    setenv("SCORVANE_DATA_DIR", data, 1);
    RecordingMessageBoxes boxes;
    TMainForm frame;
    frame.SetCommandLine({QString::fromUtf8(scoreFile)});
    frame.FormActivate();
    TMDIChild* window = frame.findChild<TMDIChild*>();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->LoadSucceeded(); }, 10000));
    {
        Score& score = window->EditedScore();
        EditTransaction edit(score, window->Session(), UndoScope::Stave(1));
        --score.Stave(1).nobj;
        edit.Changed(1);
    }
    ASSERT_TRUE(window->Modified());
    ASSERT_FALSE(UndoFileName().empty());
    std::printf("%s\n", ReadyLine);
    std::fflush(stdout);
    EXPECT_EQ(QApplication::exec(), 0);
}

// A child process running the test above, its output read as it comes.
class FrameProcess {
public:
    FrameProcess(const fs::path& data, const fs::path& score)
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 2);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        env.push_back(std::string(DataVariable) + "=" + data.string());
        env.push_back(std::string(ScoreVariable) + "=" + score.string());
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string self = fs::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=EndOnSignal.DISABLED_FrameWithAModifiedScore";
        std::string disabled = "--gtest_also_run_disabled_tests";
        char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
        if (::posix_spawn(&pid_, self.c_str(), &actions, nullptr, argv, envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        out_ = ends[0];
    }
    ~FrameProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait(std::chrono::seconds(10));
        }
        if (out_ >= 0)
            ::close(out_);
    }

    pid_t Pid() const { return pid_; }
    const std::string& Output() const { return output_; }

    // Reads until the output holds the text, the process ends its output or
    // the time is up.
    bool ReadUntil(const std::string& text, std::chrono::seconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (output_.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(int(left.count())))
                return false;
        }
        return true;
    }

    // The process's end: its wait status, or -1 when it did not end in time.
    int Wait(std::chrono::seconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                pid_ = -1;
                while (ReadSome(0)) {
                }
                return status;
            }
            ReadSome(50);
        }
        return -1;
    }

private:
    bool ReadSome(int ms)
    {
        pollfd p{out_, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = ::read(out_, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        output_.append(buffer, std::size_t(n));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    std::string output_;
};

TEST(EndOnSignal, TheModifiedScoreIsKeptForRecoveryAndTheUndoFileGoes)
{
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const fs::path folder = fs::path(std::getenv("SCORVANE_DATA_DIR")) / "end-on-signal";
        const fs::path data = folder / "data";
        std::error_code ec;
        fs::remove_all(folder, ec);
        fs::create_directories(data);
        const fs::path scoreFile = folder / "hymn.scv";
        {
            Score score;
            EditSession session;
            small_score::Build(score, session, 2);
            ASSERT_TRUE(small_score::Write(score, session, scoreFile.string()));
        }
        const std::string saved = ReadAll(scoreFile);
        const int objects = ObjectsOfFirstStave(scoreFile);
        ASSERT_GT(objects, 1);

        FrameProcess program(data, scoreFile);
        ASSERT_GT(program.Pid(), 0);
        ASSERT_TRUE(program.ReadUntil(ReadyLine, std::chrono::seconds(60))) << program.Output();
        ASSERT_EQ(::kill(program.Pid(), signal), 0);
        const int status = program.Wait(std::chrono::seconds(60));
        ASSERT_NE(status, -1) << "the program did not end\n" << program.Output();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << (WIFSIGNALED(status) ? std::string("ended by signal ") + strsignal(WTERMSIG(status))
                                    : "exit status " + std::to_string(WEXITSTATUS(status)))
            << "\n" << program.Output();

        const fs::path copy = data / "AutoSave.SCV";
        ASSERT_TRUE(fs::exists(copy));
        EXPECT_EQ(ObjectsOfFirstStave(copy), objects - 1);
        EXPECT_EQ(fs::status(copy).permissions(), fs::perms(0600));
        for (const auto& entry : fs::directory_iterator(data))
            EXPECT_NE(entry.path().filename().string().rfind("SCVundo-", 0), 0u) << entry.path();
        EXPECT_EQ(ReadAll(scoreFile), saved);
        fs::remove_all(folder, ec);
    }
}

} // namespace
