// The page layout commands of a score window on the offscreen platform: the
// page layout dialog, the layout change and cut-off dialogs and the reflow
// are answered by a script.
#include "gui/score_window_fixture.h"

#include "dialogs/cutoff_dialog.h"
#include "dialogs/layout_change_dialog.h"
#include "model/blocks.h"
#include "model/measures.h"
#include "model/primitives.h"
#include "model/undo_ring.h"
#include "playback/performance_timing.h"
#include "window/gui/page_layout_commands.h"
#include "window/gui/reflow_command.h"
#include "window/gui/score_commands.h"

#include <QRadioButton>

#include <string>
#include <vector>

namespace {

using StaveBytes = std::vector<std::vector<char>>;

StaveBytes ScoreBytes(const Score& score)
{
    StaveBytes staves;
    for (int s = 0; s <= score.NStaves; ++s) {
        const char* bytes = reinterpret_cast<const char*>(&score.Stave(s));
        staves.emplace_back(bytes, bytes + sizeof(TStave));
    }
    return staves;
}

int UsableWidth(const Score& score, const TPageRecord& page, double staveSize)
{
    return int(UsableWidthPixels(score, page, staveSize));
}

int UsableWidthNow(const Score& score)
{
    return UsableWidth(score, score.PageLayout, score.StaveSize);
}

// What the script saw of the layout dialogs.
struct Seen {
    std::vector<std::string> dialogs;
    std::vector<int> offered;   // the layout change choices offered
    int preset = -2;            // the choice on as the dialog opened
};

class PageLayoutCommandTest : public ScoreWindowFileTest {
protected:
    PageLayoutCommandTest() : ScoreWindowFileTest("page_layout_commands_test", 3) {}

    TMDIChild& Open(int systems = 2)
    {
        const std::string file = WriteScore("score.scv", systems);
        window_ = OpenScoreWindow(nullptr, settings_, file, file, {});
        EXPECT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
        boxes_.clear();
        return *window_;
    }

    // The page layout dialog answered with a new page record (and stave
    // size); `changed` as the dialog would report it.
    PageLayoutServices Services(const TPageRecord& page, double staveSize, bool changed, int choice)
    {
        PageLayoutServices services;
        services.editPageLayout = [this, page, staveSize, changed](const std::string& caption, TPageRecord& record) {
            captions_.push_back(caption);
            record = page;
            window_->EditedScore().StaveSize = staveSize;
            return changed;
        };
        services.reflow = [this](int target) {
            reflowTargets_.push_back(target);
            return reflowResult_;
        };
        services.exec = [this, choice](QDialog& d) {
            seen_.dialogs.push_back(d.objectName().toStdString());
            if (auto* change = dynamic_cast<TLayoutchange*>(&d)) {
                change->Activate();
                seen_.preset = change->GetChoice();
                for (int c = 0; c < 5; ++c)
                    if (change->choiceButton(c)->isEnabled())
                        seen_.offered.push_back(c);
                change->SetChoice(choice);
            } else if (auto* cut = dynamic_cast<TCutoffWhere*>(&d)) {
                cut->Activate();
                seen_.preset = cut->GetChoice();
                cut->SetChoice(choice);
            }
            return int(QDialog::Accepted);
        };
        return services;
    }

    TPageRecord WithSideMargins(double left, double right) const
    {
        TPageRecord page = window_->EditedScore().PageLayout;
        page.leftMargin = left;
        page.rightMargin = right;
        return page;
    }

    std::vector<std::string> captions_;
    std::vector<int> reflowTargets_;
    int reflowResult_ = 1;
    Seen seen_;
};

} // namespace

