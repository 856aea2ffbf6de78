#include "window/file_commands.h"
#include "files/auto_save_copy.h"

#include "files/load_score.h"
#include "files/save_score.h"
#include "files/save_test_doubles.h"
#include "files/score_file_fixture.h"
#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/frame_settings.h"
#include "model/settings.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "window/edit_state.h"
#include "window/placing.h"
#include "model/score_window.h"
#include "support/test_locale.h"

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace scorefile_test;

class RecordingFrame : public FrameServices {
public:
    void AddToHistoryList(const std::string& fileName) override { history.push_back(fileName); }
    std::vector<std::string> history;
};

class RecordingWindow : public ScoreWindow {
public:
    explicit RecordingWindow(EditSession& session) : ScoreWindow(session), session_(session) {}
    void Repaint(const EditDamage& damage) override { drawn.push_back(damage.page ? session_.CurrentPage() : -1); }
    std::vector<int> drawn;

private:
    const EditSession& session_;
};

// The window's side of the commands: its caption and its two dialogs.
class FakeCommandWindow : public FileCommandWindow {
public:
    void SetCaption(const std::string& text) override { caption = text; }
    bool ChooseSystemRange(int& first, int& last) override
    {
        ++rangeAsked;
        first = firstSystem;
        last = lastSystem;
        return firstSystem > 0;
    }
    bool ChooseMergeFile(const std::string& folder, std::string& chosen) override
    {
        mergeFolders.push_back(folder);
        chosen = mergeFile;
        return !mergeFile.empty();
    }
    FrameSettings& Settings() override { return settings; }
    AutoSaveCopy& AutomaticCopy() override { return copy; }

    std::string caption = "unchanged";
    int firstSystem = 0;
    int lastSystem = 0;
    int rangeAsked = 0;
    std::string mergeFile;
    std::vector<std::string> mergeFolders;
    // The settings the window works with, the commands' own.
    FrameSettings settings;
    // The window's automatic copy.
    AutoSaveCopy copy;
};

// A score file named as the automatic copies are, opened as a score.
std::string CopyFileName()
{
    return (fs::path(platform::DataFolder()) / "4711-abcdef.AutoSave.SCV").string();
}

class TimerLog : public BackupTimer {
public:
    void Rearm(int milliseconds) override { intervals.push_back(milliseconds); }
    void ShowStatus(const std::string& text) override { statuses.push_back(text); }
    std::vector<int> intervals;
    std::vector<std::string> statuses;
};

class FileCommands : public ScoreFileTest {
protected:
    void SetUp() override
    {
        ScoreFileTest::SetUp();
        commands.settings.BackupsOn = true;
        LastSaveFolder = folder.string();
        SetFileNameChooser(&chooser);
        SetFrame(&frame);
        ResetEditState(edit, FrameSettings{});
        MakeScore(2);
        window.SetModified(true);
        session.EditMode = emMusic;
    }
    void TearDown() override
    {
        SetFileNameChooser(nullptr);
        SetFrame(nullptr);
        score.ScoreFileName.clear();
        LastSaveFolder.clear();
        session.EditMode = emNone;
        commands.copy.Remove();
        ScoreFileTest::TearDown();
    }

    // Staves 1..count, 100 apart, each its own system and marked by the x
    // of its one note.
    void MakeScore(int count, int firstMark = 1)
    {
        MakeStaves(score, count);
        for (int k = 1; k <= count; ++k)
            Add(score, k, otNote, 100 + firstMark + k - 1, score.Stave(k).sy).note.d = durCrotchet;
    }

    // The score without its staves; its page, fonts and settings stay.
    void ClearStaves()
    {
        for (int s = 1; s <= MaxStaves; ++s)
            score.Staves[s].reset();
        score.NStaves = 0;
    }

    std::vector<int> Marks()
    {
        std::vector<int> marks;
        for (int s = 1; s <= score.NStaves; ++s)
            marks.push_back(score.Stave(s).nobj > 0 ? score.Stave(s).objects[1].x - 100 : -1);
        return marks;
    }

    std::vector<std::string> FilesInFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string LastFileEdited()
    {
        OpenSettings("\\Software\\Quorvan Software", 0);
        const std::string name = ReadSettingString(platform::ProgramName(), "LastFileEdited", "");
        CloseSettings();
        return name;
    }

    ScriptedChooser chooser;
    RecordingFrame frame;
    RecordingWindow window{session};
    FakeCommandWindow commands;
    TEditState edit;
};

TEST_F(FileCommands, SaveCloseAndReopenGivesTheSameScore)
{
    score.ScoreFileName = PathOf("tune.scv");
    ASSERT_TRUE(SaveCommand(score, session, commands));
    EXPECT_FALSE(window.Modified());
    EXPECT_EQ(frame.history, std::vector<std::string>{PathOf("tune.scv")});
    EXPECT_TRUE(chooser.requests.empty());
    // A named score keeps its caption.
    EXPECT_EQ(commands.caption, "unchanged");
    EXPECT_EQ(boxes.texts(MessageKind::Notice), std::vector<std::string>{"Score saved as " + PathOf("tune.scv")});
    const ScoreCopy saved = ScoreCopy::Take(score);

    ASSERT_EQ(Load(PathOf("tune.scv")).code, ScoreReadCode::Read);
    ExpectStavesEqual(saved);

    // Saving again keeps the previous version as the one backup.
    const std::string first = ReadWholeFile(PathOf("tune.scv"));
    Add(score, 1, otNote, 300, score.Stave(1).sy).note.d = durMinim;
    window.SetModified(true);
    score.ScoreFileName = PathOf("tune.scv");
    ASSERT_TRUE(SaveCommand(score, session, commands));
    EXPECT_EQ(ReadWholeFile(PathOf("Backup of tune.SVB")), first);
    EXPECT_EQ(FilesInFolder(), (std::vector<std::string>{"Backup of tune.SVB", "tune.scv"}));
}

