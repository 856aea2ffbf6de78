/*
 * Tests the text search within one open score. The fixture fills four staves by hand and sets up a
 * window that records where it was told to point. A hit moves session.CurStave, and the next
 * search goes on from the stave after it, so the tests steer the search through CurStave and the
 * first-search flag.
 */
#include "dialogs/find_text_dialog.h"

#include "model/object_kinds.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/score_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <utility>
#include <vector>

namespace {

// Keeps the current stave as a window would and records where it pointed.
class PointingWindow : public ScoreWindow {
public:
    using ScoreWindow::ScoreWindow;
    void PointAtObject(int stave, int object) override { pointed.emplace_back(stave, object); }
    std::vector<std::pair<int, int>> pointed;
};

class FindTextDialogTest : public testing::Test {
protected:
    // Staves 1..4: "Allegro" and "Allegro assai" on 1, a note on 2,
    // "ALLEGRO" on 3, "Adagio" on 4.
    void SetUp() override
    {
        AllocateStave(score, 0);
        for (int n = 1; n <= 4; ++n)
            AllocateStave(score, n).pagen = 1;
        score.NStaves = 4;
        Text(1, "Allegro");
        Text(1, "Allegro assai", otFulltext);
        TStave& two = score.Stave(2);
        // Objects are numbered from 1: nobj is raised first and then used as the index, so it
        // stays the number of the last object.
        ClearObject(two.objects[++two.nobj]);
        two.objects[two.nobj].typ = otNote;
        Text(3, "ALLEGRO");
        Text(4, "Adagio");
    }
    
    void Text(int stave, const char* text, TObjectType type = otPageText)
    {
        TStave& s = score.Stave(stave);
        TScoreObject& o = s.objects[++s.nobj];
        ClearObject(o);
        o.typ = type;
        SetTextOf(o, text);
    }

    Score score;
    EditSession session;
    // Declared after session because it is built from it, and members are constructed in the order
    // they are declared.
    PointingWindow window{session};
    RecordingMessageBoxes boxes;
};

TEST_F(FindTextDialogTest, FindFirstThenNextUntilNotFoundWhichKeepsThePlace)
{
    Tformfind1 find(score, session);
    find.SetSearchText("allegro");
    find.SetFirstSearch(true);
    EXPECT_EQ(find.butFind()->text(), "&Find first");

    EXPECT_TRUE(find.butFindClick());
    EXPECT_EQ(session.CurStave, 1);
    EXPECT_EQ(find.butFind()->text(), "&Find next");
    EXPECT_TRUE(find.butFindClick());   // not the second text of stave 1
    EXPECT_EQ(session.CurStave, 3);
    // Both hits are object 1 of their stave. Stave 1 counts once although two of its texts match,
    // and stave 2 has only a note.
    EXPECT_EQ(window.pointed, (std::vector<std::pair<int, int>>{{1, 1}, {3, 1}}));
    EXPECT_TRUE(boxes.messages().empty());

    EXPECT_FALSE(find.butFindClick());   // no wrap-around
    EXPECT_EQ(boxes.texts(MessageKind::Information), std::vector<std::string>{"Text not found."});
    EXPECT_EQ(session.CurStave, 3);
    EXPECT_FALSE(find.FirstSearch());
}

TEST_F(FindTextDialogTest, CaseSensitiveSearchAndEditingTheTextStartsAgain)
{
    Tformfind1 find(score, session);
    find.SetSearchText("Allegro");
    find.cbcase()->setChecked(true);
    EXPECT_TRUE(find.butFindClick());
    EXPECT_FALSE(find.butFindClick());   // "ALLEGRO" is another text
    EXPECT_EQ(session.CurStave, 1);

    find.edText()->setText("ALLEGRO");
    // Editing the text alone brings back the first-search state; no call to SetFirstSearch is
    // needed.
    EXPECT_TRUE(find.FirstSearch());
    EXPECT_EQ(find.butFind()->text(), "&Find first");
    EXPECT_TRUE(find.butFindClick());
    EXPECT_EQ(session.CurStave, 3);
}

TEST_F(FindTextDialogTest, AnEmptyTextOrALastStaveFindNothing)
{
    Tformfind1 find(score, session);
    EXPECT_FALSE(find.butFindClick());
    find.SetSearchText("Adagio");
    session.CurStave = 4;
    find.SetFirstSearch(false);
    // A continued search begins after the current stave. From stave 4 of 4 nothing is left, so
    // Adagio on stave 4 itself is not found.
    EXPECT_FALSE(find.butFindClick());
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Text not found.", "Text not found."}));
    EXPECT_EQ(find.edText()->maxLength(), 12);
}

} // namespace
