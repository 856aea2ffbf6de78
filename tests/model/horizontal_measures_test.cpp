/*
 * Checks how wide objects on a stave are and where music may start, by building small scores and
 * comparing pixel positions worked out by hand. Object edges and glyph extents come first, then
 * the start positions and the counts of occupied columns that depend on such offsets. The fixture
 * supplies one stave from x 25 to x 700, and its helpers append an object and return its index,
 * which counts from 1. Where a table row needs an empty stave, the test calls FreshScore and then
 * SetUp before building it.
 */
#include "model/horizontal_measures.h"

#include "model/frame.h"
#include "model/notes_fixture.h"
#include "model/services.h"
#include "model/symbols.h"
#include "model/chord_layout.h"
#include "model/score_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int StaveY = 200;
constexpr int PageWidth = 800;   // the default page image

class HorizontalMeasuresTest : public NotesTest {
protected:
    // Tests also call this themselves, right after FreshScore, to get back to one empty stave. A
    // change here therefore moves the starting point of those table rows as well.
    void SetUp() override
    {
        NotesTest::SetUp();
        MakeOneStave(StaveY, 25, 700);
    }
    // The metrics object is a local of the test that installs it, so no pointer to it may stay
    // behind for the next test. The marked columns live in the session and are emptied for the
    // same reason.
    void TearDown() override
    {
        SetTextMetrics(nullptr);
        session.RigidColumns.clear();
        NotesTest::TearDown();
    }

    // The new object goes to the end of the stave, so the object count after Append is also its
    // index. The tests pass atyp 1 for a sharp and 0 for a natural.
    int AddAccidental(int stave, int x, int atyp, bool small)
    {
        TScoreObject& o = Append(stave, otAccidental, x);
        o.accidental.atyp = std::int8_t(atyp);
        o.accidental.asz = small ? 1 : 0;
        return score.Stave(stave).nobj;
    }
    // The text stands exactly at the stave's y, which matters to the lyric check further down. The
    // flags argument is a bit mask, so callers pass 1u << tfSomething rather than the flag's
    // number.
    int AddText(int stave, int x, const char* text, std::uint8_t flags = 0, int role = 0)
    {
        TScoreObject& o = Append(stave, otPageText, x);
        o.y = StaveY;
        o.piece.font = 1;
        o.piece.tatt = flags;
        o.piece.text = text;
        o.role = std::uint8_t(role);
        return score.Stave(stave).nobj;
    }
    // Counts cells holding exactly 1, so a column marked by several objects still adds one.
    int Occupied(const std::vector<std::uint8_t>& columns)
    {
        return int(std::count(columns.begin(), columns.end(), 1));
    }
    // The count starts at -1, a value no real count can have, so a call that failed to write its
    // result would show up in the expectation.
    int Density(int first, int last, bool withTexts = false)
    {
        int count = -1;
        StaveDensity(score, ScoreWindow::DefaultPageImageWidth, first, last, 0, 1000, withTexts, count);
        return count;
    }
};

// Every character is 7 pixels wide.
class FixedWidthMetrics : public TextMetrics {
public:
    // The font is ignored and the width depends on the length alone, which lets expected widths be
    // written as a character count times 7.
    int TextWidth(const TFont&, std::string_view text) const override { return 7 * int(text.size()); }
    int TextHeight(const TFont&, std::string_view) const override { return 12; }
};

// ---------------------------------------------------------------------------
// Glyphs

