#include "model/measures.h"

#include "model/edit_transaction.h"

#include "model/musical_state.h"
#include "model/score_fixture.h"
#include "model/symbols.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>

namespace {

TNoteData Note(int d, int dots = 0, int n = 0, int m = 0, int nsize = 0)
{
    TNoteData note{};
    note.d = std::uint8_t(d);
    note.dots = std::uint8_t(dots);
    note.dm = MakeTupletRatio(n, m);
    note.nsize = std::uint8_t(nsize);
    return note;
}

TEST(DurationScales, TableByCode)
{
    struct Row {
        int code, ticks, units;
        double crotchets;
    };
    const Row rows[] = {
        {0, 2048, 256, 8.0},  {1, 1024, 128, 4.0},  {2, 512, 64, 2.0},   {3, 256, 32, 1.0},
        {4, 128, 16, 0.5},    {5, 64, 8, 0.25},     {6, 32, 4, 0.125},   {7, 16, 2, 0.0625},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(NoteValueTicks(r.code), r.ticks);
        EXPECT_EQ(NoteValueUnits(r.code), r.units);
        EXPECT_DOUBLE_EQ(NoteLength(Note(r.code)), r.crotchets);
    }
    EXPECT_EQ(NoteValueTicks(8), 0);
    EXPECT_EQ(NoteValueTicks(-1), 0);
}

TEST(DurationScales, NoteLengthWithDotsTupletsAndGraces)
{
    struct Row {
        const char* what;
        TNoteData note;
        double crotchets;
    };
    const Row rows[] = {
        {"dotted crotchet", Note(3, 1), 1.5},
        {"double-dotted minim", Note(2, 2), 3.5},
        {"triple-dotted semibreve", Note(1, 3), 7.5},
        {"crotchet triplet", Note(3, 0, 3, 2), 2.0 / 3.0},
        {"dotted crotchet triplet", Note(3, 1, 3, 2), 1.0},
        {"quaver quintuplet", Note(4, 0, 5, 4), 0.4},
        {"duplet quaver", Note(4, 0, 2, 3), 0.75},
        {"n without m is no tuplet", Note(3, 0, 3, 0), 1.0},
        {"m without n is not divided", Note(3, 0, 0, 2), 1.0},
        {"acciaccatura of a minim", Note(2, 1, 3, 2, 5), 0.0625},
        {"acciaccatura of a breve", Note(0, 0, 0, 0, 5), 0.0625},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(NoteLength(r.note), r.crotchets, 1e-12) << r.what;

    TNoteData rest = Note(3, 1, 3, 2);
    rest.rest = 1;
    EXPECT_DOUBLE_EQ(NoteLength(rest), 1.0);
}

TEST(DurationScales, TupletRatio)
{
    EXPECT_DOUBLE_EQ(TupletRatio(MakeTupletRatio(3, 2)), 1.5);
    EXPECT_DOUBLE_EQ(TupletRatio(MakeTupletRatio(2, 3)), 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(TupletRatio(255), 1.0);
    EXPECT_DOUBLE_EQ(TupletRatio(0), 1.0);
}

TEST(DurationScales, TicksToNoteValue)
{
    struct Row {
        int count;
        NoteValueResult expected;
    };
    const Row rows[] = {
        {384, {2, 2, 3}},     // a 3/4 bar: a minim lasting 3/2 of itself
        {512, {1, 1, 1}},     // a 4/4 bar: a plain semibreve
        {2048, {0, 1, 2}},    // a breve played twice as long
        {10, {7, 4, 5}},      // L = 8, g = 2
        {128, {3, 1, 1}},
        {320, {2, 4, 5}},     // 5/8
        {224, {3, 4, 7}},     // 7/16
        {1536, {0, 2, 3}},    // 3/0 counts as 3/1
        {6144, {0, 1, 6}},    // twelve bars of 4/4
        {1023, {1, 512, 1023}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(TicksToNoteValue(r.count), r.expected) << r.count;
    EXPECT_EQ(TicksToNoteValue(0), (NoteValueResult{7, 1, 0}));
}

// The note that TicksToNoteValue makes lasts exactly the count it was given.
TEST(DurationScales, TicksToNoteValueRoundTripsThroughNoteLength)
{
    for (int count = 1; count <= 4096; ++count) {
        NoteValueResult r = TicksToNoteValue(count);
        if (r.n > 255 || r.m > 255)
            continue;
        TNoteData note = Note(r.code, 0, r.n, r.m);
        ASSERT_NEAR(NoteLength(note), count / 128.0, 1e-9) << count;
    }
}

TEST(DurationScales, TupletText)
{
    EXPECT_EQ(TupletText(MakeTupletRatio(3, 2)), "Triplets");
    EXPECT_EQ(TupletText(MakeTupletRatio(5, 4)), "Quintuplets");
    EXPECT_EQ(TupletText(MakeTupletRatio(2, 3)), "Duplets");
    EXPECT_EQ(TupletText(MakeTupletRatio(7, 4)), "7 in the time of 4");
    EXPECT_EQ(TupletText(MakeTupletRatio(3, 4)), "3 in the time of 4");
    EXPECT_EQ(TupletText(0), "0 in the time of 0");
}

TEST(DurationScales, TwoValuesDiffer)
{
    EXPECT_TRUE(TwoValuesDiffer(Note(3, 0, 3, 2)));
    EXPECT_FALSE(TwoValuesDiffer(Note(3, 0, 2, 2)));
    EXPECT_FALSE(TwoValuesDiffer(Note(3, 0, 3, 0)));
    EXPECT_FALSE(TwoValuesDiffer(Note(3, 0, 0, 2)));
}

TEST(Bars, BarQuarters)
{
    EXPECT_EQ(MakeTimeSig(6, 8), 0x0806u);
    EXPECT_DOUBLE_EQ(BarQuarters(MakeTimeSig(4, 4)), 4.0);
    EXPECT_DOUBLE_EQ(BarQuarters(MakeTimeSig(6, 8)), 3.0);
    EXPECT_DOUBLE_EQ(BarQuarters(MakeTimeSig(3, 2)), 6.0);
    EXPECT_DOUBLE_EQ(BarQuarters(MakeTimeSig(3, 0)), 12.0);
    EXPECT_DOUBLE_EQ(BarQuarters(MakeTimeSig(7, 16)), 1.75);
    // Common and cut time whatever the numbers say.
    EXPECT_DOUBLE_EQ(BarQuarters(PackTimeSig(3, 4, 0, 1)), 4.0);
    EXPECT_DOUBLE_EQ(BarQuarters(PackTimeSig(2, 2, 0, 2)), 4.0);
}

TEST(Bars, GlyphDigits)
{
    struct Row {
        int code, value;
        bool digit;
    };
    const Row rows[] = {
        {8, 0, true},    {17, 9, true},   {18, 16, true},  {169, 0, true},  {178, 9, true},
        {181, 1, true},  {189, 9, true},  {190, 0, true},  {199, 9, true},  {244, 0, true},
        {253, 9, true},  {7, 0, false},   {19, 0, false},  {168, 0, false}, {179, 0, false},
        {180, 0, false}, {200, 0, false}, {243, 0, false}, {254, 0, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(GlyphDigitValue(std::uint8_t(r.code)), r.value) << r.code;
        EXPECT_EQ(IsDigitGlyph(std::uint8_t(r.code)), r.digit) << r.code;
    }
}

TEST(Units, WrapStep7AndMillimetres)
{
    EXPECT_EQ(WrapStep7(7, 1), -7);
    EXPECT_EQ(WrapStep7(-7, -1), 7);
    EXPECT_EQ(WrapStep7(3, 2), 5);
    EXPECT_EQ(WrapStep7(0, -1), -1);
    EXPECT_DOUBLE_EQ(InchesToMm(2.0), 50.8);
}

TEST(Units, PageBitmapScale)
{
    TPageRecord page{};
    page.width = 8.5;
    page.height = 11;
    page.leftMargin = page.rightMargin = 0.75;
    page.gutter = 1;
    page.topMargin = page.bottomMargin = 0.5;
    page.headerMargin = page.footerMargin = 1;
    // usable 6 x 8 inches at 32 bits
    EXPECT_DOUBLE_EQ(PageBitmapScale(page, 32), std::sqrt(32.0 * 6 * 8 / 131072));
    EXPECT_DOUBLE_EQ(PageBitmapScale(TPageRecord{}, 32), 0.0);
}

class MeasuresTest : public ScoreTest {};

TEST_F(MeasuresTest, UnifyChordNoteValuesTakesTheShortestOfOneVoice)
{
    MakeStaves(1);
    auto note = [this](int x, int d, int stem, bool rest = false) {
        TScoreObject& o = Append(1, otNote, x);
        o.note.d = std::uint8_t(d);
        o.note.s = std::uint8_t(stem);
        o.note.rest = rest;
    };
    note(100, 3, 0);
    note(100, 4, 0);
    note(100, 2, 0);
    note(100, 5, 1);       // the other voice keeps its value
    note(100, 6, 0, true); // a rest is no chord note
    note(120, 3, 0);
    UnifyChordNoteValues(score, 1, 100, 0);
    const TStave& s = score.Stave(1);
    EXPECT_EQ(s.objects[1].note.d, 4);
    EXPECT_EQ(s.objects[2].note.d, 4);
    EXPECT_EQ(s.objects[3].note.d, 4);
    EXPECT_EQ(s.objects[4].note.d, 5);
    EXPECT_EQ(s.objects[5].note.d, 6);
    EXPECT_EQ(s.objects[6].note.d, 3);
}

TEST_F(MeasuresTest, GapToNextNoteTakesTheNearestNoteOrBarLineOfTheSystem)
{
    MakeStaves(3);
    Join({1});   // staves 1 and 2 form a system, stave 3 another
    Append(1, otNote, 150);
    Append(1, otNote, 240);
    Append(2, otBarline, 230);
    Append(3, otNote, 205);
    EXPECT_EQ(GapToNextNote(score, 200, 1), 220);
    EXPECT_EQ(GapToNextNote(score, 200, 2), 220);
    // A bar line nearer than that (two close together round a narrow bar)
    // counts halfway to it: what goes there stays right of x.
    EXPECT_EQ(GapToNextNote(score, 225, 1), 228);
    EXPECT_EQ(GapToNextNote(score, 229, 1), 230);

    // A whole-bar rest drawn left of the other staves' first note is passed
    // over: the bar begins with that note.
    TScoreObject& rest = Append(3, otNote, 203);
    rest.note.rest = 1;
    rest.note.d = score.ScoreSettings.fullbarrest;
    std::swap(score.Stave(3).objects[1], score.Stave(3).objects[2]);   // in x order
    EXPECT_EQ(GapToNextNote(score, 200, 3), 205);

    score.Stave(2).objects[1].typ = otClef;   // no bar line any more
    EXPECT_EQ(GapToNextNote(score, 200, 1), 240);
    EXPECT_EQ(GapToNextNote(score, 300, 1), 300);   // nothing right of x
}

TEST_F(MeasuresTest, SelectionLengthDivisible)
{
    MakeStaves(2);
    auto quaver = [this](int stave, int x, int stem = 0) {
        TScoreObject& o = Append(stave, otNote, x);
        o.note.d = 4;
        o.note.s = std::uint8_t(stem);
    };
    quaver(1, 100);      // 1
    quaver(1, 120);      // 2
    quaver(1, 130, 1);   // 3: the other voice
    quaver(1, 140);      // 4
    quaver(1, 160);      // 5
    quaver(2, 120);      // stave 2, 1
    auto select = [this](std::initializer_list<TSelectionEntry> entries) {
        session.Selection.assign(1, TSelectionEntry{});
        for (const auto& e : entries)
            session.Selection.push_back(e);
        session.SelectionCount = std::int32_t(entries.size());
    };

    select({{1, 4}, {1, 1}, {1, 2}});   // three quavers in a row, in any order
    EXPECT_TRUE(SelectionLengthDivisible(score, session, 3));
    EXPECT_FALSE(SelectionLengthDivisible(score, session, 5));
    select({{1, 1}, {1, 2}, {1, 3}});
    EXPECT_TRUE(SelectionLengthDivisible(score, session, 3));   // 48 units, the voices apart
    select({{1, 1}, {1, 4}, {1, 5}});   // quaver 2 of the voice is left out
    EXPECT_FALSE(SelectionLengthDivisible(score, session, 3));
    select({{1, 1}, {1, 2}, {2, 1}});
    EXPECT_FALSE(SelectionLengthDivisible(score, session, 3));
    select({{1, 1}});
    EXPECT_FALSE(SelectionLengthDivisible(score, session, 1));
    Append(1, otClef, 170);
    select({{1, 1}, {1, 6}});
    EXPECT_FALSE(SelectionLengthDivisible(score, session, 1));
}

TEST_F(MeasuresTest, MultiRestBarCountReadsClearsAndCaches)
{
    const int w = SymbolWidth(SymMultiBarRest);
    if (w == 0)
        GTEST_SKIP() << "the multi-bar rest glyph has no measured width";
    MakeStaves(1);
    score.Stave(1).sy = 200;
    TScoreObject& rest = Append(1, otSymbolRow, 300);
    rest.sy = SymMultiBarRest;
    rest.y = 200;
    auto digit = [this](int x, int code, int y) {
        TScoreObject& o = Append(1, otSymbolRow, x);
        o.sy = std::uint8_t(code);
        o.y = y;
    };
    digit(300 - w, 9, 180);        // "1", left edge of the window
    digit(300 + w - 1, 10, 152);   // "2", right edge, the top line
    digit(300, 11, 150);           // above the window: not read
    EXPECT_EQ(MultiRestBarCount(score, 1, 1), 12);
    EXPECT_EQ(score.Stave(1).objects[2].typ, otNothing);
    EXPECT_EQ(score.Stave(1).objects[3].typ, otNothing);
    EXPECT_EQ(score.Stave(1).objects[4].typ, otSymbolRow);
    EXPECT_EQ(Val(score.Stave(1).objects[1].row.spare), 12);

    digit(300, 12, 190);   // cached: not read again
    EXPECT_EQ(MultiRestBarCount(score, 1, 1), 12);
    EXPECT_EQ(score.Stave(1).objects[5].typ, otSymbolRow);
}

// An edit that places a multi-bar rest without its count (the length
// question refused) leaves the digits over it to give it: its commit takes
// the count into the rest, for whatever damage the edit reports, so that
// nothing reading the rest afterwards (drawing among them) has to.
TEST_F(MeasuresTest, AnEditTakesTheCountOfAMultiBarRestItPlaced)
{
    const int w = SymbolWidth(SymMultiBarRest);
    if (w == 0)
        GTEST_SKIP() << "the multi-bar rest glyph has no measured width";
    for (const bool wholePage : {false, true}) {
        SCOPED_TRACE(wholePage ? "the page damaged" : "the stave damaged");
        FreshScore();
        MakeStaves(1);
        score.Stave(1).sy = 200;
        {
            // In x order, as the stave stands packed: "1", the rest, "2".
            EditTransaction edit(score, session, UndoScope::None());
            TScoreObject& one = Append(1, otSymbolRow, 298);
            one.sy = 9;
            one.y = 180;
            TScoreObject& rest = Append(1, otSymbolRow, 300);
            rest.sy = SymMultiBarRest;
            rest.y = 200;
            TScoreObject& two = Append(1, otSymbolRow, 302);
            two.sy = 10;
            two.y = 180;
            if (wholePage)
                edit.ChangedPage();
            else
                edit.Repaint(1);
        }
        const TStave& st = score.Stave(1);
        EXPECT_EQ(st.objects[1].typ, otNothing);
        EXPECT_EQ(Val(st.objects[2].row.spare), 12);
        EXPECT_EQ(st.objects[3].typ, otNothing);
        // Read without writing, the count is the same.
        EXPECT_EQ(ShownMultiRestBarCount(score, 1, 2), 12);
    }
}

TEST_F(MeasuresTest, MultiRestBarCountDefaultsToOneAndKeepsOtherTexts)
{
    MakeStaves(1);
    score.Stave(1).sy = 200;
    TScoreObject& rest = Append(1, otSymbolRow, 300);
    rest.sy = SymMultiBarRest;
    TScoreObject& text = Append(1, otPageText, 300);
    text.y = 190;
    text.piece.text = "tacet";
    EXPECT_EQ(MultiRestBarCount(score, 1, 1), 1);
    EXPECT_EQ(Val(score.Stave(1).objects[1].row.spare), 1);
    EXPECT_EQ(score.Stave(1).objects[2].typ, otPageText);
}

TEST_F(MeasuresTest, CurveLastPointFollowsTheChainBack)
{
    MakeStaves(1);
    for (int x : {10, 20, 30})
        Append(1, otCurve, x);
    TStave& s = score.Stave(1);
    s.objects[3].curve.c_lf = 2;
    s.objects[2].curve.c_lf = 1;
    EXPECT_EQ(CurveLastPoint(score, 1, 3), 1);
    EXPECT_EQ(CurveLastPoint(score, 1, 1), 1);
    s.objects[1].curve.c_lf = 3;   // a damaged chain that loops
    EXPECT_NE(CurveLastPoint(score, 1, 3), 0);
    Append(1, otNote, 40);
    EXPECT_EQ(CurveLastPoint(score, 1, 4), 0);
}

TEST_F(MeasuresTest, VoltaBracketX)
{
    MakeStaves(1);
    TScoreObject& o = Append(1, otLine, 100);
    auto volta = [&](int relx, int rely, int wend, int legdir = 1, int ltyp = 0, int arrow = 0) {
        o.line.relx = std::int16_t(relx);
        o.line.rely = std::int16_t(rely);
        o.line.wend = std::uint8_t(wend);
        o.line.legdir = std::uint8_t(legdir);
        o.line.ltyp = std::uint8_t(ltyp);
        o.line.arrowtype = std::uint8_t(arrow);
        return VoltaBracketX(score, 1, 1);
    };
    EXPECT_EQ(volta(80, 0, 2), 100);
    EXPECT_EQ(volta(80, 1, 6), 100);
    EXPECT_EQ(volta(-80, -1, 4), 20);
    EXPECT_EQ(volta(80, 0, 4), -1);    // leg at the wrong end
    EXPECT_EQ(volta(-80, 0, 2), -1);
    EXPECT_EQ(volta(9, 0, 2), -1);     // too short
    EXPECT_EQ(volta(80, 2, 2), -1);    // sloping
    EXPECT_EQ(volta(80, 0, 2, 2), -1); // legs up
    EXPECT_EQ(volta(80, 0, 2, 1, 1), -1);
    EXPECT_EQ(volta(80, 0, 2, 1, 0, 1), -1);
    o.typ = otCurve;
    EXPECT_EQ(VoltaBracketX(score, 1, 1), -1);
}

TEST_F(MeasuresTest, BeamedTremoloAndPlayMarks)
{
    MakeStaves(2);
    auto note = [this](int stave, int x) -> TScoreObject& {
        TScoreObject& o = Append(stave, otNote, x);
        o.note.d = 3;
        return o;
    };
    TScoreObject& first = note(1, 100);    // 1
    TScoreObject& second = note(1, 140);   // 2
    TScoreObject& chord = note(1, 140);    // 3, a second head of the same chord
    note(1, 180);                          // 4
    first.note.b_rt = 2;
    second.note.b_lf = 1;
    second.note.tbars = 2;
    second.note.btrem = 1;
    second.note.strem = 1;
    chord.note.b_lf = 1;
    EXPECT_EQ(BeamedTremoloBars(score, 1, 1), 1);
    EXPECT_EQ(BeamedTremoloBars(score, 1, 2), 0);   // no beam on
    EXPECT_EQ(NoteTremoloValue(score, 1, 2), 1);
    EXPECT_EQ(NoteTremoloValue(score, 1, 1), 0);    // no tremolo bars

    BuildStavePlayMarks(score, 1);
    EXPECT_FALSE(StaveChannelBit(score, 1, 1));
    EXPECT_TRUE(StaveChannelBit(score, 1, 2));
    EXPECT_TRUE(StaveChannelBit(score, 1, 3));
    EXPECT_FALSE(StaveChannelBit(score, 1, 4));

    // A beam across staves finds its partner on the stave below.
    TScoreObject& upper = note(1, 200);   // 5
    upper.note.b_rt = 1;
    upper.note.bodn = 1;
    TScoreObject& lower = note(2, 200);
    lower.note.b_lf = 5;
    lower.note.tbars = 1;
    lower.note.btrem = 3;
    EXPECT_EQ(BeamedTremoloBars(score, 1, 5), 3);
    second.note.rest = 1;
    EXPECT_EQ(BeamedTremoloBars(score, 1, 1), 0);
}

// The whole chord is marked whichever of its notes closes the tremolo and
// wherever its notes stand among the objects; rests take no part.
TEST_F(MeasuresTest, PlayMarksTakeTheWholeChordOfTheClosingNote)
{
    MakeStaves(1);
    auto note = [this](int x) -> TScoreObject& {
        TScoreObject& o = Append(1, otNote, x);
        o.note.d = 3;
        return o;
    };
    auto closeTremolo = [](TScoreObject& o) {
        o.note.b_lf = 2;
        o.note.tbars = 1;
        o.note.btrem = 1;
    };
    note(100);                           // 1
    note(140);                           // 2
    note(100).note.rest = 1;             // 3
    TScoreObject& closing = note(100);   // 4, after the chord's other note
    closeTremolo(closing);
    TScoreObject& rest = note(140);      // 5, a rest that would close one
    closeTremolo(rest);
    rest.note.rest = 1;

    BuildStavePlayMarks(score, 1);
    EXPECT_TRUE(StaveChannelBit(score, 1, 1));
    EXPECT_FALSE(StaveChannelBit(score, 1, 2));
    EXPECT_FALSE(StaveChannelBit(score, 1, 3));
    EXPECT_TRUE(StaveChannelBit(score, 1, 4));
    EXPECT_FALSE(StaveChannelBit(score, 1, 5));

    // Marks are rebuilt, not added to.
    closing.note.btrem = 0;
    BuildStavePlayMarks(score, 1);
    EXPECT_FALSE(StaveChannelBit(score, 1, 1));
    EXPECT_FALSE(StaveChannelBit(score, 1, 4));
}

// The signature in force before the stave's first object: its own do not count.
TEST_F(MeasuresTest, TimeSigAtStaveStartComesFromEarlierSystems)
{
    MakeStaves(2);
    auto timesig = [this](int stave, int x, int top, int bot) {
        TScoreObject& t = Append(stave, otTimesig, x);
        t.timesig.top = std::uint8_t(top);
        t.timesig.bot = std::uint8_t(bot);
    };
    timesig(1, 50, 3, 4);
    timesig(2, 50, 6, 8);
    EXPECT_EQ(TimeSigAtStaveStart(score, 1), 0u);
    EXPECT_EQ(TimeSigAtStaveStart(score, 2), MakeTimeSig(3, 4));
}

} // namespace

TEST_F(MeasuresTest, AnchorPointsByType)
{
    MakeStaves(1);
    TScoreObject& line = Append(1, otLine, 100);
    line.y = 50;
    line.line.relx = 41;
    line.line.rely = -9;
    TScoreObject& note = Append(1, otNote, 200);
    note.y = 60;
    note.note.headX = 205;
    TScoreObject& rest = Append(1, otNote, 220);
    rest.y = 61;
    rest.note.rest = 1;
    TScoreObject& box = Append(1, otDrawobject, 300);
    box.y = 70;
    box.draw.dtyp = 2;
    box.draw.p1x = 15;
    box.draw.p1y = -7;
    TScoreObject& odd = Append(1, otDrawobject, 310);
    odd.draw.dtyp = 9;
    TScoreObject& acc = Append(1, otAccidental, 400);
    acc.y = 80;
    acc.sy = 46;
    const SymbolBox& sharp = SymbolMetrics(46);

    struct Case {
        int object;
        Point expected;
    };
    const Case cases[] = {
        {1, {120, 46}},      // halves truncate towards zero: 41/2 = 20, -9/2 = -4
        {2, {205, 60}},      // a note by its head
        {3, {220, 61}},      // a rest by its own x
        {4, {307, 67}},      // a rectangle by its middle
        {5, {-1, -1}},       // an unknown shape keeps the caller's point
        {6, {400 + (sharp.left + sharp.right) / 2 + SymbolOffsets[46].x - 24,
             80 + (sharp.top + sharp.bottom) / 2 - 31}},
    };
    for (const Case& c : cases) {
        Point p{-1, -1};
        ObjectAnchorPoint(score, 1, c.object, p);
        EXPECT_EQ(p, c.expected) << "object " << c.object;
    }
}