TEST_F(FileCommands, SaveKeepsAnExtensionThatReadsScv)
{
    WriteWholeFile(folder / "notes.txt", "not a score");
    struct Case {
        const char* name;
        const char* saved;
    };
    const Case cases[] = {
        {"lower.scv", "lower.scv"},
        {"Mixed.sCv", "Mixed.sCv"},
        {"bare", "bare.SCV"},
        {"notes.txt", "notes.SCV"},
    };
    for (const Case& c : cases) {
        window.SetModified(true);
        score.ScoreFileName = PathOf(c.name);
        ASSERT_TRUE(SaveCommand(score, session, commands)) << c.name;
        EXPECT_EQ(score.ScoreFileName, PathOf(c.saved));
        EXPECT_TRUE(fs::exists(PathOf(c.saved))) << c.name;
    }
    // No upper-case twin beside a lower-case score, and the text file stays.
    EXPECT_EQ(FilesInFolder(), (std::vector<std::string>{"Mixed.sCv", "bare.SCV", "lower.scv", "notes.SCV",
                                                         "notes.txt"}));
    EXPECT_EQ(ReadWholeFile(folder / "notes.txt"), "not a score");
    // Where the extension changed, the caption follows the name.
    EXPECT_EQ(commands.caption, PathOf("notes.SCV"));

    // A name without the extension finds the score already saved under it
    // in other letters.
    score.ScoreFileName = PathOf("LOWER");
    ASSERT_TRUE(SaveCommand(score, session, commands));
    EXPECT_EQ(score.ScoreFileName, PathOf("lower.scv"));
    EXPECT_TRUE(fs::exists(PathOf("Backup of lower.SVB")));
    EXPECT_FALSE(fs::exists(PathOf("LOWER.SCV")));
}

TEST_F(FileCommands, UnnamedScoresAskForAName)
{
    struct Case {
        std::string name;
        std::string proposed;
        std::string afterCancel;
    };
    const Case cases[] = {
        {"", "NoName.SCV", ""},
        {"NoName3.SCV", "NoName3.SCV", "NoName3.SCV"},
        {"NoName2", "NoName2.SCV", "NoName2"},
        // The automatic save copy is never saved over: its name goes.
        {CopyFileName(), "NoName.SCV", ""},
    };
    for (const Case& c : cases) {
        chooser.requests.clear();
        chooser.answer.clear();
        score.ScoreFileName = c.name;
        EXPECT_FALSE(SaveCommand(score, session, commands));
        ASSERT_EQ(chooser.requests.size(), 1u) << c.name;
        const SaveDialogRequest& request = chooser.requests[0];
        EXPECT_EQ(request.fileName, c.proposed);
        EXPECT_EQ(request.initialFolder, folder.string());
        EXPECT_EQ(request.title, "Scorvane File Save");
        EXPECT_EQ(request.filter, "Scorvane 6|*.scv");
        EXPECT_EQ(score.ScoreFileName, c.afterCancel);
        EXPECT_TRUE(window.Modified());
    }
    EXPECT_TRUE(frame.history.empty());
    EXPECT_EQ(FilesInFolder(), std::vector<std::string>{});

    // A chosen name: the score takes it once it is written.
    score.ScoreFileName = "NoName1.SCV";
    chooser.answer = PathOf("chosen.SCV");
    ASSERT_TRUE(SaveCommand(score, session, commands));
    EXPECT_EQ(score.ScoreFileName, PathOf("chosen.SCV"));
    EXPECT_EQ(commands.caption, PathOf("chosen.SCV"));
    EXPECT_EQ(chooser.openName, PathOf("chosen.SCV"));
    EXPECT_EQ(frame.history, std::vector<std::string>{PathOf("chosen.SCV")});
    EXPECT_FALSE(window.Modified());
    EXPECT_TRUE(fs::exists(PathOf("chosen.SCV")));
}

TEST_F(FileCommands, FailedSavesKeepTheModifiedFlagTheNameAndTheOldFile)
{
    // Big enough that a few kilobytes cannot hold it.
    for (int s = 1; s <= 2; ++s)
        for (int k = 0; k < 150; ++k)
            Add(score, s, otNote, 100 + k, score.Stave(s).sy).note.d = durQuaver;
    const std::string old = "the previous version";

    // A named score.
    WriteWholeFile(folder / "song.scv", old);
    score.ScoreFileName = PathOf("song.scv");
    {
        FileSizeLimit limit(4096);
        EXPECT_FALSE(SaveCommand(score, session, commands));
    }
    EXPECT_TRUE(window.Modified());
    EXPECT_EQ(score.ScoreFileName, PathOf("song.scv"));
    EXPECT_EQ(ReadWholeFile(folder / "song.scv"), old);
    EXPECT_TRUE(frame.history.empty());
    ASSERT_EQ(boxes.texts(MessageKind::Error).size(), 1u);
    EXPECT_EQ(boxes.texts(MessageKind::Error)[0].rfind("The score could not be saved as " + PathOf("song.scv"), 0),
              0u);

    // An unnamed score saved into a folder that is not there.
    boxes.clear();
    score.ScoreFileName = "NoName1.SCV";
    chooser.answer = (folder / "gone" / "new.scv").string();
    EXPECT_FALSE(SaveCommand(score, session, commands));
    EXPECT_EQ(score.ScoreFileName, "NoName1.SCV");
    EXPECT_EQ(commands.caption, "unchanged");
    EXPECT_TRUE(chooser.openName.empty());
    EXPECT_TRUE(frame.history.empty());
    EXPECT_TRUE(window.Modified());
    EXPECT_EQ(boxes.texts(MessageKind::Error).size(), 1u);

    // Save As over the old file.
    boxes.clear();
    chooser.answer = PathOf("song.scv");
    {
        FileSizeLimit limit(4096);
        EXPECT_FALSE(SaveAsCommand(score, session, commands));
    }
    EXPECT_EQ(score.ScoreFileName, "NoName1.SCV");
    EXPECT_TRUE(window.Modified());
    EXPECT_EQ(ReadWholeFile(folder / "song.scv"), old);
    EXPECT_EQ(boxes.texts(MessageKind::Error).size(), 1u);
}

