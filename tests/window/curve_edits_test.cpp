// Curve, slur and attachment edits on hand-made staves: what each stores,
// what it refuses, and that one undo step gives the staves back byte for
// byte.
#include "window/curve_edits.h"
#include "window/tempo_changes.h"

#include "model/frame.h"
#include "model/object_queries.h"
#include "model/recording_boxes.h"
#include "model/score_fixture.h"
#include "model/score_window.h"
#include "model/undo_ring.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The helpers build curves and notes by hand and return object indices. A test takes AllBytes,
// runs one edit and hands the snapshot to Undo, which steps back once and compares. A snapshot
// must be taken after the last hand-made change, since those are written straight into the stave
// and are no undo step.
class CurveEditsTest : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        UndoDepth = INT32_MAX;
        // Two staves on page 1, a third on page 2.
        MakeSystemStaves({1, 1, 1}, 20, 700);
        for (int n = 1; n <= 3; ++n)
            score.Stave(n).sy = 100 + 150 * (n - 1);
        // Leaves stave 2 the last of page 1, so that a move down from it has no stave to go to.
        score.Stave(3).pagen = 2;
        UndoOpen();
        window_.SetModified(false);
    }
    void TearDown() override
    {
        UndoClose();
        ScoreTest::TearDown();
    }

    // A curve through points at the xs, linked in that order; the index of
    // its first point.
    int AddCurve(int stave, std::vector<int> xs, int y = 60)
    {
        // Append puts an object last, so the first point will get this index and point i the index
        // first + i.
        const int first = score.Stave(stave).nobj + 1;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            TScoreObject& o = Append(stave, otCurve, xs[i]);
            o.y = y;
            // A link of 0 ends the chain. On an empty stave three points become objects 1 to 3
            // with links 0 and 2, 1 and 3, 2 and 0.
            o.curve.c_lf = std::uint8_t(i == 0 ? 0 : first + int(i) - 1);
            o.curve.c_rt = std::uint8_t(i + 1 == xs.size() ? 0 : first + int(i) + 1);
        }
        return first;
    }
    int AddNote(int stave, int x)
    {
        TScoreObject& o = Append(stave, otNote, x);
        o.note.d = durCrotchet;
        o.y = score.Stave(stave).sy;
        return score.Stave(stave).nobj;
    }
    // The whole TStave as raw memory, so a comparison covers its every field and not just those a
    // test names.
    std::string Bytes(int stave) const
    {
        const char* bytes = reinterpret_cast<const char*>(&score.Stave(stave));
        return std::string(bytes, bytes + sizeof(TStave));
    }
    // The xs of the curve through point `index`, first to last.
    std::vector<int> CurveXs(int stave, int index)
    {
        const TStave& st = score.Stave(stave);
        // Goes back to the point with no left link first, so whichever point of the curve is
        // given, the list is the same.
        while (st.objects[index].curve.c_lf != 0)
            index = st.objects[index].curve.c_lf;
        std::vector<int> xs;
        // The cap of 20 points ends the walk even if the right links form a loop.
        for (int i = index; i != 0 && xs.size() < 20; i = st.objects[i].curve.c_rt)
            xs.push_back(st.objects[i].x);
        return xs;
    }
    int FirstOf(int stave, TObjectType type)
    {
        for (int i = 1; i <= score.Stave(stave).nobj; ++i)
            if (score.Stave(stave).objects[i].typ == type)
                return i;
        return 0;
    }
    int Count(int stave, TObjectType type)
    {
        int n = 0;
        for (int i = 1; i <= score.Stave(stave).nobj; ++i)
            n += score.Stave(stave).objects[i].typ == type;
        return n;
    }
    // Takes exactly one step, so an edit that had recorded its changes as two steps would fail the
    // comparison.
    void Undo(const std::vector<std::string>& before)
    {
        int stave = 0;
        bool restored = false;
        UndoStep(score, session, stave, restored, false, {});
        EXPECT_TRUE(restored);
        // before[n] belongs to stave n + 1. Only a bool is tested, so a failure names the stave
        // without printing its bytes.
        for (std::size_t n = 0; n < before.size(); ++n)
            EXPECT_TRUE(Bytes(int(n) + 1) == before[n]) << "stave " << n + 1;
    }
    std::vector<std::string> AllBytes() const { return {Bytes(1), Bytes(2), Bytes(3)}; }

    ScoreWindow window_{session};
    // Shared by a whole test, so a test with several cases clears it between them.
    RecordingMessageBoxes boxes_;
};

