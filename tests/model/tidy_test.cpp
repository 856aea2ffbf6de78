#include "model/tidy.h"

#include "model/horizontal_measures.h"
#include "model/notes_fixture.h"
#include "model/stave_bytes.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

class Tidy : public NotesTest {
protected:
    // The stave as it should be: a copy of it now with `edit` applied.
    std::unique_ptr<TStave> Expected(int stave, const std::function<void(TStave&)>& edit)
    {
        auto copy = std::make_unique<TStave>(score.Stave(stave));
        edit(*copy);
        return copy;
    }
    static bool SameBytes(const TStave& a, const TStave& b) { return std::memcmp(&a, &b, sizeof(TStave)) == 0; }
};

TEST_F(Tidy, ObjectIsKeptByKind)
{
    struct Case {
        const char* name;
        std::function<void(TScoreObject&)> make;
        bool kept;
    };
    const Case cases[] = {
        {"a Nothing", [](TScoreObject& o) { o.typ = otNothing; }, false},
        {"a Tie", [](TScoreObject& o) { o.typ = otTie; }, false},
        {"a bar line of style 8", [](TScoreObject& o) { o.typ = otBarline, o.barline.btyp = 8; }, true},
        {"a bar line of style 9", [](TScoreObject& o) { o.typ = otBarline, o.barline.btyp = 9; }, false},
        {"a line at x -100", [](TScoreObject& o) { o.typ = otLine, o.x = -100, o.line.relx = 20; }, true},
        {"a line at x -101", [](TScoreObject& o) { o.typ = otLine, o.x = -101, o.line.relx = 20; }, false},
        {"a note on the stave", [](TScoreObject& o) { o.typ = otNote, o.x = 300; }, true},
        {"a note right of the stave", [](TScoreObject& o) { o.typ = otNote, o.x = 601; }, false},
        {"a curve point linked on", [](TScoreObject& o) { o.typ = otCurve, o.curve.c_rt = 2; }, true},
        {"a curve point linked to nothing", [](TScoreObject& o) { o.typ = otCurve; }, false},
        {"a hairpin of width 0", [](TScoreObject& o) { o.typ = otHairpin; }, false},
        {"a hairpin of width -1", [](TScoreObject& o) { o.typ = otHairpin, o.hairpin.hwid = -1; }, true},
        {"a shape of kind 3", [](TScoreObject& o) { o.typ = otDrawobject, o.draw.dtyp = 3; }, true},
        {"a shape of kind 4", [](TScoreObject& o) { o.typ = otDrawobject, o.draw.dtyp = 4; }, false},
    };
    for (const Case& c : cases) {
        FreshScore();
        MakeOneStave(100, 20, 600);
        TScoreObject& o = Append(1, otNothing, 100);
        c.make(o);
        EXPECT_EQ(ObjectIsKept(score, 1, 1), c.kept) << c.name;
    }
}