TEST_F(FileCommands, SaveAsGivesTheScoreItsNewName)
{
    score.ScoreFileName = CopyFileName();
    chooser.answer = PathOf("kept.scv");
    ASSERT_TRUE(SaveAsCommand(score, session, commands));
    // The automatic save copy is not proposed.
    EXPECT_EQ(chooser.requests.at(0).fileName, "NoName.SCV");
    EXPECT_EQ(score.ScoreFileName, PathOf("kept.scv"));
    EXPECT_EQ(commands.caption, PathOf("kept.scv"));
    EXPECT_FALSE(window.Modified());
    EXPECT_EQ(frame.history, std::vector<std::string>{PathOf("kept.scv")});
    EXPECT_EQ(LastFileEdited(), PathOf("kept.scv"));

    // The next Save As proposes the name as it is.
    window.SetModified(true);
    chooser.answer.clear();
    EXPECT_FALSE(SaveAsCommand(score, session, commands));
    EXPECT_EQ(chooser.requests.at(1).fileName, PathOf("kept.scv"));
    EXPECT_TRUE(window.Modified());
}

TEST_F(FileCommands, SavePartWritesWholeSystems)
{
    // Systems of 1, 2, 3, 1 and 2 staves: system 2 is staves 2-3, system 3
    // staves 4-6.
    ClearStaves();
    MakeScore(9);
    for (int s : {2, 4, 5, 8})
        score.Stave(s).join = 1;
    score.ScoreFileName = PathOf("whole.scv");
    window.SetModified(true);

    int first = 0;
    int last = 0;
    EXPECT_TRUE(SystemRangeStaves(score, 2, 3, first, last));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 6);
    EXPECT_TRUE(SystemRangeStaves(score, 5, 5, first, last));
    EXPECT_EQ(first, 8);
    EXPECT_EQ(last, 9);
    EXPECT_FALSE(SystemRangeStaves(score, 6, 6, first, last));
    EXPECT_FALSE(SystemRangeStaves(score, 3, 2, first, last));

    commands.firstSystem = 2;
    commands.lastSystem = 3;
    chooser.answer = PathOf("part.scv");
    ASSERT_TRUE(SavePartOfScoreCommand(score, session, commands));
    EXPECT_EQ(chooser.requests.at(0).fileName, "");
    EXPECT_EQ(score.ScoreFileName, PathOf("whole.scv"));
    EXPECT_TRUE(window.Modified());
    EXPECT_TRUE(frame.history.empty());
    EXPECT_EQ(boxes.texts(MessageKind::Notice),
              std::vector<std::string>{"Staves 2-6 saved as " + PathOf("part.scv")});

    ASSERT_EQ(Load(PathOf("part.scv")).code, ScoreReadCode::Read);
    EXPECT_EQ(Marks(), (std::vector<int>{2, 3, 4, 5, 6}));

    // Cancelled at either dialog: nothing written.
    commands.firstSystem = 0;
    chooser.answer = PathOf("other.scv");
    EXPECT_FALSE(SavePartOfScoreCommand(score, session, commands));
    commands.firstSystem = 1;
    commands.lastSystem = 1;
    chooser.answer.clear();
    EXPECT_FALSE(SavePartOfScoreCommand(score, session, commands));
    EXPECT_FALSE(fs::exists(PathOf("other.scv")));
}

// ---------------------------------------------------------------------------
// Merging

class MergeCommands : public FileCommands {
protected:
    // A file of `count` staves, 100 apart, marked from 11.
    std::string WriteOther(int count)
    {
        ClearStaves();
        MakeScore(count, 11);
        const std::string path = Save("other.scv");
        ClearStaves();
        return path;
    }
};

TEST_F(MergeCommands, MergesOnlyAtSystemBoundaries)
{
    const std::string other = WriteOther(1);
    MakeScore(4);
    score.Stave(2).join = 1;   // staves 2 and 3 are one system
    commands.mergeFile = other;
    score.PageCount = 1;

    struct Case {
        const char* what;
        int stave;
        bool after;
        const char* refusal;
    };
    const Case refusals[] = {
        {"after a stave joined to the next", 2, true,
         "You cannot merge another file after this stave.\nYour cursor must be on a stave (staff) which is not "
         "joined to the one below, ie you must be on the last stave of a system."},
        {"before a stave joined to the one above", 3, false,
         "You cannot merge another file before this stave.\nYour cursor must be on a stave (staff) which is not "
         "joined to the one above, ie you must be on the first stave of a system."},
    };
    for (const Case& c : refusals) {
        boxes.clear();
        session.CurStave = std::uint16_t(c.stave);
        EXPECT_FALSE(c.after ? MergeFileAfterCommand(score, session, commands) : MergeFileBeforeCommand(score, session, commands)) << c.what;
        EXPECT_EQ(boxes.texts(MessageKind::Error), std::vector<std::string>{c.refusal}) << c.what;
        EXPECT_TRUE(commands.mergeFolders.empty()) << c.what;
        EXPECT_TRUE(window.drawn.empty()) << c.what;
    }
    EXPECT_EQ(Marks(), (std::vector<int>{1, 2, 3, 4}));

    // Before the first stave is always allowed.
    boxes.clear();
    session.CurStave = 1;
    EXPECT_TRUE(MergeFileBeforeCommand(score, session, commands));
    EXPECT_EQ(Marks(), (std::vector<int>{11, 1, 2, 3, 4}));
    // After the last stave of a system.
    session.CurStave = 4;   // the old stave 3
    EXPECT_TRUE(MergeFileAfterCommand(score, session, commands));
    EXPECT_EQ(Marks(), (std::vector<int>{11, 1, 2, 3, 11, 4}));
    // At the end: the last stave becomes current first.
    session.CurStave = 1;
    EXPECT_TRUE(MergeFileAtEndCommand(score, session, commands));
    EXPECT_EQ(Marks(), (std::vector<int>{11, 1, 2, 3, 11, 4, 11}));
    EXPECT_EQ(commands.mergeFolders, std::vector<std::string>(3, folder.string()));
    EXPECT_EQ(window.drawn.size(), 3u);
    EXPECT_TRUE(boxes.texts(MessageKind::Error).empty());
}