TEST_F(HorizontalMeasuresTest, GlyphMeasuresUseTheUnadjustedMetrics)
{
    // The stem-up quaver keeps its own left edge here, unlike the drawing.
    EXPECT_EQ(LayoutSymbolWidth(28), 9);
    // The same glyph is 8 pixels wider here than in the layout measure above, so the two functions
    // can't stand in for each other.
    EXPECT_EQ(SymbolWidth(28), 17);
    EXPECT_EQ(LayoutSymbolWidth(SymMultiBarRest), 30);
    // A glyph 38 wide gives 0 while the 30 wide rest above keeps its width, so a zero does not
    // have to mean that there is no symbol.
    EXPECT_EQ(LayoutSymbolWidth(159), 0);   // ppp: 38 wide
    EXPECT_EQ(LayoutSymbolWidth(NoSymbol), 0);

    // Bounds are relative to the point the symbol is placed at, hence the negative left and top.
    // The centre is their midpoint: (-13 + 7) / 2 = -3 and (-31 + 29) / 2 = -1.
    EXPECT_EQ(SymbolBounds(3), (Rect{-13, -31, 7, 29}));
    EXPECT_EQ(SymbolCentre(3), (Point{-3, -1}));
    EXPECT_EQ(SymbolCentre(12), (Point{-5, -9}));   // (10+20)/2-20, (17+29)/2-32
}

// ---------------------------------------------------------------------------
// Edges

TEST_F(HorizontalMeasuresTest, BarlineEdgesByStyle)
{
    // Indexed by btyp, each pair holds the left and right offset from the bar line's x. Style 4,
    // for example, reaches from 288 to 313 for a bar line at 300, while style 9 has both edges at
    // its x.
    const int offsets[][2] = {{-1, 1},  {-7, 0}, {-4, 11}, {-14, 0}, {-12, 13},
                              {-9, 1},  {-1, 0}, {-1, 0},  {-1, 0},  {0, 0}};
    for (int style = 0; style < 10; ++style) {
        SCOPED_TRACE(style);
        // The bar lines pile up at the same x on one stave. That does no harm because the edges
        // are asked for by index.
        const int i = AddBar(1, 300);
        score.Stave(1).objects[i].barline.btyp = std::uint8_t(style);
        EXPECT_EQ(ObjectLeftEdge(score, 1, i, false), 300 + offsets[style][0]);
        EXPECT_EQ(ObjectRightEdge(score, 1, i, false), 300 + offsets[style][1]);
    }
}

struct NoteEdgeCase {
    const char* what;
    int d, s, dots;
    bool rest;
    int nsize;
    int left, right;   // relative to the note's x
};

// The flag of a stem-up quaver moves the right edge from 6 to 15, and dots push it on to 19, 25
// and 28. With the stem down there is no flag to clear, so two dots end at 13 instead of 25. A
// small crotchet ends at 3 even with two dots.
TEST_F(HorizontalMeasuresTest, NoteEdgesTakeHeadRoomFlagsAndDots)
{
    const NoteEdgeCase cases[] = {
        {"breve", durBreve, stemUp, 0, false, 0, -8, 12},
        {"semibreve", durSemibreve, stemUp, 0, false, 0, -6, 9},
        {"crotchet", durCrotchet, stemUp, 0, false, 0, -5, 6},
        {"quaver with its flag", durQuaver, stemUp, 0, false, 0, -5, 15},
        {"quaver with flag, 1 dot", durQuaver, stemUp, 1, false, 0, -5, 19},
        {"quaver with flag, 2 dots", durQuaver, stemUp, 2, false, 0, -5, 25},
        {"quaver with flag, 3 dots", durQuaver, stemUp, 3, false, 0, -5, 28},
        {"quaver stem down, 2 dots", durQuaver, stemDown, 2, false, 0, -5, 13},
        {"crotchet, 1 dot", durCrotchet, stemUp, 1, false, 0, -5, 11},
        {"crotchet, 3 dots", durCrotchet, stemUp, 3, false, 0, -5, 16},
        {"rest", durCrotchet, stemUp, 0, true, 0, -5, 5},
        {"rest, 2 dots", durCrotchet, stemUp, 2, true, 0, -5, 12},
        {"small crotchet", durCrotchet, stemUp, 2, false, 1, -3, 3},
        {"small quaver with its flag", durQuaver, stemUp, 0, false, 1, -3, 5},
    };
    for (const NoteEdgeCase& c : cases) {
        SCOPED_TRACE(c.what);
        FreshScore();
        SetUp();
        const int i = AddNote(1, NoteSpec{300, 0, c.d, c.s, c.rest});
        N(1, i).dots = std::uint8_t(c.dots);
        N(1, i).nsize = std::uint8_t(c.nsize);
        EXPECT_EQ(ObjectLeftEdge(score, 1, i, false), 300 + c.left);
        EXPECT_EQ(ObjectRightEdge(score, 1, i, false), 300 + c.right);
        // The extent is a positive distance from x, while the table holds a signed offset: a
        // breve's -8 becomes 8.
        EXPECT_EQ(ObjectLeftExtent(score, 1, i), -c.left);
    }
}

