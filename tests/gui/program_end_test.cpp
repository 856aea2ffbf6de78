// How the program ends, seen from outside as the desktop and the user end
// it: a real process of the program's frame, holding a score that it has
// changed (and perhaps saved and saved automatically), is sent a signal.
// Asked to end (a desktop logout sends SIGTERM, a terminal that goes away
// SIGHUP) it keeps the modified score in the automatic-save file for the
// next start, removes its undo file and ends by itself, leaving the
// score's own file as it was; so it does when its display goes away first
// (Qt then ends the program with exit(1) from its event loop). Killed
// (SIGKILL) after a save, it leaves no automatic copy older than the saved
// file for the next start to offer.

#include "app/main_form.h"
#include "files/save_test_doubles.h"
#include "files/score_reader.h"
#include "gui/box_answerer.h"
#include "gui/shown_main_form.h"
#include "gui/small_score.h"
#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/settings.h"
#include "model/frame_settings.h"
#include "model/undo_ring.h"
#include "support/child_process.h"
#include "window/file_commands.h"
#include "window/gui/file_commands.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const DataVariable = "SCORVANE_END_TEST_DATA";
const char* const ScoreVariable = "SCORVANE_END_TEST_SCORE";
const char* const StepsVariable = "SCORVANE_END_TEST_STEPS";
const char* const ReadyLine = "frame ready with a modified score";
const char* const MagnifierLine = "magnifier open";

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int ObjectsOfFirstStave(const fs::path& file)
{
    Score score;
    ReadScoreFile(file.string(), score, FrameSettings{});
    return score.NStaves >= 1 && score.Staves[1] ? score.Stave(1).nobj : -1;
}

// The program under test, run by the tests below in a process of its own:
// the frame opens the score named to it and goes through the steps named
// to it ("edit" takes the last object of the first stave away, "autosave"
// is a tick of the backup timer, "save" the File menu's Save, "zoom" the
// Options menu's Zoom, once the event loop runs, with a magnifier that
// stays open for two minutes; "lose display" ends the process from the
// event loop as Qt does when the connection to the X server breaks); then
// its event loop runs until the process ends.
TEST(ProgramUnderTest, DISABLED_FrameTakingSteps)
{
    const char* data = std::getenv(DataVariable);
    const char* scoreFile = std::getenv(ScoreVariable);
    const char* steps = std::getenv(StepsVariable);
    ASSERT_TRUE(data && scoreFile && steps);
    setenv("SCORVANE_DATA_DIR", data, 1);
    RecordingMessageBoxes boxes;
    TMainForm frame;
    frame.SetCommandLine({scoreFile});
    frame.FormActivate();
    frame.Settings().AutoBackupOn = true;
    TMDIChild* window = frame.findChild<TMDIChild*>();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->LoadSucceeded(); }, 60000));
    for (const QString& step : QString::fromUtf8(steps).split(',')) {
        if (step == "edit") {
            Score& score = window->EditedScore();
            EditTransaction edit(score, window->Session(), UndoScope::Stave(1));
            --score.Stave(1).nobj;
            edit.Changed(1);
        } else if (step == "autosave") {
            BackupTimerOf(window)->timerbackupTimer();
        } else if (step == "save") {
            ASSERT_TRUE(window->Commands().Run("FileSaveItem"));
        } else if (step == "zoom") {
            const fs::path bin = fs::path(data) / "bin";
            fs::create_directories(bin);
            std::ofstream(bin / "kmag") << "#!/bin/sh\necho $$ > '" << (bin / "kmag.pid").string() << "'\necho "
                                        << MagnifierLine << "\nexec /bin/sleep 120\n";
            fs::permissions(bin / "kmag", fs::perms::owner_all);
            setenv("PATH", bin.c_str(), 1);
            QTimer::singleShot(0, &frame, [&frame] { frame.miZoomClick(); });
        } else if (step == "lose display") {
            QTimer::singleShot(0, &frame, [] { std::exit(1); });
        }
    }
    ASSERT_TRUE(window->Modified());
    ASSERT_FALSE(UndoFileName().empty());
    std::printf("%s\n", ReadyLine);
    std::fflush(stdout);
    EXPECT_EQ(QApplication::exec(), 0);
}