TEST_F(MergeCommands, ReportsThePageCount)
{
    const std::string small = WriteOther(1);
    WriteWholeFile(folder / "small.scv", ReadWholeFile(small));
    const std::string big = WriteOther(12);
    MakeScore(2);
    session.CurStave = 2;
    score.PageCount = 1;
    session.SetCurrentPage(1);

    struct Case {
        std::string file;
        bool merged;
        std::string report;
        int pages;
    };
    const Case cases[] = {
        {"", false, "File not merged. Current page total is still 1.", 1},
        {PathOf("small.scv"), true, "File  merged. Current page total is still 1.", 1},
        {big, true, "File  merged. Current page total is now 2.", 2},
    };
    for (const Case& c : cases) {
        boxes.clear();
        window.drawn.clear();
        commands.mergeFile = c.file;
        EXPECT_EQ(MergeFileAfterCommand(score, session, commands), c.merged) << c.report;
        // The page is redrawn, also after Cancel.
        EXPECT_EQ(window.drawn, std::vector<int>{1}) << c.report;
        EXPECT_EQ(boxes.texts(MessageKind::Information), std::vector<std::string>{c.report});
        EXPECT_EQ(score.PageCount, c.pages);
    }
    EXPECT_EQ(score.NStaves, 15);
    EXPECT_EQ(int{score.Stave(score.NStaves).pagen}, 2);
}

TEST_F(MergeCommands, DamagedFileIsReportedAndNotMerged)
{
    WriteWholeFile(folder / "broken.scv", "SV#6C0400 data file\r\nFILEHEADER [\r\n");
    MakeScore(2);
    session.CurStave = 2;
    score.PageCount = 1;
    commands.mergeFile = PathOf("broken.scv");
    EXPECT_FALSE(MergeFileAfterCommand(score, session, commands));
    EXPECT_EQ(Marks(), (std::vector<int>{1, 2}));
    const std::vector<std::string> errors = boxes.texts(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("The file " + PathOf("broken.scv") + " could not be merged.", 0), 0u);
    EXPECT_EQ(boxes.texts(MessageKind::Information),
              std::vector<std::string>{"File not merged. Current page total is still 1."});
}

// ---------------------------------------------------------------------------
// Automatic save