TEST_F(CurveEditsTest, CurvesMergeIntoOneAndADeletedCurveGoesWhole)
{
    // The three curves take objects 1 to 3, 4 to 5 and 6 to 7, so the first merge joins point 3 to
    // 4 and point 5 to 6.
    const int left = AddCurve(1, {100, 140, 180});
    const int right = AddCurve(1, {220, 260});
    const int third = AddCurve(1, {300, 340});
    const std::vector<std::string> before = AllBytes();
    const auto pointsOf = [](std::vector<int> points) {
        ByteSet set;
        for (int point : points)
            set.set(std::size_t(point));
        return set;
    };
    // The joining ends of three curves.
    ASSERT_TRUE(MergeCurves(score, session, 1, pointsOf({third, left + 2, right + 1, right})));
    EXPECT_EQ(CurveXs(1, left), (std::vector<int>{100, 140, 180, 220, 260, 300, 340}));
    EXPECT_TRUE(window_.Modified());
    Undo(before);

    // Joined from a middle point: the points it led on to are let go.
    ASSERT_TRUE(MergeCurves(score, session, 1, pointsOf({left + 1, right})));
    EXPECT_EQ(CurveXs(1, left), (std::vector<int>{100, 140, 220, 260}));
    // Point 2 at 140 now leads to 220, so point 3 at 180 drops out of the curve and may not keep a
    // left link to it.
    EXPECT_EQ(score.Stave(1).objects[left + 2].curve.c_lf, 0);
    Undo(before);

    EXPECT_FALSE(MergeCurves(score, session, 1, pointsOf({left})));
    AddNote(1, 400);
    const std::vector<std::string> withNote = AllBytes();
    ASSERT_TRUE(DeleteCurve(score, session, 1, left + 1));
    // A middle point was named, yet all three points of its curve go: 7 - 3 = 4. The next curve
    // must still read 220, 260, so if its points get new indices its links have to follow.
    EXPECT_EQ(Count(1, otCurve), 4);
    EXPECT_EQ(CurveXs(1, FirstOf(1, otCurve)), (std::vector<int>{220, 260}));
    Undo(withNote);
}

TEST_F(CurveEditsTest, AnAnchorPointGoesMidwayToACloseNextPointOrTwentyOn)
{
    struct Case {
        std::vector<int> xs;
        int after;   // position in xs of the point the anchor follows
        std::vector<int> expected;
    };
    // Halves are dropped: 100 and 119 give 219 / 2 = 109. At a gap of 40 the midpoint and twenty
    // on are the same, 120. The last point has no next one, so the anchor lands at 140 + 20 = 160.
    const Case cases[] = {
        {{100, 120, 200}, 0, {100, 110, 120, 200}},
        {{100, 140}, 0, {100, 120, 140}},
        {{100, 119}, 0, {100, 109, 119}},
        {{100, 140}, 1, {100, 140, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xs.size() * 1000 + c.after);
        const int first = AddCurve(1, c.xs);
        const std::vector<std::string> before = AllBytes();
        const int added = AddAnchorPoint(score, session, 1, first + c.after);
        ASSERT_GT(added, 0);
        EXPECT_EQ(Val(score.Stave(1).objects[added].x), c.expected[std::size_t(c.after) + 1]);
        EXPECT_EQ(CurveXs(1, added), c.expected);
        Undo(before);
        // Empties the stave by hand so that the next curve starts at object 1 again.
        score.Stave(1).nobj = 0;
    }
}

TEST_F(CurveEditsTest, AFullStaveRefusesAnAnchor)
{
    const int first = AddCurve(1, {100, 140});
    while (score.Stave(1).nobj < AddLimit)
        Append(1, otSymbolRow, 300 + 2 * score.Stave(1).nobj);
    const std::vector<std::string> before = AllBytes();
    // Refusal is told by 0, which is no object index, together with one message and nothing
    // written.
    EXPECT_EQ(AddAnchorPoint(score, session, 1, first), 0);
    EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"Stave too complex to add another anchor."});
    EXPECT_TRUE(AllBytes() == before);
    EXPECT_FALSE(window_.Modified());
}

