/*
 * Runs the block commands on small scores: copy, move, delete and align, and then a few helpers
 * for beams, texts and scroll bars. A test adds objects, whose stave and index are later used in
 * selections and links, selects some of them, sets the block and target in the session, and calls
 * the command. It then reads the staves, the undo count and the recorded message boxes. Where a
 * command must leave something alone, or undo must bring it back, byte images of the staves are
 * compared.
 */
#include "model/blocks.h"

#include "block_fixture.h"

#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/packing.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

namespace {

const std::string kTooMany = "This copy operation would give too many objects on the target stave.\nCannot comply.";
const std::string kTooFew = "There are less than two objects in the box which can be aligned.\n\nNo action taken.";

class CopyBlockTest : public BlockTest {
protected:
    // The block is stave `from` with its rectangle's corner at (90, 60); the
    // target corner moves by (dx, dy) and lies on stave `to`.
    void SetBlock(int from, int to, int dx, int dy, int staves = 1)
    {
        // The selection says which objects are taken; these fields say which staves they come from
        // and go to. The target range is made as long as the block range, so staves pair up one to
        // one.
        session.BlockFirstStave = std::uint16_t(from);
        session.BlockLastStave = std::uint16_t(from + staves - 1);
        session.TargetFirstStave = std::uint16_t(to);
        session.TargetLastStave = std::uint16_t(to + staves - 1);
        session.BlockTopLeft = {90, 60};
        // Only the difference of the two corners matters to a test: (dx, dy) is the distance the
        // objects travel before any rule about staves applies.
        session.TargetTopLeft = {90 + dx, 60 + dy};
    }
    // The user's copy (or move) in a transaction of its own, as a command.
    bool CopyInItsTransaction(bool move)
    {
        // The transaction ends when this function returns, so callers that read UndoCount or call
        // Undo see the finished state.
        EditTransaction edit(score, session, UndoScope::None());
        return CopyBlockDefault(score, session, edit, move);
    }
};

TEST_F(CopyBlockTest, CopyOnceShiftsByTheTargetOffsetAndRenumbersLinksInsideTheBlock)
{
    MakeScore(3);
    Add(2, otNote, 300, 220);                          // 1: something already on the target
    TScoreObject& a = Add(1, otNote, 100, 100);        // 1, 2: two beamed quavers
    a.note.d = durQuaver;
    // Links are plain indexes into the stave, so this one names object 2 before it exists. Adding
    // the objects in another order would point the link at the wrong one.
    a.note.b_rt = 2;
    TScoreObject& b = Add(1, otNote, 150, 100);
    b.note.d = durQuaver;
    b.note.b_lf = 1;
    TScoreObject& line = Add(1, otLine, 200, 80);      // 3
    line.line.relx = 40;
    Select({{1, 1}, {1, 2}, {1, 3}});
    // The target lies 120 lower by stave and 20 more within its stave.
    SetBlock(1, 2, 100, 140);
    // Taken after the last change to the source stave; an image taken earlier would differ even if
    // the copy touched nothing.
    const std::vector<std::uint8_t> source = Image(1);

    ASSERT_TRUE(CopyInItsTransaction(false));

    // The copies join the stave in x order, before the note at 300.
    const TStave& t = score.Stave(2);
    ASSERT_EQ(t.nobj, 4);
    EXPECT_TRUE(InPackingOrder(t));
    // The type is needed as well as x, because the copied line lands at 200 + 100 = 300, where the
    // stave already has a note. Objects count from 1, so 0 can stand for not found.
    auto copyAt = [&t](int x, TObjectType type) {
        for (int i = 1; i <= t.nobj; ++i)
            if (t.objects[i].x == x && t.objects[i].typ == type)
                return i;
        return 0;
    };
    const int first = copyAt(200, otNote);
    const int second = copyAt(250, otNote);
    const int copiedLine = copyAt(300, otLine);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    ASSERT_NE(copiedLine, 0);
    EXPECT_EQ(Val(t.objects[first].y), 220);    // notes follow the stave only
    EXPECT_EQ(t.objects[first].note.b_rt, second);
    EXPECT_EQ(t.objects[second].note.b_lf, first);
    // A line is not tied to stave positions and takes the whole shift of 140, where the notes
    // above took only the 120 between the staves.
    EXPECT_EQ(t.objects[copiedLine].y, 80 + 120 + 20);
    EXPECT_EQ(Image(1), source) << "a copy leaves the block where it was";
    EXPECT_EQ(UndoCount, 1);
}

TEST_F(CopyBlockTest, CopyManyPlacesTheSameBlockAgainAndEachCopyUndoesAlone)
{
    MakeScore(3);
    Add(1, otNote, 100, 100);
    Select({{1, 1}});
    SetBlock(1, 2, 50, 120);
    ASSERT_TRUE(CopyInItsTransaction(false));
    // Nothing is selected again, so the second copy depends on the first one leaving the selection
    // on the source note. Both shifts are measured from x 100, giving 150 and 180, not 150 and
    // 230.
    SetBlock(1, 3, 80, 240);
    ASSERT_TRUE(CopyInItsTransaction(false));

    EXPECT_EQ(score.Stave(2).nobj, 1);
    EXPECT_EQ(Val(score.Stave(2).objects[1].x), 150);
    EXPECT_EQ(score.Stave(3).nobj, 1);
    EXPECT_EQ(Val(score.Stave(3).objects[1].x), 180);
    EXPECT_EQ(UndoCount, 2);
    // One undo takes back the second copy only; the first stays on stave 2.
    Undo(score, session);
    EXPECT_EQ(score.Stave(3).nobj, 0);
    EXPECT_EQ(score.Stave(2).nobj, 1);
}

TEST_F(CopyBlockTest, LinksLeavingTheBlockAreDroppedAndOpenTiesKept)
{
    MakeScore(2);
    // The stave as packing leaves it: a continuation piece has no place of
    // its own and stands first; only a full piece goes on into another.
    TScoreObject& piece = Add(1, otPageText, 0, 100);  // 1: the text's continuation
    piece.piece.tatt = 1 << tfContinuation;
    TScoreObject& outside = Add(1, otNote, 60, 100);   // 2, not selected
    outside.note.t_rt = 3;
    TScoreObject& tied = Add(1, otNote, 100, 100);     // 3
    // The tie to the left names note 2, which is not selected, so the copy has no partner for it.
    // CrossSystemTie on the right is a marker and not an index, so there is nothing to renumber
    // and it must survive.
    tied.note.t_lf = 2;
    tied.note.t_rt = CrossSystemTie;
    TScoreObject& cross = Add(1, otNote, 140, 100);    // 4: beamed to the stave below
    // Index 1 here belongs to the stave below because bodn is set. Read as an index on the copied
    // stave it would wrongly name the text continuation.
    cross.note.b_rt = 1;
    cross.note.bodn = 1;
    TScoreObject& c1 = Add(1, otCurve, 180, 70);       // 5, 6: a curve
    c1.curve.c_rt = 6;
    c1.curve.cminy = 60;
    c1.curve.cmaxy = 75;
    TScoreObject& c2 = Add(1, otCurve, 220, 70);
    c2.curve.c_lf = 5;
    TScoreObject& head = Add(1, otPageText, 260, 50);  // 7: the text's head, full
    head.piece.text = std::string(head.piece.text.capacity(), 'a');
    // The head has index 7 and its continuation index 1, so the copy has to follow a link that
    // runs backwards in the stave.
    head.piece.link = 1;
    Select({{1, 1}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}});
    // With dx 0 each copy keeps its source's x, which lets copyOf look copies up by the source
    // positions.
    SetBlock(1, 2, 0, 120);