// A note dropped for lying outside its stave takes its ties and beams with
// it: the partners it names forget it, on the stave the cross-stave flags
// name, and nothing else changes (a tie link of 0 or 255 names no object).
TEST_F(Tidy, ANoteThatIsDroppedIsUnlinkedFromItsPartners)
{
    MakeSystemStaves({2}, 20, 600);
    const int lost = AddNote(1, 10, 0);                 // left of the stave's left end
    const int tiedTo = AddNote(1, 100, 0);
    const int decoy = AddNote(1, 120, 0);               // same index as the partner below
    const int beamedTo = AddNote(2, 40, 0);
    AddNote(2, 60, 0);
    const int partnerBelow = AddNote(2, 120, 0);
    ASSERT_EQ(decoy, partnerBelow);

    N(1, lost).t_lf = CrossSystemTie;
    N(1, lost).t_rt = std::uint8_t(tiedTo);
    N(1, tiedTo).t_lf = std::uint8_t(lost);
    N(1, lost).b_rt = std::uint8_t(partnerBelow);
    N(1, lost).bodn = 1;
    N(2, partnerBelow).b_lf = std::uint8_t(lost);
    N(2, partnerBelow).b_bup = 1;
    N(1, decoy).b_lf = std::uint8_t(lost);              // names it, but on its own stave
    N(1, lost).b_lf = std::uint8_t(beamedTo);
    N(1, lost).b_bdn = 1;
    N(2, beamedTo).b_rt = std::uint8_t(lost);
    N(2, beamedTo).boup = 1;
    score.Stave(1).objects[0].typ = otNote;                    // the scratch slot is never a partner
    score.Stave(1).objects[0].note.t_rt = std::uint8_t(lost);

    const auto above = Expected(1, [&](TStave& s) { s.objects[tiedTo].note.t_lf = 0; });
    const auto below = Expected(2, [&](TStave& s) {
        s.objects[partnerBelow].note.b_lf = 0;
        s.objects[partnerBelow].note.b_bup = 0;
        s.objects[beamedTo].note.b_rt = 0;
        s.objects[beamedTo].note.boup = 0;
    });

    EXPECT_FALSE(ObjectIsKept(score, 1, lost));
    EXPECT_TRUE(SameBytes(score.Stave(1), *above));
    EXPECT_TRUE(SameBytes(score.Stave(2), *below));
}

TEST_F(Tidy, RemoveZeroSizeObjects)
{
    struct Case {
        const char* name;
        std::function<void(TScoreObject&)> make;
        bool removed;
    };
    const Case cases[] = {
        {"a line of no length", [](TScoreObject& o) { o.typ = otLine; }, true},
        {"a line going only down", [](TScoreObject& o) { o.typ = otLine, o.line.rely = 5; }, false},
        {"a hairpin of width 1", [](TScoreObject& o) { o.typ = otHairpin, o.hairpin.hwid = 1; }, true},
        {"a hairpin of width -1", [](TScoreObject& o) { o.typ = otHairpin, o.hairpin.hwid = -1; }, true},
        {"a hairpin of width 2", [](TScoreObject& o) { o.typ = otHairpin, o.hairpin.hwid = 2; }, false},
        {"a circle of no size", [](TScoreObject& o) { o.typ = otDrawobject, o.draw.dtyp = 0, o.draw.p1y = 9; }, true},
        {"a rectangle of no width", [](TScoreObject& o) { o.typ = otDrawobject, o.draw.dtyp = 2, o.draw.p1y = 9; },
         false},
        {"an ellipse of no size", [](TScoreObject& o) { o.typ = otDrawobject, o.draw.dtyp = 3; }, true},
    };
    for (const Case& c : cases) {
        FreshScore();
        MakeOneStave(100, 20, 600);
        AddNote(1, 50, 0);
        c.make(Append(1, otNothing, 100));
        AddNote(1, 150, 0);
        const auto before = StaveBytes(score);
        EXPECT_EQ(RemoveZeroSizeObjects(score, session, 1, 1), c.removed ? 1 : 0) << c.name;
        EXPECT_EQ(score.Stave(1).nobj, c.removed ? 2 : 3) << c.name;
        if (!c.removed) {
            EXPECT_EQ(StaveBytes(score), before) << c.name << ": the stave is not even packed";
        }
    }
}

TEST_F(Tidy, NormaliseLinesTurnsLinesThatRunLeftwards)
{
    MakeOneStave(100, 20, 600);
    TScoreObject& back = Append(1, otLine, 300);
    back.line.relx = -50;
    back.line.rely = 10;
    TScoreObject& on = Append(1, otLine, 400);
    on.line.relx = 30;
    on.line.rely = -4;

    EXPECT_EQ(NormaliseLines(score, session, 1, 1), 1);
    const TScoreObject& a = score.Stave(1).objects[1];
    const TScoreObject& b = score.Stave(1).objects[2];
    EXPECT_EQ(Val(a.x), 250);
    EXPECT_EQ(a.line.relx, 50);
    EXPECT_EQ(a.line.rely, 10);
    EXPECT_EQ(b.x, 400);
    EXPECT_EQ(Val(b.line.relx), 30);
    EXPECT_EQ(Val(b.line.rely), -4);
    EXPECT_EQ(NormaliseLines(score, session, 1, 1), 0);
}

