// The Stave and System menus of a score window on the offscreen platform:
// what each command asks, changes and leaves for the Undo command.
#include "gui/score_window_fixture.h"

#include "dialogs/system_wizard_dialog.h"
#include "model/groups.h"
#include "model/horizontal_measures.h"
#include "model/stave_bytes.h"
#include "model/undo_ring.h"
#include "window/gui/score_commands.h"
#include "window/gui/stave_commands.h"
#include "platform/paths.h"

#include <QDialog>
#include <QKeyEvent>
#include <QTest>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

class StaveCommandTest : public ScoreWindowFileTest {
protected:
    StaveCommandTest() : ScoreWindowFileTest("stave_commands_test", 2) {}

    TMDIChild& Open(int systems = 3)
    {
        const std::string file = WriteScore("three.scv", systems);
        window_ = OpenScoreWindow(nullptr, settings_, file, file, {});
        EXPECT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
        boxes_.clear();
        return *window_;
    }

    bool Run(const char* command) { return window_->Commands().Run(command); }

    void Undo()
    {
        boxes_.Answer(mrOK);
        window_->acUndoExecute();
    }
};

} // namespace

// Every command that changes the staves leaves one undo step that gives the
// staves back byte for byte, and marks the score modified.
TEST_F(StaveCommandTest, EachCommandIsOneUndoableStep)
{
    struct Case {
        const char* command;
        int stave;
        std::vector<int> answers;   // to the questions the command asks
        int staves;                 // afterwards
    };
    const std::vector<Case> cases = {
        {"NewstaveAbove", 3, {}, 7},
        {"NewstaveBelow", 4, {}, 7},
        {"NewstaveBelow", 3, {mrOK}, 7},
        {"DeleteStaveitem", 3, {mrOK}, 5},
        {"acDelstave", 6, {mrOK}, 5},
        {"acnojoindown", 1, {}, 6},
        {"acJoindown", 2, {}, 6},
        {"acBracebelow", 3, {}, 6},
        {"Bindtonext", 4, {}, 6},
        {"acChangesize", 2, {}, 6},
        {"Sortstaveitem", 5, {}, 6},
        {"miPageBreakAfter", 2, {}, 6},
        {"acnewsystembelow", 3, {}, 8},
        {"acNewsystemabove", 1, {}, 8},
        {"acDelsystem", 4, {mrOK}, 4},
        {"acNewsystem", 2, {}, 8},
    };
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    ASSERT_EQ(score.NStaves, 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        window.SetCurrentStave(c.stave);
        const auto before = StaveBytes(score);
        const int undoBefore = UndoCount;
        window.SetModified(false);
        for (int answer : c.answers)
            boxes_.Answer(answer);
        ASSERT_TRUE(Run(c.command));
        EXPECT_EQ(score.NStaves, c.staves);
        EXPECT_TRUE(window.Modified());
        EXPECT_GT(UndoCount, undoBefore);
        Undo();
        EXPECT_EQ(score.NStaves, 6);
        EXPECT_EQ(UndoCount, undoBefore);
        EXPECT_TRUE(StaveBytes(score) == before);
    }
}