TEST_F(CurveEditsTest, TheSameSlurCommandTwiceRemovesItAndTheOtherTurnsItOver)
{
    const int a = AddNote(1, 100);
    const int b = AddNote(1, 160);
    const std::vector<std::string> before = AllBytes();
    // Chosen left to right: the right note carries the side.
    ASSERT_TRUE(SlurNotes(score, session, 1, a, b, true));
    EXPECT_EQ(score.Stave(1).objects[a].note.t_rt, b);
    EXPECT_EQ(score.Stave(1).objects[b].note.t_lf, a);
    EXPECT_EQ(score.Stave(1).objects[b].note.t_ov, 1);
    ASSERT_TRUE(SlurNotes(score, session, 1, a, b, false));
    // The opposite side keeps the links and only clears t_ov; asking for that same side again then
    // removes the slur.
    EXPECT_EQ(score.Stave(1).objects[a].note.t_rt, b);
    EXPECT_EQ(score.Stave(1).objects[b].note.t_ov, 0);
    ASSERT_TRUE(SlurNotes(score, session, 1, a, b, false));
    EXPECT_EQ(score.Stave(1).objects[a].note.t_rt, 0);
    EXPECT_EQ(score.Stave(1).objects[b].note.t_lf, 0);
    // Three commands with no undo bring back the starting bytes, so a removed slur may leave no
    // stale link or side behind.
    EXPECT_TRUE(AllBytes() == before);

    // Chosen right to left: the first chosen carries it.
    ASSERT_TRUE(SlurNotes(score, session, 1, b, a, true));
    EXPECT_EQ(score.Stave(1).objects[b].note.t_lf, a);
    EXPECT_EQ(score.Stave(1).objects[a].note.t_rt, b);
    EXPECT_EQ(score.Stave(1).objects[b].note.t_ov, 1);
    const std::vector<std::string> slurredOver = AllBytes();
    ASSERT_TRUE(SlurNotes(score, session, 1, b, a, true));
    EXPECT_TRUE(AllBytes() == before);
    // The removal is itself one edit: stepping back once gives the slurred staves.
    Undo(slurredOver);

    const int rest = AddNote(1, 220);
    score.Stave(1).objects[rest].note.rest = 1;
    const std::vector<std::string> withRest = AllBytes();
    EXPECT_FALSE(SlurNotes(score, session, 1, a, rest, false));
    // A note slurred on to a third note is left to that slur.
    const int c = AddNote(1, 280);
    // Linked by hand, a to c, so that the right link of a is already taken when a slur to b is
    // asked for.
    score.Stave(1).objects[a].note.t_rt = std::uint8_t(c);
    score.Stave(1).objects[c].note.t_lf = std::uint8_t(a);
    const std::vector<std::string> slurred = AllBytes();
    EXPECT_FALSE(SlurNotes(score, session, 1, a, b, false));
    EXPECT_TRUE(AllBytes() == slurred);
}