// Confirming the page layout without a change leaves the score, the undo
// ring and the modified flag exactly as they were.
TEST_F(PageLayoutCommandTest, ConfirmedWithoutChangeLeavesUndoAndModifiedFlag)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    for (const bool modified : {false, true}) {
        SCOPED_TRACE(modified);
        window.SetModified(modified);
        const StaveBytes before = ScoreBytes(score);
        const TPageRecord page = score.PageLayout;
        const int undos = UndoCount;

        EXPECT_FALSE(PageLayoutExecute(window.Context(), Services(score.PageLayout, score.StaveSize, false, 1)));

        EXPECT_EQ(captions_.back(), "Layout setup  for " + window.Files()->FileName());
        EXPECT_TRUE(seen_.dialogs.empty());
        EXPECT_EQ(UndoCount, undos);
        EXPECT_EQ(window.Modified(), modified);
        EXPECT_TRUE(score.PageLayout == page);
        EXPECT_TRUE(ScoreBytes(score) == before);
    }
}

// Narrower margins give a wider plate: every choice is offered, keeping the
// stave widths first. Abandon puts the old page back and changes nothing;
// the others take the new page and keep, extend or spread the staves, or
// reflow to the new width less 5; one undo step takes it all back.
TEST_F(PageLayoutCommandTest, WiderPlateCarriesOutTheChoice)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    struct Case {
        int choice;
        bool taken;
        bool stretched;
        bool spread;
    };
    const Case cases[] = {{lcAbandon, false, false, false},
                          {lcNoChange, true, false, false},
                          {lcExtendStaves, true, true, false},
                          {lcExtendStavesAndMusic, true, true, true},
                          {lcReflow, true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        seen_ = {};
        reflowTargets_.clear();
        window.SetModified(false);
        const StaveBytes before = ScoreBytes(score);
        const TPageRecord oldPage = score.PageLayout;
        const int oldWidth = UsableWidthNow(score);
        const int oldRight = score.Stave(1).maxx;
        const int lastNoteX = score.Stave(1).objects[score.Stave(1).nobj].x;
        const int undos = UndoCount;
        const TPageRecord wider = WithSideMargins(0.3, 0.3);

        EXPECT_EQ(PageLayoutExecute(window.Context(), Services(wider, score.StaveSize, true, c.choice)), c.taken);

        EXPECT_EQ(seen_.dialogs, std::vector<std::string>{"TLayoutchange"});
        EXPECT_EQ(seen_.offered, (std::vector<int>{0, 1, 2, 3, 4}));
        EXPECT_EQ(seen_.preset, lcNoChange);
        EXPECT_TRUE(boxes_.texts(MessageKind::Warning).empty());
        EXPECT_TRUE(score.PageLayout == (c.taken ? wider : oldPage));
        const int newWidth = UsableWidth(score, score.PageLayout, score.StaveSize);
        EXPECT_EQ(score.Stave(1).maxx, c.stretched ? oldRight + newWidth - oldWidth : oldRight);
        EXPECT_EQ(score.Stave(1).objects[score.Stave(1).nobj].x != lastNoteX, c.spread);
        EXPECT_EQ(reflowTargets_, c.choice == lcReflow ? std::vector<int>{newWidth - 5} : std::vector<int>{});
        EXPECT_EQ(window.Modified(), c.taken);
        EXPECT_EQ(UndoCount > undos, c.taken);
        EXPECT_EQ(window.PageImage().PageBitmap().width(), UsableWidthNow(score));

        if (c.taken) {
            window.acUndoExecute();
            EXPECT_TRUE(score.PageLayout == oldPage);
            EXPECT_TRUE(ScoreBytes(score) == before);
            EXPECT_EQ(UndoCount, undos);
        } else {
            EXPECT_TRUE(ScoreBytes(score) == before);
        }
    }
}