// Opening a gap from a to b presses everything right of a towards the
// stave's right end, which stays.
TEST_F(Tidy, OpenGapInStave)
{
    MakeOneStave(100, 0, 500);
    const int at = AddNote(1, 100, 0);
    const int mid = AddNote(1, 300, 0);
    const int end = AddNote(1, 500, 0);
    const int before = AddNote(1, 50, 0);
    TScoreObject& text = Append(1, otFulltext, 200);
    text.fulltext.fatt = 1 << tfImmobile;
    const int immobile = score.Stave(1).nobj;

    OpenGapInStave(score, 1, 100, 120);
    EXPECT_EQ(Val(score.Stave(1).objects[at].x), 120) << "an object at a goes to b";
    EXPECT_EQ(score.Stave(1).objects[mid].x, 310);
    EXPECT_EQ(Val(score.Stave(1).objects[end].x), 500);
    EXPECT_EQ(score.Stave(1).objects[before].x, 50);
    EXPECT_EQ(Val(score.Stave(1).objects[immobile].x), 200);

    const auto unchanged = StaveBytes(score);
    OpenGapInStave(score, 1, 500, 510);
    EXPECT_EQ(StaveBytes(score), unchanged) << "a gap at the right end opens nothing";
}

} // namespace

namespace {

// Lines, hairpins and the like in the start area go just right of where
// the music starts; lines that end in it are pulled out of it.
TEST_F(Tidy, ClearStaveStartArea)
{
    MakeOneStave(100, 20, 600);
    AddClef(1, 40, ckTreble);
    TScoreObject& line = Append(1, otLine, 45);
    line.line.relx = 100;
    TScoreObject& hairpin = Append(1, otHairpin, 50);
    hairpin.hairpin.hwid = 5;
    const int note = AddNote(1, 150, 0);
    TScoreObject& back = Append(1, otLine, 300);
    back.line.relx = -260;
    const int b = StavesMusicStart(score, 1, 1);
    ASSERT_LT(50, b);

    const auto expected = Expected(1, [&](TStave& s) {
        s.objects[2].x = std::int16_t(b + 1);
        s.objects[3].x = std::int16_t(b + 1);
        s.objects[5].x = std::int16_t(b + 260);
    });
    EXPECT_EQ(ClearStaveStartArea(score, 1), 3);
    EXPECT_TRUE(SameBytes(score.Stave(1), *expected));
    EXPECT_EQ(score.Stave(1).objects[note].x, 150);
}

} // namespace

// A text marked Immobile in the start area stays where it was put; one
// that is not goes just right of the music start.
TEST_F(Tidy, AnImmobileTextInTheStartAreaStays)
{
    MakeOneStave(100, 20, 600);
    AddClef(1, 40, ckTreble);
    TScoreObject& fixed = Append(1, otFulltext, 45);
    fixed.y = 60;
    fixed.fulltext.fstr = "Gently";
    fixed.fulltext.fatt = 1u << tfImmobile;
    TScoreObject& loose = Append(1, otFulltext, 46);
    loose.y = 60;
    loose.fulltext.fstr = "poco";
    AddNote(1, 150, 0);
    const int b = StavesMusicStart(score, 1, 1);
    ASSERT_LT(46, b);
    ClearStaveStartArea(score, 1);
    EXPECT_EQ(score.Stave(1).objects[2].x, 45);
    EXPECT_EQ(Val(score.Stave(1).objects[3].x), b + 1);
}

