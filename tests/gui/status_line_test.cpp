// The frame's status line, the competence levels with the menus and hints
// they switch, flashed messages, the tutorial pane and the centred dialogs.

#include "gui/shown_main_form.h"
#include "gui/small_score.h"

#include "app/main_form.h"
#include "model/frame.h"
#include "model/help.h"
#include "model/messages.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/settings.h"
#include "model/strings.h"
#include "platform/paths.h"
#include "window/edit_state.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"
#include "window/gui/status_messages.h"
#include "window/gui/text_tool_bar.h"
#include "window/gui/text_typing.h"
#include "window/gui/typed_text_overlay.h"
#include "model/score_window.h"
#include "gui/left_auto_save_copies.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStatusBar>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Polls the condition and runs the event loop between polls, so work the test started can go on
// meanwhile. The condition is asked once more at the end, so it must give the same answer when
// asked again, and a success in the last pause still counts.
bool WaitUntil(const std::function<bool()>& condition, int ms = 60000)
{
    // Only the pauses are counted: the default of 60000 allows 6000 rounds of 10 ms, and time
    // spent inside the condition comes on top.
    for (int waited = 0; waited < ms && !condition(); waited += 10)
        QTest::qWait(10);
    return condition();
}

// Gives each test empty settings, a folder of its own and message boxes that are recorded instead
// of shown. A test calls StartFrame() first and then, if it needs music, OpenScore() with that
// frame; TearDown() deletes the frame.
class StatusLine : public testing::Test {
protected:
    void SetUp() override
    {
        // The settings are written before any frame exists, so a frame started later comes up at
        // level 2, which the tests take as their starting point.
        EraseAllSettings(SettingsKey);
        OpenSettings(SettingsKey, 0);
        WriteSettingString("User", "Level", "2");
        WriteSettingBool("Options", "Templates", false);
        CloseSettings();
        SetScoreWindowHooks({});
        // The message boxes are installed globally by the address of a member, so TearDown() has
        // to take them out again before the fixture goes.
        SetMessageBoxes(&boxes_);
        folder_ = fs::path(platform::DataFolder()) / "status_line";
        std::error_code ec;
        // With an error code given, a folder that is not there yet is no failure;
        // create_directories below has none and throws, so a test never runs without its folder.
        fs::remove_all(folder_, ec);
        fs::create_directories(folder_);
    }
    void TearDown() override
    {
        // The frame goes first, while the message boxes and the score's folder still exist. For a
        // test that started no frame the pointer is null and the delete does nothing.
        delete frame_.data();
        // No event loop runs at this point, so objects waiting on deleteLater() would outlive the
        // test; this deletes them before the hooks and boxes are taken away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetScoreWindowHooks({});
        SetMessageBoxes(nullptr);
        std::error_code ec;
        RemoveLeftAutoSaveCopies();
        fs::remove_all(folder_, ec);
        EraseAllSettings(SettingsKey);
    }

    TMainForm& StartFrame()
    {
        frame_ = NewShownMainForm();
        // Whatever was recorded while the frame started is dropped, so a test finds only the
        // messages of its own steps.
        boxes_.clear();
        return *frame_;
    }

    // A score of two systems read from a file, loaded in the frame.
    TMDIChild& OpenScore(TMainForm& frame)
    {
        const std::string file = (folder_ / "score.scv").string();
        {
            // The score in this block serves only to write the file and is gone before the window
            // reads it, so what the window holds comes from the file alone.
            Score score;
            EditSession session;
            // Two systems of two staves make four staves: 1 and 2 in system 1, 3 and 4 in system
            // 2. The stave label's expected texts rest on these numbers.
            small_score::Build(score, session, 2);
            EXPECT_TRUE(small_score::Write(score, session, file));
        }
        frame.CreateMDIChild(file, {});
        // The window is looked up afresh at each poll, since it need not exist at the first.
        // findChild gives the first score window it meets, so this suits a frame with one score
        // open.
        EXPECT_TRUE(WaitUntil([&] {
            auto* window = frame.findChild<TMDIChild*>();
            return window && window->Loaded();
        }));
        return *frame.findChild<TMDIChild*>();
    }

