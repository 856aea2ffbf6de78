/*
 * Lays out notes that share an x on one stave and checks the results: which side of the stem each
 * head takes, stem ends, dots, the spacing of two voices, and which note holds the beam.
 * LayoutChord writes the result into the note records, while ComputeChordGeometry and
 * ComputeStaveChordGeometry put it in a vector indexed by object and leave the stave as it was.
 * Positions count half-gaps of 4 from the middle line, upwards positive, so y is StaveY - 4 x p.
 * The last tests cover glyphs and widths, which need only a record and no score.
 */
#include "model/chord_layout.h"

#include "model/beam_links.h"
#include "model/lookups.h"
#include "model/packing.h"
#include "model/primitives.h"
#include "model/notes_fixture.h"
#include "model/symbols.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// The x of the chord under test. A second, independent chord is put at X + 40, far enough away not
// to affect it.
constexpr int X = 200;
constexpr int StaveY = 300;

class ChordLayoutTest : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        MakeOneStave(StaveY, 25, 700);
    }
    void TearDown() override
    {
        // One test installs a layout for code outside its own calls. It is taken out here, before
        // the base class tears down, so that the next test does not start with it.
        SetChordLayout(nullptr);
        NotesTest::TearDown();
    }

    // A chord of crotchets at X with one stem setting; returns the indexes
    // in the order of the positions given.
    std::vector<int> Chord(std::initializer_list<int> positions, int stem, int d = durCrotchet)
    {
        std::vector<int> indexes;
        for (int p : positions)
            indexes.push_back(AddNote(1, X, p, d, stem));
        return indexes;
    }
    // For reading only; tests change a note through N(stave, index).
    const TScoreObject& O(int i) { return score.Stave(1).objects[i]; }
};

// ---------------------------------------------------------------------------
// Seconds

struct SecondsCase {
    std::vector<int> positions;
    int stem;
    std::vector<bool> wrongSide;   // by position, as listed
};

TEST_F(ChordLayoutTest, HeadsOfSecondsAlternateSidesFromTheStemStart)
{
    // The walk starts at the stem's foot: the lowest head for stem up, the highest for stem down.
    // A head one position from the previous one changes sides, and a wider gap starts again on the
    // normal side. For 0, 1, 3 with stem down, 3 is normal, 1 is normal after the gap, and 0 is a
    // second from 1, so it is displaced.
    const SecondsCase cases[] = {
        {{0, 1, 2}, stemUp, {false, true, false}},
        {{0, 1, 3}, stemUp, {false, true, false}},
        {{2, 1, 0}, stemUp, {false, true, false}},   // entered top down: same layout
        {{0, 1, 2}, stemDown, {false, true, false}},
        {{0, 1, 3}, stemDown, {true, false, false}},  // walked from the top: 3, then 1 after a gap
        {{0, 2, 4}, stemUp, {false, false, false}},
        {{0, 1, 2, 3}, stemUp, {false, true, false, true}},
    };
    for (const SecondsCase& c : cases) {
        FreshScore();
        // FreshScore discards the stave, so SetUp has to build it again. Without both, the notes
        // of earlier cases would still stand at X and join this chord.
        SetUp();
        std::vector<int> v;
        for (int p : c.positions)
            v.push_back(AddNote(1, X, p, durCrotchet, c.stem));
        LayoutChord(score, 1, X, false);
        for (std::size_t k = 0; k < v.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "stem " << c.stem << " position " << c.positions[k]);
            const TNoteData& n = O(v[k]).note;
            EXPECT_EQ(bool(n.wrongSide), bool(c.wrongSide[k]));
            // A displaced head moves a head width, right of an up stem and
            // left of a down stem; the stem stays.
            const int expectedHead = !c.wrongSide[k] ? X : c.stem == stemUp ? X + 9 : X - 9;
            EXPECT_EQ(Val(n.headX), expectedHead);
            // Measured from X even for a displaced head: 5 to the right for stem up, 4 to the left
            // for stem down. Together they make the head width of 9.
            EXPECT_EQ(Val(n.stemStart.x), X + (c.stem == stemUp ? 5 : -4));
            EXPECT_EQ(n.validated, 1);
        }
    }
}

// ---------------------------------------------------------------------------
// Stems

struct StemCase {
    const char* what;
    int p, s, linc, xautosh, nsize;
    int length;   // stem end y - stem start y
};

