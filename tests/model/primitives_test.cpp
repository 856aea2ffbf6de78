/*
 * Checks the basic operations on a stave's objects: deletion with repair of links, vertical
 * extents, text chains, the edit mode, small helpers and saving a stave. Objects refer to one
 * another by their index on a stave, and 0 stands for no link. Deleting only empties a slot; a
 * refresh later closes the gap and renumbers the links, so after it the tests look objects up by
 * the tag given at creation. The extent tests install their own text and curve measures, which the
 * fixture removes again.
 */
#include "model/primitives.h"

#include "model/program_settings.h"
#include "model/recording_boxes.h"
#include "model/services.h"
#include "model/score_window.h"

#include "packing_fixture.h"
#include "support/field_value.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class Primitives : public StaveTest {
protected:
    // The fakes are locals of a test body and are already destroyed when this runs, so the
    // pointers to them must be cleared before anything can call through them.
    void TearDown() override
    {
        SetTextMetrics(nullptr);
        SetCurveExtents(nullptr);
        StaveTest::TearDown();
    }
};

// Text lines are twice the font size high; widths are not used here.
class FakeMetrics : public TextMetrics {
public:
    int TextWidth(const TFont&, std::string_view text) const override { return int(text.size()); }
    int TextHeight(const TFont& font, std::string_view) const override { return 2 * font.size; }
};