TEST_F(CurveEditsTest, AnObjectMovesToTheNextStaveWithItsWholeCurve)
{
    Append(1, otSymbolRow, 400).y = 60;
    const int text = score.Stave(1).nobj;
    const int curve = AddCurve(1, {100, 140, 180}, 170);
    AddNote(2, 120);
    const std::vector<std::string> before = AllBytes();

    // A middle point is named, and the index of a point on the new stave comes back; CurveXs
    // accepts whichever point it is.
    const int moved = MoveObjectToStave(score, session, 1, curve + 1, +1);
    ASSERT_GT(moved, 0);
    EXPECT_EQ(Count(1, otCurve), 0);
    EXPECT_EQ(Count(2, otCurve), 3);
    EXPECT_EQ(CurveXs(2, moved), (std::vector<int>{100, 140, 180}));
    // y is kept as it was, not shifted by the 150 between the two staves.
    EXPECT_EQ(Val(score.Stave(2).objects[moved].y), 170);
    EXPECT_EQ(Count(1, otSymbolRow), 1);
    Undo(before);

    // Not past the page's staves.
    struct Refusal {
        int stave, direction;
        const char* text;
    };
    // Stave 1 has none above it, and below stave 2 comes stave 3, which is on page 2.
    const Refusal refusals[] = {
        {1, -1, "Target stave is not on this page."},
        {2, +1, "Target stave is not on this page."},
    };
    for (const Refusal& r : refusals) {
        boxes_.clear();
        EXPECT_EQ(MoveObjectToStave(score, session, r.stave, r.stave == 1 ? text : 1, r.direction), 0);
        ASSERT_EQ(boxes_.messages().size(), 1u);
        EXPECT_NE(boxes_.texts().front().find(r.text), std::string::npos);
        EXPECT_NE(boxes_.texts().front().find("Object not moved."), std::string::npos);
        EXPECT_TRUE(AllBytes() == before);
    }
    // Nor onto a full stave: the curve's three points need room.
    while (score.Stave(2).nobj < AddLimit - 2)
        Append(2, otSymbolRow, 300 + 2 * score.Stave(2).nobj);
    // Stave 2 now holds AddLimit - 2 objects. Three curve points would pass the limit by one; the
    // single symbol row moved at the end still fits.
    const std::vector<std::string> nearlyFull = AllBytes();
    boxes_.clear();
    EXPECT_EQ(MoveObjectToStave(score, session, 1, curve, +1), 0);
    ASSERT_EQ(boxes_.messages().size(), 1u);
    EXPECT_NE(boxes_.texts().front().find("Too many objects on target stave"), std::string::npos);
    EXPECT_TRUE(AllBytes() == nearlyFull);
    EXPECT_GT(MoveObjectToStave(score, session, 1, text, +1), 0);
}

