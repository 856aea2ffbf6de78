/*
 * Tests the functions that gather, delete, merge or judge groups of score objects: selections by
 * rectangle or band, deletion by object set, merging of bar lines, stave naming and text
 * replacement, and the search for objects off the paper. Each test builds its staves by hand,
 * calls one of these functions and reads the result from the session's selection list or from the
 * stave itself. Objects are known by their slot number, counted from 1 in the order they are
 * added, and curves and text chains link to each other by those numbers. Inserting an Add in the
 * middle of a test therefore shifts every later slot and breaks the links and expected lists.
 */
#include "model/selection_building.h"

#include "block_fixture.h"

#include "layout/bar_numbers.h"
#include "model/frame.h"
#include "model/packing.h"
#include "model/primitives.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Compared with the whole message shown, so the wording has to match exactly.
const std::string kPartlyEnclosed =
    "One or more curves were incompletely enclosed. These will not be included in the box.";

// Turns the selection list into stave and object pairs, keeping its order. Entries run from 1 to
// SelectionCount; slot 0 is not part of the list.
std::vector<std::pair<int, int>> SelectedEntries(const EditSession& session)
{
    std::vector<std::pair<int, int>> entries;
    for (int k = 1; k <= session.SelectionCount; ++k)
        entries.push_back({session.Selection[std::size_t(k)].stave, session.Selection[std::size_t(k)].object});
    return entries;
}

// Bit i stands for the object in slot i, so bit 0 stays unused.
TObjectSet SetOf(std::initializer_list<int> members)
{
    TObjectSet set;
    for (int i : members)
        set.set(std::size_t(i));
    return set;
}

class RectSelectionTest : public BlockTest {
protected:
    void SetUp() override
    {
        BlockTest::SetUp();
        MakeScore(3);
        // Stave 3 goes to another page so that a rectangle that would cover its objects can be
        // seen to pass them over.
        score.Stave(3).pagen = 2;
    }
};

TEST_F(RectSelectionTest, EdgesCurvesAndTextChains)
{
    Add(1, otNote, 100, 100);        // 1: on the left edge, inside
    Add(1, otNote, 300, 100);        // 2: on the right edge, outside
    Add(1, otBarline, 200, 100);     // 3
    Add(1, otSymbol, 150, 90);       // 4: symbols are never taken by a rectangle
    // The two ends of a curve are separate objects: c_rt on one names the slot of the other, and
    // c_lf points back.
    TScoreObject& c1 = Add(1, otCurve, 120, 80);   // 5, 6: one point outside
    c1.curve.c_rt = 6;
    TScoreObject& c2 = Add(1, otCurve, 320, 80);
    c2.curve.c_lf = 5;
    TScoreObject& d1 = Add(2, otCurve, 120, 200);  // stave 2: 1, 2 wholly inside
    d1.curve.c_rt = 2;
    TScoreObject& d2 = Add(2, otCurve, 180, 200);
    d2.curve.c_lf = 1;
    // The later pieces stand at x 0, left of the rectangle, so they can enter the selection only
    // through the links from the head.
    TScoreObject& head = Add(2, otPageText, 250, 210);   // 3, 4, 5: a three-piece text
    head.piece.link = 4;
    TScoreObject& second = Add(2, otPageText, 0, 220);
    second.piece.tatt = 1 << tfContinuation;
    second.piece.link = 5;
    TScoreObject& third = Add(2, otPageText, 0, 220);
    third.piece.tatt = 1 << tfContinuation;
    Add(3, otNote, 150, 100);        // on page 2

    // The corners come bottom right first, so the function has to put them in order. The left edge
    // at 100 counts as inside and the right edge at 300 does not.
    const RectSelection r = SelectObjectsInRect(score, session, settings, {300, 260}, {100, 60});

    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.firstStave, 1);
    EXPECT_EQ(r.lastStave, 2);
    EXPECT_EQ(r.typeMask, TypeBit(otNote) | TypeBit(otBarline) | TypeBit(otCurve) | TypeBit(otPageText));
    // The list is ordered by x across staves, so it is sorted by stave and slot before being
    // compared.
    std::vector<std::pair<int, int>> entries = SelectedEntries(session);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::pair<int, int>>{{1, 1}, {1, 3}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}}));
    EXPECT_EQ(boxes.texts(MessageKind::WarnOnce), std::vector<std::string>{kPartlyEnclosed});
    // Seven entries and seven drawings: each selected object is drawn once, text pieces and curve
    // ends included.
    ASSERT_EQ(view.drawn.size(), 7u);
    EXPECT_TRUE(std::all_of(view.drawn.begin(), view.drawn.end(),
                            [this](const RecordingBlockView::Drawn& d) { return d.colour == settings.SelectingColour; }));
    // The list runs in x order, as adding entries one by one leaves it.
    for (int k = 2; k <= session.SelectionCount; ++k)
        EXPECT_LE(Val(score.Stave(session.Selection[std::size_t(k - 1)].stave).objects[session.Selection[std::size_t(k - 1)].object].x),
                  Val(score.Stave(session.Selection[std::size_t(k)].stave).objects[session.Selection[std::size_t(k)].object].x));
}