TEST_F(ChordLayoutTest, StemLengthsByPositionDirectionAndShortening)
{
    // A plain stem is 7 half-gaps, 28, and linc adds 4 for each step. With xautosh 0, a stem
    // pointing away from the middle line loses a third of the position: at 3 it is 6 half-gaps,
    // 24, and at 2 it is 25.33, rounded to 25. A stem pointing toward the middle line is not
    // shortened but has to reach it: from 9 that is 9 x 4 = 36.
    const StemCase cases[] = {
        {"up on the middle line", 0, stemUp, 0, 1, 0, -28},
        {"up with linc", 0, stemUp, 2, 1, 0, -36},
        {"up at 9 without shortening", 9, stemUp, 0, 1, 0, -28},
        {"up at 9 shortened", 9, stemUp, 3, 0, 0, -20},
        {"up at 3 shortened", 3, stemUp, 0, 0, 0, -24},
        {"up at 2 shortened, rounded", 2, stemUp, 0, 0, 0, -25},
        {"down at 9 reaches the centre line", 9, stemDown, 0, 1, 0, 36},
        {"down at 9 with linc", 9, stemDown, 2, 1, 0, 44},
        {"up at -9 reaches the centre line", -9, stemUp, 0, 1, 0, -36},
        {"down at -3 shortened", -3, stemDown, 0, 0, 0, 24},
        {"down at 3 not shortened", 3, stemDown, 0, 0, 0, 28},
        {"small note", 0, stemUp, 1, 1, 1, -20},
        {"acciaccatura", 0, stemDown, 0, 1, 5, 16},
        {"x-headed note", 0, stemUp, 4, 1, 4, -28},
        {"no stem", 0, stemNone, 0, 1, 0, 0},
    };
    for (const StemCase& c : cases) {
        SCOPED_TRACE(c.what);
        FreshScore();
        SetUp();
        const int i = AddNote(1, X, c.p, durCrotchet, c.s);
        N(1, i).linc = std::int8_t(c.linc);
        N(1, i).xautosh = std::uint8_t(c.xautosh);
        N(1, i).nsize = std::uint8_t(c.nsize);
        LayoutChord(score, 1, X, false);
        const TNoteData& n = O(i).note;
        // The layout sets y from the position; the test never gave the note a height of its own.
        EXPECT_EQ(Val(O(i).y), StaveY - c.p * 4);
        EXPECT_EQ(Val(n.stemStart.y), Val(O(i).y));
        EXPECT_EQ(Val(n.stemEnd.x), Val(n.stemStart.x));
        EXPECT_EQ(n.stemEnd.y - n.stemStart.y, c.length);
        EXPECT_FALSE(NoteHasMarkerStem(n));
    }
}

TEST_F(ChordLayoutTest, AutomaticStemsTakeOneDirectionPerChord)
{
    const int high = AddNote(1, X, 2, durCrotchet, stemAuto);
    const int low = AddNote(1, X, -2, durCrotchet, stemAuto);
    // At -1 this note stands alone and turns its stem up, so x + 5 is expected. Treated on its
    // own, the note at -2 would do the same; the chord's sum turns it down.
    const int single = AddNote(1, X + 40, -1, durCrotchet, stemAuto);
    LayoutChord(score, 1, X, false);
    LayoutChord(score, 1, X + 40, false);
    // 2 + (-2) >= 0: the whole chord has its stem down, on one side.
    for (int i : {high, low}) {
        EXPECT_EQ(Val(O(i).note.stemStart.x), X - 4);
        EXPECT_FALSE(O(i).note.wrongSide);
    }
    EXPECT_TRUE(O(low).note.showTail);
    // A down stem below the middle line is shortened: 7 - 2/3 half-gaps.
    EXPECT_EQ(O(low).note.stemEnd.y - O(low).note.stemStart.y, 25);
    EXPECT_EQ(Val(O(single).note.stemStart.x), X + 40 + 5);
    EXPECT_EQ(O(high).note.s, stemAuto);   // the setting itself is kept
}

TEST_F(ChordLayoutTest, WholeNotesGetAMarkerStemOnlyOnTheEditingScreen)
{
    const int i = AddNote(1, X, 0, durSemibreve, stemDown);
    LayoutChord(score, 1, X, false);
    EXPECT_TRUE(NoteHasMarkerStem(O(i).note));
    EXPECT_EQ(O(i).note.stemEnd.y - O(i).note.stemStart.y, 16);
    EXPECT_EQ(Val(O(i).note.stemStart.x), X - 5);

    // Print and preview show no marker; in print the stem of a stem-down
    // extreme note moves a pixel left. Asking leaves the stave alone.
    const TScoreObject before = O(i);
    for (LayoutTarget target : {LayoutTarget::Print, LayoutTarget::Preview}) {
        // The vector starts empty; the call sizes it, and entries are found by object index.
        std::vector<TNoteGeometry> g;
        ComputeChordGeometry(score, 1, X, target, g);
        ASSERT_TRUE(g[std::size_t(i)].laidOut);
        EXPECT_FALSE(g[std::size_t(i)].markerStem);
        // Without the marker the geometry holds the full stem length of 28, not the 16 of the
        // marker on the screen.
        EXPECT_EQ(g[std::size_t(i)].stemEnd.y - g[std::size_t(i)].stemStart.y, 28);
        EXPECT_EQ(Val(g[std::size_t(i)].stemStart.x), target == LayoutTarget::Print ? X - 6 : X - 5);
    }
    EXPECT_EQ(std::memcmp(&before, &O(i), sizeof before), 0);
}

TEST_F(ChordLayoutTest, SlashHeadsStartTheStemAGapAway)
{
    const int up = AddNote(1, X, 0, durCrotchet, stemUp);
    const int down = AddNote(1, X + 40, 0, durCrotchet, stemDown);
    // The style is set after the note is added and before the layout, because the stem's start
    // depends on it. It moves a whole gap of 8 from the head's centre, up or down with the stem.
    N(1, up).head = 5;
    N(1, down).head = 5;
    LayoutChord(score, 1, X, false);
    LayoutChord(score, 1, X + 40, false);
    EXPECT_EQ(Val(O(up).note.stemStart.x), X + 9);
    EXPECT_EQ(Val(O(up).note.stemStart.y), StaveY - 8);
    EXPECT_EQ(O(down).note.stemStart.x, X + 40 - 8);
    EXPECT_EQ(O(down).note.stemStart.y, StaveY + 8);
}