    static QString LabInfo(TMainForm& frame) { return frame.findChild<QLabel*>("LabInfo")->text(); }
    static QAction* Level(TMainForm& frame, int level)
    {
        // The level actions are found by object name, the level's number at the end: level 2 is
        // "CompetenceLevel2".
        return frame.findChild<QAction*>("CompetenceLevel" + QString::number(level));
    }

    RecordingMessageBoxes boxes_;
    fs::path folder_;
    // Turns null by itself when the frame is destroyed, so TearDown() cannot delete it twice.
    QPointer<TMainForm> frame_;
};

TEST_F(StatusLine, TheStatusFieldsFollowTheStaveAndTheMode)
{
    TMainForm& frame = StartFrame();
    TMDIChild& window = OpenScore(frame);
    ASSERT_TRUE(window.LoadSucceeded());
    // rfind with position 0 asks whether the label begins with this text; what follows the colon
    // is left open.
    EXPECT_EQ(LabInfo(frame).toStdString().rfind(" System 1 of 2   Stave 1 of 4:  ", 0), 0u) << LabInfo(frame).toStdString();
    EXPECT_EQ(frame.StatusDefaults()->text(), "Crotchet | Auto | Normal");

    // Stave 3 is the first stave of the second system, so both numbers in the label have to
    // change.
    window.SetCurrentStave(3);
    EXPECT_EQ(LabInfo(frame).toStdString().rfind(" System 2 of 2   Stave 3 of 4:  ", 0), 0u) << LabInfo(frame).toStdString();

    struct Step {
        std::uint8_t mode;
        QString panel;
    };
    // Music mode comes after each of the other two, so the panel must also find its way back to
    // the note defaults and not just take a new mode's name.
    const std::vector<Step> steps = {{emBlock, "Blocksoon Mode"},
                                     {emMusic, "Crotchet | Auto | Normal"},
                                     {emStaveEdit, "Edit Mode"},
                                     {emMusic, "Crotchet | Auto | Normal"}};
    for (const Step& step : steps) {
        window.SetMode(step.mode);
        EXPECT_EQ(frame.StatusDefaults()->text(), step.panel) << int(step.mode);
    }

    // A hint takes the stave label's place while it shows.
    QLabel* info = frame.findChild<QLabel*>("LabInfo");
    frame.StatusLine()->showMessage("Close this score");
    // isHidden() tells whether the label itself was hidden, whatever the state of the widgets
    // around it.
    EXPECT_TRUE(info->isHidden());
    frame.StatusLine()->clearMessage();
    EXPECT_FALSE(info->isHidden());

    // Preview empties the stave label.
    window.SetMode(emPreview);
    // The label is refreshed by a direct call, so the check is on what ShowStaveInfo() writes in
    // preview, not on whether the mode change calls it.
    frame.ShowStaveInfo();
    EXPECT_EQ(LabInfo(frame), "");
    window.SetMode(emMusic);
}

// The panel names the value and stem the next typed note takes: a digit or a
// stem key typed with nothing in hand changes them at once.
TEST_F(StatusLine, TheModePanelFollowsTheNextNotesValueAndStemKeys)
{
    TMainForm& frame = StartFrame();
    TMDIChild& window = OpenScore(frame);
    ASSERT_TRUE(window.LoadSucceeded());
    QLabel* panel = frame.StatusDefaults();
    ASSERT_EQ(panel->text(), "Crotchet | Auto | Normal");

    struct Case {
        Qt::Key key;
        QString panel;
    };
    const std::vector<Case> cases = {{Qt::Key_3, "Minim | Auto | Normal"},
                                     {Qt::Key_J, "Minim | Up | Normal"},
                                     {Qt::Key_5, "Quaver | Up | Normal"},
                                     {Qt::Key_I, "Quaver | Auto | Normal"},
                                     {Qt::Key_4, "Crotchet | Auto | Normal"}};
    for (const Case& c : cases) {
        // The key goes to the frame's native window and not straight to the score window, so it
        // takes Qt's usual way to whichever widget handles it.
        QTest::keyClick(frame.windowHandle(), c.key);
        EXPECT_EQ(panel->text().toStdString(), c.panel.toStdString()) << QKeySequence(c.key).toString().toStdString();
    }
}