TEST_F(RectSelectionTest, NothingInside)
{
    Add(1, otNote, 100, 100);
    // An earlier selection is put in place to show that an empty rectangle also clears it.
    Select({{1, 1}});
    const RectSelection r = SelectObjectsInRect(score, session, settings, {400, 400}, {500, 500});
    EXPECT_FALSE(r.found);
    // With nothing found, the first stave is greater than the last, so a loop from one to the
    // other does not run.
    EXPECT_EQ(r.firstStave, 10000);
    EXPECT_EQ(r.lastStave, 1);
    EXPECT_EQ(r.typeMask, 0u);
    EXPECT_EQ(session.SelectionCount, 0);
    EXPECT_TRUE(boxes.messages().empty());
}

// The curve runs from x 120 to 320 and so crosses the right edge at 300, which brings up the
// warning at the fixture's own user level but not at level 4.
TEST_F(RectSelectionTest, TheCurveWarningIsForBeginnersAndStandardUsers)
{
    TScoreObject& c1 = Add(1, otCurve, 120, 80);
    c1.curve.c_rt = 2;
    Add(1, otCurve, 320, 80).curve.c_lf = 1;
    settings.UserLevel = 4;
    SelectObjectsInRect(score, session, settings, {100, 60}, {300, 260});
    EXPECT_TRUE(boxes.messages().empty());
}

TEST_F(RectSelectionTest, BandAndColumnSelections)
{
    Join({1});   // staves 1 and 2 form a system
    Add(1, otFulltext, 100, 50);     // 1
    Add(1, otFulltext, 200, 52);     // 2
    Add(1, otFulltext, 300, 53);     // 3: 3 away
    Add(1, otPageText, 400, 50);     // 4: not in the mask
    // The last argument is a height: texts at 50 and 52 are taken and the one at 53 is not, so the
    // reach is 2.
    EXPECT_EQ(SelectStaveObjects(score, session, 1, TypeBit(otFulltext), 50), 2);
    EXPECT_EQ(SelectedEntries(session), (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}}));

    Add(2, otClef, 30, 220);         // 1
    Add(2, otNote, 200, 220);        // 2
    Add(2, otNote, 200, 230);        // 3
    Add(2, otNote, 250, 220);        // 4
    // Here the last argument is an x. Asking for stave 2 covers its whole system, so the full text
    // at x 200 on stave 1 comes along with the two notes.
    EXPECT_EQ(SelectSystemObjects(score, session, 2, TypeBit(otNote) | TypeBit(otFulltext), 200), 3);
    EXPECT_EQ(SelectedEntries(session), (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}, {2, 3}}));
    // Unlike the band of heights, the column has no tolerance: the clef at 30 is missed when 31 is
    // asked for.
    EXPECT_EQ(SelectSystemObjects(score, session, 1, TypeBit(otClef), 31), 0);
}