TEST_F(ChordLayoutTest, OnlyTheOutermostHeadKeepsTheStemEnd)
{
    // Entered out of order on purpose: the end of the stem is found by position, not by index. The
    // top head is up[1] and the lowest up[0].
    const std::vector<int> up = Chord({-6, 0, -3}, stemUp);
    const std::vector<int> down = Chord({4, 1}, stemDown);
    LayoutChord(score, 1, X, false);

    const TNoteData& top = O(up[1]).note;
    EXPECT_TRUE(top.showTail);
    EXPECT_FALSE(NoteIsHeadEnd(top));
    // The full length belongs to the top head at position 0, which ends at StaveY - 28. The other
    // heads only carry the stem as far as that head.
    EXPECT_EQ(top.stemEnd.y, StaveY - 28);
    for (int i : {up[0], up[2]}) {
        EXPECT_FALSE(O(i).note.showTail);
        EXPECT_EQ(Val(O(i).note.stemEnd.y), StaveY);   // up to the top head
    }
    // The head at the stem's foot is marked as the other end of the chord: the lowest for stem up
    // and, below, the highest for stem down.
    EXPECT_TRUE(NoteIsHeadEnd(O(up[0]).note));

    const TNoteData& bottom = O(down[1]).note;
    EXPECT_TRUE(bottom.showTail);
    // The lowest head at position 1 has its y at StaveY - 4, and the stem goes 28 further down
    // from there.
    EXPECT_EQ(Val(bottom.stemEnd.y), StaveY - 4 + 28);
    EXPECT_FALSE(O(down[0]).note.showTail);
    EXPECT_TRUE(NoteIsHeadEnd(O(down[0]).note));
    EXPECT_EQ(Val(O(down[0]).note.stemEnd.y), StaveY - 4);
}

// ---------------------------------------------------------------------------
// Dots

TEST_F(ChordLayoutTest, DottedSecondsPutTheirDotsInDifferentSpaces)
{
    const std::vector<int> v = Chord({0, 1}, stemUp);
    for (int i : v)
        N(1, i).dots = 1;
    LayoutChord(score, 1, X, false);
    // A dot's y is StaveY - 4 x space + 3, where spaces have odd positions. The note at 0 takes
    // space 1; the note at 1 would want the same one and goes on to 3.
    const TPoint32 a = NoteDotPoint(O(v[0]).note);
    const TPoint32 b = NoteDotPoint(O(v[1]).note);
    EXPECT_EQ(a.y, StaveY - 4 * 1 + 3);   // the space above the line
    EXPECT_EQ(b.y, StaveY - 4 * 3 + 3);   // pushed one space up
    // The chord shares one dot x, right of the displaced head.
    EXPECT_EQ(a.x, X + 9);
    EXPECT_EQ(b.x, X + 9);
}

struct DotSpacesCase {
    const char* what;
    std::vector<int> positions;   // in the order entered
    int stem;
    std::vector<int> spaces;      // where each puts its dots, as listed
};

TEST_F(ChordLayoutTest, DottedClustersSearchOutwardsForAFreeSpace)
{
    // A note on a line tries the space below first, then above and below
    // by turns; a note in a space tries above first.
    const DotSpacesCase cases[] = {
        {"cluster of four, entered upwards", {0, 1, 2, 3}, stemUp, {1, 3, 7, 5}},
        {"cluster of four, entered downwards", {3, 2, 1, 0}, stemUp, {3, 1, -1, 5}},
        {"two notes on one line", {2, 2}, stemUp, {3, 1}},
        {"three notes in one space", {1, 1, 1}, stemDown, {1, 3, -1}},
    };
    for (const DotSpacesCase& c : cases) {
        SCOPED_TRACE(c.what);
        FreshScore();
        SetUp();
        std::vector<int> notes;
        for (int p : c.positions) {
            notes.push_back(AddNote(1, X, p, durCrotchet, c.stem));
            // Dots must be set before the layout, since they compete for spaces there.
            N(1, notes.back()).dots = 1;
        }
        LayoutChord(score, 1, X, false);
        for (std::size_t k = 0; k < notes.size(); ++k)
            EXPECT_EQ(NoteDotPoint(O(notes[k]).note).y, StaveY - 4 * c.spaces[k] + 3) << "note " << k;
    }
}

TEST_F(ChordLayoutTest, LineNotesOfALowerVoiceDotTheSpaceBelow)
{
    const int up = AddNote(1, X, 4, durCrotchet, stemUp);
    const int down = AddNote(1, X, -2, durCrotchet, stemDown);
    N(1, up).dots = 1;
    N(1, down).dots = 1;
    LayoutChord(score, 1, X, false);
    EXPECT_EQ(NoteDotPoint(O(up).note).y, StaveY - 4 * 5 + 3);
    // The note at -2 would take space -1 if it chose upwards as the upper voice does. As the lower
    // voice it takes -3, which keeps the two voices' dots apart.
    EXPECT_EQ(NoteDotPoint(O(down).note).y, StaveY - 4 * -3 + 3);
}