    ASSERT_TRUE(CopyInItsTransaction(false));

    const TStave& t = score.Stave(2);
    ASSERT_EQ(t.nobj, 6);
    // Falls back to slot 0 when no object stands at x, so the reference stays valid and a missing
    // copy shows up as a failed check.
    auto copyOf = [&t](int x) -> const TScoreObject& {
        for (int i = 1; i <= t.nobj; ++i)
            if (t.objects[i].x == x && t.objects[i].typ != otNothing)
                return t.objects[i];
        return t.objects[0];
    };
    EXPECT_EQ(Val(copyOf(100).note.t_lf), 0) << "its partner stayed behind";
    EXPECT_EQ(Val(copyOf(100).note.t_rt), CrossSystemTie);
    const TNoteData& beam = copyOf(140).note;
    // The link and its flags have to go together: a flag left without a link would still speak of
    // a neighbour stave. The sum checks all six fields at once.
    EXPECT_EQ(beam.b_rt + beam.b_lf + beam.bodn + beam.boup + beam.b_bup + beam.b_bdn, 0);
    const TScoreObject& first = copyOf(180);
    ASSERT_EQ(first.typ, otCurve);
    // The partner is found through the link and not by a fixed index, since the order after
    // packing decides where the second point ends up.
    EXPECT_EQ(Val(t.objects[Val(first.curve.c_rt)].x), 220);
    // The curve's stored vertical extent moves with it by the stave distance: 60 + 120 = 180 and
    // 75 + 120 = 195.
    EXPECT_EQ(Val(first.curve.cminy), 180);
    EXPECT_EQ(Val(first.curve.cmaxy), 195);
    const TScoreObject& text = copyOf(260);
    ASSERT_NE(Val(text.piece.link), 0);
    EXPECT_EQ(Val(t.objects[Val(text.piece.link)].piece.tatt), 1 << tfContinuation);
    EXPECT_EQ(Val(t.objects[Val(text.piece.link)].x), 0) << "a continuation piece has no position";
}