// A narrower plate the music no longer fits: a warning, then only abandon
// and reflow. A reflow that is refused puts the old page back.
TEST_F(PageLayoutCommandTest, NarrowerPlateWithoutRoomOffersOnlyReflow)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    const StaveBytes before = ScoreBytes(score);
    const TPageRecord oldPage = score.PageLayout;
    const int undos = UndoCount;
    reflowResult_ = -1;

    EXPECT_FALSE(PageLayoutExecute(window.Context(), Services(WithSideMargins(1.5, 1.5), score.StaveSize, true, lcReflow)));

    EXPECT_EQ(boxes_.texts(MessageKind::Warning),
              std::vector<std::string>{"You cannot increase left/right margins to the required size without "
                                       "reflowing the music because objects would fall off the edge."});
    EXPECT_EQ(seen_.offered, (std::vector<int>{lcAbandon, lcReflow}));
    EXPECT_EQ(reflowTargets_.size(), 1u);
    EXPECT_TRUE(score.PageLayout == oldPage);
    EXPECT_TRUE(ScoreBytes(score) == before);
    EXPECT_EQ(UndoCount, undos);
    EXPECT_FALSE(window.Modified());
}

// Only the empty ends of the staves overhang a narrower plate: the cut-off
// dialog asks where to cut them and nothing else is asked.
TEST_F(PageLayoutCommandTest, OverhangingStaveEndsAreCutWhereChosen)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    for (int s = 1; s <= score.NStaves; ++s)
        score.Stave(s).maxx = 850;
    const int rightmost = MaxObjectRightEdge(score);
    for (const int choice : {coNoChange, coNearEdge, coLastObject}) {
        SCOPED_TRACE(choice);
        seen_ = {};
        score.PageLayout = small_score::A4Page();
        ASSERT_GT(UsableWidthNow(score), 855);
        // 0.6 inch less room: the plate ends left of the staves but right of
        // every object.
        const TPageRecord narrower = WithSideMargins(0.8, 0.8);
        ASSERT_LT(UsableWidth(score, narrower, score.StaveSize) - 5, 850);
        ASSERT_LT(rightmost, UsableWidth(score, narrower, score.StaveSize) - 5);

        EXPECT_TRUE(PageLayoutExecute(window.Context(), Services(narrower, score.StaveSize, true, choice)));

        EXPECT_EQ(seen_.dialogs, std::vector<std::string>{"TCutoffWhere"});
        EXPECT_EQ(seen_.preset, coNoChange);
        const int expected[] = {850, UsableWidthNow(score) - 5, rightmost};
        for (int s = 1; s <= score.NStaves; ++s)
            EXPECT_EQ(score.Stave(s).maxx, expected[choice]) << s;
        for (int s = 1; s <= score.NStaves; ++s)
            score.Stave(s).maxx = 850;
    }
}

// A header or footer margin of 0 deletes the texts of that strip; undo
// brings them back.
TEST_F(PageLayoutCommandTest, ZeroHeaderMarginDeletesTheHeaderTexts)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    const auto addText = [&score](TObjectType type, const char* text) {
        TStave& page = score.Stave(0);
        TScoreObject& o = page.objects[++page.nobj];
        ClearObject(o);
        o.typ = type;
        o.piece.text = text;
    };
    addText(otHeadertext, "Opus 1");
    addText(otFootertext, "Page");
    addText(otHeadertext, "Sonata");
    StaveRefresh(score, session, 0);
    const StaveBytes before = ScoreBytes(score);
    const auto count = [&score](TObjectType type) {
        int n = 0;
        for (int i = 1; i <= score.Stave(0).nobj; ++i)
            n += score.Stave(0).objects[i].typ == type ? 1 : 0;
        return n;
    };

    const int undos = UndoCount;
    TPageRecord page = score.PageLayout;
    page.headerMargin = 0;
    EXPECT_TRUE(PageLayoutExecute(window.Context(), Services(page, score.StaveSize, true, lcNoChange)));

    EXPECT_EQ(count(otHeadertext), 0);
    EXPECT_EQ(count(otFootertext), 1);
    EXPECT_TRUE(window.Modified());
    while (UndoCount > undos)
        window.acUndoExecute();
    const StaveBytes after = ScoreBytes(score);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t s = 0; s < after.size(); ++s)
        EXPECT_TRUE(after[s] == before[s]) << s;
}