TEST_F(Tidy, RangeQueriesFindWhatTheReflowChecks)
{
    MakeSystemStaves({2, 2, 1}, 20, 600);
    AddBar(1, 200);
    AddBar(3, 200);
    AddNote(4, 100, 0);
    // Stave 5 heads a system with no bar line; stave 2 has none either, but
    // a lower stave takes its system's bar lines.
    EXPECT_EQ(FindSystemWithoutBarlines(score, 1, 5), 5);
    EXPECT_EQ(FindSystemWithoutBarlines(score, 1, 4), 0);
    EXPECT_EQ(FindSystemWithoutBarlines(score, 2, 2), 0);
    AddBar(5, 300);
    EXPECT_EQ(FindSystemWithoutBarlines(score, 1, 5), 0);

    EXPECT_TRUE(RangeHasObjects(score, 1, 5));
    EXPECT_TRUE(RangeHasObjects(score, 4, 4));
    EXPECT_FALSE(RangeHasObjects(score, 2, 2));
    EXPECT_FALSE(RangeHasObjects(score, 4, 3));

    EXPECT_EQ(FirstStaveWithImmobileText(score, 1, 5), -1);
    TScoreObject& mobile = Append(2, otPageText, 100);
    mobile.piece.tatt = std::uint8_t(1u << tfGlobal);
    Append(4, otPageText, 100).piece.tatt = std::uint8_t(1u << tfImmobile);
    Append(3, otFulltext, 100).fulltext.fatt = std::uint8_t(1u << tfImmobile);
    EXPECT_EQ(FirstStaveWithImmobileText(score, 1, 5), 3);
    EXPECT_EQ(FirstStaveWithImmobileText(score, 4, 5), 4);
    EXPECT_EQ(FirstStaveWithImmobileText(score, 5, 5), -1);
}

TEST_F(Tidy, WhiteShapesAndReplicatedTextsAreFoundInTheirRange)
{
    MakeSystemStaves({2, 1}, 20, 600);
    TScoreObject& outline = Append(1, otDrawobject, 100);
    outline.draw.dtyp = 2;
    EXPECT_FALSE(RangeHasWhiteDrawObject(score, 1, 3));
    Append(3, otDrawobject, 100).draw.dwhite = 1;
    EXPECT_TRUE(RangeHasWhiteDrawObject(score, 1, 3));
    EXPECT_TRUE(RangeHasWhiteDrawObject(score, 3, 3));
    EXPECT_FALSE(RangeHasWhiteDrawObject(score, 1, 2));

    // Only texts marked Replicate count, over the whole system of the stave.
    Append(1, otPageText, 300).piece.text = "Solo";
    TScoreObject& line = Append(1, otLine, 400);
    line.line.relx = 50;
    line.set(oaReplicate);
    EXPECT_EQ(ReplicatedTextRightEdge(score, 1), 0);
    Append(1, otHeadertext, 60).set(oaReplicate);
    TScoreObject& name = Append(2, otPageText, 130);
    name.piece.text = "Vln";
    name.set(oaReplicate);
    TScoreObject& other = Append(3, otFulltext, 200);
    other.set(oaReplicate);
    const int nameRight = ObjectRightEdge(score, 2, score.Stave(2).nobj, false);
    EXPECT_GE(nameRight, 130);
    EXPECT_LT(nameRight, 200);
    EXPECT_EQ(ReplicatedTextRightEdge(score, 1), nameRight);
    EXPECT_EQ(ReplicatedTextRightEdge(score, 2), nameRight);
    EXPECT_EQ(ReplicatedTextRightEdge(score, 3), ObjectRightEdge(score, 3, score.Stave(3).nobj, false));
}

