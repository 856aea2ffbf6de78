/*
 * Checks the edits that tidy up bar lines, ties and spacing when music is distributed anew over
 * systems. The tests lay out small systems between a left and a right end, add objects at chosen x
 * positions, run one edit and read the result back, often as a list of bar line positions and
 * styles. Because edits pack new objects in by position, object numbers can change, and some
 * checks rely on the number an object has afterwards. The last tests cover the queries on note
 * widths and note ranges.
 */
#include "layout/reflow_edits.h"

#include "layout/windowed_notes_fixture.h"
#include "model/edit_transaction.h"
#include "model/horizontal_measures.h"
#include "model/packing.h"
#include "model/symbols.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ReflowEdits : public WindowedNotesTest {
protected:
    // Hides the fixture's version without a style. The number returned is the place at the time of
    // adding; packing the stave afterwards can change it.
    int AddBar(int stave, int x, int style)
    {
        const int i = NotesTest::AddBar(stave, x);
        score.Stave(stave).objects[i].barline.btyp = std::uint8_t(style);
        return i;
    }
    const TScoreObject& Obj(int stave, int i) { return score.Stave(stave).objects[i]; }
    // (x, style) of every bar line of the stave, in object order.
    std::vector<std::pair<int, int>> Bars(int stave)
    {
        std::vector<std::pair<int, int>> bars;
        for (int i = 1; i <= score.Stave(stave).nobj; ++i)
            if (Obj(stave, i).typ == otBarline)
                bars.emplace_back(Val(Obj(stave, i).x), Obj(stave, i).barline.btyp);
        return bars;
    }
    using Bars_ = std::vector<std::pair<int, int>>;
};

// Where a system ends in an open bar: no bar line on its top stave, or a
// clef, signature or note from the last bar line to 10 beyond the right end.
TEST_F(ReflowEdits, OpenBarsAtASystemsEnd)
{
    struct Case {
        const char* what;
        TObjectType type;
        int stave;
        int x;
        bool open;
    };
    // The last bar line is on the top stave at 400 and the right end is 500. Objects on the lower
    // stave are measured against that same bar line: 400 itself counts and 399 does not, 510 still
    // counts and 511 does not. A text never opens a bar.
    const Case cases[] = {
        {"nothing after the last bar line", otNothing, 1, 0, false},
        {"a note after it", otNote, 1, 450, true},
        {"a note on the lower stave", otNote, 2, 450, true},
        {"a clef at the bar line itself", otClef, 2, 400, true},
        {"a time signature 10 beyond the end", otTimesig, 2, 510, true},
        {"a key signature 11 beyond the end", otKeysig, 2, 511, false},
        {"a text after it", otFulltext, 1, 450, false},
        {"a note before the bar line", otNote, 2, 399, false},
    };
    for (const Case& c : cases) {
        MakeSystemStaves({2}, 20, 500);
        AddNote(1, 100, 0);
        AddBar(1, 200, blNormal);
        AddBar(1, 400, blNormal);
        if (c.type != otNothing)
            Append(c.stave, c.type, c.x);
        EXPECT_EQ(CountEndObjects(score, 2), c.open) << c.what;
        EXPECT_EQ(LastBarlineX(score, 1), 400) << c.what;
    }

    MakeSystemStaves({1}, 20, 500);
    AddNote(1, 100, 0);
    EXPECT_TRUE(CountEndObjects(score, 1)) << "no bar line at all";
    // With no bar line on the stave the position is 0.
    EXPECT_EQ(LastBarlineX(score, 1), 0);
}

TEST_F(ReflowEdits, MarkerBarlinesComeAndGoOnSystemTops)
{
    MakeSystemStaves({2, 1}, 20, 500);
    // A right end of its own shows that the marker is placed at the end of its stave, at 480, and
    // not at a width shared by the score.
    score.Stave(3).maxx = 480;
    AddNote(1, 100, 0);
    AddBar(1, 300, blNormal);
    AppendMarkerBarline(score, 1);
    AppendMarkerBarline(score, 3);
    AppendMarkerBarline(score, 2);   // markers live on the tops only; this one stays
    EXPECT_EQ(Bars(1), (Bars_{{300, blNormal}, {500, blMarker}}));
    EXPECT_EQ(Bars(3), (Bars_{{480, blMarker}}));
    EXPECT_EQ(Val(Obj(3, 1).y), 0);

    // The range is given in staves, but only the top stave of each system in it is searched. Two
    // markers go, and the one on stave 2 stays.
    EXPECT_EQ(RemoveMarkerBarlines(score, 1, 3), 2);
    EXPECT_EQ(Bars(1), (Bars_{{300, blNormal}}));
    EXPECT_TRUE(Bars(3).empty());
    EXPECT_EQ(Bars(2), (Bars_{{500, blMarker}}));

    // A full stave gets no marker.
    while (score.Stave(3).nobj < AddLimit)
        AddNote(3, 100, 0);
    // The stave already holds as many objects as it may, so the marker is left out and the count
    // must not pass the limit.
    AppendMarkerBarline(score, 3);
    EXPECT_EQ(score.Stave(3).nobj, AddLimit);
}