// A new stave size that moves the usable width by 2 pixels or less is no
// change; beyond that the layout change dialog decides, and abandoning
// keeps the old size.
TEST_F(PageLayoutCommandTest, StaveSizeChangeOfTwoPixelsOrLessIsNoChange)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    const double size = score.StaveSize;
    const int width = UsableWidthNow(score);
    struct Case {
        int pixels;   // the change of usable width wanted
        bool asked;
    };
    for (const Case c : {Case{1, false}, Case{2, false}, Case{-2, false}, Case{3, true}, Case{-40, true}}) {
        SCOPED_TRACE(c.pixels);
        boxes_.clear();
        seen_ = {};
        const double newSize = size * double(width) / double(width + c.pixels);
        ASSERT_EQ(UsableWidth(score, score.PageLayout, newSize), width + c.pixels);
        const int undos = UndoCount;

        ApplyLayoutChange(window.Context(), true, 0.1, newSize, size, Services(score.PageLayout, size, false, lcAbandon));

        EXPECT_EQ(boxes_.texts(MessageKind::Information),
                  c.asked ? std::vector<std::string>{}
                          : std::vector<std::string>{"The new stave size is the same as the old! - no change made."});
        EXPECT_EQ(seen_.dialogs.size(), c.asked ? 1u : 0u);
        EXPECT_EQ(score.StaveSize, size);
        EXPECT_EQ(UndoCount, undos);
        EXPECT_FALSE(window.Modified());
    }
}

// A smaller stave size gives a wider plate; extending the staves takes the
// new size and lengthens every stave by the pixels won, as one undo step.
TEST_F(PageLayoutCommandTest, SmallerStaveSizeExtendsTheStaves)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    const double size = score.StaveSize;
    const StaveBytes before = ScoreBytes(score);
    const int oldRight = score.Stave(2).maxx;
    const int oldWidth = UsableWidthNow(score);
    const int undos = UndoCount;

    ApplyLayoutChange(window.Context(), true, 0, 0.24, size, Services(score.PageLayout, size, false, lcExtendStaves));

    EXPECT_EQ(seen_.offered, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(score.StaveSize, 0.24);
    EXPECT_EQ(score.Stave(2).maxx, oldRight + UsableWidthNow(score) - oldWidth);
    EXPECT_EQ(window.PageImage().PageBitmap().width(), UsableWidthNow(score));
    EXPECT_TRUE(window.Modified());

    window.acUndoExecute();
    EXPECT_EQ(UndoCount, undos);
    EXPECT_EQ(score.StaveSize, size);
    EXPECT_TRUE(ScoreBytes(score) == before);
}

// Reflowing to a wider plate with the reflow itself: the bars are dealt out
// to the new width and one undo step takes back the reflow and the page.
TEST_F(PageLayoutCommandTest, ReflowToTheWiderPlateIsOneUndoStep)
{
    TMDIChild& window = Open(4);
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    const StaveBytes before = ScoreBytes(score);
    const TPageRecord oldPage = score.PageLayout;
    const int undos = UndoCount;
    std::vector<std::string> rows;
    PageLayoutServices services = Services(WithSideMargins(0.2, 0.2), score.StaveSize, true, lcReflow);
    services.reflow = [&](int targetWidth) {
        WindowReflowQuestions questions(&window, [&](const ReflowChoiceRequest& request) {
            rows = request.rows;
            return int(request.rows.size());
        });
        ReflowRequest request;
        request.last = score.NStaves;
        request.oldStaveSize = request.newStaveSize = score.StaveSize;
        request.targetWidth = targetWidth;
        return ReflowScore(score, session, request, questions, PerformanceTiming());
    };

    ASSERT_TRUE(PageLayoutExecute(window.Context(), services));

    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(score.PageLayout == WithSideMargins(0.2, 0.2));
    EXPECT_LE(score.Stave(1).maxx, UsableWidthNow(score) - 5);
    EXPECT_FALSE(ScoreBytes(score) == before);

    window.acUndoExecute();
    EXPECT_EQ(UndoCount, undos);
    EXPECT_TRUE(score.PageLayout == oldPage);
    EXPECT_TRUE(ScoreBytes(score) == before);
}

