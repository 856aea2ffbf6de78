/*
 * Exercises curves stored as chains of points on a stave, together with ties between notes and the
 * numbering of curves, lines and hairpins. Points and tied notes name their neighbours by object
 * index within the stave, counted from 1, with 0 for no neighbour, so a link is sound when both
 * ends name each other. The tests build staves through the fixture, call one operation and then
 * read the links, flags or numbers straight from the objects. Several operations act on a whole
 * chain from one of its points, and much of the checking is that neighbouring chains stay as they
 * were.
 */
#include "model/curve_chains.h"

#include "notes_fixture.h"

#include "model/object_kinds.h"
#include "model/packing.h"
#include "model/selection.h"
#include "model/stave_bytes.h"
#include "support/field_value.h"

#include <string>
#include <vector>

namespace {

// Adds curve chains, a selection and readable sets to the notes fixture.
class CurveChains : public NotesTest {
protected:
    // Appends the points as one chain, linked first to last; returns the
    // index of the first.
    int AddCurve(int stave, std::vector<std::pair<int, int>> points)
    {
        // The indices are worked out before anything is appended, so nothing else may be added to
        // the stave until the loop ends. After one note, three points become objects 2, 3 and 4
        // with left and right links (0, 3), (2, 4) and (3, 0). Links are single bytes, so the last
        // index must not exceed 255.
        const int first = score.Stave(stave).nobj + 1;
        for (std::size_t k = 0; k < points.size(); ++k) {
            TScoreObject& o = Append(stave, otCurve, points[k].first);
            o.y = points[k].second;
            // Every point starts at 90, which the angle test relies on: one nudge up from there
            // wraps.
            o.curve.cgrad = 90;
            o.curve.c_lf = std::uint8_t(k == 0 ? 0 : first + int(k) - 1);
            o.curve.c_rt = std::uint8_t(k + 1 == points.size() ? 0 : first + int(k) + 1);
        }
        return first;
    }
    TCurveData& C(int stave, int i) { return score.Stave(stave).objects[i].curve; }
    void Select(std::vector<std::pair<int, int>> entries)
    {
        // Entry 0 is a placeholder and real entries start at 1, so the vector holds one more
        // element than SelectionCount says: two selected points give a size of 3 and a count of 2.
        session.Selection.assign(1, TSelectionEntry{});
        for (auto [s, i] : entries)
            session.Selection.push_back({std::uint16_t(s), std::uint8_t(i)});
        session.SelectionCount = std::uint16_t(entries.size());
    }
    // Turns a set into an ascending list, so that it can be compared with the indices expected.
    static std::vector<int> Members(const ByteSet& set)
    {
        std::vector<int> out;
        for (int k = 0; k < 256; ++k)
            if (set.test(std::size_t(k)))
                out.push_back(k);
        return out;
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Walks

TEST_F(CurveChains, WalksFindTheEndsFromAnyPoint)
{
    // The note takes index 1 and the chain 2 to 4, so an index cannot be mistaken for a position
    // within the chain.
    MakeStaves(1);
    AddNote(1, 10, 0);
    const int a = AddCurve(1, {{20, 0}, {30, 0}, {40, 0}});
    const TStave& st = score.Stave(1);
    for (int i : {a, a + 1, a + 2}) {
        EXPECT_EQ(ChainFirst(st, i), a) << i;
        EXPECT_EQ(ChainLast(st, i), a + 2) << i;
        EXPECT_EQ(ChainLength(st, i), 3) << i;
        EXPECT_EQ(Members(ChainMembers(st, i)), (std::vector<int>{a, a + 1, a + 2})) << i;
    }
    EXPECT_EQ(Members(ChainMembersBothWays(st, a + 1)), (std::vector<int>{a, a + 1, a + 2}));
    EXPECT_EQ(CurveHeadOf(score, 1, a + 2), a);
    // Not a curve point.
    EXPECT_EQ(ChainFirst(st, 1), 0);
    EXPECT_EQ(ChainLength(st, 1), 0);
}

TEST_F(CurveChains, DamagedChainsEndTheWalk)
{
    struct Case {
        const char* what;
        int rt1, lf1, rt2, lf2;   // links of points 1 and 2
    };
    // In the first case a walk to the right goes from 1 to 2 and back to 1, and would never end if
    // it waited for a link of 0. In the last, index 9 lies beyond the two objects on the stave.
    const Case cases[] = {
        {"two points naming each other", 2, 2, 1, 1},
        {"a point naming itself", 1, 1, 0, 0},
        {"a link past the objects", 9, 9, 0, 0},
    };
    for (const Case& c : cases) {
        FreshScore();
        MakeStaves(1);
        Append(1, otCurve, 10);
        Append(1, otCurve, 20);
        C(1, 1) = {0, std::uint8_t(c.rt1), std::uint8_t(c.lf1), 0, 0, 0, 0, 90, 0};
        C(1, 2) = {0, std::uint8_t(c.rt2), std::uint8_t(c.lf2), 0, 0, 0, 0, 90, 0};
        const TStave& st = score.Stave(1);
        EXPECT_NE(ChainFirst(st, 1), 0) << c.what;
        EXPECT_NE(ChainLast(st, 1), 0) << c.what;
        // The checks are bounds, not exact values, since a ring has no true first or last point.
        // What counts is that each walk returns, finds some point and counts none twice.
        EXPECT_LE(ChainLength(st, 1), 2) << c.what;
        EXPECT_LE(ChainMembersBothWays(st, 1).count(), 2u) << c.what;
        EXPECT_GE(NumberCurves(score, 1, 1), 1) << c.what;
        // Deleting comes last because it turns point 1 into otNothing, and the calls above need it
        // as a curve point.
        DeleteChain(score.Stave(1), 1);
        EXPECT_EQ(score.Stave(1).objects[1].typ, otNothing) << c.what;
    }
}

TEST_F(CurveChains, SelectedPointsOfOneChainMoveItOnce)
{
    MakeStaves(1);
    const int a = AddCurve(1, {{20, 0}, {30, 0}});
    const int b = AddCurve(1, {{50, 0}, {60, 0}});
    // A second selected point of the same chain makes the answer false; a selected point of
    // another chain does not. That lets a caller who moves whole chains avoid moving one twice.
    Select({{1, a}, {1, a + 1}});
    EXPECT_FALSE(ChainHasNoOtherSelected(score, session, 1));
    Select({{1, a}, {1, b}});
    EXPECT_TRUE(ChainHasNoOtherSelected(score, session, 1));
    Select({{1, a}});
    EXPECT_TRUE(ChainHasNoOtherSelected(score, session, 1));
}

// "Merge 2 curves" links every selected curve point to the next from left
// to right, whatever the order of selecting and however many there are;
// points either led on to before are let go.
TEST_F(CurveChains, MergingLinksTheSelectedPointsInObjectOrder)
{
    struct Case {
        const char* what;
        // An index of -1 stands for the first point of the curve on stave 2. An empty list of
        // chains means that the selection must be refused.
        std::vector<int> selected;   // the points, by number below
        std::vector<std::vector<int>> chains;   // after, each first to last
    };
    // Points 1-2, 3-4-5 and 6-7 are three curves; 8 is a note.
    const Case cases[] = {
        {"the end of one curve and the start of the next", {2, 3}, {{1, 2, 3, 4, 5}, {6, 7}}},
        {"every point of three curves, picked in any order", {7, 3, 1, 5, 2, 6, 4}, {{1, 2, 3, 4, 5, 6, 7}}},
        {"a point between two selected is let go", {6, 2, 3, 5}, {{1, 2, 3, 5, 6, 7}, {4}}},
        {"from the middle of a curve", {1, 4}, {{1, 4, 5}, {2}, {3}, {6, 7}}},
        {"a curve point and a note", {2, 8}, {}},
        {"points of two staves", {2, -1}, {}},
        {"a single point", {4}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshScore();
        MakeStaves(2);
        AddCurve(1, {{20, 0}, {30, 0}});
        AddCurve(1, {{50, 0}, {60, 0}, {70, 0}});
        AddCurve(1, {{90, 0}, {100, 0}});
        Append(1, otNote, 110).note.d = durCrotchet;
        const int other = AddCurve(2, {{20, 0}, {30, 0}});
        std::vector<std::pair<int, int>> selected;
        for (int i : c.selected)
            selected.push_back(i < 0 ? std::pair{2, other} : std::pair{1, i});
        Select(selected);
        // Starts at 0, which is no stave, so the 1 expected below must have been set by the call.
        int stave = 0;
        const ByteSet points = CurvePointsToMerge(score, session, stave);
        if (c.chains.empty()) {
            EXPECT_TRUE(points.empty());
            continue;
        }
        EXPECT_EQ(stave, 1);
        RelinkChain(score.Stave(1), points);
        std::vector<std::vector<int>> chains;
        const TStave& st = score.Stave(1);
        // Rebuilds the chains from the raw links instead of the walking functions, starting at
        // each point with no left neighbour. Object 8 is the note and is left out. The limit of 10
        // ends the walk if relinking ever produced a ring.
        for (int i = 1; i <= 7; ++i) {
            if (C(1, i).c_lf != 0)
                continue;
            std::vector<int> chain;
            for (int k = i; k != 0 && chain.size() < 10; k = C(1, k).c_rt) {
                chain.push_back(k);
                if (C(1, k).c_rt != 0) {
                    EXPECT_EQ(C(1, C(1, k).c_rt).c_lf, k) << "linked both ways";
                }
            }
            chains.push_back(chain);
        }
        EXPECT_EQ(chains, c.chains);
        EXPECT_EQ(ChainLength(st, 1), int(c.chains.front().size()));
    }
}

// ---------------------------------------------------------------------------
// Whole curves

TEST_F(CurveChains, AngleNudgesWrapAtNinety)
{
    struct Case {
        int angle;
        bool down;
        int want;
    } const cases[] = {{90, false, -90}, {-90, true, 90}, {85, false, 90}, {0, true, -5}, {-85, true, -90}};
    // A nudge is 5 degrees, and -90 and 90 are separate stops: 85 goes up to 90, and the next
    // nudge up goes to -90.
    for (const Case& c : cases)
        EXPECT_EQ(NudgedCurveAngle(std::int8_t(c.angle), c.down), c.want) << c.angle << (c.down ? " down" : " up");

    MakeStaves(1);
    const int a = AddCurve(1, {{20, 0}, {30, 0}, {40, 0}});
    // This end point starts at 90, so nudging it up wraps it to -90.
    EXPECT_TRUE(NudgeCurveEnd(score, 1, a + 2, false));
    EXPECT_EQ(C(1, a + 2).cgrad, -90);
    // A middle point has no angle of its own.
    EXPECT_FALSE(NudgeCurveEnd(score, 1, a + 1, true));
    EXPECT_EQ(C(1, a + 1).cgrad, 90);
}

TEST_F(CurveChains, SideFlipsEveryPointToTheOppositeOfThePointChosen)
{
    MakeStaves(1);
    const int a = AddCurve(1, {{20, 0}, {30, 0}, {40, 0}});
    // Bit 4 of catt holds the side; bit 1 is unrelated and must survive. The first point now
    // differs from the other two, so toggling each point by itself would leave the chain mixed.
    // The middle point has the bit clear, so choosing it sets the bit on all three.
    C(1, a).catt = 4 | 1;
    EXPECT_TRUE(FlipCurveSide(score, 1, a + 1));
    for (int i : {a, a + 1, a + 2})
        EXPECT_TRUE(C(1, i).catt & 4) << i;
    EXPECT_EQ(C(1, a).catt & 1, 1);
    EXPECT_TRUE(FlipCurveSide(score, 1, a));
    for (int i : {a, a + 1, a + 2})
        EXPECT_FALSE(C(1, i).catt & 4) << i;
    EXPECT_FALSE(FlipCurveSide(score, 1, AddNote(1, 90, 0)));
}

TEST_F(CurveChains, TheGlobalFlagReachesTheWholeChain)
{
    MakeStaves(1);
    const int a = AddCurve(1, {{20, 0}, {30, 0}, {40, 0}});
    const int b = AddCurve(1, {{50, 0}, {60, 0}});
    // The flag is put on the middle point, so it has to travel both ways along the chain.
    score.Stave(1).objects[a + 1].set(oaGlobal);
    PropagateCurveGlobalFlag(score.Stave(1));
    for (int i : {a, a + 1, a + 2})
        EXPECT_TRUE(score.Stave(1).objects[i].has(oaGlobal)) << i;
    EXPECT_FALSE(score.Stave(1).objects[b].has(oaGlobal));
}

// The Global attribute set on or off at one point reaches every point, and
// each point's own global flag turns with it: a later pack, which joins the
// two, finds nothing to change.
TEST_F(CurveChains, TheGlobalAttributeTurnsEachPointsOwnFlagWithIt)
{
    MakeStaves(1);
    const int a = AddCurve(1, {{20, 0}, {30, 0}, {40, 0}});
    // Packing once beforehand settles what a pack changes in a newly built stave, so a difference
    // found after the later pack comes from setting the attribute.
    PackStave(score, session, 1, true);
    const TObjectKind& kind = ObjectKind(otCurve);
    // An assertion that ends the test here, because the loop calls through this pointer.
    ASSERT_NE(kind.setAttribute, nullptr);
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        kind.setAttribute(score, 1, a + 1, score.Stave(1).objects[a + 1], oaGlobal, on);
        for (int i : {a, a + 1, a + 2}) {
            EXPECT_EQ(score.Stave(1).objects[i].has(oaGlobal), on) << i;
            EXPECT_EQ((C(1, i).cglobal & 1) != 0, on) << i;
        }
        const auto set = StaveBytes(score, 1);
        // If one of the two flags were left behind when switching off, joining them would switch
        // the other on again and the bytes would differ.
        PackStave(score, session, 1, true);
        EXPECT_TRUE(StaveBytes(score, 1) == set);
    }
}

// ---------------------------------------------------------------------------
// Ties

TEST_F(CurveChains, OpenTiesLinkToTheNearestNoteOfTheirPitch)
{
    // Resolving packs the stave: the notes lie within its music.
    MakeSystemStaves({1}, 0, 400);
    const int a = AddNote(1, 10, 2);
    const int b = AddNote(1, 20, 2);       // open to the previous system
    const int c = AddNote(1, 30, 2);       // open to the next system
    const int rest = AddRest(1, 40);
    // The rest gets the same pitch as the notes and stands nearer to c than d does, so it must be
    // passed over for being a rest.
    N(1, rest).p = 2;
    const int d = AddNote(1, 50, 2);
    const int e = AddNote(1, 60, 5);       // open, no partner
    N(1, b).t_lf = CrossSystemTie;
    N(1, c).t_rt = CrossSystemTie;
    N(1, e).t_rt = CrossSystemTie;
    // CrossSystemTie marks an end whose partner is not on this stave. Where a note of the same
    // pitch is found, both notes receive each other's index; e has none to its right and stays
    // open.
    ResolveOpenTies(score, session, 1, 1);
    EXPECT_EQ(N(1, b).t_lf, a);
    EXPECT_EQ(N(1, a).t_rt, b);
    // The rest is passed over.
    EXPECT_EQ(N(1, c).t_rt, d);
    EXPECT_EQ(N(1, d).t_lf, c);
    EXPECT_EQ(N(1, rest).t_lf, 0);
    EXPECT_EQ(N(1, e).t_rt, CrossSystemTie);

    // Direction 1 looks left and 2 looks right. The result is 0 when no such note exists, as to
    // the left of a, and also for the direction 3.
    EXPECT_EQ(FindSamePitchNeighbour(score.Stave(1), c, 1), b);
    EXPECT_EQ(FindSamePitchNeighbour(score.Stave(1), c, 2), d);
    EXPECT_EQ(FindSamePitchNeighbour(score.Stave(1), a, 1), 0);
    EXPECT_EQ(FindSamePitchNeighbour(score.Stave(1), a, 3), 0);
}

TEST_F(CurveChains, TiesLeavingTheSelectionAreOpened)
{
    MakeStaves(1);
    const int a = AddNote(1, 10, 2), b = AddNote(1, 20, 2), c = AddNote(1, 30, 2);
    N(1, a).t_rt = std::uint8_t(b);
    N(1, b).t_lf = std::uint8_t(a);
    N(1, b).t_rt = std::uint8_t(c);
    N(1, c).t_lf = std::uint8_t(b);
    Select({{1, a}, {1, b}});
    // The selection holds a and b, so the tie from b to c leaves it. Note c is changed although it
    // is not selected, since otherwise it would still name b as its partner.
    RelinkTiesOfSelection(score, session);
    // Both ends selected: kept.
    EXPECT_EQ(N(1, a).t_rt, b);
    EXPECT_EQ(N(1, b).t_lf, a);
    // Into the note left behind: opened at both ends.
    EXPECT_EQ(N(1, b).t_rt, CrossSystemTie);
    EXPECT_EQ(N(1, c).t_lf, CrossSystemTie);
}

TEST_F(CurveChains, CurvesBetweenTwoNotesBecomeTies)
{
    // The curve runs from just right of the first note to just left of the second, at their
    // height. Smaller y is higher on the page, so a middle point at 90 bends up and gives a tie
    // over the notes.
    struct Case {
        const char* what;
        bool bar;             // a bar line between the notes
        bool onlyAcrossBars;
        int middleY;          // the middle point; the ends lie at y 100
        int ties;
        bool over;
    } const cases[] = {
        {"bending up", false, false, 90, 1, true},
        {"bending down", false, false, 110, 1, false},
        {"across bars only, no bar", false, true, 90, 0, false},
        {"across bars only, a bar", true, true, 110, 1, false},
    };
    for (const Case& c : cases) {
        FreshScore();
        MakeStaves(1);
        const int a = AddNote(1, 100, 0);
        score.Stave(1).objects[a].y = 100;
        if (c.bar)
            AddBar(1, 150);
        // The notes are created with different last arguments, 0 and 3, but are put at the same y
        // as the curve's ends, and they are tied all the same. With a bar line between, this note
        // is object 3 instead of 2, so the returned index is used.
        const int b = AddNote(1, 200, 3);
        score.Stave(1).objects[b].y = 100;
        const int curve = AddCurve(1, {{105, 100}, {150, c.middleY}, {195, 100}});
        EXPECT_EQ(ConvertCurvesToTies(score, 1, c.onlyAcrossBars), c.ties) << c.what;
        // Without a bar line to cross, the curve must remain a curve.
        if (c.ties == 0) {
            EXPECT_EQ(score.Stave(1).objects[curve].typ, otCurve) << c.what;
            continue;
        }
        EXPECT_EQ(N(1, a).t_rt, b) << c.what;
        EXPECT_EQ(N(1, b).t_lf, a) << c.what;
        EXPECT_EQ(N(1, b).t_ov, c.over) << c.what;
        // The converted points become otNothing but keep their places, so the indices taken before
        // the call still hold.
        for (int i : {curve, curve + 1, curve + 2})
            EXPECT_EQ(score.Stave(1).objects[i].typ, otNothing) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Numbering

TEST_F(CurveChains, NumbersCountOnAcrossStaves)
{
    MakeStaves(2);
    const int a = AddCurve(1, {{20, 0}, {30, 0}, {40, 0}});
    const int b = AddCurve(1, {{50, 0}, {60, 0}, {70, 0}});
    const int c = AddCurve(2, {{20, 0}, {30, 0}});
    // The count runs on from stave to stave: 1 and 2 on the first, 3 on the second. All points of
    // a chain share its number, and the return value is the number of curves, not of points.
    EXPECT_EQ(NumberCurves(score, 1, 2), 3);
    for (int i : {a, a + 1, a + 2})
        EXPECT_EQ(Val(C(1, i).curveNo), 1);
    for (int i : {b, b + 1, b + 2})
        EXPECT_EQ(Val(C(1, i).curveNo), 2);
    EXPECT_EQ(C(2, c).curveNo, 3);

    const int l1 = score.Stave(1).nobj + 1;
    Append(1, otLine, 80);
    Append(2, otLine, 80);
    Append(2, otHairpin, 90);
    // Lines start again at 1 although three curves are already numbered, and hairpins have a count
    // of their own as well.
    EXPECT_EQ(NumberLines(score, 1, 2), 2);
    EXPECT_EQ(Val(score.Stave(1).objects[l1].line.lineNo), 1);
    // The hairpin was appended after the line on stave 2, so the line is the last object but one.
    EXPECT_EQ(Val(score.Stave(2).objects[score.Stave(2).nobj - 1].line.lineNo), 2);
    EXPECT_EQ(NumberHairpins(score, 1, 2), 1);
}