TEST(AutoSaveRule, SavesAModifiedScoreUnlessACommandIsChangingIt)
{
    struct Case {
        const char* what;
        AutoSaveState state;
        bool allowed;
    };
    const Case cases[] = {
        {"modified", {true, false}, true},
        {"not modified", {false, false}, false},
        {"a command changing the records", {true, true}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoSaveAllowed(c.state), c.allowed) << c.what;
}

TEST_F(FileCommands, AutoSaveIsPutOffWhileACommandChangesTheScoreThenWritten)
{
    score.ScoreFileName = PathOf("mine.scv");
    commands.settings.BackupInterval = 3;
    TimerLog timer;

    // Nothing to save: the timer runs on as it is.
    window.SetModified(false);
    EXPECT_EQ(AutoSave(score, session, commands.settings, commands.copy, timer), AutoSaveStep::NotModified);
    EXPECT_TRUE(timer.intervals.empty());

    // Put off by 5 seconds, again and again, while a command is half way
    // through its change (a question of its own is up, say).
    window.SetModified(true);
    auto edit = std::make_unique<EditTransaction>(score, session, UndoScope::None());
    for (int tick = 0; tick < 3; ++tick)
        EXPECT_EQ(AutoSave(score, session, commands.settings, commands.copy, timer), AutoSaveStep::PutOff);
    EXPECT_EQ(timer.intervals, (std::vector<int>{5000, 5000, 5000}));
    EXPECT_FALSE(commands.copy.Exists());

    // The command ended: the next tick writes, and the timer goes back to
    // its interval.
    edit->Cancel();
    edit.reset();
    timer.intervals.clear();
    EXPECT_EQ(AutoSave(score, session, commands.settings, commands.copy, timer), AutoSaveStep::Saved);
    EXPECT_EQ(timer.intervals, std::vector<int>{180000});
    EXPECT_TRUE(commands.copy.Exists());
    EXPECT_EQ(fs::path(commands.copy.FileName()).parent_path(), fs::path(platform::DataFolder()));
    EXPECT_EQ(commands.copy.Score().name, PathOf("mine.scv"));
    EXPECT_EQ(LastFileEdited(), PathOf("mine.scv"));
    // The score keeps its name and stays modified; no notice is shown.
    EXPECT_EQ(score.ScoreFileName, PathOf("mine.scv"));
    EXPECT_TRUE(window.Modified());
    EXPECT_TRUE(boxes.messages().empty());
    EXPECT_TRUE(frame.history.empty());
    EXPECT_FALSE(fs::exists(PathOf("mine.scv")));

    const ScoreCopy saved = ScoreCopy::Take(score);
    ASSERT_EQ(Load(commands.copy.FileName()).code, ScoreReadCode::Read);
    ExpectStavesEqual(saved);
}

TEST_F(FileCommands, AutoSaveWritesTheStoredScoreWhateverTheModeFocusOrObjectInHand)
{
    TimerLog timer;
    window.SetModified(true);
    session.CurStave = 1;
    const ScoreCopy stored = ScoreCopy::Take(score);
    const int count = score.Stave(session.CurStave).nobj;
    struct Case {
        const char* what;
        std::function<void()> apply;
    };
    const Case cases[] = {
        {"text mode", [this] { session.EditMode = emText; }},
        {"a focus object", [this] { session.FocusObject = 2; }},
        {"a selection", [this] { session.SelectionCount = 1; }},
        {"an object in hand", [this] { SetPlacing(score, session, edit, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        commands.copy.Remove();
        c.apply();
        EXPECT_EQ(AutoSave(score, session, commands.settings, commands.copy, timer), AutoSaveStep::Saved);
        EXPECT_TRUE(fs::exists(commands.copy.FileName()));
    }
    // The reserved slot of the object in hand stays out of the copy, and
    // stays in the score.
    EXPECT_EQ(score.Stave(session.CurStave).nobj, count + 1);
    SetPlacing(score, session, edit, false);
    DropReservedSlot(score, session);
    session.EditMode = emMusic;
    session.FocusObject = -1;
    session.SelectionCount = 0;
    ASSERT_EQ(Load(commands.copy.FileName()).code, ScoreReadCode::Read);
    ExpectStavesEqual(stored);
}

// A save of the whole score leaves no automatic copy older than the file:
// the copy the score made goes with every kind of save, so that a recovery
// after a crash never offers it in place of the work saved since. A save
// that fails keeps it, and a copy this score did not make is not touched.
TEST_F(FileCommands, ASaveRemovesTheAutomaticCopyOfTheScore)
{
    struct Case {
        const char* what;
        std::string name;      // the score's name before the save
        std::string chosen;    // the save dialog's answer
        std::function<bool()> save;
        bool copyKept;
    };
    const Case cases[] = {
        {"Save of a named score", PathOf("named.scv"), "",
         [this] { return SaveCommand(score, session, commands); }, false},
        {"Save of a new score", "NoName1.SCV", PathOf("new.scv"),
         [this] { return SaveCommand(score, session, commands); }, false},
        {"Save of a score opened from a copy", CopyFileName(), PathOf("recovered.scv"),
         [this] { return SaveCommand(score, session, commands); }, false},
        {"Save As", PathOf("named.scv"), PathOf("other.scv"),
         [this] { return SaveAsCommand(score, session, commands); }, false},
        {"a cancelled save", "NoName2.SCV", "", [this] { return SaveCommand(score, session, commands); }, true},
        {"Save part of the score", PathOf("named.scv"), PathOf("part.scv"),
         [this] {
             commands.firstSystem = commands.lastSystem = 1;
             return SavePartOfScoreCommand(score, session, commands);
         },
         true},
    };
    TimerLog timer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        score.ScoreFileName = c.name;
        chooser.answer = c.chosen;
        window.SetModified(true);
        ASSERT_EQ(AutoSave(score, session, commands.settings, commands.copy, timer), AutoSaveStep::Saved);
        const std::string copy = commands.copy.FileName();
        ASSERT_TRUE(fs::exists(copy));
        c.save();
        EXPECT_EQ(fs::exists(copy), c.copyKept);
        EXPECT_EQ(commands.copy.Exists(), c.copyKept);
    }

    // The copy of a score opened from a copy keeps the name recorded for
    // it, which the next recovery question shows.
    SetLastFileEdited(PathOf("hymn.scv"));
    score.ScoreFileName = CopyFileName();
    window.SetModified(true);
    ASSERT_EQ(AutoSave(score, session, commands.settings, commands.copy, timer), AutoSaveStep::Saved);
    EXPECT_EQ(LastFileEdited(), PathOf("hymn.scv"));

    // The copy of another window (of this program or another), which this
    // score did not make, stays with its record.
    commands.copy.Remove();
    AutoSaveCopy other;
    score.ScoreFileName = PathOf("other.scv");
    ASSERT_TRUE(WriteAutoSaveFile(score, session, commands.settings, other));
    const std::string otherCopy = ReadWholeFile(other.FileName());
    score.ScoreFileName = PathOf("named.scv");
    window.SetModified(true);
    ASSERT_EQ(AutoSave(score, session, commands.settings, commands.copy, timer), AutoSaveStep::Saved);
    EXPECT_NE(commands.copy.FileName(), other.FileName());
    ASSERT_TRUE(SaveCommand(score, session, commands));
    EXPECT_FALSE(commands.copy.Exists());
    EXPECT_EQ(ReadWholeFile(other.FileName()), otherCopy);
    EXPECT_EQ(other.Score().name, PathOf("other.scv"));
    other.Remove();

    // A failed save keeps the copy.
    window.SetModified(true);
    ASSERT_EQ(AutoSave(score, session, commands.settings, commands.copy, timer), AutoSaveStep::Saved);
    for (int k = 0; k < 150; ++k)
        Add(score, 1, otNote, 100 + k, score.Stave(1).sy).note.d = durQuaver;
    {
        FileSizeLimit limit(4096);
        EXPECT_FALSE(SaveCommand(score, session, commands));
    }
    EXPECT_TRUE(fs::exists(commands.copy.FileName()));
    EXPECT_TRUE(commands.copy.Exists());
}

// Another program, or another copy of this one, has saved the score's file
// since this score was read from it or last written to it: Save asks before
// replacing it, No leaves the file (and its backup) as they are.
TEST_F(FileCommands, SaveAsksBeforeReplacingAFileChangedOnTheDisk)
{
    const std::string file = PathOf("shared.scv");
    const std::string backup = PathOf("Backup of shared.SVB");
    score.ScoreFileName = file;
    ASSERT_TRUE(SaveCommand(score, session, commands));
    const std::string question = ChangedOnDiskQuestion(file);
    EXPECT_NE(question.find(file), std::string::npos);

    struct Step {
        const char* what;
        std::function<void()> meanwhile;
        int answer;            // mrNone: no question is expected
        bool saved;
    };
    const Step steps[] = {
        {"unchanged", [] {}, mrNone, true},
        {"saved elsewhere, No", [&] { WriteWholeFile(file, "their version"); }, mrNo, false},
        {"still changed, Yes", [] {}, mrYes, true},
        // Another version of the same size copied in place with its own
        // time kept, as a copy that keeps times does.
        {"changed in place, same size",
         [&] {
             WriteWholeFile(file, std::string(ReadWholeFile(file).size(), 'x'));
             fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1));
         },
         mrNo, false},
        {"removed", [&] { fs::remove(file); }, mrNone, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.meanwhile();
        const std::string before = fs::exists(file) ? ReadWholeFile(file) : std::string();
        const platform::FileVersion versionBefore = platform::VersionOf(file);
        const std::string backupBefore = fs::exists(backup) ? ReadWholeFile(backup) : std::string();
        boxes.clear();
        if (step.answer != mrNone)
            boxes.Answer(step.answer);
        window.SetModified(true);
        EXPECT_EQ(SaveCommand(score, session, commands), step.saved);
        const std::vector<std::string> asked = boxes.texts(MessageKind::Question);
        EXPECT_EQ(asked, step.answer == mrNone ? std::vector<std::string>{} : std::vector<std::string>{question});
        EXPECT_EQ(window.Modified(), !step.saved);
        if (step.saved) {
            EXPECT_NE(platform::VersionOf(file), versionBefore);
        } else {
            EXPECT_EQ(ReadWholeFile(file), before);
            EXPECT_EQ(fs::exists(backup) ? ReadWholeFile(backup) : std::string(), backupBefore);
        }
    }

    // A score read from the file asks in the same way once the file is
    // written by another.
    ClearStaves();
    ASSERT_TRUE(LoadScoreFile(score, session, FrameSettings{}, file).ok);
    score.ScoreFileName = file;
    WriteWholeFile(file, "their version");
    boxes.clear();
    boxes.Answer(mrNo);
    window.SetModified(true);
    EXPECT_FALSE(SaveCommand(score, session, commands));
    EXPECT_EQ(boxes.texts(MessageKind::Question), std::vector<std::string>{question});
    EXPECT_EQ(ReadWholeFile(file), "their version");
}

// With backups on, a save that cannot keep the previous version as its
// backup says so, with the reason, before it replaces the file, and asks
// whether to save without one: No leaves the file, whatever holds the
// backup's name and the score (still modified) as they were; Yes saves, and
// what holds the backup's name still stays. Save, the Save of a new score
// and Save As ask alike. The folder is one that others share, as /tmp.
TEST_F(FileCommands, ASaveThatCannotKeepTheBackupAsksFirst)
{
    constexpr uid_t Other = 4343;
    const bool root = ::geteuid() == 0;
    const fs::path shared = folder / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms(01777));
    const std::string file = (shared / "song.scv").string();
    const fs::path backup = shared / "Backup of song.SVB";
    const fs::path victim = shared / "theirs.txt";
    const std::string old = "the previous version";

    struct Plant {
        const char* what;
        bool asRoot;          // a file of another user needs the superuser to plant it
        const char* reason;   // a piece of the reason the question gives
        std::function<void()> plant;
    };
    const Plant plants[] = {
        {"a folder", false, "not an ordinary file", [&] { fs::create_directory(backup); }},
        {"a pipe", false, "not an ordinary file", [&] { ASSERT_EQ(::mkfifo(backup.c_str(), 0644), 0); }},
        {"a read-only older backup", false, "read-only",
         [&] {
             WriteWholeFile(backup, "older");
             fs::permissions(backup, fs::perms(0444));
         }},
        {"another user's file", true, "belongs to another user",
         [&] {
             WriteWholeFile(backup, "theirs");
             ASSERT_EQ(::chown(backup.c_str(), Other, Other), 0);
         }},
        {"another user's link", true, "a link that another user left",
         [&] {
             fs::create_symlink(victim, backup);
             ASSERT_EQ(::lchown(backup.c_str(), Other, Other), 0);
         }},
    };
    struct Path {
        const char* what;
        std::string name;     // the score's name before the save
        std::string chosen;   // the save dialog's answer
        std::function<bool()> save;
    };
    const Path paths[] = {
        {"Save", file, "", [this] { return SaveCommand(score, session, commands); }},
        {"Save of a new score", "NoName1.SCV", file, [this] { return SaveCommand(score, session, commands); }},
        {"Save As", PathOf("other.scv"), file, [this] { return SaveAsCommand(score, session, commands); }},
    };
    // What holds a name, as far as a save could change it.
    auto state = [](const fs::path& path) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0)
            return std::string("nothing");
        std::string text = std::to_string(info.st_mode) + " of " + std::to_string(info.st_uid);
        if (S_ISLNK(info.st_mode))
            text += " to " + fs::read_symlink(path).string();
        if (S_ISREG(info.st_mode))
            text += ": " + ReadWholeFile(path);
        return text;
    };
    for (const Plant& plant : plants) {
        if (plant.asRoot && !root)
            continue;
        for (const Path& path : paths) {
            for (const int answer : {mrNo, mrYes}) {
                SCOPED_TRACE(std::string(plant.what) + ", " + path.what + ", " + (answer == mrYes ? "Yes" : "No"));
                std::error_code ec;
                fs::remove_all(backup, ec);
                fs::remove(victim, ec);
                WriteWholeFile(file, old);
                plant.plant();
                const std::string planted = state(backup);
                score.ScoreFileName = path.name;
                score.ScoreFileSeen = {};
                chooser.answer = path.chosen;
                window.SetModified(true);
                boxes.clear();
                boxes.Answer(answer);

                EXPECT_EQ(path.save(), answer == mrYes);
                const std::vector<std::string> asked = boxes.texts(MessageKind::Question);
                ASSERT_EQ(asked.size(), 1u);
                EXPECT_NE(asked[0].find(backup.string()), std::string::npos) << asked[0];
                EXPECT_NE(asked[0].find(plant.reason), std::string::npos) << asked[0];
                EXPECT_EQ(boxes.pendingAnswers(), 0u);
                EXPECT_EQ(state(backup), planted);
                EXPECT_EQ(state(victim), "nothing");
                if (answer == mrNo) {
                    EXPECT_EQ(ReadWholeFile(file), old);
                    EXPECT_TRUE(window.Modified());
                    EXPECT_EQ(score.ScoreFileName, path.name);
                } else {
                    EXPECT_NE(ReadWholeFile(file), old);
                    EXPECT_FALSE(window.Modified());
                    EXPECT_EQ(score.ScoreFileName, file);
                }
            }
        }
    }
}

