// Justify system and the courtesy key signatures of a loaded score on the
// offscreen platform: each is one undo step that gives back every byte of
// the staves, and each sits in the Bar menu.
#include "gui/score_window_fixture.h"

#include "model/horizontal_measures.h"
#include "model/stave_bytes.h"
#include "model/score.h"
#include "window/gui/score_commands.h"
#include "window/gui/system_layout_commands.h"

#include <QAction>

#include <string>

namespace {

// Puts a loaded score through layout commands and reads the outcome straight from the stave
// objects. A test calls Open first, then may write objects into the score itself, takes a
// StaveBytes snapshot, runs the command and checks coordinates and key fields. Where undo is
// tested, the bytes are compared with that snapshot again. The snapshot has to follow the
// hand-made changes, because undo takes back the command alone. Staves 1 and 2 form the first
// system, 3 and 4 the second.
class SystemLayoutCommandTest : public ScoreWindowFileTest {
protected:
    SystemLayoutCommandTest() : ScoreWindowFileTest("system_layout_commands_test", 3) {}

    TMDIChild& Open()
    {
        const std::string file = WriteScore("two.scv", 2);
        window_ = OpenScoreWindow(nullptr, settings_, file, file, {});
        // The wait also ends when the window has gone, so a load that closes it fails here and
        // does not run on to the time limit.
        EXPECT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
        boxes_.clear();
        return *window_;
    }

    void AddFMajor(int stave, int x)
    {
        Score& score = window_->EditedScore();
        TStave& s = score.Stave(stave);
        // Objects count from 1 and nobj is the index of the last, so raising it first appends the
        // key behind the others, whatever its x.
        TScoreObject& key = s.objects[++s.nobj];
        ClearObject(key);
        key.typ = otKeysig;
        key.x = std::int16_t(x);
        key.y = s.sy;
        // Flats count as negative: -1 is one flat, F major.
        key.keysig.ks = -1;
        key.sy = NoSymbol;
        StaveRefresh(score, window_->Session(), stave);
    }

    // Gives the highest index of that type, not the rightmost x. As objects start at 1, a result
    // of 0 means that the stave has none.
    int LastOf(int stave, TObjectType type) const
    {
        const Score& score = window_->EditedScore();
        int found = 0;
        for (int i = 1; i <= score.Stave(stave).nobj; ++i)
            if (score.Stave(stave).objects[i].typ == type)
                found = i;
        return found;
    }
};

} // namespace

TEST_F(SystemLayoutCommandTest, JustifySystemSpreadsTheCurrentSystemAndIsUndone)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    ASSERT_NE(window.Commands().Action("acJustifyall"), nullptr);
    window.SetCurrentStave(3);
    const int lastBar = LastOf(3, otBarline);
    // The index of the last bar line is found once and used again after the command, so the
    // comparison holds only while justifying moves objects without reordering them. Stave 1 serves
    // as the control: it lies in the system that is not current and must keep its x.
    const int before3 = score.Stave(3).objects[lastBar].x;
    const int before1 = score.Stave(1).objects[LastOf(1, otBarline)].x;
    const auto before = StaveBytes(score);

    ASSERT_TRUE(window.Commands().Run("acJustifyall"));

    EXPECT_GT(score.Stave(3).objects[lastBar].x, before3);
    EXPECT_LE(ObjectRightEdge(score, 3, lastBar, false), score.Stave(3).maxx);
    EXPECT_EQ(score.Stave(1).objects[LastOf(1, otBarline)].x, before1);   // another system
    EXPECT_TRUE(window.Modified());

    window.acUndoExecute();
    EXPECT_TRUE(StaveBytes(score) == before);
}

TEST_F(SystemLayoutCommandTest, AKeyChangeAtTheNextSystemIsAnnouncedAndUndone)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    // System 2 opens in F major on its upper stave.
    AddFMajor(3, 70);
    // Cleared after the key is added, so that the flag seen further down can only come from the
    // command.
    window.SetModified(false);
    const auto before = StaveBytes(score);
    const int count = score.Stave(1).nobj;

    // Only stave 3 changes key, so one signature is expected, on stave 1, and the lower stave gets
    // none.
    EXPECT_EQ(CourtesyKeySigsExecute(window.Context()), 1);

    ASSERT_EQ(score.Stave(1).nobj, count + 1);
    const TScoreObject& added = score.Stave(1).objects[LastOf(1, otKeysig)];
    EXPECT_EQ(added.keysig.ks, -1);
    EXPECT_EQ(added.keysig.nat, 1);
    EXPECT_LE(ObjectRightEdge(score, 1, LastOf(1, otKeysig), false), score.Stave(1).maxx);
    EXPECT_TRUE(window.Modified());

    window.acUndoExecute();
    EXPECT_TRUE(StaveBytes(score) == before);

    // Nothing to announce: no undo step, the score not marked.
    window.SetModified(false);
    // Stave 1 now has one flat itself, the same as stave 3 was given, so the next system brings no
    // change to announce.
    AddFMajor(1, 60);
    const auto unchanged = StaveBytes(score);
    ASSERT_TRUE(window.Commands().Run("micourtesykeysigchanges"));
    EXPECT_TRUE(StaveBytes(score) == unchanged);
    EXPECT_FALSE(window.Modified());
}