// A curve reaches 40 pixels above its first point and 30 below it.
class FakeCurves : public CurveExtents {
public:
    mutable std::vector<int> firstPoints;
    // Only widens the range passed in: a first point at 1000 turns 962..1025 into 960..1030. The
    // index is used unchecked, so it must name an object of the stave.
    void WidenByCurve(const TStave& stave, int firstPoint, std::int32_t& miny,
                      std::int32_t& maxy) const override
    {
        firstPoints.push_back(firstPoint);
        const std::int32_t y = stave.objects[firstPoint].y;
        miny = std::min(miny, y - 40);
        maxy = std::max(maxy, y + 30);
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Deleting

TEST_F(Primitives, DeletingTheMiddleOfAThreeNoteBeamBeamsTheOuterNotes)
{
    ScoreWindow window(session);
    MusicStaves(1);
    TScoreObject& a = Quaver(1, 100, 1);
    TScoreObject& b = Quaver(1, 120, 2);
    TScoreObject& c = Quaver(1, 140, 3);
    // The group is two separate links that meet in b, so deleting b must join a directly to c.
    Beam(1, a, 1, b);
    Beam(1, b, 1, c);

    // The slot is emptied but stays in place, so nobj is still 3 and the references a, b and c
    // keep their meaning until the refresh.
    DeleteObject(score, 1, 2);
    EXPECT_EQ(b.typ, otNothing);
    EXPECT_EQ(b.sy, 0);
    EXPECT_EQ(score.Stave(1).nobj, 3);
    EXPECT_FALSE(window.Modified());   // the command's edit marks the score

    // Closing the gap moves the third note to index 2, so a link that still held 3 would be wrong.
    StaveRefresh(score, session, 1);
    ASSERT_EQ(score.Stave(1).nobj, 2);
    EXPECT_EQ(At(1, 1).note.b_rt, Find(1, 3));
    EXPECT_EQ(At(1, 3).note.b_lf, Find(1, 1));
}

TEST_F(Primitives, DeletingANoteUnlinksPartnersWhereTheyAre)
{
    // Stave 1: x beams down to the deleted note n on stave 2, which beams up
    // to y on stave 1. On stave 2 the notes with x's and y's indexes are
    // beamed to each other and tied, and must keep their links; n's ties
    // cross the system break.
    struct Row {
        const char* what;
        bool drop;   // dropped by packing for lying beyond the stave's end
    };
    // An explicit deletion and a drop during packing must make the same repairs.
    for (const Row row : {Row{"deleted", false}, Row{"beyond the end", true}}) {
        SCOPED_TRACE(row.what);
        FreshScore();
        MusicStaves(2);
        TScoreObject& x = Quaver(1, 100, 1);
        TScoreObject& y = Quaver(1, 300, 2);
        TScoreObject& p = Quaver(2, 50, 3);
        TScoreObject& q = Quaver(2, 60, 4);
        Beam(2, p, 2, q);
        Tie(2, p, q);
        TScoreObject& n = Quaver(2, 200, 5);
        Beam(1, x, 2, n);
        Beam(2, n, 1, y);
        n.note.t_lf = CrossSystemTie;
        n.note.t_rt = CrossSystemTie;
        // Guards the setup: x and p both have index 1, y and q index 2. Code that looked for n's
        // partners on stave 2 would break the links of p and q, and the checks below would show
        // it.
        ASSERT_EQ(n.note.b_lf, Index(p, 2));
        ASSERT_EQ(n.note.b_rt, Index(q, 2));

        if (row.drop) {
            n.x = 2001;
            PackStave(score, session, 2, true);
        } else {
            DeleteObject(score, 2, Index(n, 2));
        }
        // Joining the fields with or checks the link and both of its flags at once, since a bit
        // left in one of them makes the result nonzero.
        EXPECT_EQ(x.note.b_rt | x.note.bodn | x.note.boup, 0);
        EXPECT_EQ(y.note.b_lf | y.note.b_bdn | y.note.b_bup, 0);
        EXPECT_EQ(At(2, 3).note.b_rt, Find(2, 4));
        EXPECT_EQ(At(2, 4).note.b_lf, Find(2, 3));
        EXPECT_EQ(At(2, 3).note.t_rt, Find(2, 4));
        EXPECT_EQ(At(2, 4).note.t_lf, Find(2, 3));
    }
}

TEST_F(Primitives, DeletingOtherObjectsWithLinks)
{
    MusicStaves(1);
    // A tie object unties its notes.
    TScoreObject& n1 = Quaver(1, 100, 1);
    TScoreObject& n2 = Quaver(1, 150, 2);
    Tie(1, n1, n2);
    TScoreObject& tie = Tagged(1, otTie, 100, 3);
    tie.tie.note1 = std::uint8_t(Index(n1, 1));
    tie.tie.note2 = std::uint8_t(Index(n2, 1));
    DeleteObject(score, 1, Index(tie, 1));
    EXPECT_EQ(n1.note.t_rt, 0);
    EXPECT_EQ(n2.note.t_lf, 0);

    // A curve closes over a deleted point.
    TScoreObject& c1 = Tagged(1, otCurve, 200, 4);
    TScoreObject& c2 = Tagged(1, otCurve, 250, 5);
    TScoreObject& c3 = Tagged(1, otCurve, 300, 6);
    // The points are linked in both directions, so removing c2 must mend two fields: c1 forward to
    // c3 and c3 back to c1.
    c1.curve.c_rt = std::uint8_t(Index(c2, 1));
    c2.curve.c_lf = std::uint8_t(Index(c1, 1));
    c2.curve.c_rt = std::uint8_t(Index(c3, 1));
    c3.curve.c_lf = std::uint8_t(Index(c2, 1));
    DeleteObject(score, 1, Index(c2, 1));
    EXPECT_EQ(c1.curve.c_rt, Index(c3, 1));
    EXPECT_EQ(c3.curve.c_lf, Index(c1, 1));

    // A text takes its pieces with it, but nothing of another kind.
    TScoreObject& head = Piece(1, otFulltext, 400, 7, "a", false);
    TScoreObject& mid = Piece(1, otFulltext, 0, 8, "b", true);
    TScoreObject& last = Piece(1, otFulltext, 0, 9, "c", true);
    TScoreObject& note = Quaver(1, 500, 10);
    head.fulltext.flink = std::uint8_t(Index(mid, 1));
    mid.fulltext.flink = std::uint8_t(Index(last, 1));
    // The chain deliberately runs on from its last piece to a note. Deletion must stop where the
    // kind changes, or it would take the note too.
    last.fulltext.flink = std::uint8_t(Index(note, 1));
    DeleteObject(score, 1, Index(head, 1));
    EXPECT_EQ(head.typ, otNothing);
    EXPECT_EQ(mid.typ, otNothing);
    EXPECT_EQ(last.typ, otNothing);
    EXPECT_EQ(note.typ, otNote);

    DeleteObject(score, 1, 0);     // no object: nothing happens
    // Index 200 lies past the ten objects made here, and stave 3 past the single stave.
    DeleteObject(score, 1, 200);
    DeleteObject(score, 3, 1);
}

// ---------------------------------------------------------------------------
// Extents

TEST_F(Primitives, NotePositionsFollowThePitchWithHalvesTowardsZero)
{
    MusicStaves(2);
    score.Stave(2).size = 1;   // gap 5
    struct Row {
        int stave;
        int p;
        int y;
    };
    // A pitch step is half a gap. On stave 2 a pitch of 3 gives 3 * 5 / 2 = 7.5, cut to 7, so y is
    // 193; a pitch of -3 gives 207, where rounding down would give 208. On stave 1 the offset is a
    // whole 12, so no half arises.
    const Row rows[] = {{1, 3, 88}, {1, -3, 112}, {2, 3, 193}, {2, -3, 207}, {2, 0, 200}};
    for (const Row& row : rows) {
        TScoreObject& n = Quaver(row.stave, 10 * row.p + 500, 0, row.p);
        n.note.s = stemAuto;
        TScoreObject& acc = Tagged(row.stave, otAccidental, 10 * row.p + 400, 0);
        acc.accidental.ap = std::int8_t(row.p);
        acc.sy = NoSymbol;
        RecalcStaveExtents(score, score.Stave(row.stave));
        SCOPED_TRACE(row.p);
        EXPECT_EQ(Val(n.y), Val(row.y));
        EXPECT_EQ(Val(acc.y), Val(row.y));
    }
    // A clef has no pitch to follow, so its y is put back to the stave's own 100 and the 3 set
    // here is lost.
    TScoreObject& clef = Tagged(1, otClef, 5, 0);
    clef.y = 3;
    clef.sy = NoSymbol;
    RecalcStaveExtents(score, score.Stave(1));
    EXPECT_EQ(Val(clef.y), 100);
}

TEST_F(Primitives, ExtentsReachEveryObject)
{
    FakeMetrics metrics;
    SetTextMetrics(&metrics);
    FakeCurves curves;
    SetCurveExtents(&curves);
    score.FontTable[3].size = 12;   // lines 24 high

    // The function in set may be null and runs after the defaults; miny and maxy are the range
    // expected for the whole stave. A pitch step is 4 here, so pitch 20 lies at 1000 - 80 = 920,
    // and a stem of 28 takes miny to 892 while maxy keeps the empty stave's 1025. A line with rely
    // -50 and a leg of 5 ends at 1000 - 50 - 5 = 945.
    struct Row {
        const char* what;
        TObjectType type;
        void (*set)(TScoreObject&);
        int miny;
        int maxy;
    };
    // The stave's middle line is at 1000 and the object at y 1000 unless it
    // says otherwise; the empty stave reaches 962..1025.
    const Row rows[] = {
        {"nothing", otSymbol, nullptr, 962, 1025},
        {"stem-up note high up", otNote, [](TScoreObject& o) { o.note.p = 20; }, 920 - 28, 1025},
        {"stem-down note low down", otNote,
         [](TScoreObject& o) { o.note.p = -20, o.note.s = stemDown; }, 962, 1080 + 28},
        {"stemless note low down", otNote,
         [](TScoreObject& o) { o.note.p = -20, o.note.s = stemNone; }, 962, 1088},
        {"beamed quaver, stem up, high up", otNote,
         [](TScoreObject& o) { o.note.p = 20, o.note.b_rt = 1; }, 920 - 22, 1025},
        {"beamed semiquaver, stem down, small, low down", otNote,
         [](TScoreObject& o) {
             // A link on either side makes a note beamed: this row sets b_lf, the quaver above
             // b_rt. The head is at 1080 and the stem reaches 21 further, so maxy is 1101.
             o.note.p = -20, o.note.d = durSemiquaver, o.note.s = stemDown, o.note.b_lf = 1;
             o.note.nsize = 1;
         },
         962, 1080 + 21},
        {"beamed note with a free beam point", otNote,
         [](TScoreObject& o) { o.note.p = 20, o.note.b_rt = 1, o.note.fbx = 5, o.note.fby = 800; },
         800, 1025},
        {"text", otText, [](TScoreObject& o) { o.piece.font = 3, o.y = 1010; }, 962, 1034},
        {"page text head", otPageText, [](TScoreObject& o) { o.piece.font = 3, o.y = 1010; }, 962,
         1034},
        {"page text continuation", otPageText,
         [](TScoreObject& o) { o.piece.font = 3, o.y = 1010, o.piece.tatt = 0x80; }, 962, 1025},
        {"full text head", otFulltext, [](TScoreObject& o) { o.fulltext.ffnt = 3, o.y = 1010; },
         962, 1034},
        {"line up with legs up", otLine,
         [](TScoreObject& o) { o.line.rely = -50, o.line.leg = 5, o.line.legdir = 2; }, 945, 1025},
        {"line down with legs down", otLine,
         [](TScoreObject& o) { o.line.rely = 30, o.line.leg = 5, o.line.legdir = 1; }, 962, 1035},
        {"arpeggio", otOther, [](TScoreObject& o) { o.arpeggio.ntw = 6, o.y = 1010; }, 962, 1025},
        {"long arpeggio", otOther, [](TScoreObject& o) { o.arpeggio.ntw = 9; }, 928, 1025},
        {"hairpin", otHairpin, [](TScoreObject& o) { o.hairpin.high = -50, o.hairpin.deep = 2; },
         948, 1052},
        {"circle", otDrawobject, [](TScoreObject& o) { o.draw.p1x = 50; }, 950, 1050},
        {"ellipse", otDrawobject, [](TScoreObject& o) { o.draw.dtyp = 3, o.draw.p1y = 60; }, 940,
         1060},
        {"tempo mark", otTempo, [](TScoreObject& o) { o.y = 1020; }, 962, 1035},
        {"curve from its first point", otCurve, [](TScoreObject& o) { o.curve.c_rt = 2; }, 960,
         1030},
        {"curve not at its first point", otCurve, [](TScoreObject& o) { o.curve.c_lf = 2; }, 962,
         1025},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FreshScore();
        MusicStaves(1);
        score.Stave(1).sy = 1000;
        score.FontTable[3].size = 12;
        TScoreObject& o = Tagged(1, row.type, 100, 1);
        // Set before the row's own function, so that a row can still choose another duration, as
        // the semiquaver does.
        if (row.type == otNote)
            o.note.d = durQuaver;
        if (row.set)
            row.set(o);
        RecalcStaveExtents(score, score.Stave(1));
        EXPECT_EQ(Val(score.Stave(1).miny), Val(row.miny));
        EXPECT_EQ(Val(score.Stave(1).maxy), Val(row.maxy));
    }
    score.FontTable[3] = TFont{};
}

TEST_F(Primitives, RefreshSettlesInstrumentsAndExtents)
{
    MusicStaves(1);
    score.Stave(1).midiU = 20;
    // An empty slot for the refresh to pack away. It leaves no objects, so miny is that of the
    // bare stave, 100 - 38 = 62.
    Append(1, otNothing, 1);
    StaveRefresh(score, session, 1);
    EXPECT_EQ(score.Stave(1).nobj, 0);
    EXPECT_EQ(score.Stave(1).midiD, 20);
    EXPECT_EQ(Val(score.Stave(1).miny), 62);
    // A value of its own survives the refresh as long as midiU is set; once midiU is 0, midiD is
    // cleared too.
    score.Stave(1).midiD = 30;
    StaveRefresh(score, session, 1);
    EXPECT_EQ(score.Stave(1).midiD, 30);
    score.Stave(1).midiU = 0;
    StaveRefresh(score, session, 1);
    EXPECT_EQ(score.Stave(1).midiD, 0);
}

// ---------------------------------------------------------------------------
// Text chains

TEST_F(Primitives, TextChainCheckCutsLoopsAndClearsOrphans)
{
    MusicStaves(1);
    // A chain that comes back to its head: the head's link is cut, which
    // leaves its piece an orphan.
    TScoreObject& h1 = Piece(1, otPageText, 10, 1, "0123456789", false);
    TScoreObject& p1 = Piece(1, otPageText, 0, 2, "0123456789", true);
    h1.piece.link = std::uint8_t(Index(p1, 1));
    p1.piece.link = std::uint8_t(Index(h1, 1));
    // A chain that runs into a loop of continuation pieces.
    TScoreObject& h2 = Piece(1, otFulltext, 20, 3, "head", false);
    TScoreObject& p2 = Piece(1, otFulltext, 0, 4, "a", true);
    TScoreObject& p3 = Piece(1, otFulltext, 0, 5, "b", true);
    // The loop is p2 to p3 and back, and the head is not in it. A check that watched only for a
    // return to the head would run for ever.
    h2.fulltext.flink = std::uint8_t(Index(p2, 1));
    p2.fulltext.flink = std::uint8_t(Index(p3, 1));
    p3.fulltext.flink = std::uint8_t(Index(p2, 1));
    // Orphans of both kinds, and a sound chain.
    Piece(1, otHeadertext, 0, 6, "lost", true);
    Piece(1, otFulltext, 0, 7, "lost", true);
    TScoreObject& h3 = Piece(1, otFootertext, 30, 8, "0123456789", false);
    TScoreObject& p4 = Piece(1, otFootertext, 0, 9, "end", true);
    h3.piece.link = std::uint8_t(Index(p4, 1));

    // The result matches the pieces cleared, p1 and the two lost ones; the two links cut are not
    // counted in it.
    EXPECT_EQ(CheckStaveTextChains(score, 1), 3);
    EXPECT_EQ(h1.piece.link, 0);
    EXPECT_EQ(p1.typ, otNothing);
    // The cut falls on the link that returns to p2, so both pieces still hang from h2 and are
    // kept.
    EXPECT_EQ(p3.fulltext.flink, 0);
    EXPECT_EQ(p2.typ, otFulltext);
    EXPECT_EQ(p3.typ, otFulltext);
    EXPECT_EQ(Find(1, 6), 0);
    EXPECT_EQ(Find(1, 7), 0);
    EXPECT_EQ(p4.typ, otFootertext);
    // One pass is enough: p1 became an orphan only through the cut at h1, and the first pass
    // already cleared it.
    EXPECT_EQ(CheckStaveTextChains(score, 1), 0);
}

// ---------------------------------------------------------------------------
// Notes and small helpers

TEST_F(Primitives, TremoloStemsGetRoomForTheirStrokes)
{
    // linc is the stem's extension before the call, expected the one after it. Each further stroke
    // needs one more step: an upward quaver stem gets 1 for three strokes and 2 for four, a
    // downward one 0 and 1.
    struct Row {
        int d, s, tbars, linc, nsize;
        bool beamed;
        int expected;
    };
    const Row rows[] = {
        {durQuaver, stemUp, 3, 0, 0, false, 1},
        {durQuaver, stemDown, 3, 0, 0, false, 0},
        {durCrotchet, stemDown, 4, 0, 0, false, 2},
        {durQuaver, stemUp, 4, 0, 0, false, 2},
        {durQuaver, stemDown, 4, 0, 0, false, 1},
        {durQuaver, stemAuto, 4, 0, 0, false, 1},   // automatic: down at the middle line
        {durSemiquaver, stemUp, 4, 0, 0, false, 1},
        {durCrotchet, stemUp, 4, 3, 0, false, 3},   // long enough already
        {durCrotchet, stemUp, 4, 0, 1, false, 0},   // small notes are left alone
        {durCrotchet, stemUp, 4, 0, 5, false, 0},
        {durCrotchet, stemUp, 4, 0, 0, true, 0},    // so are beamed ones
    };
    for (const Row& row : rows) {
        // The function gets only the object, so no stave is needed. Clearing leaves the pitch at
        // 0, the middle line, where an automatic stem counts as down.
        TScoreObject o;
        ClearObject(o);
        o.typ = otNote;
        o.note.d = std::uint8_t(row.d);
        o.note.s = std::uint8_t(row.s);
        o.note.tbars = std::uint8_t(row.tbars);
        o.note.linc = std::int8_t(row.linc);
        o.note.nsize = std::uint8_t(row.nsize);
        o.note.strem = 1;
        o.note.b_rt = row.beamed ? 2 : 0;
        // The return value tells whether linc was changed, so a stem that is already long enough
        // must give false.
        EXPECT_EQ(EnsureTremoloStemLength(o), row.expected != row.linc);
        EXPECT_EQ(o.note.linc, row.expected);
    }
}

TEST_F(Primitives, EditModeWaitsForThePendingObject)
{
    // The window's mode change sets the mode of the session it was made on.
    ScoreWindow window(session);
    RecordingMessageBoxes boxes;
    boxes.WarnOnceOptions()->UserLevel = 2;
    session.EditMode = emMusic;
    session.ObjectPending = true;
    // With an object pending the request is refused: the mode stays and one message appears. The
    // caller asks again once the object is settled, and that call adds no message.
    ChangeEditMode(session, emText);
    EXPECT_EQ(session.EditMode, emMusic);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "Finish or abandon the provisional object first.");

    session.ObjectPending = false;
    ChangeEditMode(session, emText);
    EXPECT_EQ(session.EditMode, emText);
    EXPECT_EQ(boxes.texts().size(), 1u);
}

TEST_F(Primitives, PositionsAndDataBytes)
{
    MusicStaves(1);
    TScoreObject& note = Quaver(1, 10, 1);
    TScoreObject& line = Tagged(1, otLine, 10, 2);
    // A note takes only the x, because its y follows from the pitch: 77 is dropped and pitch 0
    // gives 100. A line has no pitch and takes both values.
    SetObjectPosition(note, 50, 77);
    SetObjectPosition(line, 60, 88);
    EXPECT_EQ(Val(note.x), 50);
    EXPECT_EQ(Val(note.y), 100);
    EXPECT_EQ(line.x, 60);
    EXPECT_EQ(Val(line.y), 88);

    ByteSet set;
    // The set holds object indexes, and 2 is the line. The note at index 1 must keep its first
    // data byte, which is also its duration.
    set.set(2);
    SetDataByteInSet(score, 1, set, 9);
    EXPECT_EQ(line.data[0], 9);
    EXPECT_EQ(note.data[0], durQuaver);
}

TEST_F(Primitives, SmallHelpers)
{
    // The axes are not treated alike. With x only 1 apart, points are near even when y differs by
    // 40; with x 3 apart, y may differ by 3 but not by 4. An equal y does not help when x is 4
    // apart.
    EXPECT_TRUE(PointsNear({10, 10}, {11, 50}));
    EXPECT_TRUE(PointsNear({10, 10}, {13, 13}));
    EXPECT_FALSE(PointsNear({10, 10}, {13, 14}));
    EXPECT_FALSE(PointsNear({10, 10}, {14, 10}));
    // The low half is x and the high half y, both signed, so FFFF reads as -1.
    EXPECT_TRUE(PackedPointsNear(0xFFFF0001, 0x00000000));   // (1,-1) and (0,0)
    EXPECT_FALSE(PackedPointsNear(0x00020000, 0x00000000));
    const Point points[] = {{0, 0}, {100, 100}};
    EXPECT_TRUE(PointNearAny({101, 200}, 2, points));
    EXPECT_FALSE(PointNearAny({50, 50}, 2, points));
    EXPECT_DOUBLE_EQ(PointDistance({0, 0}, {3, 4}), 5.0);

    std::int32_t px = 10, py = 50;
    SnapPointToAxis(px, py, {12, 0}, true);
    EXPECT_EQ(px, 12);
    EXPECT_EQ(py, 50);
    SnapPointToAxis(px, py, {0, 7}, false);
    EXPECT_EQ(py, 7);

    // Codes go in pairs: the upper two bits choose the direction and the lowest bit gives odd.
    // Code 5 is in pair 2, so it yields direction 3 with odd true.
    const int dirs[8] = {2, 2, 0, 0, 3, 3, 1, 1};
    for (int code = 0; code < 8; ++code) {
        // No code yields -1, so an output left unwritten would fail the check.
        int dir = -1;
        bool odd = false;
        SplitShapeCode(code, dir, odd);
        EXPECT_EQ(dir, dirs[code]);
        EXPECT_EQ(odd, code % 2 == 1);
    }

    std::uint8_t b = 200;
    EXPECT_EQ(LimitByte(b, 5, 100), 100);
    int v = -3;
    // The limited value is both returned and stored back in the argument.
    EXPECT_EQ(LimitInt(v, 0, 10), 0);
    EXPECT_EQ(v, 0);
    std::uint8_t flag = 0;
    ToggleByte(flag);
    EXPECT_EQ(flag, 1);
    ToggleByte(flag);
    EXPECT_EQ(flag, 0);
    std::uint8_t cycle = 5;
    CycleByteMod6(cycle);
    EXPECT_EQ(cycle, 0);
    TScoreObject templ;
    ClearObject(templ);
    ToggleTemplateNoteSize(templ);
    EXPECT_EQ(templ.note.nsize, 1);
    ToggleTemplateNoteSize(templ);
    EXPECT_EQ(templ.note.nsize, 0);
}

TEST_F(Primitives, SavesTheCurrentStaveToATemporaryFile)
{
    MusicStaves(2);
    session.CurStave = 2;
    Quaver(2, 10, 7);
    // The file must be a plain memory image of stave 2, exactly as large as TStave, so the stave
    // may not change between the save and the comparison.
    SaveCurrentStaveToTemp(score, session);
    ASSERT_FALSE(StaveTempFileName.empty());
    // Without a slash in the name, find_last_of returns npos and adding 1 wraps to 0, which keeps
    // the whole name.
    const std::string base = StaveTempFileName.substr(StaveTempFileName.find_last_of('/') + 1);
    EXPECT_EQ(base.substr(0, 3), "SCV");
    std::ifstream in(StaveTempFileName, std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), sizeof(TStave));
    EXPECT_EQ(std::memcmp(bytes.data(), &score.Stave(2), sizeof(TStave)), 0);
    std::remove(StaveTempFileName.c_str());
    // The name outlives the test, so it is emptied once its file is gone.
    StaveTempFileName.clear();
}
