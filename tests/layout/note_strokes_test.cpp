#include "layout/note_strokes.h"

#include "layout/beam_geometry.h"
#include "layout/kept_geometry_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int StaveY = 200;
constexpr double Third = 1.0 / 3;

void ExpectStroke(const TStroke& got, const TStroke& want)
{
    EXPECT_DOUBLE_EQ(got.x1, want.x1);
    EXPECT_DOUBLE_EQ(got.y1, want.y1);
    EXPECT_DOUBLE_EQ(got.x2, want.x2);
    EXPECT_DOUBLE_EQ(got.y2, want.y2);
    EXPECT_DOUBLE_EQ(got.width, want.width);
    EXPECT_EQ(got.fine, want.fine);
}

// A laid-out note at stave position p whose stem starts at (100, startY)
// and runs 32 pixels up or down; its beam point lies 4 pixels right of the
// stem and 4 beyond its end.
TNoteData Stemmed(int nsize, int stem, int p = 0, int startY = StaveY)
{
    TNoteData n{};
    n.d = durQuaver;
    n.p = std::int8_t(p);
    n.s = std::uint8_t(stem);
    n.nsize = std::uint8_t(nsize);
    const int reach = stem == stemUp ? -32 : 32;
    n.stemStart = TPoint32{100, startY};
    n.stemEnd = TPoint32{100, startY + reach};
    n.beamPoint = TPoint32{104, startY + reach + (stem == stemUp ? -4 : 4)};
    return n;
}

class NoteStrokesTest : public KeptGeometryTest {};

