#include "notation_render_fixture.h"

#include "layout/beam_geometry.h"
#include "layout/tremolo_geometry.h"
#include "model/chord_layout.h"
#include "model/program_settings.h"
#include "render/gui/dispatch.h"
#include "render/gui/draw_beams.h"
#include "render/gui/surface.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

namespace {

class BeamDrawTest : public NotationRenderTest {
protected:
    // Two notes on stave 1 joined by a beam, laid out.
    void MakePair(int d1, int p1, int d2, int p2, int stem = stemUp)
    {
        FreshScore();
        MakeStave(1, 100);
        TScoreObject& a = AddNote(1, 100, p1, d1, stem);
        TScoreObject& b = AddNote(1, 160, p2, d2, stem);
        a.note.b_rt = 2;
        b.note.b_lf = 1;
        LayoutChord(score, 1, 100, false);
        LayoutChord(score, 1, 160, false);
    }
    // A note as the beam layout of the drawing target gives it.
    TNoteData Note(int i) const { return NoteWithGeometry(score, 1, i, Surface().Layout()); }
    // y of the beam line between the two beam points at x.
    double LineY(double x) const
    {
        const TPoint32 a = Note(1).beamPoint, b = Note(2).beamPoint;
        return a.y + double(b.y - a.y) * (x - a.x) / double(b.x - a.x);
    }
};

TEST_F(BeamDrawTest, LayoutGivesThePointsAndDrawingStoresNone)
{
    MakePair(durQuaver, 0, durQuaver, 5);
    const QImage image = Render([this] { DrawBeams(score, Surface(), 1, 2, false, false, settings.InkColour); });
    EXPECT_TRUE(InkBox(image, image.rect()).isEmpty());
    Render([this] { DrawNote(score, session, Surface(), 1, 1, settings.InkColour, false); DrawNote(score, session, Surface(), 1, 2, settings.InkColour, false); });
    for (int i : {1, 2}) {
        EXPECT_EQ(score.Stave(1).objects[i].note.beamPoint.x, 0);
        EXPECT_EQ(score.Stave(1).objects[i].note.fbx, 0);
    }
    const TNoteData a = Note(1), b = Note(2);
    ASSERT_NE(a.beamPoint.x, 0);
    EXPECT_EQ(a.beamPoint.x, a.stemEnd.x);
    EXPECT_EQ(b.beamPoint.x, b.stemEnd.x);
    // Half the slope of the stem ends, and the higher end stays (stems up).
    const double stemSlope = double(b.stemEnd.y - a.stemEnd.y) / (b.stemEnd.x - a.stemEnd.x);
    const double beamSlope = double(b.beamPoint.y - a.beamPoint.y) / (b.beamPoint.x - a.beamPoint.x);
    EXPECT_NEAR(beamSlope, ClampBeamSlope(stemSlope / 2), 0.03);
    EXPECT_LE(b.beamPoint.y, b.stemEnd.y);
    // Tail points sit half a beam inside the beam.
    EXPECT_EQ(a.fbx, a.beamPoint.x);
    EXPECT_EQ(a.fby, a.beamPoint.y - 2);
}

TEST_F(BeamDrawTest, SlopeIsClampedAndFlatGroupsAreLevel)
{
    EXPECT_DOUBLE_EQ(ClampBeamSlope(0.25), 0.25);
    EXPECT_DOUBLE_EQ(ClampBeamSlope(0.5), 0.4);
    EXPECT_DOUBLE_EQ(ClampBeamSlope(-1.0), -0.4);

    MakePair(durQuaver, -4, durQuaver, 4);
    score.Stave(1).objects[1].note.flatb = 1;
    DrawBeams(score, Surface(), 1, 2, false, false, settings.InkColour);
    EXPECT_EQ(Note(1).beamPoint.y, Note(2).beamPoint.y);
    // At the highest stem end, moved up only for the stem clearance.
    const std::int32_t end1 = Note(1).stemEnd.y, end2 = Note(2).stemEnd.y;   // copies: the records are packed
    EXPECT_LE(Note(1).beamPoint.y, std::min(end1, end2));
}

TEST_F(BeamDrawTest, QuaverBeamJoinsTheStemsOnScreenAndInPrint)
{
    for (bool print : {false, true}) {
        SCOPED_TRACE(print ? "print" : "screen");
        MakePair(durQuaver, 0, durQuaver, 2);
        printing = print;
        const QImage image = Render([this] {
            DrawNote(score, session, Surface(), 1, 1, settings.InkColour, false);
            DrawNote(score, session, Surface(), 1, 2, settings.InkColour, false);
        });
        const int x1 = Note(1).beamPoint.x, x2 = Note(2).beamPoint.x;
        ASSERT_GT(x2 - x1, 20);
        for (int x = x1 + 3; x < x2 - 2; x += 7) {
            SCOPED_TRACE(x);
            // The beam spans the four rows above the line.
            const double y = LineY(x) - 2;
            if (!print) {
                EXPECT_TRUE(Ink(image, x, int(std::lround(y))));
                EXPECT_FALSE(Ink(image, x, int(std::lround(y)) - 5));
                EXPECT_FALSE(Ink(image, x, int(std::lround(y)) + 5));
            } else {
                EXPECT_TRUE(Ink(image, 3 * x, int(std::lround(3 * y)) + OffY + 1));
                EXPECT_FALSE(Ink(image, 3 * x, int(std::lround(3 * y)) + OffY - 12));
            }
        }
        // Both stems reach the beam.
        for (int i : {1, 2}) {
            const int x = Note(i).beamPoint.x;
            const int y = (Note(i).stemStart.y + Note(i).fby) / 2;
            EXPECT_TRUE(print ? Ink(image, PrintX(x), PrintY(y)) : Ink(image, x, y));
        }
    }
}

TEST_F(BeamDrawTest, SecondBeamIsFullOrAHookByTheNeighbours)
{
    struct Case {
        int d1, d2;
        bool middle;   // second beam between the stems
        bool left;     // hook left of the second stem
        bool right;    // hook right of the first stem
    };
    const Case cases[] = {
        {durSemiquaver, durSemiquaver, true, false, false},
        {durQuaver, durSemiquaver, false, true, false},
        {durSemiquaver, durQuaver, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.d1 << "," << c.d2);
        MakePair(c.d1, 0, c.d2, 0);
        const QImage image = Render([this] { DrawNote(score, session, Surface(), 1, 2, settings.InkColour, false); });
        const int x1 = Note(1).beamPoint.x, x2 = Note(2).beamPoint.x;
        // The second beam lies t + g = 6 pixels below the first.
        auto second = [&](int x) { return Ink(image, x, int(std::lround(LineY(x))) + 4); };
        auto first = [&](int x) { return Ink(image, x, int(std::lround(LineY(x))) - 2); };
        const int mid = (x1 + x2) / 2;
        EXPECT_TRUE(first(mid));
        EXPECT_EQ(second(mid), c.middle);
        EXPECT_EQ(second(x2 - 4), c.middle || c.left);
        EXPECT_EQ(second(x1 + 4), c.middle || c.right);
    }
}

TEST_F(BeamDrawTest, StemTremoloStrokesCrossTheStem)
{
    for (int bars : {1, 3}) {
        SCOPED_TRACE(bars);
        FreshScore();
        MakeStave(1, 100);
        TScoreObject& o = AddNote(1, 100, 0, durCrotchet, stemUp);
        LayoutChord(score, 1, 100, true);
        const QImage plain = Render([this] { DrawNote(score, session, Surface(), 1, 1, settings.InkColour, false); });
        o.note.strem = 1;
        o.note.tbars = std::uint8_t(bars);
        const QImage image = Render([this] { DrawNote(score, session, Surface(), 1, 1, settings.InkColour, false); });
        const TPoint32 end = Note(1).stemEnd;
        // Strokes of half-length 5, 6 pixels apart, the first a step below
        // the stem end; left of the stem there is ink only from the strokes.
        for (int i = 0; i < bars; ++i) {
            const QRect around(end.x - 4, end.y + 6 * (i + 1) - 4, 3, 8);
            EXPECT_TRUE(InkBox(plain, around).isEmpty());
            EXPECT_FALSE(InkBox(image, around).isEmpty());
        }
        EXPECT_TRUE(InkBox(image, QRect(end.x - 4, end.y - 3, 3, 6)).isEmpty());
        const QRect strokes = InkBox(image, QRect(end.x - 10, end.y - 5, 8, 6 * bars + 12));
        EXPECT_GE(strokes.left(), end.x - 5);
    }
}

TEST_F(BeamDrawTest, TwoNoteTremoloDrawsBarsBetweenTheStems)
{
    MakePair(durCrotchet, 0, durCrotchet, 0);
    score.Stave(1).objects[2].note.btrem = 1;
    score.Stave(1).objects[2].note.tbars = 2;
    const QImage image = Render([this] { DrawTremoloBeams(score, Surface(), 1, 2, settings.InkColour, false); });
    const int x1 = Note(1).stemEnd.x, x2 = Note(2).stemEnd.x;
    const int mid = (x1 + x2) / 2;
    int rows = 0;
    for (int y = 0; y < PageH; ++y)
        rows += Ink(image, mid, y);
    EXPECT_EQ(rows, 2 * 3);   // two bars of thickness 4 draw 3 rows each
    EXPECT_FALSE(Ink(image, x1 + 3, Note(1).stemEnd.y + 3));   // pulled in 8 pixels
}

// ---------------------------------------------------------------------------
// Groups built from a table of notes, on one stave or across two.

struct NoteSpec {
    int x, p, d, stem;
    int stave = 1;
    int dots = 0;
    int nsize = 0;
    bool singleb = false;
};

class BeamGroupTest : public NotationRenderTest {
protected:
    static constexpr int Y1 = 100;   // stave 1
    static constexpr int Y2 = 180;   // stave 2

