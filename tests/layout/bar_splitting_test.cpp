#include "layout/bar_splitting.h"

#include "model/curve_chains.h"
#include "model/measures.h"
#include "model/notes_fixture.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class BarSplitting : public NotesTest {
protected:
    // A curve through the points, linked in the order given; returns the
    // index of its first point.
    int AddCurve(int stave, const std::vector<TCurvePoint>& points)
    {
        const int first = score.Stave(stave).nobj + 1;
        for (std::size_t k = 0; k < points.size(); ++k) {
            TScoreObject& o = Append(stave, otCurve, points[k].x);
            o.y = points[k].y;
            o.curve.cdep = 2;
            o.curve.cgrad = 90;
            o.curve.c_lf = std::uint8_t(k == 0 ? 0 : score.Stave(stave).nobj - 1);
            o.curve.c_rt = std::uint8_t(k + 1 == points.size() ? 0 : score.Stave(stave).nobj + 1);
        }
        return first;
    }
    TScoreObject& AddLine(int stave, int x, int y, int relx, int rely, int wend = 0)
    {
        TScoreObject& o = Append(stave, otLine, x);
        o.y = y;
        o.line.relx = std::int16_t(relx);
        o.line.rely = std::int16_t(rely);
        o.line.ldep = 1;
        o.line.wend = std::uint8_t(wend);
        return o;
    }
    TScoreObject& AddHairpin(int stave, int x, int width)
    {
        TScoreObject& o = Append(stave, otHairpin, x);
        o.y = 130;
        o.hairpin.hwid = std::int16_t(width);
        o.hairpin.high = 8;
        o.hairpin.deep = 1;
        return o;
    }
    static BarlinePositions Bars(std::initializer_list<int> xs)
    {
        BarlinePositions list{};
        int k = 0;
        for (int x : xs)
            list[std::size_t(++k)] = x;
        return list;
    }
    // The curve chains of the stave, each as its points in chain order.
    std::vector<std::vector<TCurvePoint>> Chains(int stave)
    {
        std::vector<std::vector<TCurvePoint>> chains;
        const TStave& st = score.Stave(stave);
        for (int i = 1; i <= st.nobj; ++i) {
            if (st.objects[i].typ != otCurve || st.objects[i].curve.c_lf != 0)
                continue;
            std::vector<TCurvePoint> chain;
            for (int k = i; k != 0 && chain.size() < 252; k = st.objects[k].curve.c_rt)
                chain.push_back({st.objects[k].x, st.objects[k].y});
            chains.push_back(chain);
        }
        return chains;
    }
    std::vector<const TScoreObject*> OfType(int stave, TObjectType type)
    {
        std::vector<const TScoreObject*> found;
        for (int i = 1; i <= score.Stave(stave).nobj; ++i)
            if (score.Stave(stave).objects[i].typ == type)
                found.push_back(&score.Stave(stave).objects[i]);
        return found;
    }
    // Fills the stave with texts up to `count` objects.
    void FillTo(int stave, int count)
    {
        while (score.Stave(stave).nobj < count)
            Append(stave, otText, 30);
    }
};

} // namespace

TEST_F(BarSplitting, SplineThroughPoints)
{
    const std::vector<TCurvePoint> arch = {{0, 0}, {10, 10}, {20, 0}};
    const std::vector<TCurvePoint> straight = {{0, 0}, {10, 5}, {30, 15}, {40, 20}};
    struct Case {
        const char* what;
        std::vector<TCurvePoint> points;
        int x;
        int y;
    } const cases[] = {
        {"no point", {}, 5, 0},
        {"one point gives its y", {{10, 40}}, 99, 40},
        {"two points give their mean wherever x is", {{0, 10}, {20, 15}}, 0, 12},
        {"two points, negative mean truncated", {{0, -10}, {20, -15}}, 20, -12},
        {"an arch at a point", arch, 10, 10},
        // The natural spline on [0, 10] is 1.5x - 0.005x^3: 6.875 at 5.
        {"an arch between points", arch, 5, 7},
        {"an arch on its right half", arch, 15, 7},
        {"an arch beyond its last point carries the last interval on", arch, 25, -7},
        {"points on a line stay on it, over unequal intervals", straight, 20, 10},
        {"points on a line, near the end", straight, 36, 18},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplineThroughPoints(c.points, c.x), c.y) << c.what;
}

