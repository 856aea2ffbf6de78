/*
 * Checks the compressing of objects towards one end of a stave, and the operations that change
 * stave lengths. PrepareCompress looks for the nearest object, stores its position in
 * session.CompressLimitX and marks in session.RigidColumns the columns that must keep their width;
 * CompressCommand then moves the objects using these and session.CompressDirection.
 * CompressObjects does the moving itself and uses up the columns, so they have to be prepared
 * again before another compress. The later tests stretch, spread and shorten staves and compare
 * the positions with worked figures.
 */
#include "model/blocks.h"

#include "block_fixture.h"

#include "model/horizontal_measures.h"
#include "model/packing.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const std::string kNothingToDo = "Nothing to do!";
const std::string kTooLittle = "Cannot compress: too little space available";
const std::string kNoDirection = "No objects in that direction to compress!";

class CompressTest : public BlockTest {
protected:
    // One stave from 100 to 500; rigid columns only where the test says.
    void MakeStave()
    {
        MakeScore(1);
        score.Stave(1).minx = 100;
        score.Stave(1).maxx = 500;
    }
    // Marks columns from to to, both included, in a map of 801 columns, 0 to 800. Rigid(0, -1)
    // marks none but still leaves a prepared map, which is not the same as an empty vector:
    // CompressObjects refuses that.
    void Rigid(int from, int to)
    {
        session.RigidColumns.assign(801, 0);
        for (int c = from; c <= to; ++c)
            session.RigidColumns[std::size_t(c)] = 1;
    }
    int RigidCount(int from, int to)
    {
        // The extra 1 makes the last column count too. The map must already be prepared and reach
        // as far as to.
        return int(std::count(session.RigidColumns.begin() + from, session.RigidColumns.begin() + to + 1, std::uint8_t(1)));
    }
};

TEST_F(CompressTest, GlyphsKeepTheirWidthWhileTheGapsScale)
{
    MakeStave();
    const int xs[] = {500, 470, 450, 445, 441, 420, 390, 380, 900};
    for (int x : xs)
        Add(1, otSymbol, x, 100);
    TScoreObject& line = Add(1, otLine, 420, 90);
    line.line.relx = 50;
    TScoreObject& lyric = Add(1, otPageText, 420, 130);
    lyric.piece.emel = 50;
    TScoreObject& fixed = Add(1, otPageText, 420, 60);
    fixed.piece.tatt = 1 << tfImmobile;
    // A ten-column glyph at 441..450: 100 columns of space become 50.
    Rigid(441, 450);

    // The object at 390 goes to 440 while the stave end at 500 stays put. Of the 110 columns
    // between, 10 are rigid, and of the 60 left afterwards the same 10 are, so the free ones
    // shrink from 100 to 50, by half.
    ASSERT_TRUE(CompressObjects(score, session, 1, 1, 390, cdRight, 440));

    // Measured from the right end: 470 has 30 free columns beyond it and lands on 500 - 15 = 485,
    // and 450 lands on 475. Inside the glyph distances stay whole, so 445 becomes 470. The object
    // at 420 has 70 free and 10 rigid columns beyond it, giving 500 - 35 - 10 = 455. 380 lies
    // before the compress and 900 past the stave end, so neither moves.
    const int expected[] = {500, 485, 475, 470, 466, 455, 440, 380, 900};
    for (std::size_t k = 0; k < std::size(xs); ++k)
        EXPECT_EQ(int{score.Stave(1).objects[k + 1].x}, expected[k]) << "from " << xs[k];
    EXPECT_EQ(score.Stave(1).objects[10].x, 455);
    // The far end of the line is scaled as a position of its own: 470 goes to 485, and 485 - 455
    // leaves a length of 30. The lyric's emel follows in the same way.
    EXPECT_EQ(Val(score.Stave(1).objects[10].line.relx), 30);
    EXPECT_EQ(score.Stave(1).objects[11].piece.emel, 30);
    EXPECT_EQ(score.Stave(1).objects[12].x, 420) << "immobile texts stay";
    // The columns describe the positions before the move, so they are dropped once used.
    EXPECT_TRUE(session.RigidColumns.empty());
}

TEST_F(CompressTest, TowardsTheLeft)
{
    MakeStave();
    for (int x : {100, 200, 300, 350})
        Add(1, otSymbol, x, 100);
    // No column is rigid, so the 200 columns from the stave start at 100 to the object at 300
    // shrink evenly to 100, and 200 lands on 150.
    Rigid(0, -1);
    ASSERT_TRUE(CompressObjects(score, session, 1, 1, 300, cdLeft, 200));
    EXPECT_EQ(Val(score.Stave(1).objects[1].x), 100);
    EXPECT_EQ(score.Stave(1).objects[2].x, 150);
    EXPECT_EQ(Val(score.Stave(1).objects[3].x), 200);
    EXPECT_EQ(score.Stave(1).objects[4].x, 350);
}