// Text mode and its two sub-modes, started from music mode with their keys:
// the mode panel and the text tool bar's label name the one that runs.
TEST_F(StatusLine, TheModePanelNamesTheTextSubMode)
{
    TMainForm& frame = StartFrame();
    TMDIChild& window = OpenScore(frame);
    ASSERT_TRUE(window.LoadSucceeded());
    struct Case {
        Qt::KeyboardModifiers modifiers;
        QString panel;
    };
    // The leading spaces belong to the expected texts: two of the three names have one, and the
    // comparison is exact.
    const std::vector<Case> cases = {{Qt::NoModifier, " Text Mode"},
                                     {Qt::ControlModifier, " Lyric Mode"},
                                     {Qt::ShiftModifier, "Chord name mode"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel.toStdString());
        // Each case starts from music mode again, so the key is tried as a way into text mode, not
        // as a switch between its sub-modes.
        window.SetMode(emMusic);
        QTest::keyClick(frame.windowHandle(), Qt::Key_F9, c.modifiers);
        // EditMode is emText for all three, so only the panel and the tool bar's label can tell
        // the sub-modes apart.
        ASSERT_EQ(window.Session().EditMode, emText);
        EXPECT_EQ(frame.StatusDefaults()->text().toStdString(), c.panel.toStdString());
        QLabel* label = TextModeLabel(window.Context());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text().toStdString(), c.panel.toStdString());
    }
    window.SetMode(emMusic);
}

TEST_F(StatusLine, AFlashedMessageEndsAtTheTimersNextTick)
{
    TMainForm& frame = StartFrame();
    TMDIChild& window = OpenScore(frame);
    QLabel* panel = frame.StatusDefaults();

    window.FlashMessage("Staccato");
    EXPECT_EQ(panel->text(), "Staccato");
    EXPECT_TRUE(panel->font().bold());
    EXPECT_EQ(panel->alignment(), Qt::AlignCenter);
    ASSERT_TRUE(window.Status().FlashTimer()->isActive());
    EXPECT_EQ(window.Status().FlashTimer()->interval(), 1000);

    // A second message takes the panel but not a new second.
    QTest::qWait(30);
    // After the 30 ms wait about 970 ms are left. Had the second message restarted the timer,
    // close to 1000 would remain and the comparison below would fail.
    const int remaining = window.Status().FlashTimer()->remainingTime();
    window.FlashMessage("Accent");
    EXPECT_EQ(panel->text(), "Accent");
    EXPECT_LE(window.Status().FlashTimer()->remainingTime(), remaining);

    // The tick is called directly, which spares the test the rest of the second; it has to restore
    // the text and the plain font and stop the timer.
    window.Status().timerflashmsgTimer();
    EXPECT_EQ(panel->text(), "Crotchet | Auto | Normal");
    EXPECT_FALSE(panel->font().bold());
    EXPECT_FALSE(window.Status().FlashTimer()->isActive());
}

TEST_F(StatusLine, TheLevelCommandsCheckTheirItemAndOfferTheScoresCommands)
{
    TMainForm& frame = StartFrame();
    TMDIChild& window = OpenScore(frame);
    EXPECT_TRUE(Level(frame, 2)->isChecked());

    struct Case {
        int level;
        bool advancedFileItems;
    };
    // Level 1 comes again after 4, so the commands must also be disabled on the way down, not just
    // enabled on the way up.
    for (const Case& c : {Case{1, false}, Case{2, true}, Case{3, true}, Case{4, true}, Case{1, false}}) {
        Level(frame, c.level)->trigger();
        EXPECT_EQ(frame.Settings().UserLevel, c.level);
        // Exactly one of the four items may be checked, so the three others are tested for being
        // unchecked as well.
        for (int level = 1; level <= 4; ++level)
            EXPECT_EQ(Level(frame, level)->isChecked(), level == c.level) << c.level;
        for (const char* item : {"SaveasTemplate", "Sortstaveitem"})
            if (QAction* action = window.Commands().Action(item)) {
                EXPECT_EQ(action->isEnabled(), c.advancedFileItems) << item << " at level " << c.level;
            }
    }
}