    // The notes in the order given, each beamed on to the next (crossing
    // staves where they differ), then laid out.
    void MakeGroup(const std::vector<NoteSpec>& specs, int staveSize = 0)
    {
        FreshScore();
        MakeStave(1, Y1, staveSize).join = 1;
        MakeStave(2, Y2, staveSize);
        members_.clear();
        for (const NoteSpec& n : specs) {
            TScoreObject& o = AddNote(n.stave, n.x, n.p, n.d, n.stem, n.dots);
            o.note.nsize = std::uint8_t(n.nsize);
            o.note.singleb = n.singleb;
            members_.push_back({n.stave, score.Stave(n.stave).nobj});
        }
        for (std::size_t i = 0; i + 1 < members_.size(); ++i) {
            auto [s1, i1] = members_[i];
            auto [s2, i2] = members_[i + 1];
            TNoteData& a = score.Stave(s1).objects[i1].note;
            TNoteData& b = score.Stave(s2).objects[i2].note;
            a.b_rt = std::uint8_t(i2);
            b.b_lf = std::uint8_t(i1);
            a.bodn = s2 > s1;
            a.boup = s2 < s1;
            b.b_bup = s2 > s1;
            b.b_bdn = s2 < s1;
        }
        for (auto [s, i] : members_)
            LayoutChord(score, s, score.Stave(s).objects[i].x, false);
    }
    TNoteData N(std::size_t k) const
    {
        return NoteWithGeometry(score, members_[k].first, members_[k].second, Surface().Layout());
    }
    std::pair<int, int> Last() const { return members_.back(); }
    void ComputeOnly() const { DrawBeams(score, Surface(), Last().first, Last().second, false, false, settings.InkColour); }
    QImage DrawLast()
    {
        return Render([this] { DrawNote(score, session, Surface(), Last().first, Last().second, settings.InkColour, false); });
    }
    // The beam line through the first and last beam points.
    double LineY(double x) const
    {
        const TPoint32 a = N(0).beamPoint, b = N(members_.size() - 1).beamPoint;
        return a.y + double(b.y - a.y) * (x - a.x) / double(b.x - a.x);
    }
    // Rows with ink in column x between y1 and y2, as runs [first, last].
    static std::vector<std::pair<int, int>> Runs(const QImage& image, int x, int y1, int y2)
    {
        std::vector<std::pair<int, int>> runs;
        for (int y = y1; y <= y2; ++y) {
            if (PixelColour(image, x, y) == 0xFFFFFF)
                continue;
            if (!runs.empty() && runs.back().second == y - 1)
                runs.back().second = y;
            else
                runs.push_back({y, y});
        }
        return runs;
    }
    // A stem start as the beams see it: scaled on a small stave.
    TPoint32 Start(std::size_t k) const
    {
        const TStave& st = score.Stave(members_[k].first);
        TPoint32 p = N(k).stemStart;
        if (st.size)
            p.y = st.sy + MulDiv(p.y - st.sy, 5, 8);
        return p;
    }

