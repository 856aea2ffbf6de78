// The neaten dialog and the note alignment tool, their presets and getters,
// and the score window's neaten commands with the dialogs answered by a
// script instead of being shown.
#include "gui/score_window_fixture.h"

#include "dialogs/neaten_dialog.h"
#include "dialogs/note_alignment_dialog.h"
#include "model/program_settings.h"
#include "model/stave_bytes.h"
#include "model/strings.h"
#include "model/undo_ring.h"
#include "widgets/radio_group.h"
#include "window/gui/neaten_commands.h"
#include "window/gui/score_commands.h"
#include "window/neaten_commands.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <string>
#include <vector>

namespace {

TEST(NeatenDialog, DefaultsPresetsAndGetters)
{
    TNeatendlg2 form;
    EXPECT_EQ(form.windowTitle(), "Neaten Stave(s)");
    EXPECT_EQ(form.GetExtent(), 0);
    EXPECT_FALSE(form.GetRightJustify());
    EXPECT_EQ(form.GetProximity(), 0);
    EXPECT_EQ(form.GetLeftSpacing(), 1);
    EXPECT_DOUBLE_EQ(form.GetSpacingRatio(), 0.5);
    EXPECT_TRUE(form.okButton()->isEnabled());

    form.SetSpacingRatio(0.33);
    EXPECT_DOUBLE_EQ(form.GetSpacingRatio(), 0.33);
    form.SetExtent(3);
    form.SetRightJustify(true);
    form.SetProximity(99);
    form.SetLeftSpacing(2);
    EXPECT_EQ(form.GetExtent(), 3);
    EXPECT_TRUE(form.GetRightJustify());
    EXPECT_EQ(form.GetProximity(), 99);
    EXPECT_EQ(form.GetLeftSpacing(), 2);
    form.SetProximity(100);
    EXPECT_EQ(form.GetProximity(), 99) << "the spin edit stops at 99";
}

TEST(NoteAlignmentDialog, DefaultsPresetsAndGetters)
{
    TNotealigdlg form(0);
    EXPECT_EQ(form.windowTitle(), "Note Alignment Tool");
    form.SetExtent(1);
    EXPECT_EQ(form.GetExtent(), 1);
    EXPECT_TRUE(form.GetAverage());
    EXPECT_FALSE(form.GetGrace());
    EXPECT_EQ(form.GetProximity(), 5);
    form.leftmostButton()->setChecked(true);
    form.graceBox()->setChecked(true);
    form.proximity()->setValue(25);
    EXPECT_FALSE(form.GetAverage());
    EXPECT_TRUE(form.GetGrace());
    EXPECT_EQ(form.GetProximity(), 20);
}

class NeatenCommandTest : public ScoreWindowFileTest {
protected:
    NeatenCommandTest() : ScoreWindowFileTest("neaten_commands_test", 3) {}

    // The score opened, its window's neatening options at their defaults.
    TMDIChild& Open(int systems = 3)
    {
        const std::string file = WriteScore("three.scv", systems);
        window_ = OpenScoreWindow(nullptr, settings_, file, file, {});
        EXPECT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
        FrameSettings& settings = window_->ChangeSettings();
        settings.NeatenExtent = 0;
        settings.NeatenJustify = false;
        settings.NeatenFactor = 0.5;
        settings.NoteAlignExtent = 1;
        boxes_.clear();
        return *window_;
    }
};

// Cancel leaves every option and the score as they were; OK remembers the
// options and neatens the extent chosen.
TEST_F(NeatenCommandTest, TheDialogsChoicesAreRememberedOnlyOnOk)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    score.ScoreSettings.proximity = 4;
    score.ScoreSettings.neaten1 = 1;
    const auto before = StaveBytes(score);
    std::vector<int> presets;
    auto answer = [&](bool ok) {
        return [&presets, ok](QDialog& d) {
            auto& form = dynamic_cast<TNeatendlg2&>(d);
            presets = {form.GetExtent(), form.GetRightJustify(), form.GetProximity(), form.GetLeftSpacing(),
                       int(form.GetSpacingRatio() * 100)};
            form.SetExtent(3);
            form.SetProximity(7);
            form.SetLeftSpacing(2);
            form.SetSpacingRatio(0.25);
            return int(ok ? QDialog::Accepted : QDialog::Rejected);
        };
    };
    EXPECT_FALSE(NeatenWithDialog(window.Context(), answer(false)));
    EXPECT_EQ(presets, (std::vector<int>{0, 0, 4, 1, 50}));
    EXPECT_EQ(window.Settings().NeatenExtent, 0);
    EXPECT_EQ(score.ScoreSettings.proximity, 4);
    EXPECT_EQ(score.ScoreSettings.neaten1, 1);
    EXPECT_DOUBLE_EQ(window.Settings().NeatenFactor, 0.5);
    EXPECT_EQ(StaveBytes(score), before);
    EXPECT_FALSE(window.Modified());

