// The bar commands of a score window on the offscreen platform: moving
// bars between systems with undo, Bar Maintenance, going to a bar number and
// the forced bar number, their dialogs answered by a script.
#include "gui/score_window_fixture.h"

#include "dialogs/bar_maintenance_dialog.h"
#include "dialogs/forced_bar_number_dialog.h"
#include "layout/justify.h"
#include "model/object_access.h"
#include "model/program_settings.h"
#include "model/selection.h"
#include "model/stave_bytes.h"
#include "window/gui/bar_commands.h"
#include "window/gui/score_commands.h"

#include <QAction>
#include <QLineEdit>
#include <QRadioButton>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Ints = std::vector<int>;

class BarCommandTest : public ScoreWindowFileTest {
protected:
    BarCommandTest() : ScoreWindowFileTest("bar_commands_test", 3) {}

    // Two systems of two staves, two bars each: bar lines at 400 and 690 on
    // staves 1 and 3.
    TMDIChild& Open()
    {
        const std::string file = WriteScore("two.scv", 2);
        window_ = OpenScoreWindow(nullptr, settings_, file, file, {});
        EXPECT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
        boxes_.clear();
        return *window_;
    }
    // The bar lines of a stave of the open window.
    Ints Barlines(int stave) const
    {
        const TStave& st = window_->EditedScore().Stave(stave);
        Ints v;
        for (int i = 1; i <= st.nobj; ++i)
            if (st.objects[i].typ == otBarline)
                v.push_back(st.objects[i].x);
        return v;
    }
    int BarlineIndex(int stave, int x) const
    {
        const TStave& st = window_->EditedScore().Stave(stave);
        for (int i = 1; i <= st.nobj; ++i)
            if (st.objects[i].typ == otBarline && st.objects[i].x == x)
                return i;
        return 0;
    }
};

// Each move is one command with one undo step for both systems; the moves
// are offered only where there is a system to move to.
TEST_F(BarCommandTest, MovesBetweenSystemsAndUndo)
{
    TMDIChild& window = Open();
    ScoreCommands& commands = window.Commands();
    const auto before = StaveBytes(window.EditedScore());
    struct Case {
        const char* command;
        int stave;
        int barlinesOnFirst, barlinesOnSecond;
    };
    const Case cases[] = {{"acMoveLastDown", 2, 1, 3}, {"acMoveFirstUp", 3, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        window.SetCurrentStave(c.stave);
        window.UpdateActionStates();
        ASSERT_TRUE(commands.Run(c.command));
        EXPECT_EQ(Barlines(1).size(), std::size_t(c.barlinesOnFirst));
        EXPECT_EQ(Barlines(3).size(), std::size_t(c.barlinesOnSecond));
        EXPECT_TRUE(window.Modified());
        ASSERT_TRUE(commands.Run("acUndo"));
        EXPECT_EQ(StaveBytes(window.EditedScore()), before);
    }
    window.SetCurrentStave(1);
    window.UpdateActionStates();
    EXPECT_FALSE(commands.IsEnabled("acMoveFirstUp"));
    EXPECT_TRUE(commands.IsEnabled("acMoveLastDown"));
    window.SetCurrentStave(4);
    window.UpdateActionStates();
    EXPECT_TRUE(commands.IsEnabled("acMoveFirstUp"));
    EXPECT_FALSE(commands.IsEnabled("acMoveLastDown"));
}

// Bar Maintenance's operations: go to a bar, move a bar down, renumber.
TEST_F(BarCommandTest, BarMaintenanceRunsItsOperation)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    auto answer = [](int operation, int number) {
        return [operation, number](QDialog& d) {
            auto& form = dynamic_cast<TBarform&>(d);
            form.ShowOperation(operation);
            form.SetBarNumber(number);
            return int(QDialog::Accepted);
        };
    };
    // Bar 3 begins at the last bar line of the first system: it is shown at
    // the music start of the second.
    window.SetCurrentStave(1);
    ASSERT_TRUE(BarMaintenanceCommand(window.Context(), answer(1, 3)));
    EXPECT_EQ(session.CurStave, 3);

    window.SetCurrentStave(1);
    ASSERT_TRUE(BarMaintenanceCommand(window.Context(), answer(4, 1)));
    EXPECT_EQ(Barlines(3).size(), 3u);

    ASSERT_TRUE(BarMaintenanceCommand(window.Context(), answer(2, 10)));
    EXPECT_EQ(score.Stave(1).sbarn, 10);
    EXPECT_EQ(score.Stave(3).sbarn, 11);

    EXPECT_FALSE(BarMaintenanceCommand(window.Context(), [](QDialog&) { return int(QDialog::Rejected); }));
    EXPECT_EQ(score.Stave(1).sbarn, 10);
}

