// The engine reports to the window of the session it works on: the window
// made on that session, for as long as it lives; a session no window shows
// keeps the state itself.
#include "model/edit_transaction.h"
#include "model/score.h"
#include "model/score_window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class RepaintRecorder : public ScoreWindow {
public:
    using ScoreWindow::ScoreWindow;
    void Repaint(const EditDamage& damage) override { repaints.push_back(damage); }
    std::vector<EditDamage> repaints;
};

void EditWholePage(Score& score, EditSession& session)
{
    EditTransaction edit(score, session, UndoScope::None());
    edit.ChangedPage();
}

TEST(ScoreWindowSeam, EachSessionReportsToTheWindowMadeOnIt)
{
    Score firstScore;
    Score secondScore;
    EditSession first;
    EditSession second;
    RepaintRecorder firstWindow{first};
    {
        RepaintRecorder secondWindow{second};
        EXPECT_EQ(&second.Window(), &secondWindow);
        EditWholePage(secondScore, second);
        EXPECT_TRUE(secondWindow.Modified());
        EXPECT_EQ(secondWindow.repaints, std::vector<EditDamage>{EditDamage::Page()});
        EXPECT_FALSE(firstWindow.Modified());
        EXPECT_TRUE(firstWindow.repaints.empty());

        // A window made on a session that has one stands in for it while it
        // lives, and then gives the session back to it.
        {
            RepaintRecorder inner{first};
            EXPECT_EQ(&first.Window(), &inner);
            EditWholePage(firstScore, first);
            EXPECT_EQ(inner.repaints.size(), 1u);
        }
        EXPECT_EQ(&first.Window(), &firstWindow);
        EXPECT_TRUE(firstWindow.repaints.empty());
    }
    // Its window gone, the session keeps what it is told itself.
    EXPECT_FALSE(second.Window().Modified());
    EditWholePage(secondScore, second);
    EXPECT_TRUE(second.Window().Modified());
    EXPECT_EQ(second.Window().PageImageWidth(), ScoreWindow::DefaultPageImageWidth);
    EXPECT_TRUE(firstWindow.repaints.empty());
}

} // namespace