    EXPECT_TRUE(NeatenWithDialog(window.Context(), answer(true)));
    EXPECT_EQ(window.Settings().NeatenExtent, 3);
    EXPECT_EQ(score.ScoreSettings.proximity, 7);
    EXPECT_EQ(score.ScoreSettings.neaten1, 2);
    EXPECT_DOUBLE_EQ(window.Settings().NeatenFactor, 0.25);
    const auto after = StaveBytes(score);
    EXPECT_NE(after[4], before[4]) << "the whole score includes the last system";
    EXPECT_TRUE(window.Modified());
    Undo(score, session);
    EXPECT_TRUE(StaveBytes(score) == before);
}

// The menu's page and score entries warn first; the whole score leaves the
// last system as it is.
TEST_F(NeatenCommandTest, MenuEntriesWarnAndNeatenTheirExtent)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    ASSERT_EQ(score.NStaves, 6);
    struct Case {
        const char* command;
        int warning;
        int lastChanged;
    };
    const Case cases[] = {
        {"NeatenBars", 0, 2},
        {"miNeatenstave", 0, 2},
        {"miNeatenthispage", 1077, 6},
        {"Neatenwholescore1", 1076, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        window.SetCurrentStave(1);
        boxes_.clear();
        const auto before = StaveBytes(score);
        QAction* action = window.Commands().Action(c.command);
        ASSERT_TRUE(action);
        action->trigger();
        const auto warnings = boxes_.texts(MessageKind::WarnOnce);
        if (c.warning) {
            EXPECT_EQ(warnings, (std::vector<std::string>{LoadStr(c.warning)}));
        } else {
            EXPECT_TRUE(warnings.empty());
        }
        const auto after = StaveBytes(score);
        for (int n = 1; n <= 6; ++n)
            EXPECT_EQ(after[std::size_t(n - 1)] != before[std::size_t(n - 1)], n <= c.lastChanged) << "stave " << n;
        Undo(score, session);
        EXPECT_TRUE(StaveBytes(score) == before);
    }
    EXPECT_EQ(window.Commands().Action("Neatenwholescore1")->shortcut(), QKeySequence("Ctrl+F6"));
    EXPECT_TRUE(window.Commands().Action("acBarNeaten"));
    EXPECT_TRUE(window.Commands().Action("AlignNotes1"));
}

// Ctrl+F6 stretches every system but the last so that its music reaches
// the right end of the staves, as the help says, and then spaces its
// notes; the last system, often a short closing line, keeps its length.
// The warning says which systems it neatens.
TEST_F(NeatenCommandTest, CtrlF6StretchesEverySystemButTheLastToTheRightEnd)
{
    TMDIChild& window = Open();
    const Score& score = window.EditedScore();
    ASSERT_EQ(score.NStaves, 6);
    const auto lastBarX = [&score](int top) {
        int x = 0;
        for (int i = 1; i <= score.Stave(top).nobj; ++i)
            if (score.Stave(top).objects[i].typ == otBarline)
                x = score.Stave(top).objects[i].x;
        return x;
    };
    const int lastBefore = lastBarX(5);
    ASSERT_LT(lastBarX(1), score.Stave(1).maxx - 20) << "the music stops short of the staves' end";
    QTest::keyClick(&window, Qt::Key_F6, Qt::ControlModifier);
    for (int top : {1, 3})
        EXPECT_GE(lastBarX(top), score.Stave(top).maxx - 3) << "system of stave " << top;
    EXPECT_EQ(lastBarX(5), lastBefore);
    const std::vector<std::string> warnings = boxes_.texts(MessageKind::WarnOnce);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("every system in the piece but the last"), std::string::npos) << warnings[0];
}

// Ctrl+F6 on a score of one system: its last system is the only one, and
// the whole score is that system. It is neatened as Neaten this system
// neatens it, after the warning about neatening every system (not refused
// with "No notes to neaten on these staves!"), and one undo takes it back.
TEST_F(NeatenCommandTest, CtrlF6OnOneSystemNeatensThatSystem)
{
    TMDIChild& window = Open(1);
    Score& score = window.EditedScore();
    const auto before = StaveBytes(score);
    ASSERT_TRUE(window.Commands().Run("NeatenBars"));
    const auto bySystem = StaveBytes(score);
    ASSERT_NE(bySystem, before) << "the system has notes to space";
    window.acUndoExecute();
    ASSERT_EQ(StaveBytes(score), before);
    boxes_.clear();

    QTest::keyClick(&window, Qt::Key_F6, Qt::ControlModifier);
    EXPECT_EQ(boxes_.texts(MessageKind::Warning), std::vector<std::string>{});
    EXPECT_EQ(boxes_.texts(MessageKind::WarnOnce), std::vector<std::string>{LoadStr(1076)});
    EXPECT_EQ(StaveBytes(score), bySystem);
    window.acUndoExecute();
    EXPECT_EQ(StaveBytes(score), before);
}