TEST_F(BarCommandTest, GoingToABarNumber)
{
    TMDIChild& window = Open();
    EditSession& session = window.Session();
    struct Case {
        int bar;
        bool found;
        int stave, x;
    };
    // Bar 2 begins at the first bar line of stave 1 and its first note
    // stands at 420; bar 4 at the first bar line of stave 3.
    const Case cases[] = {{2, true, 1, 420}, {4, true, 3, 420}, {99, false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        boxes_.clear();
        window.SetCurrentStave(2);
        EXPECT_EQ(GotoBar(window.Context(), c.bar), c.found);
        if (c.found) {
            EXPECT_EQ(session.CurStave, c.stave);
            EXPECT_EQ(session.InsertX, c.x);
            EXPECT_TRUE(boxes_.texts().empty());
        } else {
            EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"Bar number 99 not found"});
        }
    }
}

TEST_F(BarCommandTest, ForcedBarNumber)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    const int bar = BarlineIndex(1, 400);
    ASSERT_GT(bar, 0);
    session.Selection.assign(2, {});
    session.Selection[1] = {1, std::uint8_t(bar)};
    session.SelectionCount = 1;
    auto typed = [](const char* number) {
        return [number](QDialog& d) {
            auto& form = dynamic_cast<Tbarnumberform&>(d);
            form.SetForcedNumber(1);
            form.numberEdit()->setText(number);
            return int(QDialog::Accepted);
        };
    };
    ASSERT_TRUE(ForceBarNumberCommand(window.Context(), typed("50")));
    EXPECT_EQ(score.Stave(1).objects[BarlineIndex(1, 400)].barline.bn, 50);
    EXPECT_EQ(score.Stave(1).objects[BarlineIndex(1, 690)].barline.bn, 51);
    EXPECT_EQ(score.Stave(3).sbarn, 51);
    ASSERT_TRUE(window.Commands().Run("acUndo"));
    EXPECT_EQ(score.Stave(1).objects[BarlineIndex(1, 400)].barline.fbn, 0);
    EXPECT_EQ(score.Stave(1).objects[BarlineIndex(1, 400)].barline.bn, 2);
    session.SelectionCount = 0;
}

// The merge is offered only while two rests that can be merged are
// selected; without them it does nothing and says nothing.
TEST_F(BarCommandTest, MergeToMultiBarRestNeedsTwoRests)
{
    TMDIChild& window = Open();
    EditSession& session = window.Session();
    session.SelectionCount = 0;
    window.UpdateActionStates();
    EXPECT_FALSE(window.Commands().IsEnabled("acmultbarcompress"));
    const auto before = StaveBytes(window.EditedScore());
    window.Commands().Action("acmultbarcompress")->setEnabled(true);
    EXPECT_TRUE(window.Commands().Run("acmultbarcompress"));
    EXPECT_EQ(StaveBytes(window.EditedScore()), before);
    EXPECT_TRUE(boxes_.messages().empty());
}

// Renumber barlines with debug option "H": the bar numbers come out as
// without it, each bar's density shows in magenta above its bar line on the
// page drawn, and the bar statistics go to Bars.LOG.
TEST_F(BarCommandTest, RenumberWithDebugOptionHShowsTheBarDensities)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    const auto numbers = [&score] {
        Ints v;
        for (int s = 1; s <= score.NStaves; ++s) {
            v.push_back(score.Stave(s).sbarn);
            for (int i = 1; i <= score.Stave(s).nobj; ++i)
                if (score.Stave(s).objects[i].typ == otBarline)
                    v.insert(v.end(), {score.Stave(s).objects[i].barline.bn, score.Stave(s).objects[i].barline.show});
        }
        return v;
    };
    // Magenta pixels in the band above the stave, right of x.
    const auto densityInk = [&window, &score](int stave, int x) {
        const QImage& page = window.PageImage().PageBitmap();
        int ink = 0;
        for (int y = score.Stave(stave).sy - 30; y < score.Stave(stave).sy - 14; ++y)
            for (int px = x; px < x + 40 && px < page.width(); ++px)
                ink += (page.pixel(px, y) & 0xFFFFFF) == 0xFF00FF ? 1 : 0;
        return ink;
    };
    std::filesystem::remove(BarsLogPath());
    const Ints bars = Barlines(1);
    ASSERT_EQ(bars, (Ints{400, 690}));

    ASSERT_TRUE(window.Commands().Run("acRenBars"));
    const Ints plain = numbers();
    for (const int s : {1, 3})
        for (const int x : bars)
            EXPECT_EQ(densityInk(s, x), 0) << s << " " << x;
    EXPECT_FALSE(std::filesystem::exists(BarsLogPath()));

    settings_.DebugOptions.set('H');
    ASSERT_TRUE(window.Commands().Run("acRenBars"));
    settings_.DebugOptions.clear();

    EXPECT_EQ(numbers(), plain);
    for (const int s : {1, 3})
        for (const int x : bars)
            EXPECT_GT(densityInk(s, x), 0) << s << " " << x;
    std::ifstream log(BarsLogPath());
    int lines = 0;
    for (std::string line; std::getline(log, line);)
        ++lines;
    EXPECT_EQ(lines, 4);
    std::filesystem::remove(BarsLogPath());
}

} // namespace