TEST_F(CompressTest, NoSpaceOrNoColumnsDoesNothing)
{
    MakeStave();
    Add(1, otSymbol, 450, 100);
    Rigid(0, -1);
    // The target of 520 lies beyond the stave end at 500, which leaves no room. The columns are
    // dropped on this failure too.
    EXPECT_FALSE(CompressObjects(score, session, 1, 1, 500, cdRight, 520));
    EXPECT_EQ(boxes.texts(MessageKind::Error), std::vector<std::string>{kTooLittle});
    EXPECT_TRUE(session.RigidColumns.empty());

    boxes.clear();
    EXPECT_FALSE(CompressObjects(score, session, 1, 1, 300, cdRight, 400)) << "no rigid columns prepared";
    Rigid(0, -1);
    // Without a direction the call fails silently; the box that reports it comes from
    // CompressCommand.
    EXPECT_FALSE(CompressObjects(score, session, 1, 1, 300, cdNone, 400));
    EXPECT_TRUE(boxes.messages().empty());
    EXPECT_EQ(Val(score.Stave(1).objects[1].x), 450);
}

class PrepareCompressTest : public CompressTest {
protected:
    void SetUp() override
    {
        CompressTest::SetUp();
        MakeScore(1);   // lines from 20 to 700, middle line at 100
        Append(1, otClef, 30).y = 100;
        Add(1, otNote, 200, 100);
        Add(1, otNote, 300, 100);
        Add(1, otLine, 450, 90).line.relx = -50;   // its left end at 400
        Add(1, otPageText, 500, 60);
        PackStave(score, session, 1, true);
    }
};