TEST_F(HorizontalMeasuresTest, NoteEdgesAreMeasuredAtTheLaidOutHead)
{
    // Crossed voices a second apart: the lower voice stands 11 pixels right.
    const int up = AddNote(1, 300, 0, durCrotchet, stemUp);
    const int down = AddNote(1, 300, 1, durCrotchet, stemDown);
    EXPECT_EQ(NoteHeadX(score, 1, down), 311);   // lays the chord out on demand
    // Only the lower note was asked about, yet the upper one is now marked too, because layout
    // handles the chord at that x together.
    EXPECT_EQ(N(1, up).validated, 1);
    // With false the edges follow the shifted head: 311 - 5 = 306 and 311 + 6 = 317. With true,
    // below, the 11 pixel shift is left out and the same offsets apply to x 300.
    EXPECT_EQ(ObjectLeftEdge(score, 1, down, false), 306);
    EXPECT_EQ(ObjectRightEdge(score, 1, down, false), 317);
    EXPECT_EQ(ObjectLeftEdge(score, 1, down, true), 295);
    EXPECT_EQ(ObjectRightEdge(score, 1, down, true), 306);
}

TEST_F(HorizontalMeasuresTest, AWrongSideHeadOfADownStemMeasuresLeftOfTheStem)
{
    const int lower = AddNote(1, 300, 0, durCrotchet, stemDown);
    AddNote(1, 300, 1, durCrotchet, stemDown);
    LayoutChord(score, 1, 300, false);
    // The expected edges make sense only for a head on the wrong side, so the test stops here if
    // layout did not put it there.
    ASSERT_TRUE(N(1, lower).wrongSide);
    // The 9 is the step to the other side of the stem. Unlike the shift between voices in the test
    // above, it still counts when the last argument is true: the head spans 286 to 297.
    EXPECT_EQ(ObjectLeftEdge(score, 1, lower, true), 300 - 5 - 9);
    EXPECT_EQ(ObjectRightEdge(score, 1, lower, true), 300 + 6 - 9);
}