TEST_F(StatusLine, BeginnersGetHintsForTheNextStepAndLevelThreeNone)
{
    TMainForm& frame = StartFrame();
    TMDIChild& window = OpenScore(frame);
    // The expected hint is read from the program's own strings, so a new wording does not break
    // the test.
    const QString startAfresh = QString::fromStdString(LoadStr(560));

    Level(frame, 1)->trigger();
    EXPECT_TRUE(window.Status().NoviceTimer()->isActive());
    EXPECT_EQ(window.Status().NoviceTimer()->interval(), 100);
    // Called directly instead of waiting 100 ms for the timer; the same is done for the later
    // ticks.
    window.Status().TimerNoviceTimer();
    EXPECT_EQ(window.Pointer()->ModeHintText(), startAfresh);
    EXPECT_TRUE(window.Edit().hintsActive);

    // Outside music mode and stave edit the tick leaves the hint alone.
    window.SetMode(emBlock);
    // The hint is set by hand in block mode, so that a tick which wrongly chose a new one would
    // show. Only the beginning of the text is compared.
    window.Pointer()->SetModeHint(564);
    window.Status().TimerNoviceTimer();
    EXPECT_TRUE(window.Pointer()->ModeHintText().startsWith(QString::fromStdString(LoadStr(564))));
    window.SetMode(emMusic);

    // Level 2: the tick turns hints off and stops.
    Level(frame, 2)->trigger();
    // Changing the level is not enough by itself here: the test lets one more tick run, and it is
    // after this tick that the hint must be empty and the timer stopped.
    window.Status().TimerNoviceTimer();
    EXPECT_EQ(window.Pointer()->ModeHintText(), "");
    EXPECT_FALSE(window.Status().NoviceTimer()->isActive());

    // Level 3: even a hint set directly (the shapes') does not show.
    Level(frame, 3)->trigger();
    window.Pointer()->SetModeHint(564);
    EXPECT_EQ(window.Pointer()->ModeHintText(), "");
    EXPECT_FALSE(window.Edit().hintsActive);
    // SetModeHint() and ShowModeHint() are two ways to set a hint, and level 3 has to silence
    // both.
    window.Pointer()->ShowModeHint(530);
    EXPECT_EQ(window.Pointer()->ModeHintText(), "");
}