TEST_F(PrepareCompressTest, FindsTheNearestObjectAndShowsTheGuide)
{
    bool ok = false;
    PrepareCompress(score, session, 1, cdRight, 250, true, true, settings.LineLengthSetting, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(session.CompressLimitX, 300);
    EXPECT_EQ(session.InsertX, 250);
    // The pointer is put on the object found, not where the search began, at the height of the
    // middle line.
    EXPECT_EQ(window.pointer, (std::vector<Point>{{300, 100}}));
    EXPECT_EQ(UndoCount, 0) << "the score changes only at the drop, which saves it";
    EXPECT_EQ(view.cursors, std::vector<int>{bcCompressRight});
    ASSERT_FALSE(session.RigidColumns.empty());
    EXPECT_EQ(session.RigidColumns.size(), 801u);
    EXPECT_EQ(RigidCount(0, 100), 101) << "the stave start up to the LCL setting";
    // Counted rather than written out, as it depends on the width of the note's glyph.
    const int count = RigidCount(250, 700);
    EXPECT_GT(count, 0) << "the note at 300 has a glyph";
    const int gap = DoubleStaveGap(score, 1);
    // The guide stands where the compress must stop: with all free space gone, the rigid columns
    // alone fill the stretch up to the stave end at 700.
    const RecordingBlockView::Line guide{700 - count, 100 - gap, 700 - count, 100 + gap, 255, 1, 2};
    EXPECT_EQ(view.lines, std::vector<RecordingBlockView::Line>{guide});
    EXPECT_TRUE(boxes.messages().empty());
}

TEST_F(PrepareCompressTest, LinesCountByTheirEndFacingTheCompress)
{
    bool ok = false;
    PrepareCompress(score, session, 1, cdLeft, 460, false, false, settings.LineLengthSetting, ok);
    EXPECT_EQ(session.CompressLimitX, 450) << "the line's right end";
    // The line runs from 400 to 450. Seen from 440 its right end is already behind the start, so
    // the line is passed over, although its left end lies ahead, and the note at 300 is next.
    PrepareCompress(score, session, 1, cdLeft, 440, false, false, settings.LineLengthSetting, ok);
    EXPECT_EQ(session.CompressLimitX, 300);
    EXPECT_EQ(UndoCount, 0) << "without drawing nothing is saved";
}

TEST_F(PrepareCompressTest, NothingRigidBeyondTheStart)
{
    bool ok = false;
    // Only a line and a text lie right of 350: they stretch, nothing to keep.
    PrepareCompress(score, session, 1, cdRight, 350, true, false, settings.LineLengthSetting, ok);
    // Having nothing rigid is not a failure: objects were found, so ok is true, but the columns
    // are left empty.
    EXPECT_TRUE(ok);
    EXPECT_EQ(boxes.texts(MessageKind::Information), std::vector<std::string>{kNothingToDo});
    EXPECT_TRUE(session.RigidColumns.empty());

    boxes.clear();
    // The same search with the first flag off ends without a message.
    PrepareCompress(score, session, 1, cdRight, 350, false, false, settings.LineLengthSetting, ok);
    EXPECT_TRUE(boxes.messages().empty());

    PrepareCompress(score, session, 1, cdRight, 600, true, true, settings.LineLengthSetting, ok);
    EXPECT_FALSE(ok) << "no object right of 600";
    EXPECT_TRUE(window.pointer.empty());
}

TEST_F(PrepareCompressTest, CompressCommandCompressesTheSystemAsOneUndoStep)
{
    bool ok = false;
    PrepareCompress(score, session, 1, cdRight, 250, false, false, settings.LineLengthSetting, ok);
    ASSERT_TRUE(ok);
    // Taken after the preparation, so that the comparison at the end covers what the command alone
    // changed.
    const std::vector<std::uint8_t> before = Image(1);
    // The command is given just a target; its direction comes from the session and has to be set
    // before the call.
    session.CompressDirection = cdRight;

    CompressCommand(score, session, 400);

    // Scaled positions are rounded, hence the tolerance of one pixel.
    EXPECT_NEAR(score.Stave(1).objects[3].x, 400, 1) << "the chosen note lands on the target";
    EXPECT_EQ(score.Stave(1).objects[2].x, 200) << "left of the chosen note nothing moves";
    // The insert position moves to where the chosen note stood before the compress.
    EXPECT_EQ(session.InsertX, 300);
    EXPECT_EQ(UndoCount, 1);
    EXPECT_TRUE(window.Modified());
    EXPECT_EQ(window.modes.back(), emMusic);
    EXPECT_EQ(window.repaints, std::vector<EditDamage>{EditDamage::Staves(1, 1)});
    Undo(score, session);
    EXPECT_EQ(Image(1), before);
}

TEST_F(PrepareCompressTest, CompressCommandThatDoesNothingTakesItsUndoRecordBack)
{
    session.CompressDirection = cdRight;
    // The limit is the stave end itself and the target lies past it, so the compress has no room
    // and fails.
    session.CompressLimitX = 700;
    Rigid(0, -1);
    CompressCommand(score, session, 720);
    EXPECT_EQ(boxes.texts(MessageKind::Error), std::vector<std::string>{kTooLittle});
    EXPECT_EQ(UndoCount, 0);
    EXPECT_TRUE(window.repaints.empty());
    // A failed command must leave neither an undo step nor a modified mark, but it still goes back
    // to music mode.
    EXPECT_FALSE(window.Modified()) << "nothing moved";
    EXPECT_EQ(window.modes.back(), emMusic);
}

TEST_F(PrepareCompressTest, CompressCommandWithoutADirection)
{
    // No direction has been set since SetUp, so the command reports it and stops before it saves
    // or repaints.
    CompressCommand(score, session, 400);
    EXPECT_EQ(boxes.texts(MessageKind::Error), std::vector<std::string>{kNoDirection});
    EXPECT_EQ(window.modes, std::vector<int>{emMusic});
    EXPECT_EQ(window.staveShown, 1);
    EXPECT_TRUE(window.repaints.empty());
    EXPECT_EQ(UndoCount, 0);
}

// ---------------------------------------------------------------------------

class StaveLengthTest : public BlockTest {};

TEST_F(StaveLengthTest, SpreadProportionatelyAsksFirst)
{
    for (int answer : {mrYes, mrNo}) {
        SCOPED_TRACE(answer);
        FreshScore();
        boxes.clear();
        MakeScore(2);
        for (int x : {20, 360, 700})
            Add(1, otNote, x, 100);
        TScoreObject& piece = Add(1, otPageText, 0, 100);
        piece.piece.tatt = 1 << tfContinuation;
        // The reply has to be lined up before the call, which asks its question while running.
        boxes.Answer(answer);
        SpreadProportionately(score, 100);
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{"... and would you like me to spread the objects "
                                                          "proportionately across the page?"});
        // The staves are lengthened whatever the answer; the reply decides just whether the
        // objects move.
        EXPECT_EQ(Val(score.Stave(1).maxx), 800);
        EXPECT_EQ(Val(score.Stave(2).maxx), 800);
        const bool spread = answer == mrYes;
        EXPECT_EQ(Val(score.Stave(1).objects[1].x), 20);
        // The old length of 680 becomes 780, so 360 goes to 20 + 340 x 780 / 680 = 410. The
        // continuation text at 0 stays where it is in both cases.
        EXPECT_EQ(score.Stave(1).objects[2].x, spread ? 410 : 360);
        EXPECT_EQ(Val(score.Stave(1).objects[3].x), spread ? 800 : 700);
        EXPECT_EQ(score.Stave(1).objects[4].x, 0);
        // MakeScore opens an undo ring on each pass, so this one is closed before the next.
        UndoClose();
    }
}