struct DotRoomCase {
    const char* what;
    int d, s;
    bool beamed, smallStave;
    int dx;   // dot x - note x
};

TEST_F(ChordLayoutTest, DotRoomLeavesSpaceForFlagsAndLongHeads)
{
    // Only an unbeamed quaver with its stem up has a flag on the side of the dot, which costs 7
    // more. Beaming it or turning the stem down removes that. On a small stave the flag costs 4,
    // from -3 to 1.
    const DotRoomCase cases[] = {
        {"crotchet", durCrotchet, stemUp, false, false, 0},
        {"unbeamed quaver, stem up", durQuaver, stemUp, false, false, 7},
        {"beamed quaver, stem up", durQuaver, stemUp, true, false, 0},
        {"quaver, stem down", durQuaver, stemDown, false, false, 0},
        {"breve", durBreve, stemUp, false, false, 4},
        {"semibreve", durSemibreve, stemUp, false, false, 1},
        {"crotchet on a small stave", durCrotchet, stemUp, false, true, -3},
        {"quaver on a small stave", durQuaver, stemUp, false, true, 1},
    };
    for (const DotRoomCase& c : cases) {
        SCOPED_TRACE(c.what);
        FreshScore();
        SetUp();
        // The size belongs to the stave and not to the note, and it has to be set before the chord
        // is laid out.
        score.Stave(1).size = c.smallStave ? 1 : 0;
        const int i = AddNote(1, X, 0, c.d, c.s);
        N(1, i).dots = 1;
        if (c.beamed) {
            // The partner is a chord of its own at X + 40, so it changes only whether the note is
            // beamed and not the room at X.
            const int j = AddNote(1, X + 40, 0, c.d, c.s);
            Beam(1, i, j);
        }
        LayoutChord(score, 1, X, false);
        EXPECT_EQ(NoteDotPoint(O(i).note).x, X + c.dx);
    }
}

// ---------------------------------------------------------------------------
// Two voices

struct VoicesCase {
    const char* what;
    int upP, upD, downP, downD;
    int upShift, downShift;
};

TEST_F(ChordLayoutTest, TwoVoicesStandBesideEachOther)
{
    // Equal heads in unison can share one place and heads a third apart do not touch, so neither
    // moves. Where heads would collide, the stem-down voice goes to the right. Whole notes in
    // unison instead move 5 each way, ending 10 apart.
    const VoicesCase cases[] = {
        {"a second, upper voice above", 2, durCrotchet, 1, durCrotchet, 0, 9},
        {"crossed voices a second apart", 0, durCrotchet, 1, durCrotchet, 0, 11},
        {"unison of different heads", 0, durMinim, 0, durCrotchet, 0, 10},
        {"unison of equal heads", 0, durCrotchet, 0, durCrotchet, 0, 0},
        {"a third apart", 3, durCrotchet, 1, durCrotchet, 0, 0},
        {"unison of whole notes", 0, durSemibreve, 0, durSemibreve, 5, -5},
    };
    for (const VoicesCase& c : cases) {
        SCOPED_TRACE(c.what);
        FreshScore();
        SetUp();
        const int up = AddNote(1, X, c.upP, c.upD, stemUp);
        const int down = AddNote(1, X, c.downP, c.downD, stemDown);
        LayoutChord(score, 1, X, false);
        EXPECT_EQ(Val(O(up).note.headX), X + c.upShift);
        EXPECT_EQ(O(down).note.headX, X + c.downShift);
        // The stem moves with its voice.
        EXPECT_EQ(O(down).note.stemStart.x, X + c.downShift + StemXOffset(O(down).note));
    }
}

// ---------------------------------------------------------------------------
// A whole stave at once

struct StaveNote {
    int p, d, s;
    int dots = 0, nsize = 0, head = nhNormal;
};

struct StaveChordCase {
    const char* what;
    std::vector<StaveNote> notes;
};

// A stave of chords of every kind, entered a note of each chord at a time
// and from right to left, so that no chord's notes lie together and the
// order of first notes is not the order of x; a rest shares each x.
class StaveOfChordsTest : public ChordLayoutTest {
protected:
    // The ten chords stand at 600, 560 and so on down to 240, each too far from the next to take
    // part in its layout.
    static constexpr int First = 600, Step = -40;