// The objects of a band of x on a range of staves: both ends inside, a curve
// only whole, a text head with its pieces, immobile texts left out.
TEST_F(RectSelectionTest, StavesXRange)
{
    Add(1, otNote, 100, 100);                      // 1: on the left end
    Add(1, otBarline, 200, 100);                   // 2: on the right end
    Add(1, otNote, 201, 100);                      // 3: beyond
    TScoreObject& c1 = Add(1, otCurve, 150, 80);   // 4, 5: one point beyond
    c1.curve.c_rt = 5;
    Add(1, otCurve, 250, 80).curve.c_lf = 4;
    TScoreObject& head = Add(2, otPageText, 120, 210);   // 1, 2: a two-piece text
    head.piece.link = 2;
    Add(2, otPageText, 0, 220).piece.tatt = 1 << tfContinuation;
    Add(2, otPageText, 130, 210).piece.tatt = 1 << tfImmobile;   // 3
    TScoreObject& d1 = Add(2, otCurve, 140, 200);  // 4, 5: wholly inside
    d1.curve.c_rt = 5;
    Add(2, otCurve, 160, 200).curve.c_lf = 4;
    Add(3, otNote, 150, 100);                      // outside the staves asked

    // Both ends of the range count as inside, unlike the right edge of a rectangle. The six are
    // the note at 100, the bar line at 200, the text head with its second piece, and the two ends
    // of the whole curve.
    EXPECT_EQ(SelectStavesXRange(score, session, 1, 2, 100, 200), 6);
    EXPECT_EQ(SelectedEntries(session), (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 1}, {2, 2}, {2, 4}, {2, 5}}));
    EXPECT_EQ(SelectStavesXRange(score, session, 1, 1, 300, 400), 0);
}

// ---------------------------------------------------------------------------

class ObjectSetTest : public BlockTest {
protected:
    void SetUp() override
    {
        BlockTest::SetUp();
        MakeScore(2);
    }
};

TEST_F(ObjectSetTest, DeletionVariants)
{
    Add(1, otNote, 100, 100);
    Add(1, otNote, 200, 100).set(oaLinestart);
    Add(1, otNote, 300, 100);
    // Slot 2 is in the set but carries an attribute flag, so it survives; only the note at 100
    // goes, and the survivors move down one slot.
    DeleteObjectSetUnflagged(score, session, 1, SetOf({1, 2}));
    ASSERT_EQ(score.Stave(1).nobj, 2) << "packed";
    EXPECT_EQ(Val(score.Stave(1).objects[1].x), 200);

    // Clearing leaves an otNothing object in the slot, so the other slot numbers stay valid until
    // the stave is packed.
    ClearObjectSet(score, 1, SetOf({1}));
    EXPECT_EQ(score.Stave(1).nobj, 2) << "cleared, not packed";
    EXPECT_EQ(score.Stave(1).objects[1].typ, otNothing);

    TScoreObject& title = Add(2, otFulltext, 100, 200);
    title.fulltext.fatt = 1 << tfImmobile;
    // The text is marked immobile twice, in its own attribute bits and in the object's general
    // attributes.
    title.set(oaImmobile);
    Add(2, otNote, 200, 220);
    Add(2, otNote, 300, 220);
    // The result counts the objects deleted, here the two notes, and not the title that was kept.
    EXPECT_EQ(DeleteObjectSetKeepTexts(score, session, 2, SetOf({1, 2, 3})), 2);
    ASSERT_EQ(score.Stave(2).nobj, 1);
    EXPECT_EQ(score.Stave(2).objects[1].typ, otFulltext);

    // The plain form spares nothing, not even the immobile title.
    DeleteObjectSet(score, session, 2, SetOf({1}));
    EXPECT_EQ(score.Stave(2).nobj, 0);
}