TEST_F(StaveLengthTest, StretchStavesKeepsTheStaveStart)
{
    MakeScore(2);
    Add(1, otTimesig, 40, 100);   // the music starts at 50
    Add(1, otNote, 200, 100);
    Add(1, otNote, 700, 100);
    ASSERT_EQ(MusicStartXOf(score, 1), 50);

    StretchStaves(score, 100, true);
    EXPECT_EQ(Val(score.Stave(1).maxx), 800);
    // The time signature stands before the music start at 50 and keeps its place; scaling begins
    // at 50.
    EXPECT_EQ(Val(score.Stave(1).objects[1].x), 40);
    EXPECT_EQ(score.Stave(1).objects[2].x, 223);   // 50 + 150 x 750 / 650
    EXPECT_EQ(Val(score.Stave(1).objects[3].x), 800);

    // A stave that ends up shorter than one and a half times its music
    // start is spread from its left end.
    score.Stave(2).maxx = 200;
    Add(2, otTimesig, 40, 220);
    Add(2, otNote, 140, 220);
    ASSERT_EQ(MusicStartXOf(score, 2), 50);
    // The stave goes from 200 to 60, less than 1.5 x 50 = 75, so here the time signature moves as
    // well.
    StretchStaves(score, -140, true);
    EXPECT_EQ(Val(score.Stave(2).maxx), 60);
    EXPECT_EQ(Val(score.Stave(2).objects[1].x), 24);   // 20 + 20 x 40 / 180
    EXPECT_EQ(score.Stave(2).objects[2].x, 47);   // 20 + 120 x 40 / 180

    // With false the stave end moves and the objects stay.
    StretchStaves(score, 10, false);
    EXPECT_EQ(Val(score.Stave(2).maxx), 70);
    EXPECT_EQ(score.Stave(2).objects[2].x, 47);
}

TEST_F(StaveLengthTest, MaxObjectRightEdgeOverTheWholeScore)
{
    MakeScore(2);
    EXPECT_EQ(MaxObjectRightEdge(score), 0);
    Add(1, otNote, 200, 100);
    Add(2, otBarline, 600, 220);
    EXPECT_EQ(MaxObjectRightEdge(score), ObjectRightEdge(score, 2, 1, false));
    EXPECT_GE(MaxObjectRightEdge(score), 600);
    // Over some staves only.
    EXPECT_EQ(MaxStaveWidthUsed(score, 1, 1), ObjectRightEdge(score, 1, 1, false));
    EXPECT_EQ(MaxStaveWidthUsed(score, 1, 2), MaxObjectRightEdge(score));
    // A range that ends before it begins holds no staves and gives 0.
    EXPECT_EQ(MaxStaveWidthUsed(score, 2, 1), 0);
}

TEST_F(StaveLengthTest, ReducePaperWidthRefusesWhenObjectsWouldFallOff)
{
    MakeScore(6);
    for (int n : {2, 4, 5, 6})
        Add(n, otNote, 503, score.Stave(n).sy);
    // At 502 a note is still let through for a width of 500, while those at 503 are reported, so
    // stave 1 is not in the message.
    Add(1, otNote, 502, 100);
    TScoreObject& piece = Add(3, otPageText, 600, 340);
    // A continuation text doesn't count as falling off, even at 600, so stave 3 is missing from
    // the list and splits it into 2 and 4-6.
    piece.piece.tatt = 1 << tfContinuation;
    bool ok = true;
    ReducePaperWidthCheck(score, 500, 720, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(boxes.texts(MessageKind::Error),
              std::vector<std::string>{"The staves below have objects which would fall off the edge of the paper if I "
                                       "reduced the paper width:\n\nStaves 2,4-6\n\nSorry."});
    EXPECT_EQ(Val(score.Stave(1).maxx), 700) << "nothing changes";
}

TEST_F(StaveLengthTest, ReducePaperWidthShortensLongStaves)
{
    MakeScore(3);
    score.Stave(2).maxx = 450;
    Add(1, otNote, 502, 100);
    bool ok = false;
    score.Stave(3).maxx = 760;
    ReducePaperWidthCheck(score, 500, 720, ok);
    EXPECT_TRUE(ok);
    // The paper loses 720 - 500 = 220 pixels and this stave the same, 760 - 220 = 540, so it
    // sticks out past the paper edge by 40 as before.
    EXPECT_EQ(Val(score.Stave(3).maxx), 540);
    // Shortened by the same 220 pixels it would end left of its note.
    EXPECT_EQ(Val(score.Stave(1).maxx), 500);
    // Already shorter than the new width, this stave keeps its length.
    EXPECT_EQ(Val(score.Stave(2).maxx), 450);
    EXPECT_TRUE(boxes.messages().empty());
}

} // namespace