TEST_F(CopyBlockTest, TargetCapacityIsTwoHundredAndFiftyOneObjects)
{
    struct Case {
        int onTarget;
        bool copies;
    };
    // Ten objects are copied each time: 241 + 10 = 251 just fits, while 242 + 10 = 252 is refused
    // as a whole, with no part of the block copied.
    for (const Case& c : {Case{241, true}, Case{242, false}}) {
        SCOPED_TRACE(c.onTarget);
        // The second case expects exactly one message, an unmodified window and no undo records,
        // so nothing of the first case may remain.
        FreshScore();
        boxes.clear();
        MakeScore(5);
        window.SetModified(false);
        for (int k = 0; k < 10; ++k)
            Add(2, otNote, 100 + 10 * k, 220);
        for (int k = 0; k < c.onTarget; ++k)
            Add(5, otNote, 50, 580);
        Select({{2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}, {2, 7}, {2, 8}, {2, 9}, {2, 10}});
        // From stave 2 to stave 5 are three staves of 120 each, so dy is 360.
        SetBlock(2, 5, 0, 360);
        const std::vector<std::uint8_t> target = Image(5);

        EXPECT_EQ(CopyInItsTransaction(false), c.copies);
        if (c.copies) {
            EXPECT_EQ(score.Stave(5).nobj, 251);
            EXPECT_TRUE(boxes.messages().empty());
        } else {
            EXPECT_EQ(Image(5), target);
            EXPECT_EQ(boxes.texts(MessageKind::Error), std::vector<std::string>{kTooMany});
            EXPECT_EQ(UndoCount, 0) << "a refused copy leaves no undo record";
            EXPECT_FALSE(window.Modified()) << "a refused copy is no change";
        }
        UndoClose();
    }
}