// A score file of the small score, in a folder of its own beside a data
// folder for the program, both removed afterwards.
class ProgramEnd : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::path(std::getenv("SCORVANE_DATA_DIR")) / "program-end";
        std::error_code ec;
        fs::remove_all(folder_, ec);
        fs::create_directories(data_ = folder_ / "data");
        scoreFile_ = folder_ / "hymn.scv";
        Score score;
        EditSession session;
        small_score::Build(score, session, 2);
        ASSERT_TRUE(small_score::Write(score, session, scoreFile_.string()));
        objects_ = ObjectsOfFirstStave(scoreFile_);
        ASSERT_GT(objects_, 2);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // The program on the score file, started and through the steps (the
    // line awaited written); null when it did not get that far.
    std::unique_ptr<ChildProcess> Start(const fs::path& scoreFile, const std::string& steps,
                                        const std::string& awaited = ReadyLine)
    {
        auto program = std::make_unique<ChildProcess>(
            OwnTest("ProgramUnderTest.DISABLED_FrameTakingSteps"),
            std::vector<std::string>{std::string(DataVariable) + "=" + data_.string(),
                                     std::string(ScoreVariable) + "=" + scoreFile.string(),
                                     std::string(StepsVariable) + "=" + steps});
        EXPECT_GT(program->Pid(), 0);
        if (!program->ReadUntil(ReadyLine, std::chrono::seconds(60))
            || !program->ReadUntil(awaited, std::chrono::seconds(60))) {
            ADD_FAILURE() << "the program did not get ready\n" << program->Output();
            return nullptr;
        }
        return program;
    }

    // The program, once it has taken the steps (and written the line
    // awaited), is sent the signal (none when 0); its wait status.
    int Run(const std::string& steps, int signal, const std::string& awaited = ReadyLine)
    {
        std::unique_ptr<ChildProcess> program = Start(scoreFile_, steps, awaited);
        if (!program)
            return -1;
        if (signal != 0) {
            EXPECT_EQ(::kill(program->Pid(), signal), 0);
        }
        const int status = program->Wait(std::chrono::seconds(60));
        output_ = program->Output();
        return status;
    }

    // The automatic copies in the data folder.
    std::vector<fs::path> AutoSaveCopies() const
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(data_))
            if (entry.path().string().ends_with(".AutoSave.SCV"))
                found.push_back(entry.path());
        return found;
    }

    std::vector<std::string> UndoFiles() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(data_))
            if (entry.path().filename().string().rfind("SCVundo-", 0) == 0)
                found.push_back(entry.path().filename().string());
        return found;
    }

    fs::path folder_;
    fs::path data_;
    fs::path scoreFile_;
    int objects_ = 0;
    std::string output_;
};

TEST_F(ProgramEnd, AskedToEndOrLosingItsDisplayItKeepsTheModifiedScoreForRecoveryAndRemovesTheUndoFile)
{
    const struct {
        const char* steps;
        int signal;
        int exitStatus;
    } cases[] = {
        {"edit", SIGTERM, 0},
        {"edit", SIGHUP, 0},
        {"edit,lose display", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal ? strsignal(c.signal) : c.steps);
        for (const fs::path& left : AutoSaveCopies())
            fs::remove(left);
        const std::string saved = ReadAll(scoreFile_);
        const int status = Run(c.steps, c.signal);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitStatus) << EndOf(status) << "\n" << output_;
        ASSERT_EQ(AutoSaveCopies().size(), 1u);
        const fs::path copy = AutoSaveCopies().front();
        EXPECT_EQ(ObjectsOfFirstStave(copy), objects_ - 1);
        EXPECT_EQ(fs::status(copy).permissions(), fs::perms(0600));
        EXPECT_EQ(UndoFiles(), std::vector<std::string>{});
        EXPECT_EQ(ReadAll(scoreFile_), saved);
    }
}

