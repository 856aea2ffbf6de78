// The bar-length checks of a score window on the offscreen platform: the
// dialog answered by a script, the list of problem bars and showing one,
// the question marks on the page, the one-bar checks and the bar line's
// information. Checking leaves the score, its modified flag and the undo
// ring as they were.
#include "gui/score_window_fixture.h"

#include "dialogs/bad_bars_window.h"
#include "dialogs/check_bars_dialog.h"
#include "model/frame.h"
#include "model/object_access.h"
#include "model/packing.h"
#include "model/stave_bytes.h"
#include "model/undo_ring.h"
#include "playback/bar_check.h"
#include "render/gui/canvas.h"
#include "widgets/radio_group.h"
#include "widgets/window_frame.h"
#include "window/gui/bar_check_commands.h"
#include "window/gui/pointer_focus.h"
#include "window/gui/score_commands.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <iterator>
#include <string>

namespace {

class BarCheckCommandTest : public ScoreWindowFileTest {
protected:
    BarCheckCommandTest() : ScoreWindowFileTest("bar_check_commands_test", 3) {}

    // The small score (two systems of two staves, two bars of four
    // crotchets each); with a short bar, the second bar of stave 3 loses
    // its second crotchet.
    TMDIChild& Open(bool shortBar)
    {
        Score score;
        EditSession session;
        small_score::Build(score, session, 2);
        if (shortBar) {
            TStave& st = score.Stave(3);
            for (int i = 1; i <= st.nobj; ++i)
                if (st.objects[i].typ == otNote && st.objects[i].x == 485)
                    st.objects[i].typ = otNothing;
            PackStave(score, session, 3, true);
        }
        file_ = (folder_ / "check.scv").string();
        EXPECT_TRUE(small_score::Write(score, session, file_));
        window_ = OpenScoreWindow(nullptr, settings_, file_, file_, {});
        EXPECT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
        boxes_.clear();
        return *window_;
    }

    // Answers the dialog with the extent and the part choice.
    static DialogExec Answer(int extent, bool separate)
    {
        return [extent, separate](QDialog& d) {
            auto& form = dynamic_cast<Tformcheckbars&>(d);
            form.extentGroup()->SetItemIndex(extent);
            form.SetSeparateParts(separate);
            return int(QDialog::Accepted);
        };
    }

    // The bar line at x on a stave of the open window; 0 when none is.
    int BarlineAt(int stave, int x) const
    {
        const TStave& st = window_->EditedScore().Stave(stave);
        for (int i = 1; i <= st.nobj; ++i)
            if (st.objects[i].typ == otBarline && st.objects[i].x == x)
                return i;
        return 0;
    }