    void SetUp() override
    {
        ChordLayoutTest::SetUp();
        const StaveChordCase cases[] = {
            {"dotted seconds", {{0, durCrotchet, stemUp, 1}, {1, durCrotchet, stemUp, 1}, {2, durCrotchet, stemUp, 1}}},
            {"dotted cluster, stem down", {{3, durQuaver, stemDown, 1}, {2, durQuaver, stemDown, 1}, {1, durQuaver, stemDown, 1}}},
            {"unison of equal heads", {{0, durCrotchet, stemUp}, {0, durCrotchet, stemDown}}},
            {"unison of different heads", {{-2, durMinim, stemUp}, {-2, durCrotchet, stemDown}}},
            {"crossed voices a second apart", {{0, durCrotchet, stemUp}, {1, durCrotchet, stemDown}}},
            {"whole notes sharing a line", {{0, durSemibreve, stemUp}, {0, durSemibreve, stemDown}}},
            {"automatic stems", {{-3, durCrotchet, stemAuto}, {5, durCrotchet, stemAuto}, {9, durMinim, stemAuto}}},
            {"grace notes", {{2, durQuaver, stemUp, 0, 1}, {3, durQuaver, stemUp, 0, 1}, {6, durSemiquaver, stemUp, 0, 5}}},
            {"stemless beside stem up", {{0, durCrotchet, stemUp}, {1, durCrotchet, stemNone}}},
            {"slash and cross heads", {{0, durCrotchet, stemUp, 0, 0, nhSlash}, {4, durCrotchet, stemDown, 0, 0, nhCross}}},
        };
        // The outer loop takes the k-th note of every chord, so indexes 1 to 10 are the first
        // notes of the ten chords. Chords with fewer notes are skipped, and the first round that
        // adds nothing ends the loop.
        for (std::size_t k = 0;; ++k) {
            bool any = false;
            for (std::size_t c = 0; c < std::size(cases); ++c) {
                if (k >= cases[c].notes.size())
                    continue;
                const StaveNote& n = cases[c].notes[k];
                const int i = AddNote(1, XOf(c), n.p, n.d, n.s);
                N(1, i).dots = std::uint8_t(n.dots);
                N(1, i).nsize = std::uint8_t(n.nsize);
                N(1, i).head = std::uint8_t(n.head);
                any = true;
            }
            if (!any)
                break;
        }
        chords_ = std::size(cases);
        for (std::size_t c = 0; c < chords_; ++c)
            AddRest(1, XOf(c));
        // A beam from the first chord's lowest note on to the next chord:
        // relinking moves it onto the stem-end note.
        Beam(1, 1, 2);
    }

    static int XOf(std::size_t chord) { return First + Step * int(chord); }

    std::size_t chords_ = 0;
};

TEST_F(StaveOfChordsTest, StaveAtOnceIsEachChordAndEachNoteLaidOutAlone)
{
    const TStave& st = score.Stave(1);
    for (LayoutTarget target : {LayoutTarget::Screen, LayoutTarget::Print}) {
        std::vector<TNoteGeometry> whole;
        ComputeStaveChordGeometry(score, 1, target, whole);
        // Sized in advance and kept through the loop, so each call adds the entries of its own
        // chord and the result can be compared with the whole stave at once.
        std::vector<TNoteGeometry> alone(static_cast<std::size_t>(ObjectSlots));
        for (std::size_t c = 0; c < chords_; ++c)
            ComputeChordGeometry(score, 1, XOf(c), target, alone);
        for (int i = 1; i <= st.nobj; ++i) {
            SCOPED_TRACE(testing::Message() << "object " << i);
            const TNoteGeometry& g = whole[std::size_t(i)];
            ExpectSameGeometry(g, alone[std::size_t(i)]);
            // A rest is a note object with its rest flag set, so it has an entry here, which must
            // stay unused.
            EXPECT_EQ(g.laidOut, !st.objects[i].note.rest);
            if (st.objects[i].note.rest)
                continue;
            // One note laid out on its own agrees with its chord.
            const TChordNoteLayout one = LayoutChordNote(score, 1, i, NotesAtX(score, 1, st.objects[i].x), target);
            EXPECT_EQ(one.headX, g.headX);
            EXPECT_EQ(one.wrongSide, g.wrongSide);
            // In this result stemEnd says whether the note carries the end of the stem. It matches
            // showTail in the geometry, not the point called stemEnd there.
            EXPECT_EQ(one.stemEnd, g.showTail);
            EXPECT_EQ(one.headEnd, g.headEnd);
            EXPECT_EQ(Val(one.dot.y), Val(g.dot.y));
        }
    }
}

TEST_F(StaveOfChordsTest, StaveAtOnceLaysOutTheRecordsAsEachChordInTurn)
{
    // Chord by chord, in the order of their first notes.
    const auto unlaid = std::make_unique<TStave>(score.Stave(1));
    std::vector<int> xs;
    // Takes each x once, where it first appears, because a chord must not be laid out again for
    // its second note.
    for (int i = 1; i <= score.Stave(1).nobj; ++i)
        if (std::find(xs.begin(), xs.end(), Val(score.Stave(1).objects[i].x)) == xs.end())
            xs.push_back(score.Stave(1).objects[i].x);
    // The bounds are the full range of a signed 16-bit number, so no chord is left out.
    LayoutChordsBetween(score, 1, -32768, 32767);
    const auto atOnce = std::make_unique<TStave>(score.Stave(1));
    // Both ways must start from the same unlaid stave. Without this the second would work on
    // records that the first had already laid out and relinked.
    score.Stave(1) = *unlaid;
    for (int x : xs)
        LayoutChord(score, 1, x, true);
    EXPECT_EQ(N(1, 1).b_rt, 0);   // the beam moved onto the stem-end note
    EXPECT_EQ(std::memcmp(atOnce.get(), &score.Stave(1), sizeof(TStave)), 0);
}

// ---------------------------------------------------------------------------
// Heights