// Ties cut open at a system end find their partner of the same pitch again.
TEST_F(ReflowEdits, OpenTiesAreLinkedToTheSamePitch)
{
    MakeSystemStaves({1}, 20, 500);
    const int a = AddNote(1, 100, 2);
    const int rest = AddRest(1, 150);
    const int b = AddNote(1, 200, 4);
    const int c = AddNote(1, 300, 2);
    const int d = AddNote(1, 400, 4);
    const int lone = AddNote(1, 450, 7);
    N(1, a).t_rt = CrossSystemTie;     // opened on the way on
    N(1, d).t_lf = CrossSystemTie;     // opened on the way back
    N(1, rest).t_lf = CrossSystemTie;  // rests are not tied
    N(1, lone).t_rt = CrossSystemTie;  // nothing after it

    // Each link is written at both ends, although only one end was marked open. From a the search
    // passes over the rest and over b, which has another pitch, and stops at c; from d it runs
    // backwards to b. An end without a partner keeps its mark.
    EXPECT_EQ(LinkOpenTies(score.Stave(1)), 2);
    EXPECT_EQ(N(1, a).t_rt, c);
    EXPECT_EQ(N(1, c).t_lf, a);
    EXPECT_EQ(N(1, d).t_lf, b);
    EXPECT_EQ(N(1, b).t_rt, d);
    EXPECT_EQ(N(1, rest).t_lf, CrossSystemTie);
    EXPECT_EQ(N(1, lone).t_rt, CrossSystemTie);
    // A second run finds nothing more to link, since the rest and the lone note still have no
    // partner.
    EXPECT_EQ(LinkOpenTies(score.Stave(1)), 0);
}

// Three systems of one stave, each opening with a treble clef.
class RepeatBars : public ReflowEdits {
protected:
    void SetUp() override
    {
        ReflowEdits::SetUp();
        MakeSystemStaves({1, 1, 1}, 20, 500);
        for (int s = 1; s <= 3; ++s) {
            AddClef(s, 30, ckTreble);
            AddNote(s, 100, 0);
            AddNote(s, 300, 0);
        }
    }
};

// The repeat start goes; its bar line stays, plain, to close the system's
// last bar.
TEST_F(RepeatBars, ARepeatStartEndingASystemMovesToTheNextSystemsStart)
{
    AddBar(1, 200, blNormal);
    AddBar(1, 490, blRepeatStart);
    score.Stave(1).objects[score.Stave(1).nobj].barline.fbn = 12;
    // The bar line at 200 was added after the note at 300, so the stave is put in order before the
    // edit looks for what ends the system.
    PackStave(score, session, 1, true);
    // Measured before the edit, because the bar line that is moved there would itself become part
    // of what the music starts with.
    const int m = MusicStartXOf(score, 2);
    AddBar(3, 490, blRepeatStart);   // the score's last system keeps its own

    // The result is 0 although a bar line has moved. Only a repeat that is split in two is
    // counted, as the split test below shows.
    EXPECT_EQ(FixDoubleRepeatBars(score, session, 1, 3), 0);
    EXPECT_EQ(Bars(1), (Bars_{{200, blNormal}, {490, blNormal}}));
    EXPECT_EQ(Bars(2), (Bars_{{m, blRepeatStart}}));
    EXPECT_EQ(Obj(2, 2).typ, otBarline) << "packed in after the clef";
    EXPECT_EQ(Val(Obj(2, 2).barline.fbn), 12) << "the data bytes go with it";
    EXPECT_EQ(Bars(3), (Bars_{{490, blRepeatStart}}));
}