// Bar > Add courtesy keysig changes at stave end, with the second system
// opening in F major on both its staves: each stave of the first system
// announces it, also the lower one, whose bar lines are those of the top
// stave.
TEST_F(SystemLayoutCommandTest, EveryStaveAnnouncesTheKeyOfTheNextSystem)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    AddFMajor(3, 70);
    AddFMajor(4, 70);
    ASSERT_EQ(LastOf(2, otBarline), 0) << "the lower stave draws its bar lines from the top stave's";

    ASSERT_TRUE(window.Commands().Run("micourtesykeysigchanges"));

    for (const int stave : {1, 2}) {
        SCOPED_TRACE(stave);
        const int key = LastOf(stave, otKeysig);
        ASSERT_NE(key, 0);
        const TScoreObject& added = score.Stave(stave).objects[key];
        EXPECT_EQ(added.keysig.ks, -1);
        EXPECT_EQ(added.keysig.nat, 1);
        EXPECT_EQ(added.x, score.Stave(1).objects[LastOf(1, otKeysig)].x) << "one above the other";
        EXPECT_GT(added.x, score.Stave(1).objects[LastOf(1, otBarline)].x) << "after the system's last bar line";
        EXPECT_LE(ObjectRightEdge(score, stave, key, false), score.Stave(stave).maxx);
    }
}

TEST_F(SystemLayoutCommandTest, TimeBarsRunFromTheBarLineBeforeTheInsertionPoint)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    // The first bar line of the first system ends a repeat.
    int repeat = 1;
    while (repeat < score.Stave(1).nobj && score.Stave(1).objects[repeat].typ != otBarline)
        ++repeat;
    // The repeat end must not be the system's last bar line, or the second time bar would have
    // nothing to run to.
    ASSERT_LT(repeat, LastOf(1, otBarline));
    score.Stave(1).objects[repeat].barline.btyp = 3;
    const int repeatX = score.Stave(1).objects[repeat].x;
    const int finalX = score.Stave(1).objects[LastOf(1, otBarline)].x;
    window.SetCurrentStave(1);

    struct Case {
        const char* name;
        int insertX;
        int kind;
        bool allowed;
        int from;   // the line's x - 2
        int to;     // its far end
    };
    // The line object starts 2 right of its left limit and relx is its length. With the repeat at
    // x 300 and the final bar line at 700, the second time bar gets x 302 and relx 398. A first
    // time bar stops 5 short of the repeat, at 295. The cases share one score, which works because
    // each allowed one is undone before the next.
    const Case cases[] = {
        {"first time, before the repeat end", repeatX - 100, 1, true, MusicStartXOf(score, 1), repeatX - 5},
        {"second time, after the repeat end", repeatX + 50, 2, true, repeatX, finalX},
        {"second time before any bar line", repeatX - 100, 2, true, MusicStartXOf(score, 1), repeatX},
        {"first time with no repeat end after", repeatX + 50, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.InsertX = c.insertX;
        const char* name = c.kind == 1 ? "miMake1sttimebar" : "miMake2ndtimebar";
        // The menus are brought up to date after the insertion point moves, as whether a time bar
        // is allowed depends on that point.
        window.UpdateMenus();
        EXPECT_EQ(window.Commands().IsEnabled(name), c.allowed);
        if (!c.allowed) {
            const auto before = StaveBytes(score);
            // Called directly, past the disabled menu entry: the function itself must refuse and
            // leave the staves as they were.
            EXPECT_FALSE(TimeBarExecute(window.Context(), c.kind));
            EXPECT_TRUE(StaveBytes(score) == before);
            continue;
        }
        const auto before = StaveBytes(score);
        window.SetModified(false);

        ASSERT_TRUE(window.Commands().Run(name));

        const int line = LastOf(1, otLine);
        ASSERT_NE(line, 0);
        EXPECT_EQ(score.Stave(1).objects[line].x, c.from + 2);
        EXPECT_EQ(score.Stave(1).objects[line].x + score.Stave(1).objects[line].line.relx, c.to);
        const int number = LastOf(1, otFulltext);
        ASSERT_NE(number, 0);
        EXPECT_EQ(score.Stave(1).objects[number].fulltext.fstr.str(), c.kind == 1 ? "1" : "2");
        EXPECT_TRUE(window.Modified());

        window.acUndoExecute();
        EXPECT_TRUE(StaveBytes(score) == before);
    }
}
