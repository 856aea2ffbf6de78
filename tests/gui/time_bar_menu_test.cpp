// First-time bars made as the help teaches: four bars typed, the second
// closed by a repeat end ("/" pressed until it shows it), then a right
// click in the bar the repeat closes and Make 1st time bar from the stave's
// menu. The bracket covers that bar, wherever the caret stood before the
// right click, and the piece plays its repeat with the first-time bar left
// out the second time.
#include "gui/page_pointer.h"
#include "gui/typing_fixture.h"

#include "model/horizontal_measures.h"
#include "window/pointer_hits.h"

#include <QAction>
#include <QMenu>

#include <string>
#include <vector>

namespace {

class TimeBarMenuTest : public TypingTest {
protected:
    TimeBarMenuTest() : TypingTest("time_bar_menu_test") {}

    std::vector<int> BarlineXs(int stave)
    {
        std::vector<int> xs;
        const TStave& s = window_->EditedScore().Stave(stave);
        for (int i = 1; i <= s.nobj; ++i)
            if (s.objects[i].typ == otBarline)
                xs.push_back(s.objects[i].x);
        return xs;
    }

    // A point on stave 1 between x1 and x2 where no object answers the
    // pointer: a click there is a click on the stave.
    QPoint FreePointOnStave(int x1, int x2)
    {
        Score& score = window_->EditedScore();
        const int sy = score.Stave(1).sy;
        for (int dy : {0, -12, 12, -20, 20})
            for (int x = (x1 + x2) / 2; x < x2 - 4; x += 3) {
                const Point p{x, sy + dy};
                if (StaveAtPoint(score, 1, p) == 1 && !ObjectAtPoint(score, 1, p, emMusic).found)
                    return QPoint(p.x, p.y);
            }
        ADD_FAILURE() << "no free point between " << x1 << " and " << x2;
        return QPoint(x1, sy);
    }

    QWidget* Image() { return window_->Pointer()->MainImage(); }

    // The keys of the notes played, in the order they sound.
    std::vector<int> Played()
    {
        std::vector<int> keys;
        for (const MidiNote& n : SaveMidiOfWholePiece().notes)
            keys.push_back(n.key);
        return keys;
    }
};

TEST_F(TimeBarMenuTest, TheFirstTimeBarCoversTheBarRightClickedWhereverTheCaretStands)
{
    struct Case {
        const char* caret;
        int clickedBar;   // the bar clicked (caret) before the right click in bar 2
    };
    const Case cases[] = {
        {"caret in the bar before", 1},
        {"caret after the repeat", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caret);
        TMDIChild& window = NewScore();
        Type("4c d e f / g a b c ////");
        ASSERT_EQ(window.Session().PendingObject.barline.btyp, blRepeatEnd) << "the fourth / shows the repeat end";
        Type(" d e f g / a b c d / ");
        const std::vector<int> bars = BarlineXs(1);
        ASSERT_EQ(bars.size(), 4u);
        const int start = MusicStartXOf(window.EditedScore(), 1);
        const std::vector<int> lefts = {start, bars[0], bars[1], bars[2]};

        page_pointer::Click(Image(), FreePointOnStave(lefts[std::size_t(c.clickedBar - 1)], bars[std::size_t(c.clickedBar - 1)]));
        page_pointer::Click(Image(), FreePointOnStave(bars[0], bars[1]), Qt::RightButton);
        QMenu* menu = window.findChild<QMenu*>("pumstave");
        ASSERT_NE(menu, nullptr);
        QAction* item = menu->findChild<QAction*>("miMake1sttimebar");
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled()) << "the bar right-clicked ends with the repeat";
        item->trigger();
        menu->close();
        QApplication::processEvents();

        const TStave& stave = window.EditedScore().Stave(1);
        int line = 0;
        for (int i = 1; i <= stave.nobj; ++i)
            if (stave.objects[i].typ == otLine)
                line = i;
        ASSERT_NE(line, 0);
        EXPECT_EQ(stave.objects[line].x, bars[0] + 2) << "from the bar line that opens bar 2";
        EXPECT_EQ(stave.objects[line].x + stave.objects[line].line.relx, bars[1] - 5) << "to the repeat";

        // Each letter takes the octave nearest the note before it.
        const std::vector<int> bar1 = {72, 74, 76, 77}, bar2 = {79, 81, 83, 84}, bar3 = {86, 88, 89, 91},
                               bar4 = {93, 95, 96, 98};
        std::vector<int> expected;
        for (const auto* bar : {&bar1, &bar2, &bar1, &bar3, &bar4})
            expected.insert(expected.end(), bar->begin(), bar->end());
        EXPECT_EQ(Played(), expected) << "bars 1 and 2, bar 1 again, then on past the first-time bar";
        window_->SetModified(false);
        delete window_.data();
    }
}

// A bar that takes no first-time bar: the item is greyed in the stave's
// menu and in the Bar menu, and its tip says where a first-time bar goes.
// The second-time bar, which the same bar takes (no repeat end before it,
// no bar line at all), is offered without a word.
TEST_F(TimeBarMenuTest, AGreyedTimeBarSaysWhichBarItNeeds)
{
    TMDIChild& window = NewScore();
    Type("4c d e f / g a b c / ");
    const std::vector<int> bars = BarlineXs(1);
    ASSERT_EQ(bars.size(), 2u);
    page_pointer::Click(Image(), FreePointOnStave(MusicStartXOf(window.EditedScore(), 1), bars[0]), Qt::RightButton);
    QMenu* menu = window.findChild<QMenu*>("pumstave");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->toolTipsVisible());
    QAction* first = menu->findChild<QAction*>("miMake1sttimebar");
    QAction* second = menu->findChild<QAction*>("miMake2ndtimebar");
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->isEnabled());
    const QString why = first->toolTip();
    EXPECT_TRUE(why.contains("repeat end bar line")) << why.toStdString();
    EXPECT_EQ(window.Commands().Action("miMake1sttimebar")->toolTip(), why) << "the Bar menu's item says the same";
    EXPECT_TRUE(second->isEnabled());
    EXPECT_FALSE(window.Commands().Action("miMake2ndtimebar")->toolTip().contains("repeat")) << "offered, nothing to mend";
    menu->close();
}

} // namespace
