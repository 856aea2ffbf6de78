#include "layout/bar_moves.h"

#include "layout/bar_numbers.h"
#include "layout/justify.h"
#include "model/edit_transaction.h"
#include "layout/x_to_time.h"
#include "model/horizontal_measures.h"
#include "model/musical_state.h"
#include "layout/windowed_notes_fixture.h"
#include "model/object_kinds.h"
#include "model/primitives.h"
#include "model/recording_boxes.h"
#include "model/selection.h"
#include "model/score_window.h"
#include "model/stave_bytes.h"
#include "model/undo_ring.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Ints = std::vector<int>;

class NoUpbeats : public XToTimeQuery {
public:
    double UpbeatTimeAfter(Score&, const EditSession&, int, int, int, bool) const override { return 0; }
};

// Two systems of two staves each, from 20 to 500. The first has three bars
// (bar lines at 140, 240, 340 on its top stave), the second two (140, 240)
// and no opening bar line. The notes of a bar stand 15, 35, 55 and 75
// pixels right of the bar line that opens it. On the lower stave of each
// system a line reaches from 30 to the right end, so that justification
// keeps every x: a bar moved down and up again comes back unchanged.
class BarMoves : public WindowedNotesTest {
protected:

    void Bar(int top, int lower, int opening, int close)
    {
        for (int k = 0; k < 4; ++k) {
            AddNote(top, opening + 15 + 20 * k, 2 * k, durCrotchet);
            AddNote(lower, opening + 15 + 20 * k, -2 * k, durCrotchet, stemDown);
        }
        if (close)
            AddBar(top, close);
    }
    void SpanningLine(int stave)
    {
        TScoreObject& line = Append(stave, otLine, 30);
        line.y = score.Stave(stave).sy;
        const int i = score.Stave(stave).nobj;
        line.line.relx = 0;
        line.line.relx = std::int16_t(score.Stave(stave).maxx - ObjectRightEdge(score, stave, i, false));
    }
    void TwoSystems(int barsInFirst = 3, int barsInSecond = 2)
    {
        MakeSystemStaves({2, 2}, 20, 500);
        const int ys[] = {0, 100, 200, 400, 500};
        for (int n = 1; n <= 4; ++n) {
            score.Stave(n).sy = ys[n];
            AddClef(n, 25, ckTreble);
            Name(n, n % 2 ? "Upper" : "Lower");
        }
        for (int b = 0; b < barsInFirst; ++b)
            Bar(1, 2, b == 0 ? 45 : 40 + 100 * b, 140 + 100 * b);
        for (int b = 0; b < barsInSecond; ++b)
            Bar(3, 4, b == 0 ? 45 : 40 + 100 * b, 140 + 100 * b);
        SpanningLine(2);
        SpanningLine(4);
        Settle();
    }
    // Packed, numbered and justified as a move leaves the staves (the
    // spanning lines keep every x), so that the notes hold their laid-out
    // heads and stems.
    void Settle()
    {
        for (int n = 1; n <= score.NStaves; ++n)
            StaveRefresh(score, session, n);
        score.Stave(1).sbarn = 1;
        RenumberAllBars(score, session, times_);
        EditTransaction edit(score, session, UndoScope::None());
        Justify(score, edit, 1, StavesMusicStart(score, 1, 2), false);
        Justify(score, edit, 3, StavesMusicStart(score, 3, 4), false);
        edit.Cancel();
        window_.repaints.clear();
    }
    // Index of the note of the stave at x; 0 when none.
    int NoteAt(int stave, int x)
    {
        for (int i = 1; i <= score.Stave(stave).nobj; ++i)
            if (score.Stave(stave).objects[i].typ == otNote && score.Stave(stave).objects[i].x == x)
                return i;
        return 0;
    }
    Ints Barlines(int stave)
    {
        Ints v;
        for (int i = 1; i <= score.Stave(stave).nobj; ++i)
            if (score.Stave(stave).objects[i].typ == otBarline)
                v.push_back(score.Stave(stave).objects[i].x);
        return v;
    }
    Ints Notes(int stave)
    {
        Ints v;
        for (int i = 1; i <= score.Stave(stave).nobj; ++i)
            if (score.Stave(stave).objects[i].typ == otNote)
                v.push_back(score.Stave(stave).objects[i].x);
        return v;
    }
    // Ties the note at x1 to the note at x2 of the stave.
    void Tie(int stave, int x1, int x2)
    {
        const int a = NoteAt(stave, x1), b = NoteAt(stave, x2);
        N(stave, b).p = N(stave, a).p;
        N(stave, a).t_rt = std::uint8_t(b);
        N(stave, b).t_lf = std::uint8_t(a);
    }