TEST_F(RepeatBars, RepeatsOpeningASystemsMusicStay)
{
    // Each system's only bar line opens its music: notes follow, so it does
    // not end the system and goes nowhere.
    AddBar(1, 60, blRepeatStart);
    AddBar(2, 60, blRepeatBoth);
    PackStave(score, session, 1, true);
    PackStave(score, session, 2, true);
    // The position in the system does not matter here, only whether notes follow: those at 100 and
    // 300 come after the bar line at 60.
    EXPECT_EQ(FixDoubleRepeatBars(score, session, 1, 3), 0);
    EXPECT_EQ(Bars(1), (Bars_{{60, blRepeatStart}}));
    EXPECT_EQ(Bars(2), (Bars_{{60, blRepeatBoth}}));
    EXPECT_TRUE(Bars(3).empty());
}

TEST_F(RepeatBars, ARepeatStartTakesOverABarlineAtTheMusicStart)
{
    AddBar(1, 490, blRepeatStart);
    AddBar(2, 60, blNormal);   // a bar line first: the music starts there
    PackStave(score, session, 2, true);
    // Makes sure that the plain bar line marks the music start. The repeat start then replaces its
    // style in place, so that no second bar line appears at 60.
    ASSERT_EQ(MusicStartXOf(score, 2), 60);
    FixDoubleRepeatBars(score, session, 1, 3);
    EXPECT_EQ(Bars(1), (Bars_{{490, blNormal}}));
    EXPECT_EQ(Bars(2), (Bars_{{60, blRepeatStart}}));
}

TEST_F(RepeatBars, ARepeatBothAtASystemEndIsSplitAcrossTheBreak)
{
    AddBar(1, 490, blRepeatBoth);
    AddBar(3, 490, blRepeatBoth);   // the last system's stays whole
    const int m = MusicStartXOf(score, 2);
    // The split adds a bar line to the next system, and its music moves by this width. If it were
    // 0, the checks below would pass without a shift, hence the assertion.
    const int shift = SymbolWidth(67);
    ASSERT_GT(shift, 0);

    EXPECT_EQ(FixDoubleRepeatBars(score, session, 1, 3), 1);
    EXPECT_EQ(Bars(1), (Bars_{{490, blRepeatEnd}}));
    EXPECT_EQ(Bars(2), (Bars_{{m, blRepeatStart}}));
    // The next system's music moved right to make room; its clef stayed.
    EXPECT_EQ(Val(Obj(2, 1).x), 30);
    // The new bar line takes number 2, after the clef, so the notes that were 2 and 3 are now 3
    // and 4.
    EXPECT_EQ(Val(Obj(2, 3).x), 100 + shift);
    EXPECT_EQ(Obj(2, 4).x, 300 + shift);
    EXPECT_EQ(Bars(3), (Bars_{{490, blRepeatBoth}}));
}

TEST_F(ReflowEdits, ASplitMovesEveryStaveOfTheNextSystemAlike)
{
    MakeSystemStaves({1, 2}, 20, 500);
    AddNote(1, 100, 0);
    AddBar(1, 490, blRepeatBoth);
    const int upper = AddNote(2, 100, 0);
    const int lower = AddNote(3, 100, -2);
    EXPECT_EQ(FixDoubleRepeatBars(score, session, 1, 3), 1);
    // Only the top stave gets the bar line, so its note moves up one number while the one below
    // keeps its own. Both started at 100 and must stay in line after the shift.
    EXPECT_EQ(Val(Obj(2, upper + 1).x), Val(Obj(3, lower).x)) << "the bar line packs in before the note";
    EXPECT_GT(Val(Obj(3, lower).x), 100);
}

TEST_F(ReflowEdits, NeighbouringBarlinesMerge)
{
    struct Case {
        const char* what;
        int style1;
        TObjectType between;
        int style2;
        Bars_ after;
    };
    // Merged bar lines meet halfway: 200 and 300 give 250. Notes and clefs keep them apart, while
    // key signatures and texts do not. A repeat end and a repeat start add up to a double repeat,
    // and a repeat wins over a plain style.
    const Case cases[] = {
        {"a key signature between", blNormal, otKeysig, blNormal, {{250, blNormal}}},
        {"repeat end then repeat start", blRepeatEnd, otNothing, blRepeatStart, {{250, blRepeatBoth}}},
        {"repeat start then plain", blRepeatStart, otFulltext, blDouble, {{250, blRepeatStart}}},
        {"a note between", blRepeatEnd, otNote, blRepeatStart, {{200, blRepeatEnd}, {300, blRepeatStart}}},
        {"a clef between", blNormal, otClef, blNormal, {{200, blNormal}, {300, blNormal}}},
    };
    for (const Case& c : cases) {
        MakeSystemStaves({1}, 20, 500);
        AddNote(1, 100, 0);
        AddBar(1, 200, c.style1);
        if (c.between != otNothing)
            Append(1, c.between, 240);
        AddBar(1, 300, c.style2);
        // Music after the second bar line keeps it from being the end of the system, so that only
        // the merging is tested.
        AddNote(1, 400, 0);
        EXPECT_EQ(FixDoubleRepeatBars(score, session, 1, 1), 0) << c.what;
        EXPECT_EQ(Bars(1), c.after) << c.what;
    }
}