TEST_F(Tidy, StaveRightEndsAreReadSetAndLimited)
{
    MakeSystemStaves({1, 1, 1}, 20, 600);
    score.Stave(1).maxx = 700;
    score.Stave(2).maxx = 760;
    score.Stave(3).maxx = 650;
    EXPECT_EQ(MaxStaveRightEnd(score, 1, 3), 760);
    EXPECT_EQ(MaxStaveRightEnd(score, 3, 2), 0);

    int largest = -1;
    LimitStaveRightEnds(score, 1, 2, 720, largest);
    EXPECT_EQ(Val(score.Stave(1).maxx), 700);
    EXPECT_EQ(Val(score.Stave(2).maxx), 720);
    EXPECT_EQ(largest, 720);
    LimitStaveRightEnds(score, 3, 2, 720, largest);
    EXPECT_EQ(largest, 0);

    SetStaveRightEnds(score, 2, 3, 500);
    EXPECT_EQ(Val(score.Stave(1).maxx), 700);
    EXPECT_EQ(Val(score.Stave(2).maxx), 500);
    EXPECT_EQ(Val(score.Stave(3).maxx), 500);
}

// A symbol row or text that reaches the lines of the stave above or below
// on its page seems to belong there. Staves of size 0 have 8 pixels
// between lines: a five-line stave at y 100 spans 84..116.
TEST_F(Tidy, ObjectsReachingANeighbourStaveAreCountedAsOutside)
{
    struct Case {
        const char* what;
        int stave;
        TObjectType type;
        int y;
        bool outside;
        bool counted;
    } const cases[] = {
        {"a text on the top line of the stave below", 1, otPageText, 184, true, true},
        {"a text just above the stave below", 1, otPageText, 183, false, false},
        {"a symbol row on the bottom line of the stave above", 2, otSymbolRow, 116, true, true},
        {"a symbol row just below the stave above", 2, otSymbolRow, 117, false, false},
        {"a full text high above its stave", 2, otFulltext, 90, true, true},
        {"a note on the stave below is not counted", 1, otNote, 250, true, false},
        {"the stave above on another page", 3, otFulltext, 200, false, false},
        {"the stave below on another page", 2, otFulltext, 400, false, false},
        // The stave below has four lines, the top one a gap above its
        // middle line: 392 - 8 = 384.
        {"a four-line stave below: its own top line", 3, otPageText, 383, false, false},
        {"a four-line stave below, at its top line", 3, otPageText, 384, true, true},
    };
    for (const Case& c : cases) {
        FreshScore();
        MakeStaves(4);
        const int ys[] = {100, 200, 300, 392};
        for (int n = 1; n <= 4; ++n)
            score.Stave(n).sy = ys[n - 1];
        Pages({1, 1, 2, 2});
        score.Stave(4).lines = 4;
        Append(c.stave, c.type, 100).y = c.y;
        EXPECT_EQ(ObjectOutsideNeighbours(score, c.stave, 1), c.outside) << c.what;
        EXPECT_EQ(OutsideObjectsSet(score, c.stave).test(1), c.counted) << c.what;
        EXPECT_EQ(CountOutsideObjects(score, 1, 4, 1), c.counted ? 1 : 0) << c.what;
        EXPECT_EQ(CountOutsideObjects(score, 1, 4, 2), 0) << c.what << ": bit 0 clear";
    }
}

// Where a system lies on its page: first, last, both or neither, whichever
// of its staves is asked about.
TEST_F(Tidy, ASystemStartsOrEndsItsPage)
{
    // Systems of 2, 1, 2 and 1 staves; the first two on page 1, the other
    // two on page 2.
    MakeSystemStaves({2, 1, 2, 1}, 20, 600);
    Pages({1, 1, 1, 2, 2, 2});
    struct Case {
        int stave;
        bool starts, ends;
    } const cases[] = {
        {1, true, false}, {2, true, false}, {3, false, true}, {4, true, false}, {5, true, false}, {6, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SystemStartsPage(score, c.stave), c.starts) << c.stave;
        EXPECT_EQ(SystemEndsPage(score, c.stave), c.ends) << c.stave;
    }
    // A system alone on its page both starts and ends it.
    Pages({1, 1, 2, 3, 3, 3});
    EXPECT_TRUE(SystemStartsPage(score, 3));
    EXPECT_TRUE(SystemEndsPage(score, 3));
}