// Asked to end while it waits for the screen magnifier (Zoom), it ends
// without waiting for the magnifier to close.
TEST_F(ProgramEnd, AskedToEndWhileTheMagnifierRunsItEndsAtOnce)
{
    const int status = Run("edit,zoom", SIGTERM, MagnifierLine);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << EndOf(status) << "\n" << output_;
    ASSERT_EQ(AutoSaveCopies().size(), 1u);
    EXPECT_EQ(ObjectsOfFirstStave(AutoSaveCopies().front()), objects_ - 1);
    EXPECT_EQ(UndoFiles(), std::vector<std::string>{});
    pid_t magnifier = 0;
    std::ifstream(data_ / "bin" / "kmag.pid") >> magnifier;
    if (magnifier > 0)
        ::kill(magnifier, SIGKILL);
}

// An automatic save, then a save, then an edit, then the program is killed:
// the next start must not offer the automatic copy, older than the file.
TEST_F(ProgramEnd, KilledAfterASaveItLeavesNoOlderCopyToRecover)
{
    const int status = Run("edit,autosave,save,edit", SIGKILL);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << EndOf(status) << "\n" << output_;
    EXPECT_EQ(ObjectsOfFirstStave(scoreFile_), objects_ - 1);
    EXPECT_EQ(AutoSaveCopies(), std::vector<fs::path>{});
}

// Two copies of the program, each with a score of its own, on one data
// folder: each keeps its own automatic copy, a save in one removes only its
// own, a start of a third offers nothing while they run, and once both are
// killed the next start offers each copy by its score's name. The copy
// recovered opens under its score's name, modified, and Save writes it
// back there.
class TwoCopies : public ProgramEnd {
protected:
    void SetUp() override
    {
        ProgramEnd::SetUp();
        dataSaved_ = std::getenv("SCORVANE_DATA_DIR");
        // Past the beginner's first runs: the tutorial is not suggested.
        OpenSettings(SettingsKey, 0);
        WriteSettingString("User", "Level", "2");
        CloseSettings();
        for (const char* name : {"a.scv", "b.scv"}) {
            Score score;
            EditSession session;
            small_score::Build(score, session, 2);
            ASSERT_TRUE(small_score::Write(score, session, (folder_ / name).string()));
        }
        a_ = folder_ / "a.scv";
        b_ = folder_ / "b.scv";
    }
    void TearDown() override
    {
        setenv("SCORVANE_DATA_DIR", dataSaved_.c_str(), 1);
        ProgramEnd::TearDown();
    }

    static void Kill(std::unique_ptr<ChildProcess>& program)
    {
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(::kill(program->Pid(), SIGKILL), 0);
        const int status = program->Wait(std::chrono::seconds(60));
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << EndOf(status);
    }

    // A start of the program here, on the same data folder (with the score
    // file given on its command line, when one is), whose questions act
    // answers; the questions asked. The frame stays for the test to look at.
    std::vector<std::string> StartHere(std::function<void(QMessageBox*)> act, const fs::path& scoreFile = {})
    {
        setenv("SCORVANE_DATA_DIR", data_.c_str(), 1);
        BoxAnswerer answerer(std::move(act));
        frame_.reset(NewShownMainForm(scoreFile.empty() ? std::vector<std::string>{}
                                                        : std::vector<std::string>{scoreFile.string()}));
        SetFileNameChooser(&chooser_);
        return answerer.texts();
    }

    // The frame's score window, once its score is loaded.
    TMDIChild* LoadedWindow()
    {
        TMDIChild* window = frame_->findChild<TMDIChild*>();
        if (!window || !QTest::qWaitFor([window] { return window->Loaded(); }, 60000) || !window->LoadSucceeded())
            return nullptr;
        return window;
    }