// One system of two staves, right end 500, whose last bar line is at x.
class SystemFitting : public ReflowEdits {
protected:
    void Build(int lastBar)
    {
        MakeSystemStaves({2}, 20, 500);
        score.Stave(2).sy = 100;
        AddClef(1, 30, ckTreble);
        AddNote(1, 100, 0, durCrotchet);
        AddBar(1, lastBar / 2, blNormal);
        AddNote(1, lastBar - 50, 0, durCrotchet);
        AddBar(1, lastBar, blNormal);
        AddNote(2, lastBar - 50, 0, durCrotchet);
    }
    // A width of 0 keeps the right end the system has. The ratio is the share of the width that
    // the music must reach before it is fitted at all.
    int Fit(int w, double r)
    {
        EditTransaction edit(score, session, UndoScope::None());
        return FitSystemToWidth(score, edit, 1, w, r);
    }
};

TEST_F(SystemFitting, ALastSystemShortOfThreeQuartersStaysRagged)
{
    Build(300);   // 60% of 500
    const auto before = StaveBytes(score);
    // The last bar line at 300 is 0.6 of 500, below the ratio, so the result is 0 and not a byte
    // of the staves may differ.
    EXPECT_EQ(Fit(0, 0.75), 0);
    EXPECT_EQ(StaveBytes(score), before);
}

TEST_F(SystemFitting, ASystemBeyondThreeQuartersIsSpreadToItsRightEnd)
{
    Build(400);   // 80% of 500
    // At 400 the share is 0.8, so the music is stretched. The last bar line need not land exactly
    // on 500, but it must come close without passing it.
    Fit(0, 0.75);
    const int bar = LastBarlineX(score, 1);
    EXPECT_GT(bar, 450);
    EXPECT_LE(bar, 500);
    EXPECT_EQ(Val(Obj(1, 1).x), 30) << "the clef stays";
    EXPECT_EQ(Val(Obj(1, 4).x), Val(Obj(2, 1).x)) << "both staves spread alike";
}

// The courtesy signatures after a system's last bar line are fitted in with
// the rest of its music: they end within the width too.
TEST_F(SystemFitting, SignaturesAfterTheLastBarLineAreFittedIn)
{
    Build(480);
    const int key = AddKey(1, 486, -1);
    const int time = AddTime(1, 500, 6, 8);
    Fit(420, 0);
    EXPECT_LE(LastBarlineX(score, 1), 420);
    EXPECT_GT(Obj(1, key).x, LastBarlineX(score, 1));
    EXPECT_GT(Val(Obj(1, time).x), Val(Obj(1, key).x));
    // The right edge of the time signature is tested, not its x, because the symbol itself must
    // not stick out beyond the new end.
    EXPECT_LE(ObjectRightEdge(score, 1, time, false), 420);
}

TEST_F(SystemFitting, ANewWidthGoesToEveryStaveAndTheMusicIsSqueezedIntoIt)
{
    Build(480);
    Fit(420, 0);
    EXPECT_EQ(Val(score.Stave(1).maxx), 420);
    EXPECT_EQ(Val(score.Stave(2).maxx), 420);
    EXPECT_LE(LastBarlineX(score, 1), 420);
    EXPECT_EQ(Val(Obj(1, 4).x), Val(Obj(2, 1).x));

    Build(200);
    // The last bar line at 200 covers only a third of 600, which a ratio of 0.75 would have left
    // ragged.
    Fit(600, 0);   // ratio 0: even a short system is fitted
    EXPECT_EQ(Val(score.Stave(2).maxx), 600);
    EXPECT_GT(LastBarlineX(score, 1), 550);
}