// Source and target are the same stave here. The moved note goes from 100 to 100 + 150 = 250 and
// must end up between its neighbours, with the old one gone, so the count stays at 3.
TEST_F(CopyBlockTest, MoveWithinOneStavePacksItOnceInXOrder)
{
    MakeScore(1);
    Add(1, otNote, 100, 100);
    Add(1, otNote, 200, 100);
    Add(1, otNote, 300, 100);
    Select({{1, 1}});
    SetBlock(1, 1, 150, 0);

    ASSERT_TRUE(CopyInItsTransaction(true));

    const TStave& s = score.Stave(1);
    ASSERT_EQ(s.nobj, 3);
    EXPECT_EQ(Val(s.objects[1].x), 200);
    EXPECT_EQ(s.objects[2].x, 250);
    EXPECT_EQ(Val(s.objects[3].x), 300);
}

TEST_F(CopyBlockTest, MoveToAnotherStaveSavesBothRangesForOneUndo)
{
    MakeScore(3);
    Add(1, otNote, 100, 100);
    Add(1, otNote, 200, 100);
    Select({{1, 2}});
    SetBlock(1, 3, 0, 240);
    // Both staves change in a move, so both are recorded; a single Undo has to restore the two
    // together.
    const std::vector<std::uint8_t> before1 = Image(1), before3 = Image(3);

    ASSERT_TRUE(CopyInItsTransaction(true));
    EXPECT_EQ(score.Stave(1).nobj, 1);
    EXPECT_EQ(Val(score.Stave(1).objects[1].x), 100);
    EXPECT_EQ(score.Stave(3).nobj, 1);
    EXPECT_EQ(Val(score.Stave(3).objects[1].x), 200);

    Undo(score, session);
    EXPECT_EQ(Image(1), before1);
    EXPECT_EQ(Image(3), before3);
}

TEST_F(CopyBlockTest, BlocksOfSeveralStavesGoToTheTargetStavesInStep)
{
    MakeScore(4);
    Add(1, otNote, 100, 100);
    Add(2, otNote, 110, 220);
    Select({{1, 1}, {2, 1}});
    // Two staves, so the block 1..2 goes to 3..4. The shift of 10 is applied on each: 100 becomes
    // 110 and 110 becomes 120.
    SetBlock(1, 3, 10, 240, 2);
    // The transaction is still open during the checks below, unlike in CopyInItsTransaction, since
    // it lives to the end of the test.
    EditTransaction edit(score, session, UndoScope::None());
    ASSERT_TRUE(CopyBlock(score, session, edit, false, false, false));
    EXPECT_EQ(Val(score.Stave(3).objects[1].x), 110);
    EXPECT_EQ(Val(score.Stave(4).objects[1].x), 120);
    EXPECT_EQ(UndoCount, 0) << "no undo record was asked for";
}

// ---------------------------------------------------------------------------

class DeleteBlockTest : public BlockTest {
protected:
    void SetUp() override
    {
        BlockTest::SetUp();
        MakeScore(2);
        Add(1, otNote, 100, 100);
        Add(1, otBarline, 150, 100);
        Add(1, otNote, 200, 100);
        Add(2, otNote, 120, 220);
        // Deleting uses the block's staves and the selection, so no target is set. Stave 1 holds a
        // bar line between two notes, stave 2 a single note.
        session.BlockFirstStave = 1;
        session.BlockLastStave = 2;
    }
};

TEST_F(DeleteBlockTest, AnsweringNoKeepsTheBarLines)
{
    Select({{1, 1}, {1, 2}, {1, 3}, {2, 1}});
    // The answer has to be given before DeleteBlock runs, which asks its question during the call.
    // No means that the bar lines stay and the rest goes; it does not cancel the command.
    boxes.Answer(mrNo);
    DeleteBlock(score, session);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Delete bar lines along with everything else?"});
    ASSERT_EQ(score.Stave(1).nobj, 1);
    EXPECT_EQ(score.Stave(1).objects[1].typ, otBarline);
    EXPECT_EQ(score.Stave(2).nobj, 0);
    EXPECT_EQ(UndoCount, 2) << "one record for each stave of the block";
    EXPECT_TRUE(window.Modified());
    EXPECT_EQ(window.repaints, std::vector<EditDamage>{EditDamage::Page()}) << "the page is repainted once";
}