TEST_F(BarSplitting, CurveChainPointsStartAtTheFirstPointAndAreSortedAndThinned)
{
    MakeOneStave(100, 20, 600);
    AddCurve(1, {{300, 90}, {301, 95}});           // another chain
    // A chain whose points lie out of x order, with one crowded point.
    const int a = AddCurve(1, {{100, 80}, {200, 60}, {150, 70}, {151, 71}, {250, 90}});
    const std::vector<TCurvePoint> expected = {{100, 80}, {150, 70}, {200, 60}, {250, 90}};
    EXPECT_EQ(CurveChainPoints(score.Stave(1), a + 3), expected);
    EXPECT_EQ(CurveChainPoints(score.Stave(1), a), expected);
    EXPECT_TRUE(CurveChainPoints(score.Stave(1), 99).empty());
}

// A slur over two bar lines ends as three curves, one per bar, and every
// point of the pieces lies on the curve as it was before the cut; the two
// outer pieces, left with two points each, got a middle point.
TEST_F(BarSplitting, ASlurOverTwoBarlinesBecomesThreeCurvesOnTheUncutCurve)
{
    MakeOneStave(100, 20, 600);
    AddBar(1, 200);
    AddBar(1, 300);
    const std::vector<TCurvePoint> slur = {{150, 80}, {250, 60}, {350, 84}};
    AddCurve(1, slur);

    SplitObjectsAtBarlines(score, session, 1, 1);

    const auto chains = Chains(1);
    ASSERT_EQ(chains.size(), 3u);
    const int bars[][2] = {{20, 200}, {200, 300}, {300, 600}};
    for (std::size_t c = 0; c < 3; ++c) {
        EXPECT_EQ(chains[c].size(), 3u) << "piece " << c;
        for (const TCurvePoint& p : chains[c]) {
            EXPECT_GT(p.x, bars[c][0]) << "piece " << c;
            EXPECT_LT(p.x, bars[c][1]) << "piece " << c;
            EXPECT_LE(std::abs(p.y - SplineThroughPoints(slur, p.x)), 1) << "piece " << c << " at " << p.x;
        }
    }
    // The ends at the bar lines stand two pixels off them.
    EXPECT_EQ(chains[0].back().x, 198);
    EXPECT_EQ(chains[1].front().x, 202);
    EXPECT_EQ(chains[1].back().x, 298);
    EXPECT_EQ(chains[2].front().x, 302);
    // Every piece keeps the curve's own data.
    for (const TScoreObject* o : OfType(1, otCurve))
        EXPECT_EQ(o->curve.cdep, 2);
}

TEST_F(BarSplitting, PointsNearABarlineAreMovedTwoPixelsOffItFirst)
{
    struct Case {
        int x;
        int moved;
    } const cases[] = {{97, 97}, {98, 98}, {99, 98}, {100, 98}, {101, 102}, {102, 102}};
    for (const Case& c : cases) {
        FreshScore();
        MakeOneStave(100, 20, 600);
        const int first = AddCurve(1, {{40, 80}, {std::int16_t(c.x), 70}, {std::int16_t(c.x + 60), 80}});
        const BarlinePositions bars = Bars({100});
        SplitCurvesAtBarlines(score.Stave(1), bars, 1);
        EXPECT_EQ(score.Stave(1).objects[first + 1].x, c.moved) << "a point at " << c.x;
    }
}

// Two new points need two free slots: a stave of 249 objects keeps its
// curves whole, one of 248 is cut and reaches 250.
TEST_F(BarSplitting, ACurveIsCutOnlyWhileTheStaveHasRoomForTwoPoints)
{
    struct Case {
        int objects;
        int added;
    } const cases[] = {{248, 2}, {249, 0}};
    for (const Case& c : cases) {
        FreshScore();
        MakeOneStave(100, 20, 600);
        AddCurve(1, {{50, 80}, {150, 70}, {250, 80}});
        FillTo(1, c.objects);
        const BarlinePositions bars = Bars({100, 200});
        EXPECT_EQ(SplitCurvesAtBarlines(score.Stave(1), bars, 2), c.added) << c.objects;
        EXPECT_EQ(score.Stave(1).nobj, c.objects + c.added);
    }
    // The whole split of a full stave stops at the last free slot too.
    FreshScore();
    MakeOneStave(100, 20, 600);
    AddBar(1, 100);
    AddBar(1, 200);
    AddLine(1, 40, 120, 200, 0);
    AddHairpin(1, 40, 200);
    AddCurve(1, {{50, 80}, {150, 70}, {250, 80}});
    FillTo(1, 249);
    SplitObjectsAtBarlines(score, session, 1, 1);
    EXPECT_LE(score.Stave(1).nobj, 250);
}