// Page Layout and Stave Size are in the Page menu and run the same command.
TEST_F(PageLayoutCommandTest, CommandsAreInThePageMenu)
{
    TMDIChild& window = Open();
    for (const char* name : {"PageLayoutitem", "Stavesizeitem"}) {
        SCOPED_TRACE(name);
        const ScoreCommand* command = window.Commands().Find(name);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->menu, "&Page");
    }
    EXPECT_EQ(window.Commands().Find("PageLayoutitem")->caption, "Page Layout");
    EXPECT_EQ(window.Commands().Find("Stavesizeitem")->caption, "Stave Size");
}

// A narrower plate that still holds the music but not the staves' ends:
// keeping the stave layouts shortens the staves to 5 pixels inside the
// plate, unless an object would then lie more than 2 pixels beyond their
// end; then the staves are named and the old page stays.
TEST_F(PageLayoutCommandTest, NarrowerPlateKeepingLayoutsShortensTheStavesOrRefuses)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    // The last bar lines of both systems stand at 690, 35 pixels before the
    // staves' ends.
    ASSERT_EQ(score.Stave(1).objects[score.Stave(1).nobj].typ, otBarline);
    ASSERT_EQ(score.Stave(1).objects[score.Stave(1).nobj].x, 690);
    ASSERT_EQ(score.Stave(3).objects[score.Stave(3).nobj].x, 690);
    const int rightmost = MaxObjectRightEdge(score);
    struct Case {
        int width;   // the new usable width
        bool kept;
    };
    for (const Case c : {Case{rightmost, false}, Case{rightmost + 3, true}}) {
        SCOPED_TRACE(c.width);
        seen_ = {};
        boxes_.clear();
        window.SetModified(false);
        const StaveBytes before = ScoreBytes(score);
        const TPageRecord oldPage = score.PageLayout;
        const int undos = UndoCount;
        TPageRecord narrower = oldPage;
        narrower.rightMargin = oldPage.width - oldPage.leftMargin - c.width * score.StaveSize / 32;
        ASSERT_EQ(UsableWidth(score, narrower, score.StaveSize), c.width);

        EXPECT_EQ(PageLayoutExecute(window.Context(), Services(narrower, score.StaveSize, true, lcNoChange)), c.kept);

        EXPECT_EQ(seen_.offered, (std::vector<int>{lcAbandon, lcNoChange}));
        EXPECT_EQ(boxes_.texts(MessageKind::Error),
                  c.kept ? std::vector<std::string>{}
                         : std::vector<std::string>{"The staves below have objects which would fall off the edge of "
                                                    "the paper if I reduced the paper width:\n\nStaves 1,3\n\nSorry."});
        EXPECT_EQ(window.Modified(), c.kept);
        EXPECT_EQ(window.PageImage().PageBitmap().width(), UsableWidthNow(score));
        if (!c.kept) {
            EXPECT_TRUE(score.PageLayout == oldPage);
            EXPECT_TRUE(ScoreBytes(score) == before);
            EXPECT_EQ(UndoCount, undos);
            continue;
        }
        EXPECT_TRUE(score.PageLayout == narrower);
        for (int s = 1; s <= score.NStaves; ++s)
            EXPECT_EQ(score.Stave(s).maxx, c.width - 5) << s;
        window.acUndoExecute();
        EXPECT_TRUE(score.PageLayout == oldPage);
        EXPECT_TRUE(ScoreBytes(score) == before);
        EXPECT_EQ(UndoCount, undos);
    }
}