TEST_F(DeleteBlockTest, AnsweringYesDeletesEverything)
{
    Select({{1, 1}, {1, 2}, {1, 3}});
    boxes.Answer(mrYes);
    DeleteBlock(score, session);
    EXPECT_EQ(score.Stave(1).nobj, 0);
    // The note on stave 2 lies in the block's range but was not selected, so it stays: the
    // selection decides what is deleted, not the range.
    EXPECT_EQ(score.Stave(2).nobj, 1);
    EXPECT_EQ(session.SelectionCount, 0);
}

TEST_F(DeleteBlockTest, ABlockWithoutBarLinesAsksNothingAndUndoesWhole)
{
    const std::vector<std::uint8_t> before1 = Image(1), before2 = Image(2);
    // Stave 1 does have a bar line, but it is not among the selected objects, and so there is
    // nothing to ask. It remains with the first note, which makes the count of 2.
    Select({{1, 3}, {2, 1}});
    DeleteBlock(score, session);
    EXPECT_TRUE(boxes.messages().empty());
    EXPECT_EQ(score.Stave(1).nobj, 2);
    EXPECT_EQ(score.Stave(2).nobj, 0);
    // A delete over two staves is still taken back by one Undo call.
    Undo(score, session);
    EXPECT_EQ(Image(1), before1);
    EXPECT_EQ(Image(2), before2);
}

// ---------------------------------------------------------------------------

class AlignTest : public BlockTest {};