// A score file that another copy of the program has open is said to be
// open there when this copy opens it; the file of a copy that has gone, or
// another file, is opened without a word. A window has its file open from
// the moment it read it, also after it saved it, under its new name after
// Save As, until it lets it go.
TEST_F(FileCommands, OpeningAScoreThatAnotherCopyHasOpenSaysSo)
{
    const std::string file = PathOf("shared.scv");
    score.ScoreFileName = file;
    ASSERT_TRUE(SaveCommand(score, session, commands));
    const std::string folder = platform::DataFolder();
    auto open = [&](AutoSaveCopy& window) {
        boxes.clear();
        ClearStaves();
        EXPECT_TRUE(LoadScoreFile(score, session, FrameSettings{}, file).ok);
        score.ScoreFileName = file;
        ScoreFileOpened(score, window);
        return boxes.texts(MessageKind::Warning);
    };
    const std::vector<std::string> told{OpenElsewhereText(file, {::getpid()})};
    EXPECT_NE(told[0].find(file), std::string::npos);

    // This window's own file: nobody else has it.
    EXPECT_EQ(open(commands.copy), std::vector<std::string>{});
    // Another copy's window opening it is told; so is a third, of both.
    AutoSaveCopy other;
    EXPECT_EQ(open(other), told);
    AutoSaveCopy third;
    EXPECT_EQ(open(third), std::vector<std::string>{OpenElsewhereText(file, {::getpid(), ::getpid()})});
    third.Remove();
    // Saved, the file is still open in the window that saved it.
    window.SetModified(true);
    ASSERT_TRUE(SaveCommand(score, session, commands));
    other.Remove();
    AutoSaveCopy fourth;
    EXPECT_EQ(open(fourth), told);
    fourth.Remove();
    // Saved under another name, the window has that file open instead.
    chooser.answer = PathOf("renamed.scv");
    ASSERT_TRUE(SaveAsCommand(score, session, commands));
    AutoSaveCopy fifth;
    EXPECT_EQ(open(fifth), std::vector<std::string>{});
    fifth.Remove();
    // A copy of the program that has gone holds nothing open.
    AutoSaveCopy gone;
    EXPECT_EQ(open(gone), std::vector<std::string>{});
    gone.Release();
    AutoSaveCopy last;
    EXPECT_EQ(open(last), std::vector<std::string>{});
    last.Remove();
    EXPECT_EQ(AutoSaveCopy::HoldersOf(folder, file, commands.copy), std::vector<int>{});
}