    NoUpbeats times_;
};

// The bars of the first system end at 140, 240, 340: the opening notes of
// its first bar stand at 60, later bars 15 after their bar line.
TEST_F(BarMoves, LastBarGoesDownToTheNextSystem)
{
    TwoSystems();
    ASSERT_EQ(Notes(1), (Ints{60, 80, 100, 120, 155, 175, 195, 215, 255, 275, 295, 315}));
    ASSERT_EQ(Val(score.Stave(3).sbarn), 4);

    ASSERT_TRUE(MoveLastBarDown(score, session, 1, false, times_));

    EXPECT_EQ(Barlines(1), (Ints{140, 240}));
    EXPECT_EQ(Notes(1), (Ints{60, 80, 100, 120, 155, 175, 195, 215}));
    EXPECT_EQ(Notes(2), Notes(1));
    // The bar opens the second system; its music moved up by the bar's
    // width.
    EXPECT_EQ(Barlines(3), (Ints{145, 240, 340}));
    EXPECT_EQ(Notes(3), (Ints{60, 80, 100, 120, 160, 180, 200, 220, 255, 275, 295, 315}));
    EXPECT_EQ(Notes(4), Notes(3));
    EXPECT_EQ(Val(score.Stave(3).sbarn), 3);
    EXPECT_EQ(Val(score.Stave(4).sbarn), 3);
    EXPECT_TRUE(window_.repaints.size() == 1 && window_.repaints[0].page);
}

TEST_F(BarMoves, FirstBarGoesUpToThePreviousSystem)
{
    TwoSystems();
    ASSERT_TRUE(MoveFirstBarUp(score, session, 3, false, times_));

    EXPECT_EQ(Barlines(1), (Ints{140, 240, 340, 435}));
    EXPECT_EQ(Notes(1).back(), 415);
    EXPECT_EQ(Notes(1).size(), 16u);
    EXPECT_EQ(Barlines(3), (Ints{145}));
    EXPECT_EQ(Notes(3), (Ints{60, 80, 100, 120}));
    EXPECT_EQ(Notes(4), Notes(3));
    EXPECT_EQ(Val(score.Stave(3).sbarn), 5);
}

// Down and up again, with a tie inside the moved bar's system, a tie into
// the moved bar and one across the system break.
TEST_F(BarMoves, DownAndUpAgainReturnsTheScoreByteForByte)
{
    TwoSystems();
    Tie(1, 215, 255);   // into the last bar
    const int last = NoteAt(1, 315);
    const int next = NoteAt(3, 60);
    N(1, last).p = N(3, next).p;
    N(1, last).t_rt = CrossSystemTie;
    N(3, next).t_lf = CrossSystemTie;
    Settle();
    const auto before = StaveBytes(score);

    ASSERT_TRUE(MoveLastBarDown(score, session, 2, false, times_));
    // The tie into the bar now crosses the break; the one across the break
    // lies within the second system.
    EXPECT_EQ(N(1, NoteAt(1, 215)).t_rt, CrossSystemTie);
    EXPECT_EQ(N(3, NoteAt(3, 60)).t_lf, CrossSystemTie);
    EXPECT_EQ(N(3, NoteAt(3, 120)).t_rt, NoteAt(3, 160));
    EXPECT_EQ(N(3, NoteAt(3, 160)).t_lf, NoteAt(3, 120));

    ASSERT_TRUE(MoveFirstBarUp(score, session, 4, false, times_));
    EXPECT_EQ(StaveBytes(score), before);
}