// Undo of a command that puts staves in or takes them out cuts the pages
// again only where the command found them cut: on pages the user left
// uncut (here the pagination of the load, taken back) each command is
// undone to exactly those pages.
TEST_F(StaveCommandTest, UndoOnUncutPagesLeavesThemUncut)
{
    struct Case {
        const char* command;
        int stave;
        std::vector<int> answers;   // to the questions the command asks
    };
    const std::vector<Case> cases = {
        {"acNewsystem", 2, {mrYes}},   // a new page
        {"DeleteStaveitem", 3, {mrOK}},
        {"NewstaveBelow", 4, {}},
        {"acDelsystem", 5, {mrOK}},
        {"acnewsystembelow", 3, {}},
    };
    TMDIChild& window = Open(6);
    Score& score = window.EditedScore();
    ASSERT_GT(score.PageCount, 1);   // the load cut the pages, as one step
    boxes_.Answer(mrOK);
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(score.Stave(score.NStaves).pagen, 1);
    ASSERT_GT(score.Stave(score.NStaves).sy, window.PageImageHeight());
    // Where each stave lies: its page and its y there.
    auto places = [&score] {
        std::vector<std::pair<int, int>> at;
        for (int n = 1; n <= score.NStaves; ++n)
            at.emplace_back(int(score.Stave(n).pagen), int(score.Stave(n).sy));
        return at;
    };
    const auto before = StaveBytes(score);
    const auto placesBefore = places();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        window.SetCurrentStave(c.stave);
        for (int answer : c.answers)
            boxes_.Answer(answer);
        ASSERT_TRUE(Run(c.command));
        ASSERT_NE(StaveBytes(score), before);
        boxes_.Answer(mrOK);
        QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(places(), placesBefore);
        EXPECT_TRUE(StaveBytes(score) == before);
    }
}

TEST_F(StaveCommandTest, RefusalsAndDeclinedQuestionsChangeNothing)
{
    struct Case {
        const char* command;
        int stave;
        int answer;   // to the question asked; 0 when none is
        std::string message;
    };
    const std::vector<Case> cases = {
        {"DeleteStaveitem", 2, mrCancel, "I am about to delete this complete stave!\nPlease confirm."},
        {"NewstaveBelow", 1, mrCancel, "There is an better way to insert more staves"},
        {"Bindtonext", 6, 0, "You have selected an option to bind this stave to the next stave."},
        {"acJoindown", 6, 0, ""},
        {"acBracebelow", 2, 0, ""},
        {"acNobracebelow", 1, 0, ""},
    };
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        window.SetCurrentStave(c.stave);
        const auto before = StaveBytes(score);
        const int undoBefore = UndoCount;
        window.SetModified(false);
        boxes_.clear();
        if (c.answer)
            boxes_.Answer(c.answer);
        ASSERT_TRUE(Run(c.command));
        EXPECT_EQ(boxes_.pendingAnswers(), 0u);
        EXPECT_TRUE(StaveBytes(score) == before);
        EXPECT_FALSE(window.Modified());
        EXPECT_EQ(UndoCount, undoBefore);
        if (c.message.empty()) {
            EXPECT_TRUE(boxes_.texts().empty());
        } else {
            ASSERT_EQ(boxes_.texts().size(), 1u);
            EXPECT_NE(boxes_.texts()[0].find(c.message), std::string::npos);
        }
    }
}

TEST_F(StaveCommandTest, TheOnlyStaveIsNotDeleted)
{
    TMDIChild& window = Open(1);
    window.SetCurrentStave(2);
    boxes_.Answer(mrOK);
    ASSERT_TRUE(Run("DeleteStaveitem"));
    boxes_.clear();
    window.SetCurrentStave(1);
    ASSERT_TRUE(Run("DeleteStaveitem"));
    ASSERT_EQ(window.EditedScore().NStaves, 1);
    EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"Cannot delete the only stave."}));
}

TEST_F(StaveCommandTest, ThePlusKeyTogglesTheStaveSizeAndWarnsOfTheSmallSize)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    window.SetCurrentStave(3);
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, Qt::Key_Plus, Qt::NoModifier, "+");
        QApplication::sendEvent(&window, &event);
    }
    EXPECT_EQ(score.Stave(3).size, 1);
    ASSERT_EQ(boxes_.texts().size(), 1u);
    EXPECT_NE(boxes_.texts()[0].find("you cannot create items nor edit them when the stave is small"),
              std::string::npos);
}

