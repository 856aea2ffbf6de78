/*
 * Drives a real score window through its life: creation, the load that runs later from the event
 * loop, edits of the modified flag, and the close that deletes it. Tests write a file, queue
 * answers for the recorded message boxes and set hooks first, since loading and closing use them
 * as events are processed. They then open the window, wait until it has loaded or gone, and check
 * the score, the session, the boxes and the files left on disk. The QPointer in the fixture tells
 * whether the window still exists, so a raw pointer or a score reference is used only while it
 * does.
 */
#include "gui/score_window_fixture.h"

#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "platform/paths.h"
#include "render/gui/canvas.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "window/file_commands.h"
#include "window/gui/score_window.h"
#include "render/gui/page_image.h"
#include "model/score_window.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

class ScoreWindowTest : public ScoreWindowFileTest {
protected:
    ScoreWindowTest() : ScoreWindowFileTest("score_window_test", 1) {}

    // The base class deletes a window still open before it resets the hooks. A test that stopped
    // early may have left hooks that refer to locals of its body, which are gone by now, so they
    // are cleared before that deletion. The allocation limit is not part of the fixture's own
    // state and would carry over into the next test, so it is lifted here too.
    void TearDown() override
    {
        if (window_)
            SetScoreWindowHooks({});
        ScoreWindowFileTest::TearDown();
        SetPageImageAllocationLimit(0);
    }

    // Returns before anything is loaded, so a caller can still hand over a recovered copy or bind
    // references to the window's settings. The returned pointer dangles once the window closes,
    // while window_ turns null.
    TMDIChild* Open(const std::string& file, const std::string& caption, ScoreWindowStart start = {})
    {
        window_ = OpenScoreWindow(nullptr, settings_, file, caption, start);
        return window_.data();
    }

    // True once the window has loaded and is still open.
    bool WaitLoaded()
    {
        // The wait also ends when the window closes itself on a failed load, which saves sitting
        // out the full minute. The second test then turns that case into false, and a wait that
        // runs out gives false as well.
        return WaitFor([this] { return window_.isNull() || window_->Loaded(); }) && !window_.isNull();
    }
    bool WaitGone() { return WaitFor([this] { return window_.isNull(); }); }
};

TEST_F(ScoreWindowTest, ASavedScoreIsLoadedByTheTimerAndItsFirstPageDrawn)
{
    const std::string file = WriteScore("two.scv");
    TMDIChild* window = Open(file, file);
    // This score belongs to the window, so the reference may be read only until the close below.
    const Score& score = window->EditedScore();
    // The settings the window was handed outlive it.
    const FrameSettings& settings = window->Settings();
    EXPECT_TRUE(settings.ScoreWindowExists);
    EXPECT_EQ(&window->Session().Window(), static_cast<ScoreWindow*>(window));
    // Nothing is loaded inside creation: the window is on screen first.
    EXPECT_TRUE(window->LoadPending());
    EXPECT_EQ(score.NStaves, 0);

    ASSERT_TRUE(WaitLoaded());
    EXPECT_TRUE(window->LoadSucceeded());
    EXPECT_FALSE(window->LoadPending());
    // WriteScore makes two systems by default, with two staves each.
    EXPECT_EQ(score.NStaves, 4);
    EXPECT_EQ(window->Session().EditMode, emMusic);
    EXPECT_FALSE(window->Modified());
    EXPECT_EQ(window->Files()->Caption(), file);
    // The unnamed staves got names by their place in the system.
    EXPECT_EQ(score.Stave(1).sname.str(), "Stave 1");
    EXPECT_EQ(score.Stave(2).sname.str(), "Stave 2");
    // Stave 3 is the first stave of the second system, so its name starts again at "Stave 1" and
    // does not go on to "Stave 3".
    EXPECT_EQ(score.Stave(3).sname.str(), "Stave 1");
    EXPECT_EQ(score.PageCount, 1);
    EXPECT_EQ(window->Session().CurrentPage(), 1);
    // The bars were numbered.
    EXPECT_EQ(score.Stave(3).objects[score.Stave(3).nobj].typ, otBarline);
    // Objects count from 1, so index nobj is the last one. The bar line ends a bar of the second
    // system, and its number must have gone on from the first system.
    EXPECT_GT(score.Stave(3).objects[score.Stave(3).nobj].barline.bn, 1);

    // The first page is drawn: the lines of stave 1 cross a free column.
    const QImage& page = window->PageImage().PageBitmap();
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.size(), QSize(862, 1172));
    // Counts the ink pixels in column 700 over the 41 rows around the top of the stave. Five lines
    // one pixel high give 5; a missing or thicker line, or a symbol in that column, would change
    // the count.
    int rows = 0;
    for (int y = score.Stave(1).sy - 20; y <= score.Stave(1).sy + 20; ++y)
        rows += PixelColour(page, 700, y) == settings.InkColour;
    EXPECT_EQ(rows, 5);

    // An unmodified score closes without a question, and the score goes
    // with the window.
    window->close();
    ASSERT_TRUE(WaitGone());
    EXPECT_TRUE(boxes_.texts(MessageKind::Question).empty());
    EXPECT_FALSE(settings.ScoreWindowExists);
}