// Up and down again: the tie across the break joins within the first system
// and is opened again.
TEST_F(BarMoves, UpAndDownAgainReturnsTheScoreByteForByte)
{
    TwoSystems();
    const int last = NoteAt(1, 315);
    const int next = NoteAt(3, 60);
    N(1, last).p = N(3, next).p;
    N(1, last).t_rt = CrossSystemTie;
    N(3, next).t_lf = CrossSystemTie;
    Settle();
    const auto before = StaveBytes(score);

    ASSERT_TRUE(MoveFirstBarUp(score, session, 3, false, times_));
    EXPECT_EQ(N(1, NoteAt(1, 315)).t_rt, NoteAt(1, 355));
    EXPECT_EQ(N(1, NoteAt(1, 355)).t_lf, NoteAt(1, 315));

    ASSERT_TRUE(MoveLastBarDown(score, session, 1, false, times_));
    EXPECT_EQ(StaveBytes(score), before);
}

TEST_F(BarMoves, EachMoveIsOneUndoStep)
{
    struct Case {
        const char* name;
        bool down;
        int stave;
    };
    const Case cases[] = {{"down", true, 1}, {"up", false, 4}};
    for (const Case& c : cases) {
        FreshScore();
        TwoSystems();
        UndoOpen();
        const auto before = StaveBytes(score);
        ASSERT_TRUE(c.down ? MoveLastBarDown(score, session, c.stave, true, times_) : MoveFirstBarUp(score, session, c.stave, true, times_))
            << c.name;
        EXPECT_NE(StaveBytes(score), before) << c.name;
        int stave = 0;
        bool restored = false;
        UndoStep(score, session, stave, restored, false, {});
        EXPECT_EQ(StaveBytes(score), before) << c.name;
        EXPECT_FALSE(UndoAvailable()) << c.name;
        UndoClose();
    }
}

// A refused move changes nothing and leaves nothing to undo.
TEST_F(BarMoves, RefusalsMoveNothing)
{
    struct Case {
        const char* name;
        bool down;
        int stave;
        std::function<void()> prepare;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"the last system", true, 3, [] {}, {}},
        {"the first system", false, 2, [] {}, {}},
        {"one bar line entry only", true, 1,
         [this] {
             for (int i = 1; i <= score.Stave(1).nobj; ++i)
                 if (score.Stave(1).objects[i].typ == otBarline)
                     DeleteObject(score, 1, i);
             StaveRefresh(score, session, 1);
         },
         {"No clearly defined bars found in this system\n\nMove not performed\n"}},
        {"one bar line entry only, up", false, 3,
         [this] {
             for (int i = 1; i <= score.Stave(3).nobj; ++i)
                 if (score.Stave(3).objects[i].typ == otBarline)
                     DeleteObject(score, 3, i);
             StaveRefresh(score, session, 3);
         },
         {"No clear bars found in this system\n\nMove not performed\n"}},
        {"no room on a lower stave of the next system", true, 1,
         [this] {
             while (score.Stave(4).nobj < AddLimit - 3)
                 Append(4, otSymbolRow, 450).sy = 50;
         },
         {"This copy operation would give too many objects on the target stave.\nCannot comply."}},
        {"no room on a lower stave of the previous system", false, 3,
         [this] {
             while (score.Stave(2).nobj < AddLimit - 3)
                 Append(2, otSymbolRow, 450).sy = 50;
         },
         {"This copy operation would give too many objects on the target stave.\nCannot comply."}},
        {"systems of different sizes", true, 1,
         [this] {
             TStave& s = AllocateStave(score, 5);
             s.pagen = 1;
             s.lines = 5;
             s.minx = 20;
             s.maxx = 500;
             s.sy = 600;
             score.NStaves = 5;
             score.Stave(4).join = 1;
         },
         {"The two systems do not have the same number of staves\n\nMove not performed\n"}},
    };
    for (const Case& c : cases) {
        FreshScore();
        TwoSystems();
        c.prepare();
        UndoOpen();
        window_.repaints.clear();
        RecordingMessageBoxes boxes;
        session.Selection.assign(2, {});
        session.Selection[1] = {2, 3};
        session.SelectionCount = 1;
        const auto before = StaveBytes(score);
        EXPECT_FALSE(c.down ? MoveLastBarDown(score, session, c.stave, true, times_) : MoveFirstBarUp(score, session, c.stave, true, times_))
            << c.name;
        EXPECT_EQ(StaveBytes(score), before) << c.name;
        EXPECT_EQ(session.SelectionCount, 1) << c.name;
        EXPECT_TRUE(session.Selection[1].stave == 2 && session.Selection[1].object == 3) << c.name;
        EXPECT_FALSE(UndoAvailable()) << c.name;
        EXPECT_TRUE(window_.repaints.empty()) << c.name;
        EXPECT_EQ(boxes.texts(), c.messages) << c.name;
        UndoClose();
    }
}