// A note's height is where its position lies on its own stave, a small
// stave's narrower gaps included: laying a chord out (as reading a head's x
// does) leaves each height where the stave's refresh puts it, so neither
// changes the score behind the other's back.
TEST_F(ChordLayoutTest, LayoutLeavesEachHeightWhereTheStaveRefreshPutsIt)
{
    // On a small stave the half-gap is no longer 4, so the expected heights come from the stave's
    // refresh and not from a formula. Positions 7 and 9 on both sides make a wrong gap show
    // clearly.
    for (const std::uint8_t size : {std::uint8_t(0), std::uint8_t(1), std::uint8_t(2)}) {
        SCOPED_TRACE(testing::Message() << "stave size " << int(size));
        FreshScore();
        SetUp();
        score.Stave(1).size = size;
        const std::vector<int> chord = Chord({7, 9, -7, -9}, stemAuto);
        RecalcStaveExtents(score, score.Stave(1));
        std::vector<int> refreshed;
        for (int i : chord)
            refreshed.push_back(Val(O(i).y));
        for (const bool relink : {false, true}) {
            // Clears the mark of the previous round, so that each layout, with and without
            // relinking, starts on a chord that counts as not laid out.
            InvalidateChordLayout(score, 1, X);
            LayoutChord(score, 1, X, relink);
            for (std::size_t k = 0; k < chord.size(); ++k)
                EXPECT_EQ(Val(O(chord[k]).y), refreshed[k]) << "relink " << relink << ", note " << k;
        }
    }
}

// ---------------------------------------------------------------------------
// Beam links

TEST_F(ChordLayoutTest, RelinkMovesBeamLinksOntoTheStemEndNote)
{
    // With stem up the stem ends at position 4, which is chord[1], but the beam is put on
    // chord[0]. That leaves something to move.
    const std::vector<int> chord = Chord({0, 4}, stemUp, durQuaver);
    const int next = AddNote(1, X + 40, 2, durQuaver, stemUp);
    Beam(1, chord[0], next);

    // Without relinking the links stay where they are, even though they sit on the wrong note for
    // the beam.
    LayoutChord(score, 1, X, false);
    EXPECT_EQ(N(1, chord[0]).b_rt, next);
    EXPECT_EQ(N(1, next).b_lf, chord[0]);

    InvalidateChordLayout(score, 1, X);
    LayoutChord(score, 1, X, true);
    EXPECT_EQ(N(1, chord[0]).b_rt, 0);
    EXPECT_EQ(N(1, chord[1]).b_rt, next);
    // Both ends of a link have to change. If the partner still named chord[0], the beam would lead
    // back to a note that no longer holds it.
    EXPECT_EQ(N(1, next).b_lf, chord[1]);
    // The note passed in is left out of the search, and no other member at X holds a link any
    // more. With 0 nothing is left out, and the linked note at X + 40 is found.
    EXPECT_EQ(ChordLinkedMember(score, 1, chord[1], X, stemUp), 0);
    EXPECT_EQ(ChordLinkedMember(score, 1, 0, X + 40, stemUp), next);
}

// A quaver and a crotchet on one stem (two voices turned the same way): the
// quaver's beam stays on it, since the pack cuts a beam a crotchet holds.
TEST_F(ChordLayoutTest, RelinkLeavesTheBeamOnANoteThatKeepsIt)
{
    const int prev = AddNote(1, X - 40, 4, durQuaver, stemDown);
    const int quaver = AddNote(1, X, 8, durQuaver, stemDown);
    // The lowest head of this stem-down chord, and so the end of the stem. Relinking would
    // normally move the beam here.
    const int crotchet = AddNote(1, X, 6, durCrotchet, stemDown);
    Beam(1, prev, quaver);

    LayoutChord(score, 1, X, true);
    EXPECT_EQ(Val(N(1, quaver).b_lf), prev);
    EXPECT_EQ(Val(N(1, crotchet).b_lf), 0);
    EXPECT_EQ(Val(N(1, prev).b_rt), quaver);

    // The notes were added in x order, so the pack leaves their indexes as they were and the same
    // numbers can be checked again.
    PackStave(score, session, 1, true);
    EXPECT_EQ(Val(N(1, quaver).b_lf), prev);
    EXPECT_EQ(Val(N(1, prev).b_rt), quaver);
}

TEST_F(ChordLayoutTest, RelinkCarriesTheCrossStaveFlags)
{
    AllocateStave(score, 2).sy = StaveY + 100;
    score.NStaves = 2;
    const std::vector<int> chord = Chord({0, 4}, stemDown, durQuaver);
    const int below = AddNote(2, X - 40, 0, durQuaver, stemDown);
    // Set by hand, because the partner is on another stave: each index is read on the stave its
    // flag points to. b_bdn sends b_lf to the stave below, and boup on the other note sends b_rt
    // back up.
    N(1, chord[1]).b_lf = std::uint8_t(below);
    N(1, chord[1]).b_bdn = 1;
    N(2, below).b_rt = std::uint8_t(chord[1]);
    N(2, below).boup = 1;

    LayoutChord(score, 1, X, true);
    // Stem down: the lowest note carries the tail and the beam.
    EXPECT_EQ(N(1, chord[0]).b_lf, below);
    EXPECT_EQ(N(1, chord[0]).b_bdn, 1);
    EXPECT_EQ(N(1, chord[1]).b_lf, 0);
    EXPECT_EQ(N(1, chord[1]).b_bdn, 0);
    // The partner on stave 2 has to be given the new index too, although only stave 1 was laid
    // out.
    EXPECT_EQ(N(2, below).b_rt, chord[0]);
}