    std::vector<std::pair<int, int>> members_;
};

// A group whose notes change stave follows the links both ways and draws one
// straight beam, whichever of its notes asks for it.
TEST_F(BeamGroupTest, CrossStaveGroupDrawsOneLine)
{
    // Down stem on the upper stave, two up stems on the lower one.
    MakeGroup({{100, -4, durQuaver, stemDown, 1},
               {150, 4, durQuaver, stemUp, 2},
               {200, 2, durQuaver, stemUp, 2}});
    DrawBeams(score, Surface(), 1, 1, false, false, settings.InkColour);   // from the first note, on the other stave
    std::vector<TPoint32> fromFirst;
    for (std::size_t k = 0; k < 3; ++k) {
        ASSERT_NE(N(k).beamPoint.x, 0) << k;
        fromFirst.push_back(N(k).beamPoint);
    }
    for (std::size_t k = 0; k < 3; ++k)
        score.Stave(members_[k].first).objects[members_[k].second].note.beamPoint = {};
    const QImage image = DrawLast();
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(N(k).beamPoint.x, fromFirst[k].x);
        EXPECT_EQ(N(k).beamPoint.y, fromFirst[k].y);
        EXPECT_EQ(N(k).beamPoint.x, N(k).stemEnd.x);
        EXPECT_NEAR(N(k).beamPoint.y, LineY(N(k).beamPoint.x), 1.0);
    }
    // Between the staves: the beam lies there, not at either stave.
    EXPECT_GT(N(0).beamPoint.y, Y1 + 16);
    EXPECT_LT(N(2).beamPoint.y, Y2 - 8);
    // One beam across the whole group, and each stem runs from its head to it.
    for (int x = N(0).beamPoint.x + 3; x < N(2).beamPoint.x - 2; x += 5)
        EXPECT_TRUE(Ink(image, x, int(std::lround(LineY(x))) - 1)) << x;
    for (std::size_t k = 0; k < 3; ++k) {
        const int x = N(k).beamPoint.x;
        const std::int32_t start = N(k).stemStart.y, tail = N(k).fby;   // copies: the records are packed
        const int y1 = std::min(start, tail), y2 = std::max(start, tail);
        EXPECT_EQ(Runs(image, x, y1 + 1, y2 - 1).size(), 1u) << k;
    }
    // The first note's tail point lies at the beam on its own stave's record.
    EXPECT_EQ(N(0).fby, N(0).beamPoint.y - 2);
}