TEST_F(BarMoves, TheNextSystemOpensWithTheClefAndKeyInForce)
{
    TwoSystems();
    AddClef(2, 230, ckBass);
    AddKey(1, 230, 2);
    AddKey(3, 40, 0);
    StaveRefresh(score, session, 1);
    StaveRefresh(score, session, 2);
    StaveRefresh(score, session, 3);
    ASSERT_TRUE(MoveLastBarDown(score, session, 1, false, times_));
    EXPECT_EQ(GetStaveClef(score, 4) & 0xFF, std::uint32_t(ckBass));
    EXPECT_EQ(GetStaveClef(score, 3) & 0xFF, std::uint32_t(ckTreble));
    EXPECT_EQ(StaveStartKey(score, 3), 2);
}

// The bar line that opens the moved bar keeps its repeat start for that
// bar: the first system ends with what is left of it, and the next one
// opens with the repeat start, before the moved bar's first note. A repeat
// end belongs to the bar before and stays.
TEST_F(BarMoves, TheRepeatStartOfTheMovedBarGoesWithIt)
{
    struct Case {
        const char* what;
        int opening;       // style of the bar line at 240
        int ending;        // the style the first system then ends with
        bool startRepeat;  // the second system opens with a repeat start
    };
    const Case cases[] = {
        {"repeat start", blRepeatStart, blNormal, true},
        {"repeat both", blRepeatBoth, blRepeatEnd, true},
        {"repeat end", blRepeatEnd, blRepeatEnd, false},
        {"plain", blNormal, blNormal, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshScore();
        TwoSystems();
        for (int i = 1; i <= score.Stave(1).nobj; ++i)
            if (score.Stave(1).objects[i].typ == otBarline && score.Stave(1).objects[i].x == 240)
                score.Stave(1).objects[i].barline.btyp = std::uint8_t(c.opening);
        ASSERT_TRUE(MoveLastBarDown(score, session, 1, false, times_));

        std::vector<std::pair<int, int>> first, second;   // (x, style) of the bar lines
        for (int n : {1, 3})
            for (int i = 1; i <= score.Stave(n).nobj; ++i)
                if (const TScoreObject& o = score.Stave(n).objects[i]; o.typ == otBarline)
                    (n == 1 ? first : second).emplace_back(Val(o.x), o.barline.btyp);
        ASSERT_EQ(first.size(), 2u);
        EXPECT_EQ(first.back().second, c.ending);
        int repeatStarts = 0;
        for (const auto& [x, style] : second)
            if (style == blRepeatStart) {
                ++repeatStarts;
                EXPECT_LT(x, Notes(3).front());
            }
        EXPECT_EQ(repeatStarts, c.startRepeat ? 1 : 0);
        EXPECT_EQ(Notes(3).size(), 12u);
    }
}

// A next system without bar lines first gets one at its music start.
TEST_F(BarMoves, ANextSystemWithoutBarLinesGetsAnOpeningBarLine)
{
    TwoSystems(3, 0);
    for (int k = 0; k < 4; ++k)
        AddNote(3, 100 + 20 * k, 0, durCrotchet);
    StaveRefresh(score, session, 3);
    ASSERT_TRUE(MoveLastBarDown(score, session, 1, false, times_));
    // The opening bar line moves on with the music that was there and
    // becomes the closing bar line of the moved bar.
    const Ints bars = Barlines(3);
    ASSERT_EQ(bars.size(), 1u);
    const Ints notes = Notes(3);
    ASSERT_EQ(notes.size(), 8u);
    EXPECT_LT(notes[3], bars[0]);
    EXPECT_GT(notes[4], bars[0]);
}

} // namespace