// A text longer than one piece moves whole: its continuation pieces go with
// it and stay linked to it on the new stave.
TEST_F(CurveEditsTest, ATextMovesToTheStaveAboveWithItsContinuationPieces)
{
    struct TextCase {
        const char* what;
        TObjectType type;
        std::vector<std::string> pieces;
    };
    const TextCase cases[] = {
        {"full text", otFulltext, {std::string(80, 'a'), std::string(80, 'b'), "cc"}},
        {"text", otPageText, {"Allegro ma", " non tropp", "o"}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The pieces lie among other objects of stave 2, which takes others
        // of its own on stave 1.
        Append(1, otSymbolRow, 90).y = 60;
        AddNote(2, 100);
        const int head = score.Stave(2).nobj + 1;
        const int n = int(c.pieces.size());
        // Only the head has a position; the pieces after it sit at 0, 0, carry the flag 0x80 and
        // are reached through the links. With the head at object 2 the links are 3, 4 and 0.
        for (int k = 0; k < n; ++k) {
            TScoreObject& o = Append(2, c.type, k == 0 ? 200 : 0);
            o.y = k == 0 ? 190 : 0;
            const std::uint8_t link = std::uint8_t(k + 1 < n ? head + k + 1 : 0);
            const std::uint8_t flags = std::uint8_t(k == 0 ? 0 : 0x80);
            if (c.type == otFulltext) {
                o.fulltext.fstr = c.pieces[std::size_t(k)];
                o.fulltext.flink = link;
                o.fulltext.fatt = flags;
            } else {
                o.piece.text = c.pieces[std::size_t(k)];
                o.piece.link = link;
                o.piece.tatt = flags;
            }
        }
        AddNote(2, 300);
        const std::string joined = JoinedObjectText(score, 2, head);
        // Makes sure the chain reads whole before the move, 80 + 80 + 2 = 162 or 10 + 10 + 1 = 21
        // characters; otherwise two equally shortened texts could match afterwards.
        ASSERT_EQ(joined.size(), c.pieces[0].size() + c.pieces[1].size() + c.pieces[2].size());
        const std::vector<std::string> before = AllBytes();

        const int moved = MoveObjectToStave(score, session, 2, head, -1);
        ASSERT_GT(moved, 0);
        EXPECT_EQ(Count(2, c.type), 0);
        EXPECT_EQ(Count(2, otNote), 2);
        EXPECT_EQ(Count(1, c.type), n);
        EXPECT_EQ(JoinedObjectText(score, 1, moved), joined);
        EXPECT_EQ(score.Stave(1).objects[moved].x, 200);
        EXPECT_EQ(score.Stave(1).objects[moved].y, 190);
        Undo(before);
        // Marks each used slot otNothing and takes it off the count, from the last down, so the
        // next case again finds its head at object 2.
        for (int s = 1; s <= 2; ++s)
            while (score.Stave(s).nobj > 0)
                score.Stave(s).objects[score.Stave(s).nobj--].typ = otNothing;
    }
}

} // namespace

namespace {

TEST_F(CurveEditsTest, BeatsPerMinuteOfOneToTwoFiftyFiveGoToEverySelectedMark)
{
    const auto addMark = [this](int x, bool relative) {
        TScoreObject& mark = Append(1, otTempo, x);
        mark.y = 40;
        mark.tempo.tdur = durCrotchet;
        mark.tempo.tbpm = 120;
        mark.tempo.trel = relative;
        return score.Stave(1).nobj;
    };
    const int a = addMark(100, false);
    const int b = addMark(300, false);
    const int relative = addMark(500, true);
    // Pairs of stave and object index. The relative mark is passed along with the others to show
    // that it keeps its 120.
    const std::vector<std::pair<int, int>> marks = {{1, a}, {1, b}, {1, relative}};
    struct Case {
        const char* typed;
        const char* error;   // nullptr: accepted
    };
    // 0 and 256 lie just outside the range and 255 is its upper end; text that is not a number
    // gets a message of its own.
    const Case cases[] = {
        {"0", "Number out of range: must be 1-255 inclusive"},
        {"256", "Number out of range: must be 1-255 inclusive"},
        {"12a", "Bad number: only 0-9 allowed"},
        {"", "Bad number: only 0-9 allowed"},
        {"255", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes_.clear();
        boxes_.AnswerText(c.typed);
        const std::vector<std::string> before = AllBytes();
        EXPECT_EQ(ChangeTempoBeats(score, session, marks), c.error == nullptr);
        if (c.error) {
            EXPECT_EQ(boxes_.texts(MessageKind::Error), std::vector<std::string>{c.error});
            EXPECT_TRUE(AllBytes() == before);
            // Nothing was written, so there is no step to take back.
            continue;
        }
        EXPECT_EQ(Val(score.Stave(1).objects[a].tempo.tbpm), 255);
        EXPECT_EQ(Val(score.Stave(1).objects[b].tempo.tbpm), 255);
        EXPECT_EQ(score.Stave(1).objects[relative].tempo.tbpm, 120);
        EXPECT_TRUE(window_.Modified());
        Undo(before);
    }
    // The box starts from the first mark's value; Cancel changes nothing.
    boxes_.clear();
    boxes_.Answer(mrCancel);
    const std::vector<std::string> before = AllBytes();
    EXPECT_FALSE(ChangeTempoBeats(score, session, marks));
    EXPECT_TRUE(AllBytes() == before);
}

} // namespace