    std::string file_;
};

TEST_F(BarCheckCommandTest, TheCheckListsTheShortBarAndLeavesTheScoreAsItWas)
{
    TMDIChild& window = Open(true);
    EditSession& session = window.Session();
    const auto before = StaveBytes(window.EditedScore());
    const std::int32_t undoCount = UndoCount;
    ASSERT_TRUE(BarCheckCommand(window.Context(), Answer(1, true)));

    ASSERT_EQ(BadBarCount(), 1);
    EXPECT_EQ(BadBarList[1].stave, 3);
    EXPECT_EQ(BadBarList[1].bar, 2);
    Tbadbarform& list = BadBarWindow(window.Context());
    EXPECT_TRUE(list.isVisible());
    EXPECT_EQ(list.windowTitle(), "Possible problem bars");
    EXPECT_EQ(list.barList()->toPlainText(), "Stave 3 bar 2 (page 1)");
    EXPECT_EQ(list.errorCountLabel()->text(), "1 error.");
    EXPECT_FALSE(list.abortedLabel()->isVisibleTo(&list));
    EXPECT_TRUE(list.showButton()->isEnabled());
    EXPECT_TRUE(list.printButton()->isEnabled());
    // A hint that sends the user to a key and a menu item names the item
    // that key runs, as the menu shows it.
    const QRegularExpression sends("press (\\S+) \\(([^>]+)>([^)]+)\\)");
    int hints = 0;
    for (const QLabel* label : list.findChildren<QLabel*>()) {
        const QRegularExpressionMatch m = sends.match(label->text());
        if (!m.hasMatch())
            continue;
        ++hints;
        bool named = false;
        for (const std::string& name : window.Commands().Names()) {
            const QAction* item = window.Commands().Action(name);
            named = named || (item->text().remove('&') == m.captured(3)
                              && item->shortcut() == QKeySequence(m.captured(1)));
        }
        EXPECT_TRUE(named) << label->text().toStdString();
    }
    EXPECT_EQ(hints, 1);

    // Nothing changed: records, modified flag, undo ring.
    EXPECT_EQ(StaveBytes(window.EditedScore()), before);
    EXPECT_FALSE(window.Modified());
    EXPECT_EQ(UndoCount, undoCount);

    // Show: the stave made current, the insertion point after the bar line
    // that opens the bar, and the bar marked with a question mark.
    list.ChooseLine(0);
    list.ShowChosen();
    EXPECT_EQ(session.CurStave, 3);
    EXPECT_EQ(session.InsertX, 410);
    const QImage& page = window.PageImage().PageBitmap();
    const QRgb warning = ToQRgb(window.Settings().WarningColour) & 0xFFFFFF;
    // The mark is the only thing of the warning colour, centred on the bar.
    QPoint mark(-1, -1);
    for (int y = 0; y < page.height() && mark.x() < 0; ++y)
        for (int x = 0; x < page.width(); ++x)
            if ((page.pixel(x, y) & 0xFFFFFF) == warning) {
                mark = QPoint(x, y);
                break;
            }
    ASSERT_GE(mark.x(), 0) << "no question mark on the page";
    EXPECT_GT(mark.x(), 400);
    EXPECT_LT(mark.x(), 690);
    // A right click on the mark offers the check of that bar; elsewhere not.
    EXPECT_TRUE(ShowBadBarMenu(window.Context(), mark.x(), mark.y(), QPoint(0, 0)));
    EXPECT_FALSE(ShowBadBarMenu(window.Context(), 30, 30, QPoint(0, 0)));

    // Closing forgets the chosen bar.
    list.findChild<QPushButton*>("bbcancel")->click();
    EXPECT_EQ(list.ChosenStave(), -1);
    EXPECT_FALSE(list.isVisible());
}

TEST_F(BarCheckCommandTest, AScoreWithoutProblemsIsCongratulated)
{
    TMDIChild& window = Open(false);
    ASSERT_TRUE(BarCheckCommand(window.Context(), Answer(0, false)));
    EXPECT_EQ(BadBarCount(), 0);
    EXPECT_EQ(boxes_.texts(MessageKind::Information),
              (std::vector<std::string>{"Congratulations! No bar length errors found."}));
    EXPECT_FALSE(BarCheckCommand(window.Context(), [](QDialog&) { return int(QDialog::Rejected); }));
}

TEST_F(BarCheckCommandTest, OneBarChecksAndTheBarlineInformation)
{
    TMDIChild& window = Open(true);
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    // The checks count the bars themselves: the bar numbers shown stay.
    const auto before = StaveBytes(window.EditedScore());
    struct Case {
        int barlineX;
        const char* message;
    };
    const Case cases[] = {
        {690, "Mismatch in bar length: 4 crotchets expected, 3 crotchets found."},
        {400, "No problems found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.barlineX);
        session.FocusStave = 3;
        session.FocusObject = BarlineAt(3, c.barlineX);
        EXPECT_EQ(CheckLastBarCommand(window_->Context()), c.message);
    }
    // The bar under the last click, on either stave of the system.
    const Point pointer = PointerPoint(window_->Edit());
    for (const int stave : {3, 4}) {
        SetPointerPoint(window_->Edit(), {500, score.Stave(stave).sy});
        EXPECT_EQ(CheckBarAtPointerCommand(window_->Context()), cases[stave == 3 ? 0 : 1].message);
    }
    session.FocusStave = 3;
    session.FocusObject = BarlineAt(3, 690);
    const std::string information = BarInformationCommand(window_->Context());
    EXPECT_NE(information.find("Stave number      = 3\n"), std::string::npos) << information;
    // In the second system the bar lines are expected a bar apart from the
    // start.
    EXPECT_NE(information.find("Bartime           = 8"), std::string::npos) << information;
    EXPECT_EQ(StaveBytes(window.EditedScore()), before);
    SetPointerPoint(window_->Edit(), pointer);
    session.FocusStave = -1;
    session.FocusObject = -1;
}

TEST_F(BarCheckCommandTest, TheDialogPresetsThePartChoiceFromTheBraces)
{
    TMDIChild& window = Open(false);
    Score& score = window.EditedScore();
    score.Stave(1).brace = 1;
    Tformcheckbars form(score, window.Session().CurrentPage(), window.Settings().Terminology);
    EXPECT_EQ(form.GetExtent(), 0);
    EXPECT_TRUE(form.GetSeparateParts());
    form.extentGroup()->SetItemIndex(1);
    EXPECT_EQ(form.GetExtent(), 1);
    EXPECT_FALSE(form.GetSeparateParts());
    score.Stave(1).brace = 0;
    form.PresetPartType(1, score.NStaves - 1);
    EXPECT_TRUE(form.GetSeparateParts());
}

// The list opens with its frame, title bar and all, at the screen's top
// left corner the first time; after that where the user left it.
TEST(BadBarList, OpensAtTheScreensTopLeftCornerThenWhereItWasLeft)
{
    Tbadbarform list;
    list.show();
    QTest::qWait(300);
    EXPECT_EQ(list.frameGeometry().topLeft(), ScreenTopLeft(list));
    list.hide();
    list.show();
    QTest::qWait(300);
    EXPECT_EQ(list.frameGeometry().topLeft(), ScreenTopLeft(list)) << "shown again, not centred";
    const QPoint left = ScreenTopLeft(list) + QPoint(300, 200);
    list.move(left);
    list.hide();
    list.show();
    QTest::qWait(300);
    EXPECT_EQ(list.frameGeometry().topLeft(), left);
    list.close();
}

} // namespace