    // Ctrl+S, as the user saves.
    void PressSave()
    {
        QTest::keyClick(frame_->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }

    // Says whether the question names the score file.
    static bool Names(const std::string& question, const fs::path& score)
    {
        return question.find(score.string()) != std::string::npos;
    }

    std::string dataSaved_;
    RecordingMessageBoxes boxes_;
    fs::path a_;
    fs::path b_;
    std::unique_ptr<TMainForm> frame_;
    scorefile_test::ScriptedChooser chooser_;
};

TEST_F(TwoCopies, EachKeepsItsOwnCopyAndTheNextStartOffersThemOnceTheirProgramsAreGone)
{
    std::unique_ptr<ChildProcess> b = Start(b_, "edit,autosave");
    std::unique_ptr<ChildProcess> a = Start(a_, "edit,autosave");
    ASSERT_TRUE(a && b);

    // While both run, a third start offers nothing: their work is live.
    EXPECT_EQ(StartHere(ClickBoxButton(QMessageBox::No)), std::vector<std::string>{});
    EXPECT_FALSE(frame_->HasScoreWindow());
    frame_.reset();

    Kill(a);
    Kill(b);
    const std::vector<std::string> offered = StartHere([this](QMessageBox* box) {
        box->button(Names(box->text().toStdString(), b_) ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    // Newest first: a's copy was made last.
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_TRUE(Names(offered[0], a_)) << offered[0];
    EXPECT_TRUE(Names(offered[1], b_)) << offered[1];

    TMDIChild* window = frame_->findChild<TMDIChild*>();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->Loaded(); }, 60000));
    ASSERT_TRUE(window->LoadSucceeded());
    EXPECT_EQ(window->EditedScore().ScoreFileName, b_.string());
    EXPECT_EQ(window->windowTitle().toStdString(), b_.string() + " (modified)");
    EXPECT_TRUE(window->Modified());
    EXPECT_EQ(window->EditedScore().Stave(1).nobj, objects_ - 1);

    // Save writes the recovered score back to its own file, asking nothing.
    QTest::keyClick(frame_->windowHandle(), Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(chooser_.requests.empty());
    EXPECT_FALSE(window->Modified());
    EXPECT_EQ(ObjectsOfFirstStave(b_), objects_ - 1);
    EXPECT_EQ(ObjectsOfFirstStave(a_), objects_);
    frame_.reset();

    // The recovered copy is gone with the save; a's, refused, was removed.
    EXPECT_EQ(StartHere(ClickBoxButton(QMessageBox::No)), std::vector<std::string>{});
}

TEST_F(TwoCopies, ASaveInOneLeavesTheOthersCopy)
{
    std::unique_ptr<ChildProcess> b = Start(b_, "edit,autosave");
    std::unique_ptr<ChildProcess> a = Start(a_, "edit,autosave,save,edit");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(ObjectsOfFirstStave(a_), objects_ - 1);
    Kill(a);
    Kill(b);
    // Only b's copy is offered: a saved its work, and its copy went.
    const std::vector<std::string> offered = StartHere(ClickBoxButton(QMessageBox::No));
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_TRUE(Names(offered[0], b_)) << offered[0];
    EXPECT_FALSE(frame_->HasScoreWindow());
}

// A start given a.scv while another copy of the program has it open says
// so as it opens it, naming that copy's process; once that copy has gone,
// and while it has another file open, a.scv opens without a word.
TEST_F(TwoCopies, OpeningAScoreThatAnotherCopyHasOpenSaysSo)
{
    std::unique_ptr<ChildProcess> a = Start(a_, "edit");
    ASSERT_TRUE(a);
    StartHere(ClickBoxButton(QMessageBox::No), a_);
    ASSERT_NE(LoadedWindow(), nullptr);
    EXPECT_EQ(boxes_.texts(MessageKind::Warning),
              std::vector<std::string>{OpenElsewhereText(a_.string(), {int(a->Pid())})});
    frame_.reset();
    Kill(a);

    std::unique_ptr<ChildProcess> b = Start(b_, "edit");
    ASSERT_TRUE(b);
    boxes_.clear();
    StartHere(ClickBoxButton(QMessageBox::No), a_);
    ASSERT_NE(LoadedWindow(), nullptr);
    EXPECT_EQ(boxes_.texts(MessageKind::Warning), std::vector<std::string>{});
    frame_.reset();
    Kill(b);
}

// The program killed with its automatic copy of a.scv, the next start is
// given a.scv on its command line, as a desktop's double-click starts it:
// it asks about the file's copy (closed, the copy is kept and the file
// opens). A change saved there makes the copy older than the file, and the
// save removes it: the start after that offers nothing.
TEST_F(TwoCopies, AStartWithTheFileOffersItsCopyAndASaveThereLeavesNoOlderCopy)
{
    std::unique_ptr<ChildProcess> a = Start(a_, "edit,autosave");
    ASSERT_TRUE(a);
    Kill(a);

    const std::vector<std::string> offered = StartHere([](QMessageBox* box) { box->close(); }, a_);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_TRUE(Names(offered[0], a_)) << offered[0];
    TMDIChild* window = LoadedWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->EditedScore().ScoreFileName, a_.string());
    EXPECT_FALSE(window->Modified());
    {
        Score& score = window->EditedScore();
        EditTransaction edit(score, window->Session(), UndoScope::Stave(1));
        score.Stave(1).nobj -= 2;
        edit.Changed(1);
    }
    PressSave();
    EXPECT_FALSE(window->Modified());
    EXPECT_EQ(ObjectsOfFirstStave(a_), objects_ - 2);
    frame_.reset();

    EXPECT_EQ(StartHere(ClickBoxButton(QMessageBox::Yes)), std::vector<std::string>{});
    EXPECT_FALSE(frame_->HasScoreWindow());
    EXPECT_EQ(AutoSaveCopies(), std::vector<fs::path>{});
}

// A copy whose file was saved again after the copy was made (by another
// program, or a copy of this one) is offered with a word on that, and
// recovered under a name of its own beside the file: Save keeps both.
TEST_F(TwoCopies, ACopyOfAFileSavedSinceIsRecoveredBesideIt)
{
    std::unique_ptr<ChildProcess> a = Start(a_, "edit,autosave");
    ASSERT_TRUE(a);
    Kill(a);
    {
        Score score;
        EditSession session;
        small_score::Build(score, session, 3);
        ASSERT_TRUE(small_score::Write(score, session, a_.string()));
    }
    const std::string newer = ReadAll(a_);
    const fs::path besideIt = folder_ / "a (recovered).scv";

    const std::vector<std::string> offered = StartHere(ClickBoxButton(QMessageBox::Yes));
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_TRUE(Names(offered[0], a_)) << offered[0];
    EXPECT_NE(offered[0].find("That file was saved again after this copy was made"), std::string::npos) << offered[0];
    EXPECT_NE(offered[0].find("Yes opens the copy as " + besideIt.string()), std::string::npos) << offered[0];
    TMDIChild* window = LoadedWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->EditedScore().ScoreFileName, besideIt.string());
    EXPECT_EQ(window->windowTitle().toStdString(), besideIt.string() + " (modified)");
    EXPECT_EQ(window->EditedScore().Stave(1).nobj, objects_ - 1);

    PressSave();
    EXPECT_TRUE(chooser_.requests.empty());
    EXPECT_FALSE(window->Modified());
    EXPECT_EQ(ObjectsOfFirstStave(besideIt), objects_ - 1);
    EXPECT_EQ(ReadAll(a_), newer);
}

} // namespace