TEST_F(StatusLine, ModeHintsGoBesideThePointer)
{
    TMainForm& frame = StartFrame();
    TMDIChild& window = OpenScore(frame);
    Level(frame, 2)->trigger();
    window.Pointer()->SetModeHint(530);
    ASSERT_FALSE(window.Pointer()->ModeHintText().isEmpty());
    // The hint is placed by the global position: 50 to the left of 500 and 50 below 300 gives the
    // (450, 350) expected further down. sendEvent returns after the event is handled, so the
    // window can be checked at once.
    QHelpEvent help(QEvent::ToolTip, QPoint(10, 10), QPoint(500, 300));
    QCoreApplication::sendEvent(window.Pointer()->ScrollBox(), &help);
    QWidget* hint = window.Pointer()->HintWindow();
    ASSERT_TRUE(hint->isVisible());
    // Green on a black frame, from the first showing on.
    EXPECT_TRUE(hint->styleSheet().contains("background: #00ff00")) << hint->styleSheet().toStdString();
    EXPECT_EQ(hint->pos(), QPoint(450, 350));
    EXPECT_LE(hint->width(), 200);
    // A hint that changes while it shows (a drag begun beside the pointer)
    // is laid out afresh for its new text.
    window.Pointer()->SetModeHint(TempoMoveHint);
    ASSERT_TRUE(hint->isVisible());
    // The size is taken right after the text changed. The next tooltip request lays the hint out
    // anew, and an equal size shows that the first layout already fitted the new text.
    const QSize changed = hint->size();
    QCoreApplication::sendEvent(window.Pointer()->ScrollBox(), &help);
    EXPECT_EQ(changed, hint->size());
    window.Pointer()->SetModeHint(530);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window.Pointer()->ScrollBox(), &leave);
    EXPECT_FALSE(hint->isVisible());

    // A beginner's hint may be twice as wide.
    Level(frame, 1)->trigger();
    window.Pointer()->ShowModeHint(514);
    QCoreApplication::sendEvent(window.Pointer()->ScrollBox(), &help);
    ASSERT_TRUE(hint->isVisible());
    // Wider than 200 shows that the beginner's limit is in use, since level 2 would have stopped
    // there.
    EXPECT_GT(hint->width(), 200);
    EXPECT_LE(hint->width(), 400);

    window.Pointer()->SetHintsActive(false);
    EXPECT_FALSE(hint->isVisible());

    struct Case {
        int level;
        PageHintPlace expected;
    };
    // The place is the same at every level tried; only the greatest width differs, 400 for level 1
    // and 200 for levels 2 and 4.
    for (const Case& c : {Case{1, {450, 350, 400}}, Case{2, {450, 350, 200}}, Case{4, {450, 350, 200}}}) {
        const PageHintPlace place = PageHintPlaceFor(500, 300, c.level);
        EXPECT_EQ(place.x, c.expected.x);
        EXPECT_EQ(place.y, c.expected.y);
        EXPECT_EQ(place.maxWidth, c.expected.maxWidth) << c.level;
    }
}

// While words are typed (lyrics here), a beginner's hint never lies over
// the line being typed, wherever the pointer rests near it.
TEST_F(StatusLine, ABeginnersHintLeavesTheLineBeingTypedClear)
{
    TMainForm& frame = StartFrame();
    TMDIChild& window = OpenScore(frame);
    EditSession& session = window.Session();
    Level(frame, 1)->trigger();
    ASSERT_TRUE(window.Commands().Run("acLyric"));
    ASSERT_EQ(session.EditMode, emText);
    for (const char c : std::string("Now")) {
        // Qt's letter keys follow one another from Key_A, so 'o' gives Key_A + 14, which is Key_O.
        // The case of the letter travels in the event's text, not in the key code.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (std::toupper(c) - 'A'), Qt::NoModifier, QString(QChar(c)));
        QCoreApplication::sendEvent(&window, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + (std::toupper(c) - 'A'), Qt::NoModifier, QString(QChar(c)));
        QCoreApplication::sendEvent(&window, &release);
    }
    const QRect typed = TypedTextRect(window.EditedScore(), session, window.Edit());
    ASSERT_FALSE(typed.isEmpty());
    // The typed text's rectangle is in the picture's coordinates, while the pointer and the hint
    // window use the screen's, so it is mapped before they are compared.
    const QRect line(window.Pointer()->MainImage()->mapToGlobal(typed.topLeft()),
                     window.Pointer()->MainImage()->mapToGlobal(typed.bottomRight()));
    ASSERT_FALSE(window.Pointer()->ModeHintText().isEmpty());
    QWidget* hint = window.Pointer()->HintWindow();
    // With the usual 50 pixels below the pointer, -60 would put the hint's top 10 above the line's
    // top and -30 would put it 20 below, so these are the positions that tempt the hint onto the
    // line.
    for (const int dy : {-60, -30, 0, 20}) {
        SCOPED_TRACE(dy);
        const QPoint pointer(line.center().x(), line.top() + dy);
        QHelpEvent help(QEvent::ToolTip, window.Pointer()->ScrollBox()->mapFromGlobal(pointer), pointer);
        QCoreApplication::sendEvent(window.Pointer()->ScrollBox(), &help);
        ASSERT_TRUE(hint->isVisible());
        const QRect shown(hint->pos(), hint->size());
        // The hint must lie wholly above or wholly below. bottom() is the last row inside a QRect,
        // so the strict comparisons rule out even one shared row.
        EXPECT_TRUE(shown.bottom() < line.top() || shown.top() > line.bottom())
            << "hint " << shown.top() << ".." << shown.bottom() << ", line " << line.top() << ".." << line.bottom();
    }
}