TEST_F(HorizontalMeasuresTest, EdgesOfSignaturesClefsAccidentalsAndOthers)
{
    struct Case {
        const char* what;
        int index;
        int left, right;
    };
    // Everything stands at one x, so each expected edge below reads as an offset from it.
    const int x = 300;
    const int treble = AddClef(1, x, ckTreble);
    const int bass = AddClef(1, x, ckBass);
    const int smallBass = AddClef(1, x, ckBass);
    score.Stave(1).objects[smallBass].clef.csize = 1;
    const int key = AddKey(1, x, 2);
    const int time = AddTime(1, x, 3, 4);
    const int sharp = AddAccidental(1, x, 1, false);
    const int smallNatural = AddAccidental(1, x, 0, true);
    TScoreObject& line = Append(1, otLine, x);
    // The offset to the line's other end is negative, so that end becomes the left edge, 270, and
    // the line's own x becomes the right one.
    line.line.relx = -30;
    const int lineIndex = score.Stave(1).nobj;
    Append(1, otHairpin, x).hairpin.hwid = 40;
    const int hairpin = score.Stave(1).nobj;
    Append(1, otOther, x);
    const int ornament = score.Stave(1).nobj;
    Append(1, otCurve, x);
    const int curve = score.Stave(1).nobj;
    Append(1, otSymbol, x).sy = 157;
    const int symbol = score.Stave(1).nobj;

    // The sums keep the parts of each offset apart. The sharp starts at 300 + 8 + 1 - 25 = 284 and
    // ends 8 + 2 further on, at 294. Two sharps run from 288 to 306, 18 pixels for the pair. A
    // curve has no width here: both edges are its x.
    const Case cases[] = {
        {"G clef", treble, x + 7 - 20, x + 27 - 20},
        {"F clef", bass, x + 7 - 20, x + 29 - 20},
        {"small F clef measures as the G clef", smallBass, x + 7 - 20, x + 27 - 20},
        {"two sharps", key, x + 8 - 20, x + 8 - 20 + 18},
        {"time signature", time, x + 10 - 17, x + 20 - 15},
        {"sharp", sharp, x + 8 + 1 - 25, x + 8 + 1 - 25 + 8 + 2},
        {"small natural: the tiny sharp's width", smallNatural, x - 12, x - 12 + 4 + 2},
        {"line", lineIndex, x - 30, x},
        {"hairpin", hairpin, x, x + 40},
        {"ornament", ornament, x - 3, x + 3},
        {"curve", curve, x, x},
        {"symbol", symbol, x + 16 - 20, x + 20 - 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ObjectLeftEdge(score, 1, c.index, false), c.left);
        EXPECT_EQ(ObjectRightEdge(score, 1, c.index, false), c.right);
    }
}

TEST_F(HorizontalMeasuresTest, TextsAreMeasuredWholeInTheirFont)
{
    FixedWidthMetrics metrics;
    SetTextMetrics(&metrics);
    const int head = AddText(1, 300, "Allegro ma");
    // The continuation stands at x 0, far from its head, to show that its own position plays no
    // part. The two pieces hold 10 and 4 characters, so the whole text is 14 * 7 = 98 wide and its
    // centre lies at 300 + 49.
    const int piece = AddText(1, 0, " non", std::uint8_t(1u << tfContinuation));
    score.Stave(1).objects[head].piece.link = std::uint8_t(piece);
    EXPECT_EQ(TextObjectWidth(score, 1, head), 14 * 7);
    EXPECT_EQ(TextObjectHeight(score, 1, head), 12);
    EXPECT_EQ(TextObjectCentreX(score, 1, head), 300 + 49);
    EXPECT_EQ(ObjectLeftEdge(score, 1, head, false), 300);
    EXPECT_EQ(ObjectRightEdge(score, 1, head, false), 300 + 98);

    // Without metrics the width falls back to 0, so a caller can't take 0 to mean an empty text.
    SetTextMetrics(nullptr);
    EXPECT_EQ(TextObjectWidth(score, 1, head), 0);
}