// Print stems stand thirds of a pixel right of the screen's, by size and
// direction; small notes' stems stand inside the head. On a small stave both
// ends move 5/8 of the way to the centre line (here y 200), and the stem
// stands two pixels (small notes: one) nearer the head's middle.
TEST_F(NoteStrokesTest, StemsStandWhereEachSizeStaveAndTargetDrawsThem)
{
    using T = LayoutTarget;
    struct Case {
        const char* name;
        TNoteData note;
        bool small;
        T target;
        bool toBeam;
        bool present;
        TStroke want;
    };
    const Case cases[] = {
        {"normal up", Stemmed(0, stemUp), false, T::Screen, false, true, {100, 200, 100, 168, -1, false}},
        {"to the beam", Stemmed(0, stemUp), false, T::Screen, true, true, {104, 200, 104, 164, -1, false}},
        {"normal up, print", Stemmed(0, stemUp), false, T::Print, false, true,
         {100 + Third, 200, 100 + Third, 168, -1, true}},
        {"normal down, print", Stemmed(0, stemDown), false, T::Print, false, true,
         {100 + 2 * Third, 200, 100 + 2 * Third, 232, -1, true}},
        {"cue up, print", Stemmed(1, stemUp), false, T::Print, false, true,
         {100 + 5 * Third, 200, 100 + 5 * Third, 168, -1, true}},
        {"cue down, preview", Stemmed(1, stemDown), false, T::Preview, false, true,
         {100, 200, 100, 232, -1, false}},
        {"grace down", Stemmed(5, stemDown), false, T::Screen, false, true, {97, 200, 97, 232, -1, false}},
        {"grace down, print", Stemmed(5, stemDown), false, T::Print, false, true,
         {97 + 7 * Third, 200, 97 + 7 * Third, 232, -1, true}},
        {"size 2", Stemmed(2, stemUp), false, T::Screen, false, false, {}},
        {"small stave up", Stemmed(0, stemUp), true, T::Screen, false, true, {98, 200, 98, 180, -1, false}},
        {"small stave, off the centre", Stemmed(0, stemUp, 2, 192), true, T::Screen, false, true,
         {98, 195, 98, 175, -1, false}},
        {"small stave down, print", Stemmed(0, stemDown), true, T::Print, false, true, {102, 200, 102, 220, 1, true}},
        {"small stave cue up, print", Stemmed(1, stemUp), true, T::Print, false, true,
         {99 + 2 * Third, 200, 99 + 2 * Third, 180, 2 * Third, true}},
        {"small stave cue down", Stemmed(1, stemDown), true, T::Screen, false, true, {100, 200, 100, 220, -1, false}},
        {"small stave grace", Stemmed(5, stemUp), true, T::Screen, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStroke stem;
        ASSERT_EQ(PlaceStem(c.note, c.toBeam, c.small, c.target, stem), c.present);
        if (c.present)
            ExpectStroke(stem, c.want);
    }
}

// Ledger lines run from the first line outside the stave to the note's own
// position; whole-bar and half-bar rests outside the stave stand on one (a
// semibreve hangs from the line above it).
TEST_F(NoteStrokesTest, LedgerLinesReachTheNoteAndRestsOutsideTheStaveStandOnOne)
{
    struct NoteCase {
        int p;
        int first;
        int step;
        int count;
    };
    for (const NoteCase& c : {NoteCase{5, 0, 2, 0}, NoteCase{6, 6, 2, 1}, NoteCase{9, 6, 2, 2},
                              NoteCase{-5, 0, 2, 0}, NoteCase{-6, -6, -2, 1}, NoteCase{-11, -6, -2, 3}}) {
        SCOPED_TRACE(c.p);
        TNoteData n{};
        n.d = durCrotchet;
        n.p = std::int8_t(c.p);
        const TLedgerLines lines = PlaceLedgerLines(n, false);
        EXPECT_EQ(lines.count, c.count);
        EXPECT_EQ(lines.halfWidth, 7);
        if (c.count > 0) {
            EXPECT_EQ(lines.Position(0), c.first);
            EXPECT_EQ(lines.Position(c.count - 1), c.first + (c.count - 1) * c.step);
        }
    }

    struct RestCase {
        int d;
        int p;
        bool ledger;
        int position;
    };
    for (const RestCase& c : {RestCase{durBreve, 6, true, 6}, RestCase{durBreve, 5, false, 0},
                              RestCase{durBreve, -8, true, -6}, RestCase{durBreve, -7, false, 0},
                              RestCase{durSemibreve, 4, true, 6}, RestCase{durSemibreve, 3, false, 0},
                              RestCase{durSemibreve, -8, true, -6}, RestCase{durMinim, -6, true, -6},
                              RestCase{durMinim, 5, false, 0}, RestCase{durCrotchet, 10, false, 0}}) {
        SCOPED_TRACE(testing::Message() << "value " << c.d << " at " << c.p);
        TNoteData rest{};
        rest.rest = 1;
        rest.d = std::uint8_t(c.d);
        rest.p = std::int8_t(c.p);
        int position = 0;
        EXPECT_EQ(RestLedgerPosition(rest, position), c.ledger);
        if (c.ledger) {
            EXPECT_EQ(position, c.position);
        }
    }
}

// An acciaccatura that begins its group (or stands alone with its tail)
// is slashed across its stem end, upwards to the right on an up stem and
// downwards on a down stem; no other note is.
TEST_F(NoteStrokesTest, OnlyAnAcciaccaturaThatBeginsItsGroupIsSlashed)
{
    struct Case {
        const char* name;
        int nsize;
        int d;
        int stem;
        bool first;
        bool present;
        TStroke want;
    };
    const Case cases[] = {
        {"up", 5, durQuaver, stemUp, true, true, {96, 164, 104, 156, 0, false}},
        {"down", 5, durSemiquaver, stemDown, true, true, {96, 236, 104, 244, 0, false}},
        {"later in its group", 5, durQuaver, stemUp, false, false, {}},
        {"a normal quaver", 0, durQuaver, stemUp, true, false, {}},
        {"a crotchet", 5, durCrotchet, stemUp, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TNoteData n = Stemmed(c.nsize, c.stem);
        n.d = std::uint8_t(c.d);
        n.showTail = 1;
        n.b_rt = 3;
        n.b_lf = c.first ? 0 : 1;
        TStroke slash;
        ASSERT_EQ(PlaceGraceSlash(n, slash), c.present);
        if (c.present)
            ExpectStroke(slash, c.want);
    }
}

// A beam group's segments: neighbours are joined on every level they share,
// and a note with more beams than either neighbour carries stubs a head wide,
// pointing into the group at its ends and otherwise at the neighbour with
// more beams (left when they tie). Print bands reach a third of a pixel
// further right and its stems stand a third of a pixel right of the beam
// point.
TEST_F(NoteStrokesTest, BeamSegmentsJoinSharedLevelsAndStubsPointIntoTheGroup)
{
    MakeStave(1, StaveY);
    const int a = Note(1, 100, -2, durQuaver, stemUp);
    const int b = Note(1, 140, -1, durSemiquaver, stemUp);
    const int c = Note(1, 180, -2, durQuaver, stemUp);
    Beam(1, a, b);
    Beam(1, b, c);
    const int d = Note(1, 240, -2, durSemiquaver, stemUp);
    const int e = Note(1, 280, -2, durQuaver, stemUp);
    Beam(1, d, e);

    for (LayoutTarget target : {LayoutTarget::Screen, LayoutTarget::Print}) {
        SCOPED_TRACE(int(target));
        const bool print = target == LayoutTarget::Print;
        const double reach = print ? Third : 0;

        TBeamGroupGeometry group;
        ASSERT_TRUE(ComputeBeamGroup(score, 1, a, target, group));
        ASSERT_EQ(group.notes.size(), 3u);
        const TBeamStrokes strokes = PlaceBeamStrokes(score, group, target);
        ASSERT_EQ(strokes.stems.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            const TBeamMember& m = group.notes[i];
            EXPECT_DOUBLE_EQ(strokes.stems[i].x1, m.n.fbx + reach);
            EXPECT_DOUBLE_EQ(strokes.stems[i].y2, m.n.fby);
            EXPECT_EQ(strokes.stems[i].fine, print);
        }
        // a-b and b-c on the outer level, then b's stub one level in.
        ASSERT_EQ(strokes.segments.size(), 3u);
        const TBeamSegment& ab = strokes.segments[0];
        const TBeamSegment& bc = strokes.segments[1];
        const TBeamSegment& stub = strokes.segments[2];
        const TBeamMember& mb = group.notes[1];
        EXPECT_DOUBLE_EQ(ab.x[0], group.notes[0].end.x);
        EXPECT_DOUBLE_EQ(ab.x[2], mb.end.x + reach);
        EXPECT_DOUBLE_EQ(bc.x[0], mb.end.x);
        const int head = HeadWidth(mb.n, false);
        EXPECT_DOUBLE_EQ(stub.x[0], mb.end.x + reach);
        EXPECT_DOUBLE_EQ(stub.x[2], mb.end.x - head);
        // One level nearer the heads; in print the stub starts a third
        // further along the line.
        EXPECT_NEAR(stub.y[0] - bc.y[0], group.t + group.g + group.line.slope * reach, 1e-9);
        EXPECT_DOUBLE_EQ(stub.y[1] - stub.y[0], group.t - 1);

        TBeamGroupGeometry pair;
        ASSERT_TRUE(ComputeBeamGroup(score, 1, d, target, pair));
        const TBeamStrokes first = PlaceBeamStrokes(score, pair, target);
        ASSERT_EQ(first.segments.size(), 2u);
        const TBeamMember& md = pair.notes[0];
        EXPECT_DOUBLE_EQ(first.segments[1].x[0], md.end.x);
        EXPECT_DOUBLE_EQ(first.segments[1].x[2], md.end.x + HeadWidth(md.n, false) + reach);
    }
}

} // namespace