TEST_F(StatusLine, TheTutorialOpensAtHalfTheFrameAndReopensAsItWasLeft)
{
    TMainForm& frame = StartFrame();
    Level(frame, 1)->trigger();
    QAction* item = frame.findChild<QAction*>("Tutorial");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence("Alt+F1"));
    EXPECT_FALSE(frame.TutorialPane()->toPlainText().isEmpty());
    // Read while the pane is still closed, because the open pane takes its height out of this
    // space.
    const int client = frame.centralWidget()->height();

    item->trigger();
    QCoreApplication::processEvents();
    // Opening it moves a beginner on to level 2.
    EXPECT_EQ(frame.Settings().UserLevel, 2);
    EXPECT_TRUE(Level(frame, 2)->isChecked());
    EXPECT_TRUE(frame.Settings().TutorialOpened);
    EXPECT_EQ(frame.TutorialHeight(), client / 2);
    EXPECT_EQ(item->text(), "Close tutorial");
    for (const char* name : {"sbtoptut", "sbstup", "sbstdn", "sbclosetut"})
        EXPECT_TRUE(frame.findChild<QToolButton*>(name)->isVisible()) << name;

    frame.GotoTutorialLine(3);
    EXPECT_EQ(frame.TutorialBookmark(), 3);
    frame.SetTutorialHeight(150);
    frame.findChild<QToolButton*>("sbclosetut")->click();
    EXPECT_EQ(frame.TutorialHeight(), 0);
    EXPECT_EQ(item->text(), "Tutorial");
    EXPECT_FALSE(frame.findChild<QToolButton*>("sbstdn")->isVisible());

    item->trigger();
    EXPECT_EQ(frame.TutorialHeight(), 150);
    EXPECT_EQ(frame.TutorialBookmark(), 3);
    // A line far past the end is brought back to the last one. Lines count from 0, hence the block
    // count less one.
    frame.GotoTutorialLine(100000);
    EXPECT_EQ(frame.TutorialBookmark(), frame.TutorialPane()->document()->blockCount() - 1);
    frame.sbtoptutClick();
    EXPECT_EQ(frame.TutorialBookmark(), 0);
}