TEST_F(ChordLayoutTest, InstalledLayoutTellsNormaliseChordWhetherAChordIsBeamed)
{
    // NormaliseChord takes no layout from its caller; it uses the one installed here. TearDown
    // removes it.
    InstallChordLayout();
    // Automatic stems on both sides of the middle line are still one voice.
    const int high = AddNote(1, X, 2, durQuaver, stemAuto);
    const int low = AddNote(1, X, -2, durQuaver, stemAuto);
    const int next = AddNote(1, X + 40, 0, durQuaver, stemAuto);
    Beam(1, low, next);
    // The upper note has no link itself. It counts as beamed because another member of its chord,
    // the lower note, has one.
    EXPECT_TRUE(LayoutChordNote(score, 1, high, ChordMembers(score, 1, X, stemAuto)).beamed);
    NormaliseChord(score, 1, high);
    // Normalising a beamed chord gives the link to every member of this one, so both now name the
    // next note.
    EXPECT_EQ(N(1, high).b_rt, next);
    EXPECT_EQ(N(1, low).b_rt, next);

    UnbeamNote(score, 1, low);
    // The first call had copied the link to this note, so it has to be cleared here as well as on
    // the lower one; otherwise the chord would still be beamed.
    N(1, high).b_rt = 0;
    N(1, high).boup = 1;   // a stray flag without a link
    NormaliseChord(score, 1, high);
    EXPECT_EQ(N(1, high).boup, 0);
}

// ---------------------------------------------------------------------------
// Membership and invalidation

TEST_F(ChordLayoutTest, MembershipSetsSeparateNotesRestsAndNeighbours)
{
    const int a = AddNote(1, X, 0);
    const int rest = AddRest(1, X);
    const int near = AddNote(1, X + 10, 2);
    const int far = AddNote(1, X + 11, 2);
    const int left = AddNote(1, X - 10, 2);

    // Rests and notes at the same x are told apart by their own sets: the rest is found here and
    // is missing from the notes nearby.
    const TObjectSet rests = RestsAtX(score, 1, X);
    EXPECT_EQ(rests.count(), 1u);
    EXPECT_TRUE(rests.test(std::size_t(rest)));

    // The range takes in 10 on either side: notes at X + 10 and X - 10 belong to it, and the one
    // at X + 11 does not.
    const TObjectSet nearSet = NotesNearX(score.Stave(1), X);
    EXPECT_TRUE(nearSet.test(std::size_t(a)));
    EXPECT_TRUE(nearSet.test(std::size_t(near)));
    EXPECT_TRUE(nearSet.test(std::size_t(left)));
    EXPECT_FALSE(nearSet.test(std::size_t(far)));
    EXPECT_FALSE(nearSet.test(std::size_t(rest)));
}

TEST_F(ChordLayoutTest, InvalidatingClearsOnlyTheChordAtX)
{
    const std::vector<int> chord = Chord({0, 2}, stemUp);
    const int other = AddNote(1, X + 40, 0);
    LayoutChord(score, 1, X, false);
    LayoutChord(score, 1, X + 40, false);

    std::vector<std::uint8_t> before(sizeof(TStave));
    std::memcpy(before.data(), &score.Stave(1), sizeof(TStave));
    // No note stands at X + 20, so the call must change nothing at all, which the byte comparison
    // shows. The x has to match; the nearest chord is not taken instead.
    InvalidateChordLayout(score, 1, X + 20);
    EXPECT_EQ(std::memcmp(before.data(), &score.Stave(1), sizeof(TStave)), 0);

    InvalidateChordLayout(score, 1, X);
    EXPECT_EQ(N(1, chord[0]).validated, 0);
    EXPECT_EQ(N(1, chord[1]).validated, 0);
    EXPECT_EQ(N(1, other).validated, 1);
}

// ---------------------------------------------------------------------------
// Glyphs, offsets and widths

TEST_F(ChordLayoutTest, HeadAndFlagGlyphsByStyleSizeAndValue)
{
    struct Case {
        int head, nsize, d, s;
        std::uint8_t headGlyph, flagGlyph;
    };
    const Case cases[] = {
        {0, 0, durBreve, stemUp, 21, NoSymbol},
        {0, 0, durSemibreve, stemUp, 156, NoSymbol},
        {0, 0, durMinim, stemDown, 22, NoSymbol},
        {0, 0, durQuaver, stemUp, 25, 28},
        {0, 0, durHemidemisemiquaver, stemDown, 25, 35},
        {0, 1, durSemibreve, stemUp, 89, NoSymbol},
        {0, 1, durSemiquaver, stemDown, 90, 62},
        {0, 1, durHemidemisemiquaver, stemUp, 90, 95},
        {0, 2, durQuaver, stemUp, 255, NoSymbol},
        {0, 0, durQuaver, stemNone, 25, NoSymbol},
        {1, 0, durCrotchet, stemUp, 103, NoSymbol},
        {2, 0, durCrotchet, stemUp, 216, NoSymbol},
        {3, 0, durQuaver, stemUp, 22, 28},
        {5, 0, durCrotchet, stemUp, 36, NoSymbol},
        {6, 0, durCrotchet, stemUp, NoSymbol, NoSymbol},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "head " << c.head << " size " << c.nsize << " d " << c.d);
        // Both glyph functions work from the note's own fields, so a bare record is enough.
        TNoteData n{};
        n.head = std::uint8_t(c.head);
        n.nsize = std::uint8_t(c.nsize);
        n.d = std::uint8_t(c.d);
        n.s = std::uint8_t(c.s);
        EXPECT_EQ(HeadGlyph(n), c.headGlyph);
        // A flag needs a value of a quaver or shorter and a stem: the quaver without a stem gets
        // NoSymbol, and so does the one of size 2. A changed head style does not take the flag
        // away.
        EXPECT_EQ(FlagGlyph(n), c.flagGlyph);
    }

    // Acciaccaturas: the stem-end note shows the grace glyph, beamed ones
    // none, the others the tiny black head.
    TNoteData grace{};
    grace.nsize = 5;
    grace.d = durQuaver;
    grace.s = stemUp;
    EXPECT_EQ(HeadGlyph(grace), 255);
    grace.showTail = 1;
    EXPECT_EQ(HeadGlyph(grace), NoteSymbol(durQuaver, stemUp, 5));
    // The beam link overrides showTail, which is still set from the step before.
    grace.b_rt = 3;
    EXPECT_EQ(HeadGlyph(grace), NoSymbol);
}