// The line of a group with both stem directions runs from each stem start a
// stem length out (7 half-gaps and the note's further beams).
TEST_F(BeamGroupTest, MixedStemLine)
{
    struct Case {
        const char* what;
        std::vector<NoteSpec> notes;
        std::vector<int> beamY;   // expected beam point y, by note
    };
    // Stem starts: down at x - 4, up at x + 5; targets 24 beyond the start.
    const Case cases[] = {
        // Two notes: half the slope of the targets 108 and 92, through
        // their mean.
        {"two", {{100, 4, durQuaver, stemDown}, {160, -4, durQuaver, stemUp}}, {104, 96}},
        // Down targets (92) above the up ones (100, 108): the slope of the
        // first and last targets, through the mean of all three.
        {"apart",
         {{100, 8, durQuaver, stemDown}, {140, -6, durQuaver, stemUp}, {180, -8, durQuaver, stemUp}},
         {96, 100, 104}},
        // Targets that cross: level, between the highest down target (108)
        // and the lowest up target (92) weighted by the counts.
        {"crossing",
         {{100, 4, durQuaver, stemDown}, {140, -4, durQuaver, stemUp}, {180, 4, durQuaver, stemDown}},
         {103, 103, 103}},
        // A semiquaver's target lies one beam (t + g = 6) further out.
        {"semiquaver", {{100, 4, durSemiquaver, stemDown}, {160, -4, durSemiquaver, stemUp}}, {107, 93}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeGroup(c.notes);
        ComputeOnly();
        for (std::size_t k = 0; k < c.beamY.size(); ++k) {
            EXPECT_EQ(N(k).beamPoint.x, N(k).stemStart.x) << k;
            EXPECT_EQ(N(k).beamPoint.y, c.beamY[k]) << k;
        }
    }
}

// Thickness, gap and the shortest stem by stave size and note size; a group
// whose middle note rises towards the beam pushes the beam out until that
// stem keeps the minimum clearance.
TEST_F(BeamGroupTest, StaveAndNoteSizeSetBeamsAndClearance)
{
    struct Case {
        int staveSize, nsize, middleP;
        int thickness, gap, clearance;
    };
    const Case cases[] = {
        {0, 0, 5, 4, 2, 16},
        {0, 1, 3, 2, 1, 8},
        {1, 0, 5, 2, 1, 10},
        {1, 1, 3, 2, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stave " << c.staveSize << " nsize " << c.nsize);
        MakeGroup({{100, 0, durSemiquaver, stemUp, 1, 0, c.nsize},
                   {150, c.middleP, durSemiquaver, stemUp, 1, 0, c.nsize},
                   {200, 0, durSemiquaver, stemUp, 1, 0, c.nsize}},
                  c.staveSize);
        const QImage image = DrawLast();
        // Level, as the outer stem ends are.
        EXPECT_EQ(N(0).beamPoint.y, N(2).beamPoint.y);
        EXPECT_EQ(N(1).beamPoint.y, N(0).beamPoint.y);
        // Two beams: free stem = stem less the second beam (t).
        int shortest = INT_MAX;
        for (std::size_t k = 0; k < 3; ++k)
            shortest = std::min(shortest, Start(k).y - N(k).beamPoint.y - c.thickness);
        EXPECT_EQ(shortest, c.clearance);
        // Between the stems: the first beam, the gap, the second beam.
        const int x = 125;
        const int y = N(0).beamPoint.y;
        const auto runs = Runs(image, x, y - 20, y + 20);
        const int k = -c.thickness / 2 - 1;
        if (c.gap == 0) {
            ASSERT_EQ(runs.size(), 1u);
            EXPECT_EQ(runs[0], std::make_pair(y + k, y + k + 2 * c.thickness - 1));
        } else {
            ASSERT_EQ(runs.size(), 2u);
            EXPECT_EQ(runs[0], std::make_pair(y + k, y + k + c.thickness - 1));
            EXPECT_EQ(runs[1].first - runs[0].second - 1, c.gap);
            EXPECT_EQ(runs[1].second - runs[1].first + 1, c.thickness);
        }
    }
}

// Whatever the contour, every stem keeps at least the minimum clearance to
// its nearest beam, and beam points lie on the drawn line.
TEST_F(BeamGroupTest, StemsNeverShorterThanTheMinimum)
{
    struct Case {
        const char* what;
        std::vector<NoteSpec> notes;
    };
    const Case cases[] = {
        {"rising up", {{100, -4, durQuaver, stemUp}, {130, 0, durQuaver, stemUp}, {160, 6, durQuaver, stemUp}}},
        {"falling down",
         {{100, 6, durSemiquaver, stemDown},
          {130, 2, durSemiquaver, stemDown},
          {160, -6, durSemiquaver, stemDown}}},
        {"arch", {{100, 0, durQuaver, stemUp}, {130, 4, durSemiquaver, stemUp}, {160, 0, durQuaver, stemUp}}},
        {"dip down",
         {{100, 2, durDemisemiquaver, stemDown}, {130, -3, durDemisemiquaver, stemDown},
          {160, 2, durDemisemiquaver, stemDown}}},
        {"steep", {{100, -6, durQuaver, stemUp}, {120, 8, durQuaver, stemUp}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<NoteSpec>& specs = c.notes;
        MakeGroup(specs);
        ComputeOnly();
        const double slope = double(N(specs.size() - 1).beamPoint.y - N(0).beamPoint.y)
                             / double(N(specs.size() - 1).beamPoint.x - N(0).beamPoint.x);
        EXPECT_LE(std::abs(slope), 0.4 + 0.05);
        for (std::size_t k = 0; k < specs.size(); ++k) {
            SCOPED_TRACE(k);
            const int beams = N(k).d - 3;
            const int inner = beams <= 1 ? 0 : (beams - 1) * 4 + (beams - 2) * 2;
            const int up = specs[k].stem == stemUp ? 1 : -1;
            EXPECT_GE(up * (N(k).stemStart.y - N(k).beamPoint.y) - inner, 16 - 1);
            EXPECT_NEAR(N(k).beamPoint.y, LineY(N(k).beamPoint.x), 1.0);
        }
    }
}

// Partial beams: a note with more beams than it shares with a neighbour
// gets hooks one head width long on the side the rules choose; `singleb`
// breaks the secondary beams.
TEST_F(BeamGroupTest, HooksAndBrokenBeams)
{
    enum Side { None, Left, Right };
    struct Case {
        const char* what;
        std::vector<NoteSpec> notes;
        std::vector<Side> hooks;   // second-level hooks by note
        std::vector<bool> full;    // second beam between note k and k + 1
    };
    const int a = 100, b = 160, c = 220;
    const Case cases[] = {
        {"8 16 8", {{a, 0, durQuaver, stemUp}, {b, 0, durSemiquaver, stemUp}, {c, 0, durQuaver, stemUp}},
         {None, Left, None}, {false, false}},
        {"8 16 8.", {{a, 0, durQuaver, stemUp}, {b, 0, durSemiquaver, stemUp}, {c, 0, durQuaver, stemUp, 1, 1}},
         {None, Right, None}, {false, false}},
        {"8 16 16", {{a, 0, durQuaver, stemUp}, {b, 0, durSemiquaver, stemUp}, {c, 0, durSemiquaver, stemUp}},
         {None, None, None}, {false, true}},
        {"16 8 16", {{a, 0, durSemiquaver, stemUp}, {b, 0, durQuaver, stemUp}, {c, 0, durSemiquaver, stemUp}},
         {Right, None, Left}, {false, false}},
        {"16 16|", {{a, 0, durSemiquaver, stemUp}, {b, 0, durSemiquaver, stemUp, 1, 0, 0, true}},
         {Left, Right}, {false}},
        {"16 16 |16",
         {{a, 0, durSemiquaver, stemUp}, {b, 0, durSemiquaver, stemUp},
          {c, 0, durSemiquaver, stemUp, 1, 0, 0, true}},
         {None, None, Right}, {true, false}},
        {"down 16 8 16",
         {{a, 0, durSemiquaver, stemDown}, {b, 0, durQuaver, stemDown}, {c, 0, durSemiquaver, stemDown}},
         {Right, None, Left}, {false, false}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        MakeGroup(cs.notes);
        const QImage image = DrawLast();
        const int dir = cs.notes[0].stem == stemUp ? 1 : -1;   // second level: towards the heads
        auto second = [&](int x) { return Ink(image, x, int(std::lround(LineY(x))) - 2 + dir * 6); };
        auto first = [&](int x) { return Ink(image, x, int(std::lround(LineY(x))) - 2); };
        for (std::size_t k = 0; k < cs.notes.size(); ++k) {
            SCOPED_TRACE(k);
            const int sx = N(k).beamPoint.x;
            const bool left = cs.hooks[k] == Left, right = cs.hooks[k] == Right;
            const bool fullLeft = k > 0 && cs.full[k - 1];
            const bool fullRight = k + 1 < cs.notes.size() && cs.full[k];
            // A hook spans the head width (9) from the stem, and no further.
            EXPECT_EQ(second(sx - 5), left || fullLeft);
            EXPECT_EQ(second(sx + 5), right || fullRight);
            EXPECT_EQ(second(sx - 14), fullLeft);
            EXPECT_EQ(second(sx + 14), fullRight);
        }
        for (std::size_t k = 0; k + 1 < cs.notes.size(); ++k) {
            const int mid = (N(k).beamPoint.x + N(k + 1).beamPoint.x) / 2;
            EXPECT_TRUE(first(mid)) << k;
            EXPECT_EQ(second(mid), cs.full[k]) << k;
        }
    }
}

// Stem tremolo strokes: k strokes for minims and longer, fewer by the
// note's own beams for quavers and shorter; all on the stem, towards the
// head from its end, one step apart; thinner and closer on a small stave and
// for small notes.
TEST_F(BeamGroupTest, StemTremoloStrokeCounts)
{
    struct Case {
        int d, stem, tbars;
        bool beamed;
        int strokes;
        int staveSize = 0;
        int nsize = 0;
    };
    const Case cases[] = {
        {durSemibreve, stemUp, 2, false, 2},
        {durMinim, stemUp, 3, false, 3},
        {durCrotchet, stemDown, 4, false, 4},
        {durQuaver, stemUp, 3, false, 2},
        {durQuaver, stemDown, 3, false, 2},
        {durSemiquaver, stemUp, 3, false, 1},
        {durSemiquaver, stemUp, 2, false, 0},
        {durQuaver, stemUp, 2, true, 1},
        {durSemiquaver, stemDown, 3, true, 1},
        {durQuaver, stemDown, 3, true, 2},
        {durCrotchet, stemUp, 3, false, 3, 0, 1},
        {durQuaver, stemDown, 3, false, 2, 0, 1},
        {durCrotchet, stemUp, 3, false, 3, 1, 0},
        {durQuaver, stemUp, 3, true, 2, 1, 0},
        {durCrotchet, stemDown, 2, false, 2, 1, 1},
    };
    // Step and rows of a stroke by [small stave][small note].
    constexpr int Step[2][2] = {{6, 3}, {4, 3}};
    constexpr int Rows[2][2] = {{3, 1}, {3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "d " << c.d << " stem " << c.stem << " bars " << c.tbars
                                        << (c.beamed ? " beamed" : "") << " stave " << c.staveSize << " nsize "
                                        << c.nsize);
        if (c.beamed)
            MakeGroup({{100, 0, c.d, c.stem, 1, 0, c.nsize}, {160, 0, c.d, c.stem, 1, 0, c.nsize}}, c.staveSize);
        else
            MakeGroup({{100, 0, c.d, c.stem, 1, 0, c.nsize}}, c.staveSize);
        TNoteData& n = score.Stave(1).objects[1].note;
        n.strem = 1;
        n.tbars = std::uint8_t(c.tbars);
        if (c.beamed)
            ComputeOnly();
        const QImage image = Render([this] { DrawStemTremolo(score, Surface(), 1, 1, settings.InkColour, false); });
        const QRect box = InkBox(image, image.rect());
        if (c.strokes == 0) {
            EXPECT_TRUE(box.isEmpty());
            continue;
        }
        // The stroke centre column (strokes start one pixel right).
        const int cx = (box.left() + box.right()) / 2;
        const auto runs = Runs(image, cx, 0, PageH - 1);
        ASSERT_EQ(int(runs.size()), c.strokes);
        for (std::size_t i = 1; i < runs.size(); ++i)
            EXPECT_EQ(runs[i].first - runs[i - 1].first, Step[c.staveSize][c.nsize]);
        for (const auto& r : runs)
            EXPECT_EQ(r.second - r.first + 1, Rows[c.staveSize][c.nsize]);
        // Rising to the right.
        const int lx = box.left(), rx = box.right();
        EXPECT_GT(Runs(image, lx, 0, PageH - 1).front().first, Runs(image, rx, 0, PageH - 1).front().first);
        if (c.staveSize)
            continue;
        // On the stem: between the head and the stem's far end; for a
        // beamed note clear of its beams, with a blank row between.
        const bool up = c.stem == stemUp;
        const int head = score.Stave(1).objects[1].y;
        if (c.d <= durSemibreve) {
            EXPECT_LT(box.bottom(), head);
            continue;
        }
        const int beams = c.d - 3;
        const TNoteData laid = NoteWithGeometry(score, 1, 1, LayoutTarget::Screen);
        const int end = !c.beamed ? laid.stemEnd.y
                        : up      ? laid.beamPoint.y + 6 * (beams - 1) + 1
                                  : laid.beamPoint.y - 6 * (beams - 1) - 4;
        if (up) {
            EXPECT_GT(runs.front().first, end);
            EXPECT_LT(runs.back().second, head - 3);
        } else {
            EXPECT_LT(runs.back().second, end);
            EXPECT_GT(runs.front().first, head + 3);
        }
    }
}

// Strokes of a beamed note follow a rising beam more steeply and never fall.
TEST_F(BeamGroupTest, TremoloSlopeFollowsTheBeam)
{
    struct Case {
        int p1, p2;
        double slope;   // of both notes' strokes
    };
    const Case cases[] = {
        {0, 0, -0.4},      // level
        {0, 1, -0.4},      // 1.8 x a gentle rise is not steep enough
        {-4, 8, -0.72},    // 1.8 x the steepest beam
        {8, -4, -0.4},     // falling
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p1 << " to " << c.p2);
        MakeGroup({{100, c.p1, durQuaver, stemUp}, {160, c.p2, durQuaver, stemUp}});
        EXPECT_NEAR(TremoloSlope(score, LayoutTarget::Screen, 1, 1, 0), c.slope, 1e-9);
        EXPECT_NEAR(TremoloSlope(score, LayoutTarget::Screen, 1, 2, 1), c.slope, 1e-9);
    }
}

// Two-note tremolos: bars between the pair, pulled in from the notes, and
// for quavers fewer by the notes' own beam, which lies beside them.
TEST_F(BeamGroupTest, TwoNoteTremoloForms)
{
    struct Case {
        int d, stem, tbars;
        int bandsInMiddle;    // tremolo bars, plus the beam for quavers
        int pull;             // free of tremolo ink near each note
    };
    const Case cases[] = {
        {durSemibreve, stemDown, 3, 3, 12},
        {durSemibreve, stemUp, 2, 2, 12},
        {durMinim, stemUp, 2, 2, 0},
        {durQuaver, stemUp, 3, 3, 8},
        {durSemiquaver, stemDown, 3, 3, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "d " << c.d << " stem " << c.stem << " bars " << c.tbars);
        MakeGroup({{100, 0, c.d, c.stem}, {200, 0, c.d, c.stem}});
        TNoteData& n = score.Stave(1).objects[2].note;
        n.btrem = 1;
        n.tbars = std::uint8_t(c.tbars);
        score.Stave(1).lines = 0;
        const QImage image = DrawLast();
        const int mid = 150 + (c.d <= durSemibreve ? 0 : StemXOffset(n));
        const auto runs = Runs(image, mid, 0, PageH - 1);
        EXPECT_EQ(int(runs.size()), c.bandsInMiddle);
        // Bars one step apart (a quaver's first bar sits a pixel further from
        // its beam than a second beam would).
        for (std::size_t i = 1; i < runs.size(); ++i)
            EXPECT_NEAR(runs[i].first - runs[i - 1].first, 6, c.d >= durQuaver ? 1 : 0) << i;
        if (c.d <= durSemibreve) {
            // Centred on the notes' line with the stem down, below it up.
            const int y = score.Stave(1).objects[2].y;
            if (c.stem == stemDown)
                EXPECT_EQ((runs.front().first + runs.back().second) / 2, y);
            else
                EXPECT_GT(runs.front().first, y);
            // Nothing within the pull-in of either note's x (strokes start a
            // pixel right and, as lines do, leave out their last pixel).
            const QImage bars = Render([this] { DrawTremoloBeams(score, Surface(), 1, 2, settings.InkColour, false); });
            const QRect box = InkBox(bars, bars.rect());
            EXPECT_EQ(box.left(), 100 + c.pull + 1);
            EXPECT_EQ(box.right(), 200 - c.pull);
        }
    }
}

// In print the stems end inside their beams, for small notes too, and a
// small note's hook stays apart from the beam beside it.
TEST_F(BeamGroupTest, PrintedStemsEndInTheirBeams)
{
    // Printing runs with no horizontal offset; beam polygons take none.
    printOffsetX_ = 0;
    for (int nsize : {0, 1})
        for (int stem : {stemUp, stemDown}) {
            SCOPED_TRACE(testing::Message() << "nsize " << nsize << " stem " << stem);
            MakeGroup({{100, 0, durSemiquaver, stem, 1, 0, nsize},
                       {160, 1, durDemisemiquaver, stem, 1, 0, nsize}});
            printing = true;
            const QImage image = DrawLast();
            const bool up = stem == stemUp;
            for (std::size_t k = 0; k < 2; ++k) {
                SCOPED_TRACE(k);
                const int sx = 3 * N(k).beamPoint.x + 1;
                const int inside = 3 * N(k).beamPoint.x + (k == 0 ? 3 : -3);
                const auto stemRuns = Runs(image, sx, 0, image.height() - 1);
                const auto beamRuns = Runs(image, inside, 0, image.height() - 1);
                ASSERT_FALSE(stemRuns.empty());
                ASSERT_FALSE(beamRuns.empty());
                // The stem follows the rounded beam point, the beam the real
                // line: a print pixel or two either way.
                if (up)
                    EXPECT_GE(stemRuns.front().first, beamRuns.front().first - 2);
                else
                    EXPECT_LE(stemRuns.back().second, beamRuns.back().second + 2);
            }
            // Two beams between the notes, three separate ones at the
            // second note's hook.
            const int mid = 3 * (N(0).beamPoint.x + N(1).beamPoint.x) / 2;
            auto beamRows = [&](int x) {
                const int y = 3 * N(1).beamPoint.y;
                return up ? Runs(image, x, y - 60, y + 40) : Runs(image, x, y - 40, y + 60);
            };
            EXPECT_EQ(beamRows(mid).size(), 2u);
            EXPECT_EQ(beamRows(3 * N(1).beamPoint.x - 6).size(), 3u);
            printing = false;
        }
}

} // namespace