TEST_F(StaveCommandTest, GoingToANumberOutsideTheScoreSaysWhereItWent)
{
    struct Case {
        int typed, count;
        bool system;
        int number;
        std::string message;
    };
    for (const Case& c : {Case{0, 6, false, 1, "Stave 0 does not exist. Moving to stave 1."},
                          Case{9, 3, true, 3, "System 9 does not exist. Moving to system 3."},
                          Case{2, 6, false, 2, ""}}) {
        const GotoNumber go = CorrectGotoNumber(c.typed, c.count, c.system, 2);
        EXPECT_EQ(go.number, c.number);
        EXPECT_EQ(go.message, c.message);
    }
    EXPECT_EQ(CorrectGotoNumber(0, 6, false, 3).message, "");

    TMDIChild& window = Open();
    EditSession& session = window.Session();
    EXPECT_EQ(FirstStaveOfSystem(window.EditedScore(), 2), 3);
    boxes_.AnswerText("3");
    ASSERT_TRUE(Run("Systemnumber1"));
    EXPECT_EQ(session.CurStave, 5);
    boxes_.AnswerText("2");
    ASSERT_TRUE(Run("Stavenumber1"));
    EXPECT_EQ(session.CurStave, 2);
    (void)window;
}

TEST_F(StaveCommandTest, VerticalSpacingRespacesThePageOnlyAfterOk)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    // The middle system away from the middle, so that respacing moves it.
    window.SetCurrentStave(3);
    const auto before = StaveBytes(score);
    const int undoBefore = UndoCount;
    EXPECT_FALSE(AdjustVerticalSpacing(window.Context(), [](QDialog&) { return int(QDialog::Rejected); }));
    EXPECT_EQ(UndoCount, undoBefore);
    EXPECT_TRUE(StaveBytes(score) == before);

    EXPECT_TRUE(AdjustVerticalSpacing(window.Context(), [](QDialog&) { return int(QDialog::Accepted); }));
    EXPECT_TRUE(window.Modified());
    EXPECT_GT(UndoCount, undoBefore);
    Undo();
    EXPECT_EQ(UndoCount, undoBefore);
    EXPECT_TRUE(StaveBytes(score) == before);
}


// The wizard opens on the current system's staves; appending its system or
// replacing the current one is one undoable step, and Cancel changes nothing.
TEST_F(StaveCommandTest, TheSystemWizardAppliesItsChoiceAsOneUndoableStep)
{
    struct Case {
        const char* name;
        std::function<void(TSysWizform&)> choose;
        bool changes;
        int staves;   // afterwards
    };
    const std::vector<Case> cases = {
        {"append", [](TSysWizform& form) { form.bbAppendClick(); }, true, 8},
        {"replace with a third stave",
         [](TSysWizform& form) {
             form.InsertStaveAfter(2);
             form.bbOverrideClick();
         },
         true, 7},
        {"cancel", [](TSysWizform& form) { form.bbcancelClick(); }, false, 6},
    };
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    ASSERT_EQ(score.NStaves, 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.SetCurrentStave(3);
        const auto before = StaveBytes(score);
        const int undoBefore = UndoCount;
        window.SetModified(false);
        int shown = 0;
        const bool changed = RunSystemWizardCommand(window.Context(), [&](QDialog& dialog) {
            auto& form = static_cast<TSysWizform&>(dialog);
            // The staves of the current system, 3 and 4.
            EXPECT_EQ(form.StaveCount(), 2);
            EXPECT_EQ(form.GetStaveName(1), score.Stave(3).sname.str());
            EXPECT_EQ(form.GetStaveName(2), score.Stave(4).sname.str());
            ++shown;
            c.choose(form);
            return dialog.result();
        });
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(changed, c.changes);
        EXPECT_EQ(score.NStaves, c.staves);
        EXPECT_EQ(window.Modified(), c.changes);
        if (!c.changes) {
            EXPECT_EQ(UndoCount, undoBefore);
            EXPECT_TRUE(StaveBytes(score) == before);
            continue;
        }
        EXPECT_GT(UndoCount, undoBefore);
        Undo();
        EXPECT_EQ(score.NStaves, 6);
        EXPECT_EQ(UndoCount, undoBefore);
        EXPECT_TRUE(StaveBytes(score) == before);
    }
}