// The automatic save tells of its failure once, on the status line and in
// a message with the reason, and again only after it has worked once more;
// the copy it writes is the user's alone, whatever copy was there before.
TEST_F(FileCommands, AFailingAutomaticSaveIsToldOnceUntilItWorksAgain)
{
    score.ScoreFileName = PathOf("mine.scv");
    for (int k = 0; k < 150; ++k)
        Add(score, 1, otNote, 100 + k, score.Stave(1).sy).note.d = durQuaver;
    window.SetModified(true);
    TimerLog timer;
    struct Tick {
        bool diskFull;
        AutoSaveStep step;
        bool told;
    };
    const Tick ticks[] = {
        {true, AutoSaveStep::Failed, true},  {true, AutoSaveStep::Failed, false},
        {true, AutoSaveStep::Failed, false}, {false, AutoSaveStep::Saved, false},
        {false, AutoSaveStep::Saved, false}, {true, AutoSaveStep::Failed, true},
    };
    int tick = 0;
    for (const Tick& t : ticks) {
        SCOPED_TRACE("tick " + std::to_string(++tick));
        boxes.clear();
        timer.statuses.clear();
        AutoSaveStep step;
        {
            std::optional<FileSizeLimit> limit;
            if (t.diskFull)
                limit.emplace(4096);
            step = AutoSave(score, session, commands.settings, commands.copy, timer);
        }
        EXPECT_EQ(step, t.step);
        EXPECT_EQ(timer.intervals.back(), BackupIntervalMs(commands.settings.BackupInterval));
        EXPECT_TRUE(boxes.texts(MessageKind::Error).empty());
        const std::vector<std::string> warnings = boxes.texts(MessageKind::Warning);
        if (t.told) {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0].rfind("The automatic save did not work:\n\nCannot write " + commands.copy.FileName()
                                            + ": File too large",
                                        0),
                      0u)
                << warnings[0];
            EXPECT_EQ(timer.statuses, std::vector<std::string>{AutoSaveFailedStatus});
        } else {
            EXPECT_TRUE(warnings.empty());
            EXPECT_TRUE(timer.statuses.empty());
        }
        EXPECT_TRUE(window.Modified());
    }

    // The copy: 0600 over an older copy that others could read.
    fs::permissions(commands.copy.FileName(), fs::perms(0644));
    const mode_t umask = ::umask(0);
    EXPECT_EQ(AutoSave(score, session, commands.settings, commands.copy, timer), AutoSaveStep::Saved);
    ::umask(umask);
    EXPECT_EQ(fs::status(commands.copy.FileName()).permissions(), fs::perms(0600));
    std::error_code ec;
    fs::remove(commands.copy.FileName(), ec);
    EXPECT_EQ(AutoSave(score, session, commands.settings, commands.copy, timer), AutoSaveStep::Saved);
    EXPECT_EQ(fs::status(commands.copy.FileName()).permissions(), fs::perms(0600));
}