TEST_F(ChordLayoutTest, HeadWidthsFollowTheStemOffsets)
{
    TNoteData n{};
    n.d = durCrotchet;
    EXPECT_EQ(HeadWidth(n, false), 9);
    // Here the stave is small; further down the note itself is small on a full-size stave and
    // comes out as 5. The two are not interchangeable.
    EXPECT_EQ(HeadWidth(n, true), 6);   // 9 x 5/8 rounded
    n.d = durSemibreve;
    EXPECT_EQ(HeadWidth(n, false), 11);
    n.d = durBreve;
    EXPECT_EQ(HeadWidth(n, false), 21);
    n.d = durCrotchet;
    n.nsize = 1;
    EXPECT_EQ(HeadWidth(n, false), 5);
    n.nsize = 0;
    n.head = 8;   // circled cross
    n.s = stemDown;
    // The plain head has -4 for stem down. Wider and narrower styles shift the stem with them,
    // here to -5 and next to -3.
    EXPECT_EQ(StemXOffset(n), -5);
    n.head = 10;
    EXPECT_EQ(StemXOffset(n), -3);
    n.s = stemNone;
    EXPECT_EQ(StemXOffset(n), 0);
}

TEST_F(ChordLayoutTest, DrawWidthsOfNoteEntry)
{
    TScoreObject key{};
    ClearObject(key);
    key.typ = otKeysig;
    key.keysig.ks = 4;
    // Each sharp or flat takes 8 whatever the sign of ks: 4 x 8 = 32, and -2 gives 16. The rest
    // grows with the last argument.
    EXPECT_EQ(ObjectDrawWidth(key, durCrotchet, 3), 32 + 14);
    key.keysig.ks = -2;
    EXPECT_EQ(ObjectDrawWidth(key, durCrotchet, 5), 16 + 21);

    TScoreObject clef{};
    ClearObject(clef);
    clef.typ = otClef;
    EXPECT_EQ(ObjectDrawWidth(clef, durCrotchet, 1), 24);
    clef.clef.csize = 1;
    EXPECT_EQ(ObjectDrawWidth(clef, durCrotchet, 1), 20);

    // Notes around the reference value; the crotchet stem-up glyph is 9 wide.
    TScoreObject note{};
    ClearObject(note);
    note.typ = otNote;
    note.sy = 26;
    note.note.d = durCrotchet;
    // The sums below contain this 9, so a different glyph width would make them all wrong; the
    // test stops here in that case.
    ASSERT_EQ(SymbolWidth(26), 9);
    EXPECT_EQ(ObjectDrawWidth(note, durCrotchet, 3), 26);
    EXPECT_EQ(ObjectDrawWidth(note, durQuaver, 1), 2 * 15 - 9);
    EXPECT_EQ(ObjectDrawWidth(note, durMinim, 1), (9 + 15) / 2 - 1);
    note.note.dots = 1;
    // One dot multiplies the width by 1.35 and two dots by 1.7, and the fraction is then dropped.
    EXPECT_EQ(ObjectDrawWidth(note, durQuaver, 1), 28);   // 21 x 1.35 = 28.35
    note.note.dots = 2;
    EXPECT_EQ(ObjectDrawWidth(note, durCrotchet, 2), 32);   // 19 x 1.7 = 32.3
    note.note.nsize = 1;
    // The two dots are still set, yet a small note gets only 10.
    EXPECT_EQ(ObjectDrawWidth(note, durCrotchet, 2), 10);

    TScoreObject other{};
    ClearObject(other);
    other.typ = otSymbol;
    other.sy = 12;
    // The three symbols are measured with the same arguments, so the differences come from sy
    // alone.
    EXPECT_EQ(ObjectDrawWidth(other, durCrotchet, 4), 47);
    other.sy = 68;
    EXPECT_EQ(ObjectDrawWidth(other, durCrotchet, 4), 20);
    other.sy = 140;
    EXPECT_EQ(ObjectDrawWidth(other, durCrotchet, 4), 40);
}

} // namespace
