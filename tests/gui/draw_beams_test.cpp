#include "notation_render_fixture.h"

#include "render/chord_layout.h"
#include "render/gui/draw_beams.h"

#include <cmath>

namespace {

class BeamDrawTest : public NotationRenderTest {
protected:
    // Two notes on stave 1 joined by a beam, laid out.
    void MakePair(int d1, int p1, int d2, int p2, int stem = stemUp)
    {
        ResetScore();
        MakeStave(1, 100);
        TScoreObject& a = AddNote(1, 100, p1, d1, stem);
        TScoreObject& b = AddNote(1, 160, p2, d2, stem);
        a.note.b_rt = 2;
        b.note.b_lf = 1;
        LayoutChord(1, 100, false);
        LayoutChord(1, 160, false);
    }
    const TNoteData& Note(int i) const { return Stave(1).objects[i].note; }
    // y of the beam line between the two beam points at x.
    double LineY(double x) const
    {
        const TPoint32 a = Note(1).beamPoint, b = Note(2).beamPoint;
        return a.y + double(b.y - a.y) * (x - a.x) / double(b.x - a.x);
    }
};

TEST_F(BeamDrawTest, ComputeOnlyStoresPointsWithoutPainting)
{
    MakePair(durQuaver, 0, durQuaver, 5);
    const QImage image = Render([] { DrawBeams(1, 2, false, false, InkColour); });
    EXPECT_TRUE(InkBox(image, image.rect()).isEmpty());
    const TNoteData &a = Note(1), &b = Note(2);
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
    Stave(1).objects[1].note.flatb = 1;
    DrawBeams(1, 2, false, false, InkColour);
    EXPECT_EQ(Note(1).beamPoint.y, Note(2).beamPoint.y);
    // At the highest stem end, moved up only for the stem clearance.
    EXPECT_LE(Note(1).beamPoint.y, std::min(Note(1).stemEnd.y, Note(2).stemEnd.y));
}

TEST_F(BeamDrawTest, QuaverBeamJoinsTheStemsOnScreenAndInPrint)
{
    for (bool print : {false, true}) {
        SCOPED_TRACE(print ? "print" : "screen");
        MakePair(durQuaver, 0, durQuaver, 2);
        PrintMode = print;
        const QImage image = Render([] { DrawNote(1, 1, InkColour, false); DrawNote(1, 2, InkColour, false); });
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
        const QImage image = Render([] { DrawNote(1, 2, InkColour, false); });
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
        ResetScore();
        MakeStave(1, 100);
        TScoreObject& o = AddNote(1, 100, 0, durCrotchet, stemUp);
        LayoutChord(1, 100, true);
        const QImage plain = Render([] { DrawNote(1, 1, InkColour, false); });
        o.note.strem = 1;
        o.note.tbars = std::uint8_t(bars);
        const QImage image = Render([] { DrawNote(1, 1, InkColour, false); });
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
    Stave(1).objects[2].note.btrem = 1;
    Stave(1).objects[2].note.tbars = 2;
    const QImage image = Render([] { DrawTremoloBeams(1, 2, InkColour, false); });
    const int x1 = Note(1).stemEnd.x, x2 = Note(2).stemEnd.x;
    const int mid = (x1 + x2) / 2;
    int rows = 0;
    for (int y = 0; y < PageH; ++y)
        rows += Ink(image, mid, y);
    EXPECT_EQ(rows, 2 * 3);   // two bars of thickness 4 draw 3 rows each
    EXPECT_FALSE(Ink(image, x1 + 3, Note(1).stemEnd.y + 3));   // pulled in 8 pixels
}

} // namespace