TEST_F(ScoreWindowTest, AFileThatCannotBeLoadedClosesTheWindowWithoutAQuestion)
{
    // The settings are taken in the same expression because the window may be deleted as soon as
    // events run, and only the settings can be read after that.
    const FrameSettings& settings = Open((folder_ / "missing.scv").string(), "missing.scv", {.recovered = true})->Settings();
    EXPECT_FALSE(WaitLoaded());
    ASSERT_TRUE(WaitGone());
    EXPECT_FALSE(settings.ScoreWindowExists);
    EXPECT_TRUE(boxes_.texts(MessageKind::Question).empty());
    EXPECT_FALSE(boxes_.messages().empty());   // the load said why
}

TEST_F(ScoreWindowTest, ObjectsOffThePaperAreOfferedForRemovalAtLoad)
{
    const std::string file = (folder_ / "off.scv").string();
    {
        // The file is written in a scope of its own, so the score checked later can only have come
        // from the file.
        Score score;
        EditSession session;
        small_score::Build(score, session, 1);
        small_score::Append(score, 1, otClef, 3000).clef.clef = ckBass;   // far right of an 862-pixel page
        ASSERT_TRUE(small_score::Write(score, session, settings_, file));
    }
    boxes_.clear();
    // The question comes up inside the load, so its answer must be queued before the window is
    // opened.
    boxes_.Answer(mrYes);

    const Score& score = Open(file, file)->EditedScore();
    ASSERT_TRUE(WaitLoaded());
    const auto questions = boxes_.texts(MessageKind::Question);
    ASSERT_EQ(questions.size(), 1u);
    // With a start position of 0, rfind can match only at the very beginning, so this checks how
    // the text starts without fixing the rest of it.
    EXPECT_EQ(questions[0].rfind("One or more objects have been found in the file which are not within", 0), 0u);
    EXPECT_EQ(boxes_.texts(MessageKind::Information),
              std::vector<std::string>{"1 object was found which was not on the paper. It has been removed."});
    // Without this check an emptied stave would pass the loop below without a single comparison.
    ASSERT_GT(score.Stave(1).nobj, 0);
    for (int i = 1; i <= score.Stave(1).nobj; ++i)
        EXPECT_LT(score.Stave(1).objects[i].x, 862) << i;
}

TEST_F(ScoreWindowTest, APageImageThatCannotBeMadeClosesTheWindowNotTheProgram)
{
    const std::string file = WriteScore("big.scv");
    // The page image measures 862 by 1172, which is 1,010,264 pixels, so a limit of 100000 refuses
    // it. The limit must be in force before the load makes the image.
    SetPageImageAllocationLimit(100000);
    const FrameSettings& settings = Open(file, file)->Settings();
    ASSERT_TRUE(WaitGone());
    EXPECT_FALSE(settings.ScoreWindowExists);
    const auto errors = boxes_.texts(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Insufficient memory or resources", 0), 0u);
    EXPECT_TRUE(boxes_.texts(MessageKind::Question).empty());

    // The program goes on: the next window loads.
    SetPageImageAllocationLimit(0);
    Open(file, file);
    ASSERT_TRUE(WaitLoaded());
    EXPECT_TRUE(window_->LoadSucceeded());
}

TEST_F(ScoreWindowTest, TheCaptionMarkFollowsTheModifiedFlag)
{
    struct Case {
        const char* caption;
        const char* marked;
    };
    const Case cases[] = {
        {"/scores/song.scv", "/scores/song.scv (modified)"},
        // A name that ends with ")" is marked like any other.
        {"/scores/song (draft)", "/scores/song (draft) (modified)"},
        {"NoName1", "NoName1 (modified)"},
    };
    const std::string file = WriteScore("caption.scv");
    TMDIChild* window = Open(file, "x");
    ASSERT_TRUE(WaitLoaded());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        window->Files()->SetCaption(c.caption);
        EXPECT_EQ(window->Files()->Caption(), c.caption);
        // Setting the flag twice shows that the mark is not added twice, and repeating the round
        // shows that taking it off restores the exact name: "NoName1" becomes "NoName1 (modified)"
        // and then "NoName1" again.
        for (int round = 0; round < 3; ++round) {
            window->SetModified(true);
            window->SetModified(true);
            EXPECT_EQ(window->Files()->Caption(), c.marked);
            EXPECT_TRUE(window->Modified());
            window->SetModified(false);
            EXPECT_EQ(window->Files()->Caption(), c.caption);
        }
    }
    // Without a caption nothing is shown, but the score still counts as
    // modified (closing must still ask).
    window->Files()->SetCaption("");
    window->SetModified(true);
    EXPECT_EQ(window->Files()->Caption(), "");
    EXPECT_TRUE(window->Modified());
    // Edits of the model mark the window through the ScoreWindow interface.
    window->Files()->SetCaption("song");
    // The flag is still set from the step without a caption, so it is cleared first to make the
    // next call a real change.
    window->Session().Window().SetModified(false);
    window->Session().Window().SetModified(true);
    EXPECT_EQ(window->Files()->Caption(), "song (modified)");
}