// A circle of stave 1 drawn below the second system moves with the music
// of its system; the page shows it where it went and nowhere else (its old
// outline used to stay, as the repaint cleared only the system's band).
TEST_F(NeatenCommandTest, NeateningRepaintsAShapeOfTheSystemBelowTheNextOne)
{
    TMDIChild& window = Open(2);
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    ASSERT_EQ(score.NStaves, 4);
    ASSERT_EQ(score.Stave(4).pagen, score.Stave(1).pagen);
    TScoreObject& circle = score.Stave(1).objects[++score.Stave(1).nobj];
    ClearObject(circle);
    circle.typ = otDrawobject;
    circle.x = 300;
    const int y = score.Stave(4).sy + 120;
    circle.y = y;
    circle.draw.p1x = 20;
    StaveRefresh(score, session, 1);
    window.PageImage().drawall(window.Session().CurrentPage());
    const QImage drawn = window.PageImage().PageBitmap().copy();
    const QRgb paper = drawn.pixel(0, drawn.height() - 1);
    bool inked = false;
    for (int py = y - 22; py <= y + 22; ++py)
        for (int px = 300 - 22; px <= 300 + 22; ++px)
            inked = inked || (drawn.rect().contains(px, py) && drawn.pixel(px, py) != paper);
    ASSERT_TRUE(inked) << "the circle is on the page";
    int index = 0;
    for (int i = 1; i <= score.Stave(1).nobj; ++i)
        if (score.Stave(1).objects[i].typ == otDrawobject)
            index = i;
    ASSERT_NE(index, 0);

    window.SetCurrentStave(1);
    window.Commands().Action("NeatenBars")->trigger();
    ASSERT_NE(score.Stave(1).objects[index].x, 300) << "the circle moves with the music";
    const QImage after = window.PageImage().PageBitmap().copy();
    window.PageImage().drawall(window.Session().CurrentPage());
    EXPECT_TRUE(after == window.PageImage().PageBitmap());
}

// With debug option "L" the window shows every step of the spacing pass on
// the page, each with its label in a box, and leaves the page as it is
// drawn afresh.
TEST_F(NeatenCommandTest, DebugOptionLShowsTheStepsOnThePage)
{
    TMDIChild& window = Open(1);
    settings_.DebugOptions.set('L');
    window.SetCurrentStave(1);
    window.Commands().Action("NeatenBars")->trigger();
    settings_.DebugOptions.clear();
    const std::vector<std::string> shown = boxes_.texts(MessageKind::Plain);
    ASSERT_EQ(shown.size(), 18u);
    EXPECT_EQ(shown.front(), "start");
    EXPECT_EQ(shown[14], "after add padding");
    EXPECT_EQ(shown.back(), "ready to relocate");
    EXPECT_TRUE(window.Modified());

    const QImage after = window.PageImage().PageBitmap().copy();
    window.PageImage().drawall(window.Session().CurrentPage());
    EXPECT_TRUE(after == window.PageImage().PageBitmap());
}

TEST_F(NeatenCommandTest, NoteAlignmentRemembersItsExtent)
{
    TMDIChild& window = Open(2);
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    for (int n : {2, 4})
        for (int i = 1; i <= score.Stave(n).nobj; ++i)
            if (score.Stave(n).objects[i].typ == otNote) {
                score.Stave(n).objects[i].x = std::int16_t(score.Stave(n).objects[i].x + 2);
                break;
            }
    const auto before = StaveBytes(score);
    int preset = -1;
    auto answer = [&preset](int extent, bool ok) {
        return [&preset, extent, ok](QDialog& d) {
            auto& form = dynamic_cast<TNotealigdlg&>(d);
            preset = form.GetExtent();
            form.SetExtent(extent);
            return int(ok ? QDialog::Accepted : QDialog::Rejected);
        };
    };
    EXPECT_FALSE(AlignNotesWithDialog(window.Context(), answer(2, false)));
    EXPECT_EQ(preset, 1);
    EXPECT_EQ(window.Settings().NoteAlignExtent, 1);
    EXPECT_EQ(StaveBytes(score), before);

    EXPECT_TRUE(AlignNotesWithDialog(window.Context(), answer(2, true)));
    EXPECT_EQ(window.Settings().NoteAlignExtent, 2);
    const auto after = StaveBytes(score);
    EXPECT_NE(after[1], before[1]);
    EXPECT_NE(after[3], before[3]);
    Undo(score, session);
    EXPECT_TRUE(StaveBytes(score) == before);
}

} // namespace