// The brass band march keeps its trio's F major on each new system; the
// user set the opening key close after the clef. New System puts the key
// signature clear of the clef, where a line start built afresh puts it.
TEST_F(StaveCommandTest, NewSystemDrawsTheKeptKeyClearOfTheClef)
{
    const std::filesystem::path march =
        std::filesystem::path(platform::ResourceFolder()).parent_path() / "tests" / "data" / "newcomer" / "brass_band_march.scv";
    const std::filesystem::path file = folder_ / "march.scv";
    std::filesystem::copy_file(march, file);
    window_ = OpenScoreWindow(nullptr, settings_, file.string(), file.string(), {});
    ASSERT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
    Score& score = window_->EditedScore();
    const int before = score.NStaves;
    boxes_.clear();
    boxes_.Answer(mrYes);   // a new page, when this one is full

    ASSERT_TRUE(Run("acNewsystem"));

    ASSERT_GT(score.NStaves, before);
    int keys = 0;
    for (int n = before + 1; n <= score.NStaves; ++n) {
        SCOPED_TRACE(n);
        const TStave& st = score.Stave(n);
        int clef = 0;
        for (int i = 1; i <= st.nobj; ++i) {
            if (st.objects[i].typ == otClef)
                clef = i;
            if (st.objects[i].typ == otKeysig && st.objects[i].keysig.ks != 0 && clef) {
                ++keys;
                EXPECT_GT(ObjectLeftEdge(score, n, i, true), ObjectRightEdge(score, n, clef, true));
            }
        }
    }
    EXPECT_GT(keys, 0);
}

// System > Page Break After breaks the page after the caret's system, on
// whichever of its staves the caret stands: the system after it opens the
// next page, and stays there through Repaginate and Strong Repaginate. The
// menu's tick is the system's. Chosen again it takes the break away.
TEST_F(StaveCommandTest, PageBreakAfterBreaksAfterTheCaretsSystem)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    auto pages = [&score] {
        std::vector<int> of;
        for (int n = 1; n <= score.NStaves; ++n)
            of.push_back(score.Stave(n).pagen);
        return of;
    };
    const std::vector<int> together = pages();
    ASSERT_EQ(together, (std::vector<int>{1, 1, 1, 1, 1, 1}));
    auto ticked = [this] { return window_->Commands().Action("miPageBreakAfter")->isChecked(); };
    const std::vector<int> broken = {1, 1, 2, 2, 2, 2};
    for (const int stave : {1, 2}) {
        SCOPED_TRACE(stave);
        window.SetCurrentStave(stave);
        ASSERT_TRUE(Run("miPageBreakAfter"));
        EXPECT_EQ(pages(), broken);
        EXPECT_FALSE(score.Stave(1).pagebreak) << "no break inside the system";
        for (const char* again : {"Repaginateitem", "miStrongRepaginate"}) {
            ASSERT_TRUE(Run(again));
            EXPECT_EQ(pages(), broken) << again;
        }
        for (const int on : {1, 2}) {
            window.SetCurrentStave(on);
            window.UpdateMenus();
            EXPECT_TRUE(ticked()) << "caret on stave " << on;
        }
        window.SetCurrentStave(3);
        window.UpdateMenus();
        EXPECT_FALSE(ticked()) << "the next system has no break";

        window.SetCurrentStave(3 - stave);
        ASSERT_TRUE(Run("miPageBreakAfter"));
        EXPECT_EQ(pages(), together);
        EXPECT_FALSE(ticked());
        for (int n = 1; n <= score.NStaves; ++n)
            EXPECT_FALSE(score.Stave(n).pagebreak) << n;
    }
}