TEST_F(ScoreWindowTest, ClosingAModifiedScoreAsksFirst)
{
    struct Case {
        const char* name;
        int answer;
        // Stands for the outcome of the save. After a Yes the window closes only if the flag has
        // been cleared, so a save the user cancelled keeps it open.
        bool saveClearsModified;
        bool closes;
    };
    const Case cases[] = {
        {"Yes, saved", mrYes, true, true},
        {"Yes, save cancelled", mrYes, false, false},
        {"No", mrNo, false, true},
        {"Don't close", mrCancel, false, false},
    };
    const std::string file = WriteScore("close.scv");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int saves = 0;
        ScoreWindowHooks hooks;
        // The hook refers to locals of this round. It is replaced at the start of the next round,
        // or cleared below when the window stays open.
        hooks.save = [&](CommandContext& context) {
            ++saves;
            if (c.saveClearsModified)
                context.view.SetModified(false);
        };
        SetScoreWindowHooks(hooks);
        TMDIChild* window = Open(file, file);
        const FrameSettings& settings = window->Settings();
        ASSERT_TRUE(WaitLoaded());
        window->SetModified(true);
        boxes_.clear();
        boxes_.Answer(c.answer);
        window->close();
        // A fixed wait, since two of the cases expect the window to stay and so have no event to
        // wait for. It gives the event loop time to delete the window in the others.
        QTest::qWait(20);
        // Takes boxes of all kinds, so a stray error or notice beside the question would fail the
        // count.
        const auto questions = boxes_.messages();
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].caption, "Scorvane Closing Score");
        EXPECT_EQ(questions[0].text, "Current score has not been saved.\nDo you wish to save it?");
        EXPECT_EQ(saves, c.answer == mrYes ? 1 : 0);
        EXPECT_EQ(window_.isNull(), c.closes);
        EXPECT_EQ(settings.ScoreWindowExists, !c.closes);
        if (!c.closes) {
            EXPECT_EQ(window->EditedScore().NStaves, 4);   // the score is untouched
            SetScoreWindowHooks({});
            // Clears the flag so that this second close goes through without a question and the
            // next case starts with no window.
            window->SetModified(false);
            window->close();
            ASSERT_TRUE(WaitGone());
        }
    }
}