// The line the recovery question adds: the score's name and when the copy
// was made.
TEST(AutoSaveCopy, TheRecoveryLineNamesTheScoreAndTheTime)
{
    const std::string zone = std::getenv("TZ") ? std::getenv("TZ") : "";
    setenv("TZ", "UTC", 1);
    ::tzset();
    const std::time_t madeAt = 1796712720;   // 2026-12-08 06:52 UTC
    const std::pair<std::string, std::string> cases[] = {
        {"/home/me/Hymn.scv", "It holds /home/me/Hymn.scv as it was at 06:52 on 8 Dec 2026."},
        {"", "It holds a score without a name as it was at 06:52 on 8 Dec 2026."},
        {"NoName1.SCV", "It holds a score without a name as it was at 06:52 on 8 Dec 2026."},
        {CopyFileName(), "It holds a score without a name as it was at 06:52 on 8 Dec 2026."},
    };
    for (const auto& [name, line] : cases)
        EXPECT_EQ(AutoSaveCopyLine(name, madeAt), line) << name;
    if (zone.empty())
        unsetenv("TZ");
    else
        setenv("TZ", zone.c_str(), 1);
    ::tzset();
}

// A copy and its file saved again in one minute are told to the second,
// so that the two times never read alike; in minutes apart, to the minute.
TEST(AutoSaveCopy, TheRecoveryLinesGiveSecondsWhereTheMinutesAreEqual)
{
    const std::string zone = std::getenv("TZ") ? std::getenv("TZ") : "";
    setenv("TZ", "UTC", 1);
    ::tzset();
    const std::time_t madeAt = 1796712725;   // 2026-12-08 06:52:05 UTC
    struct Case {
        std::time_t savedAgainAt;
        const char* copy;
        const char* file;
    };
    const Case cases[] = {
        {madeAt + 40, "06:52:05 on 8 Dec 2026", "06:52:45 on 8 Dec 2026"},
        {madeAt + 60, "06:52 on 8 Dec 2026", "06:53 on 8 Dec 2026"},
        {madeAt + 86400, "06:52 on 8 Dec 2026", "06:52 on 9 Dec 2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(AutoSaveCopyLine("/home/me/Hymn.scv", madeAt, c.savedAgainAt),
                  std::string("It holds /home/me/Hymn.scv as it was at ") + c.copy + ".");
        EXPECT_EQ(AutoSaveCopyChangedLine(c.savedAgainAt, "/home/me/Hymn (recovered).scv", madeAt),
                  std::string("That file was saved again after this copy was made, at ") + c.file
                      + ". Yes opens the copy as /home/me/Hymn (recovered).scv, so that the newer file stays as it "
                        "is.");
    }
    if (zone.empty())
        unsetenv("TZ");
    else
        setenv("TZ", zone.c_str(), 1);
    ::tzset();
}

// The line is one of the program's single-byte texts, as the message box
// shows them: the month named in the user's language where the code page
// holds its name, else in English, and the file's name converted from
// UTF-8.
TEST(AutoSaveCopy, TheRecoveryLineIsASingleByteTextInAnyLocale)
{
    const std::string zone = std::getenv("TZ") ? std::getenv("TZ") : "";
    setenv("TZ", "UTC", 1);
    ::tzset();
    const std::time_t madeAt = 1796712720;   // 2026-12-08 06:52 UTC
    const std::pair<const char*, const char*> cases[] = {
        {"fr_FR.UTF-8", "It holds /home/me/\xC9l\xE9gie.scv as it was at 06:52 on 8 d\xE9" "c. 2026."},
        {"ja_JP.UTF-8", "It holds /home/me/\xC9l\xE9gie.scv as it was at 06:52 on 8 Dec 2026."},
    };
    int tried = 0;
    for (const auto& [name, line] : cases) {
        const InLocale locale(name);
        if (!locale.Missing().empty())
            continue;
        ++tried;
        EXPECT_EQ(AutoSaveCopyLine("/home/me/\xC3\x89l\xC3\xA9gie.scv", madeAt), line) << name;
    }
    if (zone.empty())
        unsetenv("TZ");
    else
        setenv("TZ", zone.c_str(), 1);
    ::tzset();
    if (tried == 0)
        GTEST_SKIP() << "no French or Japanese locale could be had here";
}

TEST(AutoSaveRule, TimerIntervalFollowsTheBackupSetting)
{
    const std::pair<int, int> cases[] = {{0, 5000}, {1, 60000}, {3, 180000}, {10, 600000}, {-2, 5000}};
    for (const auto& [minutes, ms] : cases)
        EXPECT_EQ(BackupIntervalMs(minutes), ms) << minutes;
}

TEST(UnnamedScores, WhichNamesCountAsUnnamed)
{
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"NoName1.SCV", true},
        {"NoName", true},
        {"/home/u/AutoSave.SCV", true},
        {"/home/u/autosave.scv", false},
        {"/home/u/NoName1.SCV", false},
        {"/home/u/tune.scv", false},
    };
    for (const auto& [name, unnamed] : cases)
        EXPECT_EQ(CountsAsUnnamed(name), unnamed) << name;
}

} // namespace