TEST_F(ReflowEdits, GlyphExtentsOfNotesAndRests)
{
    // The left edge comes from one glyph, the right edge from a second, and the offset added on
    // the right from a third. They are usually the same; the small flagged semiquaver needs all
    // three, with 57, 59 and 30. The margin is added on the right only.
    auto expected = [](int leftGlyph, int rightGlyph, int origin, int margin) {
        return std::pair<int, int>{LayoutSymbolMetrics(std::uint8_t(leftGlyph)).left
                                       + SymbolOffsets[std::size_t(leftGlyph)].x,
                                   LayoutSymbolMetrics(std::uint8_t(rightGlyph)).right + margin
                                       + SymbolOffsets[std::size_t(origin)].x};
    };
    struct Case {
        const char* what;
        int rest, size, d, stem, beamBack;
        std::pair<int, int> extent;
    };
    // Values no glyph would give. If they are still there after the call, the function has no
    // extent for that note and has left both arguments as they were.
    const std::pair<int, int> unchanged{-999, 999};
    const Case cases[] = {
        {"breve", 0, 0, durBreve, stemUp, 0, expected(21, 21, 21, 5)},
        {"semibreve", 0, 0, durSemibreve, stemDown, 0, expected(156, 156, 156, 5)},
        {"flagged quaver", 0, 0, durQuaver, stemUp, 0, expected(30, 30, 30, 5)},
        {"beamed quaver", 0, 0, durQuaver, stemUp, 1, expected(22, 22, 22, 0)},
        {"stem-down quaver", 0, 0, durQuaver, stemDown, 0, expected(22, 22, 22, 0)},
        {"crotchet", 0, 0, durCrotchet, stemUp, 0, expected(22, 22, 22, 0)},
        {"small flagged semiquaver", 0, 1, durSemiquaver, stemUp, 0, expected(57, 59, 30, 5)},
        {"small minim", 0, 1, durMinim, stemUp, 0, expected(57, 57, 57, 0)},
        {"acciaccatura up", 0, 5, durQuaver, stemUp, 0, expected(91, 91, 91, 0)},
        {"acciaccatura down", 0, 5, durQuaver, stemDown, 0, expected(92, 92, 92, 0)},
        {"minim rest", 1, 0, durMinim, stemUp, 0, expected(51, 51, 51, 5)},
        {"quaver rest", 1, 0, durQuaver, stemUp, 0, expected(234, 234, 234, 5)},
        {"small semibreve rest", 1, 1, durSemibreve, stemUp, 0, expected(230, 230, 230, 3)},
        {"cue-size note", 0, 2, durCrotchet, stemUp, 0, unchanged},
        {"small hemidemisemiquaver rest", 1, 1, durHemidemisemiquaver, stemUp, 0, unchanged},
        {"rest byte 2", 2, 0, durCrotchet, stemUp, 0, unchanged},
    };
    for (const Case& c : cases) {
        TScoreObject o;
        ClearObject(o);
        o.typ = otNote;
        o.note.rest = std::uint8_t(c.rest);
        o.note.nsize = std::uint8_t(c.size);
        o.note.d = std::uint8_t(c.d);
        o.note.s = std::uint8_t(c.stem);
        o.note.b_lf = std::uint8_t(c.beamBack);
        int left = unchanged.first, right = unchanged.second;
        ObjectGlyphExtent(o.note, left, right);
        EXPECT_EQ((std::pair<int, int>{left, right}), c.extent) << c.what;
    }
}

TEST_F(ReflowEdits, PlainNotesInARangeLeaveOutWholeBarRests)
{
    // Sets which rest value stands for a whole bar. Only an undotted rest of this value is left
    // out; the dotted one at 250 counts like a note.
    score.ScoreSettings.fullbarrest = durSemibreve;
    MakeSystemStaves({1}, 20, 500);
    AddRest(1, 150, durSemibreve);            // a whole-bar rest
    const int dotted = AddRest(1, 250, durSemibreve);
    N(1, dotted).dots = 1;                    // not one
    AddNote(1, 350, 0);
    Append(1, otClef, 120);

    struct Case {
        int x1, x2;
        bool found;
    };
    // Both ends belong to the range: 250 to 250 finds the dotted rest, and 350 to 400 finds the
    // note at 350. From 100 to 200 there are only a clef and a whole-bar rest, which do not count.
    const Case cases[] = {{100, 200, false}, {100, 250, true}, {250, 250, true}, {251, 349, false},
                          {350, 400, true}};
    for (const Case& c : cases)
        EXPECT_EQ(HasPlainNoteInRange(score, 1, c.x1, c.x2), c.found) << c.x1 << ".." << c.x2;

    EXPECT_FALSE(IsRealNote(Obj(1, 1)));
    EXPECT_TRUE(IsRealNote(Obj(1, 3)));
    EXPECT_FALSE(IsRealNote(Obj(1, 4)));
}

} // namespace