// A window that takes up an automatic copy reads the score from the copy,
// goes under the name the copy records, stays marked modified, and removes
// the copy once the user has settled the score.
TEST_F(ScoreWindowTest, ARecoveredScoreStaysMarkedAndItsFileGoesOnceSettled)
{
    struct Case {
        const char* what;
        std::string scoreName;   // what the copy records
        std::string caption;
    };
    const std::string hymn = WriteScore("hymn.scv", 1);
    const Case cases[] = {
        {"a named score", hymn, hymn},
        {"a score without a name", "", "NoName1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AutoSaveCopy copy = MakeAutoSaveCopy(c.scoreName);
        // The name is kept now because the copy is moved into the window further down.
        const std::string copyFile = copy.FileName();
        // The name holds a slash, so WriteScore takes it as a full path instead of placing it in
        // the test folder. Three systems give 6 staves against the 2 of the hymn file, which shows
        // which of the two was read.
        WriteScore(copyFile, 3);   // more than the file holds
        copy.Written();
        TMDIChild* window = Open(RecoveredScoreName(copy), c.caption, {.recovered = true});
        // Opening only schedules the load, so the copy handed over here is in place before the
        // load runs.
        window->RecoverFrom(std::move(copy));
        EXPECT_EQ(window->Files()->Caption(), c.caption + " (modified)");
        ASSERT_TRUE(WaitLoaded());
        EXPECT_TRUE(window->LoadSucceeded());
        EXPECT_EQ(window->Files()->Caption(), c.caption + " (modified)");
        EXPECT_TRUE(window->Modified());
        EXPECT_EQ(window->EditedScore().ScoreFileName, c.caption);
        EXPECT_EQ(window->EditedScore().ScoreFileSeen.name, c.scoreName);
        EXPECT_EQ(window->EditedScore().NStaves, 6);   // three systems of two staves
        EXPECT_EQ(window->Files()->AutomaticCopy().FileName(), copyFile);

        boxes_.Answer(mrNo);   // close without saving: the recovery is settled
        window->close();
        ASSERT_TRUE(WaitGone());
        EXPECT_EQ(boxes_.texts(MessageKind::Question).size(), 1u);
        EXPECT_FALSE(fs::exists(copyFile));
        EXPECT_TRUE(AutoSaveCopy::Abandoned(platform::DataFolder()).empty());
        boxes_.clear();
    }
}

// A window removes its own automatic copy once its score is settled, and
// never another's.
TEST_F(ScoreWindowTest, TheAutomaticSaveFileIsDeletedOnlyWhenThisWindowOwnsIt)
{
    struct Case {
        const char* name;
        bool recover;      // the window takes up the copy left
        bool writesOwn;    // the window writes a copy of its own
        bool loadFails;
        bool leftKept;     // the copy left (or taken up) is still there
    };
    const Case cases[] = {
        {"another window's copy", false, false, false, true},
        {"this window wrote one, then saved", false, true, false, true},
        {"recovered, then saved", true, false, false, false},
        {"recovered, but unreadable", true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string other = WriteScore("other.scv");
        AutoSaveCopy left = MakeAutoSaveCopy(other);
        const std::string leftFile = left.FileName();
        if (c.loadFails) {
            // Text that is no score makes the load fail while the file itself exists.
            std::ofstream(leftFile) << "not a score";
        } else {
            WriteScore(leftFile);
        }
        left.Written();
        ScoreWindowHooks hooks;
        hooks.save = [](CommandContext& context) { context.view.SetModified(false); };
        SetScoreWindowHooks(hooks);
        ScoreWindowStart start;
        start.recovered = c.recover;
        TMDIChild* window = Open(other, other, start);
        // The copy goes to exactly one place: into the window, which then answers for its file, or
        // out of this test's hands with the file left on disk as another window's would be.
        if (c.recover)
            window->RecoverFrom(std::move(left));
        else
            left.Release();
        EXPECT_EQ(WaitLoaded(), !c.loadFails);
        std::string own;
        // After a failed load the window has closed itself, so the raw pointer must not be
        // touched.
        if (!window_.isNull()) {
            if (c.writesOwn) {
                window->SetModified(true);
                ASSERT_TRUE(WriteAutoSaveFile(window->EditedScore(), window->Session(), window->ChangeSettings(),
                                              window->Files()->AutomaticCopy()));
                own = window->Files()->AutomaticCopy().FileName();
                EXPECT_NE(own, leftFile);
            }
            // An answer is queued only when a question will come. The window that merely sits
            // beside another's copy is unmodified and closes without asking.
            if (window->Modified())
                boxes_.Answer(mrYes);
            window->close();
        }
        ASSERT_TRUE(WaitGone());
        // A copy taken up goes once its score is saved, but stays if it could not be read, since
        // nothing was settled then.
        EXPECT_EQ(fs::exists(leftFile), c.leftKept);
        if (!own.empty()) {
            EXPECT_FALSE(fs::exists(own));
        }
        // Removes the copies that some cases rightly leave behind, so the next case starts without
        // them.
        RemoveLeftAutoSaveCopies();
        SetScoreWindowHooks({});
    }
}

TEST_F(ScoreWindowTest, ANewScoreStartsWithOneStaveAndSkipsTheFileSteps)
{
    TMDIChild* window = Open("", "NoName1", {.newScore = true});
    EXPECT_TRUE(window->newScore);
    ASSERT_TRUE(WaitLoaded());
    EXPECT_TRUE(window->LoadSucceeded());
    // The mark of a new score stays set until the load has used it, then drops.
    EXPECT_FALSE(window->newScore);
    const Score& score = window->EditedScore();
    EXPECT_EQ(score.NStaves, 1);
    EXPECT_EQ(score.PageCount, 1);
    const TStave& stave = score.Stave(1);
    EXPECT_EQ(stave.sy, 67);
    EXPECT_EQ(stave.minx, 25);
    // The right end follows the page image, 5 pixels in from its edge, so it is compared with the
    // width and not with a fixed number.
    EXPECT_EQ(stave.maxx, window->PageImageWidth() - 5);
    EXPECT_EQ(stave.pagen, 1);
    EXPECT_EQ(stave.lines, 5);
    EXPECT_EQ(stave.sname.str(), "Stave 1");
    EXPECT_DOUBLE_EQ(score.StaveSize, 0.27);
    EXPECT_EQ(score.ScoreSettings.proximity, 5);
    EXPECT_EQ(score.ScoreSettings.fileversion, 601);
    EXPECT_EQ(window->Session().EditMode, emMusic);
    EXPECT_EQ(window->Session().InsertX, 45);
    EXPECT_FALSE(window->Modified());
    EXPECT_EQ(window->Files()->Caption(), "NoName1");
    // No file question of any kind was asked.
    EXPECT_TRUE(boxes_.messages().empty());
}

// The load waits from the start of the window's creation; a template
// chooser open during the creation holds it back until it is answered, however
// long it stays open.
TEST_F(ScoreWindowTest, TheLoadWaitsForTheTemplateChooserHoweverLongItIsOpen)
{
    // The entry is 80 blanks followed by a path. SetUp empties the folder, so no file is there.
    settings_.TemplateList = {std::string(80, ' ') + (folder_ / "gone.svt").string()};
    settings_.TemplatesOn = true;
    settings_.UserLevel = 2;
    ScoreWindowHooks hooks;
    // Starts at -1 so that the 0 expected later proves both that the chooser ran and that nothing
    // had been loaded by then.
    int loadedWhileChoosing = -1;
    hooks.chooseTemplate = [&loadedWhileChoosing](const CommandContext& context) {
        // The wait processes events, so a load that was not held back would have 400 ms to run
        // inside the chooser.
        QTest::qWait(400);
        loadedWhileChoosing = context.score.NStaves;
        // An index of -1 means no template, so the load goes on to the plain score of one stave.
        return -1;
    };
    SetScoreWindowHooks(hooks);
    TMDIChild* window = Open("", "NoName1", {.newScore = true});
    // Checked straight after opening, with no wait between, which shows that the chooser runs
    // during the window's creation.
    EXPECT_EQ(loadedWhileChoosing, 0);
    EXPECT_TRUE(window->LoadPending());
    EXPECT_EQ(window->EditedScore().NStaves, 0);
    ASSERT_TRUE(WaitLoaded());
    EXPECT_TRUE(window->LoadSucceeded());
    EXPECT_EQ(window->EditedScore().NStaves, 1);
    settings_.TemplateList.clear();
}

TEST_F(ScoreWindowTest, AnUnreadableTemplateGivesAnEmptyScore)
{
    settings_.TemplateList = {std::string(80, ' ') + (folder_ / "gone.svt").string()};
    settings_.TemplatesOn = true;
    settings_.UserLevel = 2;
    ScoreWindowHooks hooks;
    // Index 0 picks the only entry in the list, whose file does not exist.
    hooks.chooseTemplate = [](const CommandContext&) { return 0; };
    SetScoreWindowHooks(hooks);
    TMDIChild* window = Open("", "NoName1", {.newScore = true});
    EXPECT_EQ(window->TemplateIndex(), 0);
    // Choosing a template drops the mark during creation, whereas a new score without one keeps it
    // until the load.
    EXPECT_FALSE(window->newScore);
    ASSERT_TRUE(WaitLoaded());
    const auto errors = boxes_.texts(MessageKind::Error);
    ASSERT_FALSE(errors.empty());
    // Only the last error is compared, as reading the file may report errors of its own before it.
    EXPECT_EQ(errors.back(), "Error on reading template. Loading without template.");
    EXPECT_EQ(window->EditedScore().NStaves, 1);
    settings_.TemplateList.clear();
}

} // namespace