TEST_F(AlignTest, AlignReferencesByType)
{
    MakeScore(1);
    struct Case {
        const char* name;
        TObjectType type;
        int x, y;
        int expectX, expectY;
        void (*setup)(TScoreObject&);
    };
    // The reference is the middle of the object's extent, with halves cut toward zero: relx 31
    // gives 100 + 15 and rely -9 gives 50 - 4. Text counts 6 for each character, so "hello" gives
    // 5 x 6 / 2 = 15. The circle ignores p1x, where the rectangle takes half of it.
    const Case cases[] = {
        {"line", otLine, 100, 50, 115, 46, [](TScoreObject& o) { o.line.relx = 31; o.line.rely = -9; }},
        {"hairpin", otHairpin, 100, 50, 120, 50, [](TScoreObject& o) { o.hairpin.hwid = 41; }},
        {"page text", otPageText, 100, 50, 115, 56, [](TScoreObject& o) { o.piece.text = "hello"; }},
        {"full text", otFulltext, 100, 50, 112, 56, [](TScoreObject& o) { o.fulltext.fstr = "four"; }},
        {"rectangle", otDrawobject, 100, 50, 110, 45,
         [](TScoreObject& o) { o.draw.dtyp = 2; o.draw.p1x = 21; o.draw.p1y = -11; }},
        {"circle", otDrawobject, 100, 50, 100, 50, [](TScoreObject& o) { o.draw.dtyp = 0; o.draw.p1x = 21; }},
        {"tempo", otTempo, 100, 50, 100, 58, [](TScoreObject&) {}},
        {"note", otNote, 100, 50, 100, 50, [](TScoreObject&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScoreObject& o = Add(1, c.type, c.x, c.y);
        c.setup(o);
        // The objects of earlier cases remain on the stave, so the one under test is the last.
        EXPECT_EQ(ObjectAlignX(score, 1, Last(1)), c.expectX);
        EXPECT_EQ(ObjectAlignY(score, 1, Last(1)), c.expectY);
    }
    TScoreObject& piece = Add(1, otPageText, 100, 50);
    piece.piece.tatt = 1 << tfContinuation;
    EXPECT_EQ(ObjectAlignX(score, 1, Last(1)), 0) << "a continuation piece";
}

TEST_F(AlignTest, TwoObjectsGoToTheirRoundedMeanY)
{
    MakeScore(1);
    Add(1, otSymbolRow, 100, 40);
    Add(1, otSymbolRow, 200, 45);
    Add(1, otNote, 300, 100);   // not a free type: stays
    Select({{1, 1}, {1, 2}, {1, 3}});
    // The first flag chooses the direction, true for x and false for y. The second takes the mean
    // as the goal; without it the goal is the anchor object.
    ASSERT_TRUE(AlignObjectsInBox(score, session, false, true));
    EXPECT_EQ(Val(score.Stave(1).objects[1].y), 42);   // 42.5 to the even neighbour
    EXPECT_EQ(Val(score.Stave(1).objects[2].y), 42);
    EXPECT_EQ(Val(score.Stave(1).objects[3].y), 100);
}

// The selected note is not a type that can be aligned by y, so only one of the two objects counts
// and there is no mean to form.
TEST_F(AlignTest, FewerThanTwoObjectsToAverageWarnsAndMovesNothing)
{
    MakeScore(1);
    Add(1, otSymbolRow, 100, 40);
    Add(1, otNote, 200, 100);
    Select({{1, 1}, {1, 2}});
    EXPECT_FALSE(AlignObjectsInBox(score, session, false, true));
    EXPECT_EQ(boxes.texts(MessageKind::Warning), std::vector<std::string>{kTooFew});
    EXPECT_EQ(Val(score.Stave(1).objects[1].y), 40);
}

TEST_F(AlignTest, VerticalAlignmentLinesUpOnTheAnchorAndLeavesWholeCurves)
{
    MakeScore(1);
    Add(1, otNote, 100, 100);                        // 1: the anchor
    Add(1, otSymbolRow, 140, 60);                    // 2
    TScoreObject& line = Add(1, otLine, 180, 60);    // 3: middle at 190
    line.line.relx = 20;
    TScoreObject& c1 = Add(1, otCurve, 200, 60);     // 4, 5: a whole curve
    c1.curve.c_rt = 5;
    TScoreObject& c2 = Add(1, otCurve, 240, 60);
    c2.curve.c_lf = 4;
    Add(1, otCurve, 260, 60);                        // 6: a lone curve point
    Select({{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}});
    // The goal is the anchor's reference x of 100. The anchor is named by stave and index, so it
    // must be set to a selected object that exists.
    session.AnchorStave = 1;
    session.AnchorObject = 1;

    ASSERT_TRUE(AlignObjectsInBox(score, session, true, false));
    const TStave& s = score.Stave(1);
    EXPECT_EQ(s.objects[2].x, 100);
    EXPECT_EQ(Val(s.objects[3].x), 90) << "the line's middle goes to 100";
    // The two points name each other through c_rt and c_lf and keep their shape; the unlinked
    // point at 260 is treated as a single object and goes to 100.
    EXPECT_EQ(s.objects[4].x, 200);
    EXPECT_EQ(Val(s.objects[5].x), 240);
    EXPECT_EQ(s.objects[6].x, 100);
}

TEST_F(AlignTest, ContinuationPiecesMoveWithTheirHead)
{
    MakeScore(1);
    Add(1, otSymbolRow, 100, 60);                    // 1
    TScoreObject& head = Add(1, otPageText, 200, 60);   // 2: "abcd" 24 wide, middle 212
    head.piece.text = "abcd";
    head.piece.link = 3;
    TScoreObject& piece = Add(1, otPageText, 0, 60);    // 3
    piece.piece.tatt = 1 << tfContinuation;
    Select({{1, 1}, {1, 2}, {1, 3}});
    ASSERT_TRUE(AlignObjectsInBox(score, session, true, true));
    // References 100 and 200 + (6 x 4) / 2 = 212: the mean is 156.
    EXPECT_EQ(Val(score.Stave(1).objects[1].x), 156);
    // The head's middle has to go from 212 to 156, a shift of -56. The same shift goes to the
    // continuation, 0 - 56, although its own place takes no part in the mean.
    EXPECT_EQ(score.Stave(1).objects[2].x, 144);
    EXPECT_EQ(Val(score.Stave(1).objects[3].x), -56);
}

// ---------------------------------------------------------------------------

class SmallBlockRoutinesTest : public BlockTest {};

TEST_F(SmallBlockRoutinesTest, FollowBeamForwardCrossesStaves)
{
    MakeScore(2);
    TScoreObject& a = Add(1, otNote, 100, 100);   // 1 -> stave 2 note 2
    a.note.b_rt = 2;
    a.note.bodn = 1;
    // Fills index 1, so that the beamed note on stave 2 gets the index 2 that the link above
    // names.
    Add(2, otNote, 50, 220);
    TScoreObject& b = Add(2, otNote, 120, 220);   // 2 -> stave 1 note 2
    b.note.b_rt = 2;
    b.note.boup = 1;
    Add(1, otNote, 140, 100);                     // 2: last of the group
    int stave = 1, object = 1;
    // Stave and object are passed in and changed in place. The walk goes from stave 1 note 1 down
    // to stave 2 note 2, then up to stave 1 note 2, where b_rt is 0 and it stops.
    FollowBeamForward(score, stave, object);
    EXPECT_EQ(stave, 1);
    EXPECT_EQ(object, 2);

    // A looped group ends instead of walking for ever.
    score.Stave(1).objects[2].note.b_rt = 1;
    stave = 1;
    object = 1;
    FollowBeamForward(score, stave, object);
    // Where a loop ends is left open; the result only has to be a real note that a caller can use.
    EXPECT_TRUE(IsNonRestNote(score.Stave(stave).objects[object]));
}

TEST_F(SmallBlockRoutinesTest, SmallTests)
{
    MakeScore(1);
    TScoreObject& rest = Add(1, otNote, 100, 100);
    rest.note.rest = 1;
    EXPECT_FALSE(IsNonRestNote(rest));
    EXPECT_TRUE(IsNonRestNote(Add(1, otNote, 120, 100)));
    TScoreObject& text = Add(1, otPageText, 100, 40);
    EXPECT_FALSE(IsImmobileText(text));
    text.piece.tatt = 1 << tfImmobile;
    EXPECT_TRUE(IsImmobileText(text));
    TScoreObject& full = Add(1, otFulltext, 100, 40);
    // Full texts keep their flags in fatt, the other texts in tatt, so the test for the bit
    // depends on the type.
    full.fulltext.fatt = 1 << tfImmobile;
    EXPECT_TRUE(IsImmobileText(full));
    TScoreObject& header = Add(1, otHeadertext, 100, 40);
    header.piece.tatt = 1 << tfImmobile;
    EXPECT_FALSE(IsImmobileText(header)) << "only page and full texts";
}

TEST_F(SmallBlockRoutinesTest, ScrollBarsNeedAScoreWindow)
{
    settings.ScoreWindowExists = false;
    settings.ScrollBarsOn = true;
    // Without a score window the call must not reach the view, even though the bars are switched
    // on.
    ShowScoreScrollBars(settings, true);
    EXPECT_TRUE(view.scrollBars.empty());
    settings.ScoreWindowExists = true;
    settings.ScrollBarsOn = false;
    ShowScoreScrollBars(settings, false);
    EXPECT_EQ(view.scrollBars, (std::vector<std::pair<bool, bool>>{{false, false}}));

    struct Case {
        int frameHeight, imageHeight, boxWidth, imageWidth;
        ScrollPlacement expect;
    };
    // An image that fits is centred: (900 - 700) / 2 = 100 and (1000 - 600) / 2 = 200. One that is
    // too large would get a negative place and is put at 10 and 20 instead. The last two numbers
    // are the image's height plus 40 and its width plus 20.
    for (const Case& c : {Case{1000, 600, 900, 700, {100, 200, 640, 720}},
                          Case{700, 900, 600, 800, {10, 20, 940, 820}}}) {
        EXPECT_EQ(CentredScrollPlacement(c.frameHeight, c.imageHeight, c.boxWidth, c.imageWidth), c.expect);
    }
}

} // namespace