TEST_F(HorizontalMeasuresTest, NoteGlyphExtents)
{
    struct Case {
        const char* what;
        int d, s, dots;
        bool rest, beamed;
        int nsize;
        bool withLength;
        int left, right;
    };
    // Both bounds are columns within the glyph's frame, not offsets from a note's x. Two dots move
    // the quaver's right bound from 35 to 49; asking for the length moves the crotchet's from 26
    // to 36, and a dot as well brings it to 48.
    const Case cases[] = {
        {"crotchet: the minim glyph", durCrotchet, stemUp, 0, false, false, 0, false, 17, 26},
        {"unbeamed quaver: the flag", durQuaver, stemUp, 0, false, false, 0, false, 18, 35},
        {"unbeamed quaver, two dots", durQuaver, stemUp, 2, false, false, 0, false, 18, 49},
        {"beamed quaver: the minim glyph", durQuaver, stemUp, 0, false, true, 0, false, 17, 26},
        {"semibreve", durSemibreve, stemUp, 0, false, false, 0, false, 15, 28},
        {"breve rest", durBreve, stemUp, 0, true, false, 0, false, 20, 24},
        {"small quaver stem down", durQuaver, stemDown, 0, false, false, 1, false, 15, 22},
        {"crotchet with its length", durCrotchet, stemUp, 0, false, false, 0, true, 17, 36},
        {"dotted crotchet with its length", durCrotchet, stemUp, 1, false, false, 0, true, 17, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TScoreObject o{};
        ClearObject(o);
        o.typ = otNote;
        o.note.d = std::uint8_t(c.d);
        o.note.s = std::uint8_t(c.s);
        o.note.dots = std::uint8_t(c.dots);
        o.note.rest = c.rest;
        o.note.nsize = std::uint8_t(c.nsize);
        // Any link other than 0 makes the note count as beamed. The 5 names no real object, and
        // none is needed, since the function gets the note alone and no score to look it up in.
        o.note.b_rt = c.beamed ? 5 : 0;
        int left = 0, right = 0;
        NoteGlyphExtent(o, c.withLength, left, right);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
    }
}

// ---------------------------------------------------------------------------
// Music starts

TEST_F(HorizontalMeasuresTest, AStaveHoldingOnlyAClefStartsFortyPastTheClef)
{
    AddClef(1, 45, ckTreble);
    // Starts out true so that the expectation below proves the call wrote false.
    bool barFirst = true;
    // max(left end 25, 45 + 27 - 21) + 20 for the clef + 20 for nothing else
    EXPECT_EQ(MusicStartX(score, 1, barFirst), 91);
    EXPECT_FALSE(barFirst);

    // The stave's left end now lies beyond the clef's 45 + 27 - 21 = 51, so the maximum is 100,
    // and the same two steps of 20 give 140.
    score.Stave(1).minx = 100;
    EXPECT_EQ(MusicStartXOf(score, 1), 140);
}

TEST_F(HorizontalMeasuresTest, MusicStartOfOneStave)
{
    struct Case {
        const char* what;
        std::function<void()> build;
        int start;
        bool barFirst;
    };
    // An empty stave starts at 25 + 20 = 45. A clef at 30 ends at 30 + 27 - 21 = 36, and 20 more
    // gives 56; a note at 120 leaves that alone, but one at 60 pulls the start back to 47. The
    // builders are stored as functions because they may run only once the row's stave exists.
    const Case cases[] = {
        {"empty stave", [] {}, 45, false},
        {"clef, key and time",
         [this] {
             AddClef(1, 30, ckTreble);
             AddKey(1, 60, 2);
             AddTime(1, 100, 4, 4);
             AddNote(1, 150, 0);
         },
         110, false},
        {"a close note pulls the start back",
         [this] {
             AddClef(1, 30, ckTreble);
             AddNote(1, 60, 0);
         },
         47, false},
        {"a distant note does not",
         [this] {
             AddClef(1, 30, ckTreble);
             AddNote(1, 120, 0);
         },
         56, false},
        {"multi-bar rest",
         [this] {
             AddClef(1, 30, ckTreble);
             Append(1, otSymbolRow, 70).sy = SymMultiBarRest;
         },
         45, false},
        {"bar line first",
         [this] {
             AddBar(1, 40);
             AddClef(1, 60, ckTreble);
         },
         40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshScore();
        SetUp();
        c.build();
        // Begins as the opposite of the expected value, so a call that leaves the flag untouched
        // fails the row.
        bool barFirst = !c.barFirst;
        EXPECT_EQ(StaveRecordMusicStartX(score.Stave(1), barFirst), c.start);
        EXPECT_EQ(barFirst, c.barFirst);
    }
}

TEST_F(HorizontalMeasuresTest, MusicStartOfASystem)
{
    AllocateStave(score, 2).sy = StaveY + 100;
    score.NStaves = 2;
    Join({1});

    // A bar line left of every note: its right edge, with barFirst.
    AddClef(1, 30, ckTreble);
    AddBar(1, 60);
    AddNote(1, 100, 0, durCrotchet);
    AddNote(2, 110, 0, durCrotchet);
    bool barFirst = false;
    // The bar line at 60 has its right edge one pixel further on, as style 0 does in the edge
    // table.
    EXPECT_EQ(StavesMusicStartEx(score, 1, 2, barFirst), 61);
    EXPECT_TRUE(barFirst);

    // A time signature right of the first note is a change, not a start.
    FreshScore();
    SetUp();
    AddClef(1, 30, ckTreble);
    AddKey(1, 50, 1);
    AddNote(1, 90, 0, durCrotchet);
    AddTime(1, 150, 3, 4);
    // The key at 50 begins at 50 + 8 - 20 = 38, its one sharp takes 8 and 10 more are added, which
    // gives 56. The flag still holds true from the first part, so the next line shows that it is
    // cleared.
    EXPECT_EQ(StavesMusicStartEx(score, 1, 1, barFirst), 50 + 8 - 20 + 8 + 10);
    EXPECT_FALSE(barFirst);

    FreshScore();
    SetUp();
    AddNote(1, 100, 0, durCrotchet);
    // With no clef or signature, the start is measured back from the first note: its right edge,
    // 106, less 20.
    EXPECT_EQ(StavesMusicStart(score, 1, 1), 106 - 20);
    FreshScore();
    SetUp();
    // An empty stave gives 0 here, not the 45 that StaveRecordMusicStartX returns for one.
    EXPECT_EQ(StavesMusicStart(score, 1, 1), 0);
}

TEST_F(HorizontalMeasuresTest, TypingStartsAfterTheSystemsClefAndSignatures)
{
    AllocateStave(score, 2).sy = StaveY + 100;
    score.NStaves = 2;
    Join({1});
    score.Stave(2).minx = score.Stave(1).minx;
    const int least = score.Stave(1).minx + 20;
    // Nothing at the start: 20 pixels in.
    EXPECT_EQ(TypingStartX(score, 1), least);
    // A clef at the very start still leaves room for it.
    AddClef(1, least, ckTreble);
    EXPECT_GT(TypingStartX(score, 1), least);
    EXPECT_EQ(TypingStartX(score, 1), StavesMusicStart(score, 1, 2));
    // The time signature of the lower stave moves the start of both.
    AddClef(2, least, ckBass);
    AddTime(2, 90, 4, 4);
    EXPECT_EQ(TypingStartX(score, 1), StavesMusicStart(score, 1, 2));
    EXPECT_EQ(TypingStartX(score, 2), TypingStartX(score, 1));
    // The time signature stands at 90 on stave 2 alone, yet typing on stave 1 has to start beyond
    // it, so that both staves of the system begin together.
    EXPECT_GT(TypingStartX(score, 1), 90);
    // There is no stave 3; the answer is 0.
    EXPECT_EQ(TypingStartX(score, 3), 0);
}

TEST_F(HorizontalMeasuresTest, FirstObjectsOfStavesAndSystems)
{
    AllocateStave(score, 2).sy = StaveY + 100;
    score.NStaves = 2;
    Join({1});
    // Added out of x order on purpose, so that the first in the list (150) and the leftmost (90)
    // differ.
    AddBar(1, 150);
    AddBar(1, 90);
    AddKey(2, 40, -3);
    AddNote(2, NoteSpec{120, 0, durCrotchet, stemNone, false});
    AddNote(2, 130, 0);

    EXPECT_EQ(FirstBarlineX(score, 2), 150);   // object order, on the system's top stave
    // Three flats end 7 past the key's x plus two steps of 8, at 63. Stave 1 gives 0 although it
    // shares the system, so the lookup is per stave.
    EXPECT_EQ(KeySigEndX(score, 2), 40 + 7 + 2 * 8);
    EXPECT_EQ(KeySigEndX(score, 1), 0);
    EXPECT_EQ(FirstNoteX(score, 2), 120);
    EXPECT_EQ(FirstNoteX(score, 1), 0);
    EXPECT_EQ(StaveRangeFirstNoteX(score, 1, 2), 120);
    // The notes at 120 and 130 are both 5 away from 125, but the one at 120 has no stem and is
    // passed over. From 150 the nearest is 20 away, more than the 12 allowed, which gives
    // INT32_MIN.
    EXPECT_EQ(StemmedNoteNearX(score.Stave(2), 125, 12), 130);
    EXPECT_EQ(StemmedNoteNearX(score.Stave(2), 150, 12), INT32_MIN);

    // With the top stave emptied, a missing bar line gives MaxInt, not the 0 that the key and note
    // lookups return.
    score.Stave(1).nobj = 0;
    EXPECT_EQ(FirstBarlineX(score, 2), MaxInt);
}

// ---------------------------------------------------------------------------
// Occupancy

TEST_F(HorizontalMeasuresTest, MarkingIsClippedToTheArray)
{
    std::vector<std::uint8_t> columns(10, 0);
    MarkColumns(-100, -30, columns);
    EXPECT_EQ(Occupied(columns), 0);
    MarkColumns(15, 25, columns);   // columns 0..4
    EXPECT_EQ(Occupied(columns), 5);
    // The bound 25 fell on column 4 in the call before, so this mark joins the first without a gap
    // and is cut off at the last column. Overlap does not count twice: the total is 10.
    MarkColumns(25, 500, columns);
    EXPECT_EQ(Occupied(columns), 10);
}

TEST_F(HorizontalMeasuresTest, WholeBarRestsMarkOnlyColumnsInsideThePage)
{
    // This setting makes a semibreve rest stand for a whole bar, which the counts below depend on.
    score.ScoreSettings.fullbarrest = durSemibreve;
    // The rest reaches 20 pixels to either side. At 10 that would be -10 to 30, and at 790 it
    // would be 770 to 810; clipping to 0..800 leaves 31 columns each time instead of 41.
    AddNote(1, NoteSpec{10, 0, durSemibreve, stemUp, true});
    EXPECT_EQ(Density(1, 1), 31);   // columns 0..30

    AddNote(1, NoteSpec{790, 0, durSemibreve, stemUp, true});
    EXPECT_EQ(Density(1, 1), 31 + 31);   // 770..800, the last column is the width

    // Measured as crotchets, a whole-bar rest takes no room.
    int count = -1;
    CountOccupiedColumns(score, session, 1, 1, 0, 1000, DensityKinds, true, count);
    EXPECT_EQ(count, 0);
    // One cell more than the page is wide, because column 800 itself can be marked.
    EXPECT_EQ(session.RigidColumns.size(), std::size_t(PageWidth) + 1);
}

TEST_F(HorizontalMeasuresTest, AChordCountsItsColumnsOnce)
{
    AddNote(1, 300, 0, durCrotchet, stemUp);
    const int single = Density(1, 1);
    EXPECT_EQ(single, 10);   // the minim glyph, 17..26

    AddNote(1, 300, 4, durCrotchet, stemUp);
    AddNote(1, 300, 2, durCrotchet, stemUp);
    EXPECT_EQ(Density(1, 1), single);

    // Only the stem-end note is measured, not a displaced inner head.
    AddNote(1, 300, 3, durCrotchet, stemUp);
    // A head at 3 between those at 2 and 4 has to move to the other side of the stem. The count
    // stays at 10 because that head is not measured.
    EXPECT_EQ(Density(1, 1), single);
}

TEST_F(HorizontalMeasuresTest, CrotchetMeasureIgnoresValuesAndFlags)
{
    AddNote(1, 300, 0, durQuaver, stemUp);
    EXPECT_EQ(Density(1, 1), 18);   // the stem-up flag, 18..35

    int count = -1;
    CountOccupiedColumns(score, session, 1, 1, 0, 1000, DensityKinds, true, count);
    EXPECT_EQ(count, 10);
    // Measuring works on copies: the note keeps its value.
    EXPECT_EQ(N(1, 1).d, durQuaver);
}

TEST_F(HorizontalMeasuresTest, ColumnsOfSignaturesAndAccidentals)
{
    struct Case {
        const char* what;
        std::function<void()> build;
        int count;
    };
    // Counts include both end columns. The G clef covers 7 to 27 in its frame, so 27 - 7 + 1 = 21,
    // and two sharps run from 310 to 333, which makes 24.
    const Case cases[] = {
        {"G clef", [this] { AddClef(1, 300, ckTreble); }, 21},
        {"two sharps", [this] { AddKey(1, 300, 2); }, 300 + 18 + 15 - (300 + 10) + 1},
        {"numbered time", [this] { AddTime(1, 300, 3, 4); }, 9},
        {"sharp", [this] { AddAccidental(1, 300, 1, false); }, 9},
        {"multi-bar rest",
         [this] { Append(1, otSymbolRow, 300).sy = SymMultiBarRest; }, 30 + 40 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshScore();
        SetUp();
        c.build();
        EXPECT_EQ(Density(1, 1), c.count);
    }
}

TEST_F(HorizontalMeasuresTest, OnlySpacedTextsTakeAColumn)
{
    const int free = AddText(1, 300, "free");
    const int transposable = AddText(1, 310, "tr", std::uint8_t(1u << tfTransposable));
    const int lyric = AddText(1, 320, "la", 0, 1);
    const int immobile = AddText(1, 330, "im", std::uint8_t(1u << tfTransposable | 1u << tfImmobile));
    const int lyricAbove = AddText(1, 340, "la", 0, 1);
    // One pixel above the stave's y is enough for the lyric to stop counting as spaced.
    score.Stave(1).objects[lyricAbove].y = StaveY - 1;

    EXPECT_FALSE(IsSpacedText(score, 1, free));
    EXPECT_TRUE(IsSpacedText(score, 1, transposable));
    EXPECT_TRUE(IsSpacedText(score, 1, lyric));
    EXPECT_FALSE(IsSpacedText(score, 1, immobile));
    EXPECT_FALSE(IsSpacedText(score, 1, lyricAbove));

    EXPECT_EQ(Density(1, 1, false), 0);
    // The transposable text and the lyric on the stave add one column each, whatever their length.
    EXPECT_EQ(Density(1, 1, true), 2);
}

TEST_F(HorizontalMeasuresTest, SpreadMarksForCompression)
{
    const FrameSettings settings;
    ClearSpreadMarks(session, 25, settings.LineLengthSetting);
    EXPECT_EQ(session.RigidColumns.size(), std::size_t(PageWidth) + 1);
    // Columns 0 to 105 are marked: the left end 25, the setting's 80, and one because column 0
    // counts too.
    EXPECT_EQ(Occupied(session.RigidColumns), 25 + 80 + 1);
    ClearSpreadMarks(session, 25, 40);
    EXPECT_EQ(Occupied(session.RigidColumns), 25 + 40 + 1) << "the marks of before are cleared";

    std::fill(session.RigidColumns.begin(), session.RigidColumns.end(), 0);
    MarkSpreadColumn(session, 10);
    MarkSpreadColumn(session, 200);
    // This x lies just past the page and is ignored, although 16 less, the shift that takes 200 to
    // column 184, would fall inside the array. So the check is on x, before the shift.
    MarkSpreadColumn(session, PageWidth + 1);
    MarkSpreadColumn(session, -1);
    EXPECT_EQ(Occupied(session.RigidColumns), 2);
    // x 10 is less than the shift of 16, so it lands on column 0 rather than being dropped.
    EXPECT_EQ(session.RigidColumns[0], 1);
    EXPECT_EQ(session.RigidColumns[184], 1);
}

} // namespace