// Runs each group of bar lines through both ways of merging, which must leave the same bar lines
// behind.
TEST_F(ObjectSetTest, MergingBarLinesAtOneX)
{
    struct Case {
        const char* name;
        std::vector<int> kinds;
        std::vector<int> left;   // the kinds of the bar lines that remain
        int removed;
    };
    // A repeat end and a repeat start join into one double-sided repeat in either order, but with
    // a normal bar line added to the group only a repeat end remains. A final bar line gives way
    // to a repeat end.
    const Case cases[] = {
        {"repeat end and start", {blRepeatEnd, blRepeatStart}, {blRepeatBoth}, 1},
        {"repeat start and end", {blRepeatStart, blRepeatEnd}, {blRepeatBoth}, 1},
        {"normal and double", {blNormal, blDouble}, {blDouble}, 1},
        {"three normal", {blNormal, blNormal, blNormal}, {blNormal}, 2},
        {"final over repeat end", {blRepeatEnd, blFinal}, {blRepeatEnd}, 1},
        {"repeats with a normal", {blRepeatEnd, blRepeatStart, blNormal}, {blRepeatEnd}, 2},
        {"one alone", {blDouble}, {blDouble}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The direct way is handed the slots of the group and needs packing afterwards; the other
        // finds the group on the stave itself and reports how many it removed.
        for (bool direct : {true, false}) {
            // The score is rebuilt for each pass, since the previous one has already merged its
            // bar lines.
            FreshScore();
            MakeScore(1);
            Add(1, otNote, 100, 100);
            std::vector<int> members;
            for (int kind : c.kinds) {
                Add(1, otBarline, 200, 100).barline.btyp = std::uint8_t(kind);
                members.push_back(Last(1));
            }
            Add(1, otNote, 300, 100);
            if (direct) {
                MergeBarlineGroup(score.Stave(1), members);
                PackStave(score, session, 1, true);
            } else {
                EXPECT_EQ(MergeDuplicateBarlines(score, session, 1, 1), c.removed);
            }
            std::vector<int> left;
            for (int i = 1; i <= score.Stave(1).nobj; ++i)
                if (score.Stave(1).objects[i].typ == otBarline)
                    left.push_back(score.Stave(1).objects[i].barline.btyp);
            EXPECT_EQ(left, c.left) << (direct ? "MergeBarlineGroup" : "MergeDuplicateBarlines");
            UndoClose();
        }
    }
}

TEST_F(ObjectSetTest, KeepHighestBarlineKeepsTheFirstOfTheHighest)
{
    Add(1, otBarline, 200, 100).barline.btyp = blDouble;
    Add(1, otBarline, 200, 100).barline.btyp = blDouble;
    // The numbers only mark which bar line survives: 0 for the first double, 5 for the second, 7
    // for the one of the default kind. Neither the highest number nor the last slot decides.
    Add(1, otBarline, 200, 100).barline.bn = 7;
    score.Stave(1).objects[2].barline.bn = 5;
    KeepHighestBarline(score, session, 1, SetOf({1, 2, 3}));
    ASSERT_EQ(score.Stave(1).nobj, 1);
    EXPECT_EQ(score.Stave(1).objects[1].barline.bn, 0) << "the first double bar line";

    Add(1, otNote, 300, 100);
    // Slot 2 is the note just added, as the first call left one bar line in slot 1.
    KeepHighestBarline(score, session, 1, SetOf({2}));
    EXPECT_EQ(score.Stave(1).nobj, 2) << "no bar line among the members: nothing happens";
}

// ---------------------------------------------------------------------------

class ScoreWideTest : public BlockTest {};

TEST_F(ScoreWideTest, BarLineTests)
{
    MakeScore(2);
    EXPECT_FALSE(HasNumberedBarlines(score));
    // The number sits on the second stave, so a search that ended with the first would miss it.
    Add(2, otBarline, 200, 220).barline.bn = 3;
    EXPECT_TRUE(HasNumberedBarlines(score));

    TScoreObject o;
    ClearObject(o);
    o.typ = otSymbolRow;
    // Tries every possible symbol code, so a further code accepted by mistake would be caught as
    // well.
    for (int code = 0; code < 256; ++code) {
        o.sy = std::uint8_t(code);
        EXPECT_EQ(IsBarlineLike(o), code == 70 || code == 137) << code;
    }
    o.typ = otBarline;
    EXPECT_TRUE(IsBarlineLike(o));
    o.typ = otSymbol;
    // Code 70 counts as a bar line only within a symbol row; on a plain symbol it does not.
    o.sy = 70;
    EXPECT_FALSE(IsBarlineLike(o));
}

TEST_F(ScoreWideTest, SystemStartsAndSizes)
{
    MakeSystemStaves({2, 2, 3}, 20, 700);
    // The third system has 3 staves against 2 in the first.
    EXPECT_TRUE(SystemsLargerThanFirst(score));
    // The range is far wider than the seven staves and is cut to those that exist. The flag lands
    // on staves 1, 3 and 5, where the systems begin.
    SetSystemStartFlag(score, -5, 100);
    for (int n = 1; n <= score.NStaves; ++n)
        EXPECT_EQ(score.Stave(n).showbn, n == 1 || n == 3 || n == 5) << n;

    FreshScore();
    // A system as large as the first does not count as larger.
    MakeSystemStaves({3, 2, 3, 1}, 20, 700);
    EXPECT_FALSE(SystemsLargerThanFirst(score));
}

TEST_F(ScoreWideTest, DefaultStaveNames)
{
    MakeSystemStaves({3, 2}, 20, 700);
    score.Stave(2).sname = "Violin";
    // Stops short of stave 5, which gets the other wording below.
    for (int n = 1; n <= 4; ++n)
        DefaultStaveName(score, n, 0);
    EXPECT_EQ(score.Stave(1).sname.str(), "Stave 1");
    EXPECT_EQ(score.Stave(2).sname.str(), "Violin");
    EXPECT_EQ(score.Stave(3).sname.str(), "Stave 3");
    // The number counts within the system: stave 4 is the first stave of the second system. A
    // stave that already has a name keeps it.
    EXPECT_EQ(score.Stave(4).sname.str(), "Stave 1");
    DefaultStaveName(score, 5, 1);
    EXPECT_EQ(score.Stave(5).sname.str(), "Staff 2");
}

TEST_F(ScoreWideTest, ReplaceTextOnStave)
{
    MakeScore(1);
    Add(1, otPageText, 100, 40).piece.text = "VIOLIN";
    Add(1, otFulltext, 200, 40).fulltext.fstr = " Violin ";
    Add(1, otPageText, 300, 40).piece.text = "Viola";
    TScoreObject& piece = Add(1, otPageText, 0, 40);
    piece.piece.text = "violin";
    piece.piece.tatt = 1 << tfContinuation;
    Add(1, otHeadertext, 400, 40).piece.text = "violin";

    // The search ignores case and surrounding blanks, so "VIOLIN" and " Violin " both match, while
    // "Viola" does not.
    ReplaceTextOnStave(score, 1, "  violin ", "Violoncello I.");
    // A text piece holds ten characters, so the new text is cut there; the full text below takes
    // all of it.
    EXPECT_EQ(score.Stave(1).objects[1].piece.text.str(), "Violoncell");
    EXPECT_EQ(score.Stave(1).objects[2].fulltext.fstr.str(), "Violoncello I.");
    EXPECT_EQ(score.Stave(1).objects[3].piece.text.str(), "Viola");
    EXPECT_EQ(score.Stave(1).objects[4].piece.text.str(), "violin") << "continuation pieces are left";
    EXPECT_EQ(score.Stave(1).objects[5].piece.text.str(), "violin") << "only page and full texts";
}

// ---------------------------------------------------------------------------

class OffPaperTest : public BlockTest {
protected:
    void SetUp() override
    {
        BlockTest::SetUp();
        // The paper is 800 by 1000, which the limits in the tests below rely on.
        window.SetPageImageSize(800, 1000);
        MakeScore(3);
    }
};

TEST_F(OffPaperTest, ByType)
{
    struct Case {
        const char* name;
        TObjectType type;
        int x, y;
        bool off;
    };
    // The page's own edge still counts as on the paper: x 800 is on and 801 is off. A key
    // signature needs more room at the left than a clef, being off at x 5. A text is judged by its
    // height of 12: at y -11 one unit still shows, at -13 none does.
    const Case cases[] = {
        {"key signature at x 5", otKeysig, 5, 100, true},
        {"key signature at x 7", otKeysig, 7, 100, false},
        {"clef at x 5", otClef, 5, 100, false},
        {"clef at x -1", otClef, -1, 100, true},
        {"note beyond the width", otNote, 801, 100, true},
        {"note at the width", otNote, 800, 100, false},
        {"line above the page", otLine, 100, -1, true},
        {"bar line below the page", otBarline, 100, 1001, true},
        {"symbol anywhere", otSymbol, -50, -50, false},
        {"hairpin anywhere", otHairpin, 900, 100, false},
        {"text just above the top", otPageText, 100, -11, false},
        {"text wholly above the top", otPageText, 100, -13, true},
        {"text left of the page", otPageText, -1, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Objects pile up on the stave from case to case, so Last picks the one just added.
        Add(1, c.type, c.x, c.y).piece.text = "abc";   // texts 12 high
        EXPECT_EQ(IsOffPaper(score, session, 1, Last(1)), c.off);
    }
    // Placed where the head of a text would be off the paper, a continuation piece is still not
    // reported.
    TScoreObject& piece = Add(1, otPageText, -100, -100);
    piece.piece.tatt = 1 << tfContinuation;
    EXPECT_FALSE(IsOffPaper(score, session, 1, Last(1)));
}

TEST_F(OffPaperTest, NotesStandOnThePageOfTheirStaveAtAnyPitch)
{
    // A note or accidental stands where its pitch puts it: as high above
    // (or low below) its stave as the music goes, it belongs to the page its
    // stave stands on. Only a stave that stands off the page takes its notes
    // with it; a note beyond the page's sides is off as before.
    struct Case {
        const char* name;
        TObjectType type;
        int staveY, x, y;
        bool off;
    };
    const Case cases[] = {
        {"note far above the page top", otNote, 100, 300, -400, false},
        {"accidental above the page top", otAccidental, 100, 290, -380, false},
        {"note below the page bottom", otNote, 960, 300, 1100, false},
        {"note of a stave above the page", otNote, -20, 300, 10, true},
        {"note of a stave below the page", otNote, 1010, 300, 990, true},
        {"note above the page beyond its width", otNote, 100, 801, -400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The height of the stave decides, not that of the note: a note at 990 is off because its
        // stave is at 1010, while one at 1100 is on because its stave is at 960.
        score.Stave(2).sy = c.staveY;
        Add(2, c.type, c.x, c.y);
        EXPECT_EQ(IsOffPaper(score, session, 2, Last(2)), c.off);
    }
}

TEST_F(OffPaperTest, FindCountsAndDeletes)
{
    Add(1, otNote, 100, 100);
    Add(2, otNote, 100, 220);
    Add(2, otNote, 900, 220);
    Add(2, otKeysig, 3, 220);
    Add(3, otNote, 300, 340);
    Add(3, otClef, -5, 340);
    // Three objects are off: the note at 900, the key signature at 3 and the clef at -5. With
    // false as the last argument they are counted and left in place.
    EXPECT_EQ(FindOffPaperObjects(score, session, 1, 3, false), 3);
    EXPECT_EQ(score.Stave(2).nobj, 3);
    // Only staves 1 and 2 are asked for, so the clef on stave 3 stays for the last call.
    EXPECT_EQ(FindOffPaperObjects(score, session, 1, 2, true), 2);
    EXPECT_EQ(score.Stave(1).nobj, 1);
    ASSERT_EQ(score.Stave(2).nobj, 1) << "refreshed";
    EXPECT_EQ(Val(score.Stave(2).objects[1].x), 100);
    EXPECT_EQ(score.Stave(3).nobj, 2);
    // Stave numbers outside the score are cut to its range, and only the clef is left to find.
    EXPECT_EQ(FindOffPaperObjects(score, session, -4, 100, true), 1);
    EXPECT_EQ(score.Stave(3).nobj, 1);
}

} // namespace