TEST_F(BarSplitting, ALineIsCutOnTheLineAtABarline)
{
    struct Case {
        const char* what;
        int x, y, relx, rely, wend;
        int cuts;
        int leftRelx, leftRely, leftWend;
        int rightX, rightY, rightRelx, rightRely, rightWend;
    } const cases[] = {
        {"a rising line", 100, 200, 100, -30, 0, 1, 50, -15, 0, 150, 185, 50, -15, 0},
        {"uneven parts in proportion", 110, 200, 80, 40, 0, 1, 40, 20, 0, 150, 220, 40, 20, 0},
        {"a rise that does not halve: the right piece takes the rest", 100, 200, 100, -31, 0, 1, 50, -16, 0, 150,
         184, 50, -15, 0},
        {"legs at both ends: each piece keeps the leg of its own end", 100, 200, 100, 0, 6, 1, 50, 0, 2, 150, 200,
         50, 0, 4},
        {"a line drawn leftwards is turned round first", 200, 170, -100, 30, 0, 1, 50, 15, 0, 150, 185, 50, 15, 0},
        {"a line ending at the bar line is not cut", 50, 200, 100, 10, 0, 0, 100, 10, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        FreshScore();
        MakeOneStave(100, 20, 600);
        AddLine(1, c.x, c.y, c.relx, c.rely, c.wend);
        ASSERT_EQ(SplitLinesAt(score.Stave(1), 150), c.cuts) << c.what;
        const TScoreObject& left = score.Stave(1).objects[1];
        EXPECT_EQ(left.line.relx, c.leftRelx) << c.what;
        EXPECT_EQ(left.line.rely, c.leftRely) << c.what;
        EXPECT_EQ(left.line.wend, c.leftWend) << c.what;
        if (c.cuts == 0) {
            EXPECT_EQ(score.Stave(1).nobj, 1) << c.what;
            continue;
        }
        ASSERT_EQ(score.Stave(1).nobj, 2) << c.what;
        const TScoreObject& right = score.Stave(1).objects[2];
        EXPECT_EQ(right.typ, otLine);
        EXPECT_EQ(right.x, c.rightX) << c.what;
        EXPECT_EQ(Val(right.y), c.rightY) << c.what;
        EXPECT_EQ(Val(right.line.relx), c.rightRelx) << c.what;
        EXPECT_EQ(Val(right.line.rely), c.rightRely) << c.what;
        EXPECT_EQ(right.line.wend, c.rightWend) << c.what;
        EXPECT_EQ(right.line.ldep, 1) << c.what;
    }
}

// Each piece keeps the opening the whole had where it was cut: the first
// piece ends there, the copy starts there (opening 8 at the far end of the
// whole), so that pieces the reflow takes into different systems go on as
// one hairpin.
TEST_F(BarSplitting, AHairpinIsCutAtABarlineEitherWay)
{
    struct Case {
        const char* what;
        int x, width;
        int cuts;
        int firstWidth, copyX, copyWidth;
        int firstHigh, copyOpen;
    } const cases[] = {
        {"drawn rightwards: the copy starts after the bar line", 100, 100, 1, 50, 151, 49, 4, 4},
        {"drawn leftwards from its right end", 200, -100, 1, -50, 150, -50, 4, 4},
        {"a quarter of the way", 125, 100, 1, 25, 151, 74, 2, 2},
        {"ending at the bar line", 50, 100, 0, 100, 0, 0, 8, 0},
        {"lying right of the bar line", 160, 40, 0, 40, 0, 0, 8, 0},
    };
    for (const Case& c : cases) {
        FreshScore();
        MakeOneStave(100, 20, 600);
        AddHairpin(1, c.x, c.width);
        ASSERT_EQ(SplitHairpinsAt(score.Stave(1), 150), c.cuts) << c.what;
        EXPECT_EQ(Val(score.Stave(1).objects[1].x), Val(c.x)) << c.what;
        EXPECT_EQ(score.Stave(1).objects[1].hairpin.hwid, c.firstWidth) << c.what;
        EXPECT_EQ(score.Stave(1).objects[1].hairpin.high, c.firstHigh) << c.what;
        EXPECT_EQ(Val(score.Stave(1).objects[1].hairpin.hopen), 0) << c.what;
        ASSERT_EQ(score.Stave(1).nobj, 1 + c.cuts) << c.what;
        if (c.cuts) {
            EXPECT_EQ(score.Stave(1).objects[2].x, c.copyX) << c.what;
            EXPECT_EQ(Val(score.Stave(1).objects[2].hairpin.hwid), c.copyWidth) << c.what;
            EXPECT_EQ(Val(score.Stave(1).objects[2].hairpin.high), 8) << c.what;
            EXPECT_EQ(score.Stave(1).objects[2].hairpin.hopen, c.copyOpen) << c.what;
        }
    }
}

// Cut at every bar line of the system (the lower stave cut at its top
// stave's bar lines) and joined again, lines and hairpins are what they
// were: the same ends, rise, legs and width.
TEST_F(BarSplitting, LinesAndHairpinsCutAndJoinedAgainAreWhole)
{
    MakeSystemStaves({2}, 20, 600);
    AddBar(1, 200);
    AddBar(1, 300);
    AddLine(1, 150, 200, 201, -31, 6);
    AddHairpin(1, 120, 230);
    AddLine(2, 350, 220, -240, 17, 2);           // leftwards, under two bar lines
    AddHairpin(2, 330, -150);
    AddLine(2, 50, 240, 100, 0, 6);              // within the first bar

    SplitObjectsAtBarlines(score, session, 1, 2);
    EXPECT_EQ(OfType(1, otLine).size(), 3u);
    EXPECT_EQ(OfType(1, otHairpin).size(), 3u);
    EXPECT_EQ(OfType(2, otLine).size(), 4u);
    EXPECT_EQ(OfType(2, otHairpin).size(), 3u);
    // Each piece lies within the bar that the reflow takes it with: the one
    // holding its anchor point, from the bar line before to the next.
    const int bars[] = {20, 200, 300, 600};
    for (int s = 1; s <= 2; ++s) {
        for (int i = 1; i <= score.Stave(s).nobj; ++i) {
            const TScoreObject& o = score.Stave(s).objects[i];
            if (o.typ != otLine && o.typ != otHairpin)
                continue;
            Point anchor{o.x, o.y};
            ObjectAnchorPoint(score, s, i, anchor);
            const int width = o.typ == otLine ? o.line.relx : o.hairpin.hwid;
            const int left = std::min(o.x + 0, o.x + width);
            const int right = std::max(o.x + 0, o.x + width);
            int k = 1;
            while (k < 3 && anchor.x > bars[k])
                ++k;
            EXPECT_GE(left, bars[k - 1]) << "stave " << s << " type " << int(o.typ) << " at " << o.x;
            EXPECT_LE(right, bars[k]) << "stave " << s << " type " << int(o.typ) << " at " << o.x;
        }
    }

    RejoinSplitObjects(score, session, 1, 2);
    struct Whole {
        int stave;
        TObjectType type;
        int x, y, width, rise, wend;
    } const wholes[] = {
        {1, otLine, 150, 200, 201, -31, 6},
        {1, otHairpin, 120, 130, 230, 0, 0},
        {2, otLine, 50, 240, 100, 0, 6},
        {2, otLine, 110, 220, 240, 17, 2},          // turned round, its y values kept
        {2, otHairpin, 330, 130, -150, 0, 0},
    };
    for (const Whole& w : wholes) {
        const auto found = OfType(w.stave, w.type);
        bool match = false;
        for (const TScoreObject* o : found) {
            const int width = w.type == otLine ? o->line.relx : o->hairpin.hwid;
            const int rise = w.type == otLine ? o->line.rely : 0;
            const int wend = w.type == otLine ? o->line.wend : 0;
            // A hairpin opens from its point to its whole mouth again.
            const bool shape = w.type == otLine || (o->hairpin.high == 8 && o->hairpin.hopen == 0);
            match |= o->x == w.x && o->y == w.y && width == w.width && rise == w.rise && wend == w.wend && shape;
        }
        EXPECT_TRUE(match) << "stave " << w.stave << " type " << int(w.type) << " at " << w.x;
    }
    EXPECT_EQ(OfType(1, otLine).size() + OfType(1, otHairpin).size(), 2u);
    EXPECT_EQ(OfType(2, otLine).size() + OfType(2, otHairpin).size(), 3u);
}

// After the reflow, pieces of a hairpin that stayed in one system meet and
// become one again; pieces that went to different systems, or that no
// longer meet, stay apart; lines of other numbers are never joined.
TEST_F(BarSplitting, OnlyPiecesOfOneObjectThatMeetAreJoined)
{
    MakeSystemStaves({1, 1}, 20, 600);
    auto hairpin = [this](int stave, int x, int width, int number) {
        AddHairpin(stave, x, width).hairpin.hairpinNo = std::int16_t(number);
    };
    hairpin(1, 100, 50, 1);
    hairpin(1, 158, 40, 1);     // starts 8 after the first ends
    hairpin(1, 300, 50, 2);
    hairpin(2, 40, 30, 2);      // the rest of hairpin 2, in the next system
    hairpin(1, 400, 50, 3);
    hairpin(1, 470, 30, 3);     // 20 apart
    auto line = [this](int stave, int x, int width, int number) {
        AddLine(stave, x, 100, width, 0).line.lineNo = std::int16_t(number);
    };
    line(1, 100, 50, 4);
    line(1, 150, 50, 5);
    line(1, 250, 20, 0);
    line(1, 270, 20, 0);

    EXPECT_EQ(RejoinHairpins(score, session, 1), 1);
    EXPECT_EQ(RejoinHairpins(score, session, 2), 0);
    EXPECT_EQ(RejoinLines(score, session, 1), 0);
    const auto hairpins = OfType(1, otHairpin);
    ASSERT_EQ(hairpins.size(), 4u);
    EXPECT_EQ(hairpins[0]->x, 100);
    EXPECT_EQ(Val(hairpins[0]->hairpin.hwid), 98);
    EXPECT_EQ(OfType(1, otLine).size(), 4u);
    EXPECT_EQ(OfType(2, otHairpin).size(), 1u);
}

// A curve over a bar line from note to note, left whole (a stave without
// room to cut it), is a tie again after the reflow, and the stave keeps no
// blank objects behind; one that does not end at a note stays a curve.
TEST_F(BarSplitting, ACurveLeftWholeFromNoteToNoteBecomesATieAgain)
{
    MakeSystemStaves({1, 1}, 20, 600);
    for (int s = 1; s <= 2; ++s) {
        score.Stave(s).sy = 100 * s;
        AddBar(s, 200);
        const int a = AddNote(s, 150, 0);
        const int b = AddNote(s, 250, 2);
        score.Stave(s).objects[a].y = score.Stave(s).sy;
        score.Stave(s).objects[b].y = score.Stave(s).sy - 8;
    }
    AddCurve(1, {{150, 100}, {200, 85}, {250, 92}});
    AddCurve(2, {{150, 200}, {200, 185}, {240, 160}});    // ends away from the note

    EXPECT_EQ(RejoinSplitObjects(score, session, 1, 2), 0) << "the last stave's count";
    EXPECT_EQ(score.Stave(1).nobj, 3);
    EXPECT_TRUE(OfType(1, otCurve).empty());
    const auto notes = OfType(1, otNote);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(Val(score.Stave(1).objects[notes[0]->note.t_rt].x), 250);
    EXPECT_EQ(Val(score.Stave(1).objects[notes[1]->note.t_lf].x), 150);
    EXPECT_EQ(OfType(2, otCurve).size(), 3u);

    FreshScore();
    MakeOneStave(100, 20, 600);
    AddBar(1, 200);
    const int a = AddNote(1, 150, 0);
    const int b = AddNote(1, 250, 2);
    score.Stave(1).objects[a].y = 100;
    score.Stave(1).objects[b].y = 92;
    AddCurve(1, {{150, 100}, {200, 85}, {250, 92}});
    EXPECT_EQ(RejoinSplitObjects(score, session, 1, 1), 1);
}