namespace {

// A press of the left button on `widget` at `from`, the pointer moved to
// `to` and released there (both in the frame's coordinates), as the
// desktop sends them.
void Drag(QWidget& widget, QWidget& frame, QPoint from, QPoint to)
{
    // Positions are given on the frame and mapped to the widget anew for each event, because the
    // dragged widget may itself move between two of them.
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        const QPointF local = widget.mapFrom(&frame, at);
        QMouseEvent event(type, local, widget.mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    // The buttons held are those after the event, so the release reports none.
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Gives the widget's box in the frame's coordinates; the frame has to be an ancestor of the
// widget, as mapTo demands.
QRect OnFrame(const QWidget& widget, QWidget& frame)
{
    return {widget.mapTo(&frame, QPoint(0, 0)), widget.size()};
}

} // namespace

// The status line stands right on top of the tutorial pane: dragged down to
// the foot of the window in one go the pane is its smallest, dragged up to
// the top its largest, and its own button closes it.
TEST_F(StatusLine, TheStatusLineOnTopOfTheTutorialResizesItInOneDrag)
{
    TMainForm& frame = StartFrame();
    auto* line = frame.findChild<QStatusBar*>("StatusLine");
    ASSERT_NE(line, nullptr);
    frame.TutorialClick();
    QCoreApplication::processEvents();
    // With the pane open, the central widget and the pane share the room, so their sum is the full
    // height that the two-thirds limit is reckoned from.
    const int client = frame.centralWidget()->height() + frame.TutorialHeight();
    ASSERT_GT(frame.TutorialHeight(), 0);
    const QRect lineBox = OnFrame(*line, frame);
    const QRect paneBox = OnFrame(*frame.TutorialPane(), frame);
    // bottom() is the line's last row, so the pane should begin one row further down; two pixels
    // of play are allowed.
    EXPECT_LE(std::abs(paneBox.top() - (lineBox.bottom() + 1)), 2)
        << "line " << lineBox.top() << ".." << lineBox.bottom() << ", pane from " << paneBox.top();

    struct Case {
        const char* what;
        int toY;
        int height;
    };
    const Case cases[] = {
        {"down to the foot of the window", frame.height() - 2, 100},
        {"up to the top of the window", 2, client * 2 / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The line's place is read again for each case, since the drag before has moved it.
        const QPoint from = OnFrame(*line, frame).center();
        Drag(*line, frame, from, QPoint(from.x(), c.toY));
        QCoreApplication::processEvents();
        EXPECT_NEAR(frame.TutorialHeight(), c.height, 2);
    }
    auto* close = frame.findChild<QToolButton*>("sbclosetut");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), "Close tutorial");
    close->click();
    EXPECT_EQ(frame.TutorialHeight(), 0);
}

TEST(TutorialSplitter, DraggingStopsAtTwoThirdsAndAtAHundredPixels)
{
    struct Case {
        int height, pressY, releaseY, client, expected;
    };
    // The new height is the old one plus the way dragged upwards, kept between 100 and two thirds
    // of the client height. 200 + 500 - 450 gives 250; a release at 0 gives 700, cut to 400; a
    // release at 1200 gives -500, raised to 100.
    for (const Case& c : {Case{200, 500, 450, 600, 250}, Case{200, 500, 0, 600, 400},
                          Case{200, 500, 1200, 600, 100}, Case{200, 500, 500, 600, 200}})
        EXPECT_EQ(TutorialDragHeight(c.height, c.pressY, c.releaseY, c.client), c.expected)
            << c.pressY << " to " << c.releaseY;
}

TEST(CentredDialog, TheCloseBoxGivesCancelAndOkGivesOk)
{
    QWidget frame;
    frame.resize(800, 600);
    frame.show();
    struct Case {
        std::function<void(QDialog&)> answer;
        int result;
    };
    const std::vector<Case> cases = {{[](QDialog& d) { d.close(); }, mrCancel},
                                     {[](QDialog& d) { d.accept(); }, mrOK},
                                     {[](QDialog& d) { d.done(7); }, 7}};
    for (const Case& c : cases) {
        QDialog dialog(&frame);
        dialog.resize(200, 100);
        // ShowDialogCentred() returns only when the dialog has ended, so the checks and the answer
        // are queued beforehand and run inside the dialog's own event loop.
        QTimer::singleShot(0, &dialog, [&] {
            // One pixel of play, since halving an odd size rounds.
            EXPECT_NEAR(dialog.frameGeometry().center().x(), frame.frameGeometry().center().x(), 1);
            EXPECT_NEAR(dialog.frameGeometry().center().y(), frame.frameGeometry().center().y(), 1);
            c.answer(dialog);
        });
        ShowDialogCentred(dialog);
        EXPECT_EQ(LastModalResult, c.result);
    }
    // The result is global and would otherwise carry the last case's 7 into later tests.
    LastModalResult = 0;
}

} // namespace

namespace {

TEST_F(StatusLine, LevelFourShowsNoTooltipsAnywhere)
{
    TMainForm& frame = StartFrame();
    QToolButton* button = frame.findChild<QToolButton*>("sbtoptut");
    ASSERT_NE(button, nullptr);
    button->setToolTip("Back to the top");
    struct Case {
        int level;
        bool filtered;
    };
    // Level 3 follows 4 to show that the tooltips come back once the level is lowered.
    for (const Case& c : {Case{2, false}, Case{4, true}, Case{3, false}}) {
        Level(frame, c.level)->trigger();
        // The filter is asked directly through QObject, where eventFilter is public; true means
        // that the event goes no further.
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        // The frame's filter swallows the request before the button sees it.
        EXPECT_EQ(static_cast<QObject&>(frame).eventFilter(button, &help), c.filtered) << c.level;
    }
}

} // namespace
