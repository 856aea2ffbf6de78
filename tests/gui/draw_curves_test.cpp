#include "notation_render_fixture.h"

#include "model/primitives.h"
#include "model/program_settings.h"
#include "model/services.h"
#include "render/gui/draw_curves.h"
#include "render/gui/draw_ties.h"
#include "render/gui/primitives.h"
#include "render/gui/surface.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Points = std::vector<TCurvePoint>;

class CurveDrawTest : public NotationRenderTest {
protected:
    void TearDown() override
    {
        SetCurveExtents(nullptr);
        NotationRenderTest::TearDown();
    }

    // Rows of column x that carry ink.
    static int Column(const QImage& image, int x)
    {
        int rows = 0;
        for (int y = 0; y < image.height(); ++y)
            if (PixelColour(image, x, y) != 0xFFFFFF)
                ++rows;
        return rows;
    }

    static bool SameBytes(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size())
            return false;
        for (int y = 0; y < a.height(); ++y)
            if (std::memcmp(a.constScanLine(y), b.constScanLine(y), std::size_t(a.bytesPerLine())) != 0)
                return false;
        return true;
    }

    static bool HasColour(const QImage& image, Colour c)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (PixelColour(image, x, y) == c)
                    return true;
        return false;
    }

    // A screen spline drawn on a fresh page; top and bottom come back.
    QImage Spline(const Points& p, int thickness, int startAngle = 90, int endAngle = 90, bool flat = false,
                  bool tick = false, bool dotted = false, bool direct = false, int* top = nullptr,
                  int* bottom = nullptr)
    {
        int t = 0, b = 0;
        QImage image = Render([&] {
            DrawSplineCurve(Surface(), p, thickness, true, endAngle, startAngle, b, t, flat, tick, dotted, direct,
                            settings.InkColour);
        });
        if (top)
            *top = t;
        if (bottom)
            *bottom = b;
        return image;
    }

    QImage PrintedSpline(const Points& p, int thickness, int startAngle = 90, int endAngle = 90)
    {
        printing = true;
        QImage image = Render(
            [&] { PrintSplineCurve(Surface(), p, thickness, endAngle, startAngle, false, false, false); });
        printing = false;
        return image;
    }

    // A curve of three points on stave 1 (lines hidden, so that only the
    // curve and its anchors are drawn).
    void MakeCurve(int thickness, std::uint8_t flags = 0)
    {
        TStave& s = MakeStave(1, 120);
        s.lines = 0;
        const int xs[3] = {100, 150, 200};
        const int ys[3] = {130, 100, 130};
        for (int i = 0; i < 3; ++i) {
            TScoreObject& o = Append(1, otCurve, xs[i]);
            o.y = ys[i];
            o.curve.c_lf = std::uint8_t(i);                   // 0 on the first point
            o.curve.c_rt = std::uint8_t(i < 2 ? i + 2 : 0);   // 0 on the last
            o.curve.cgrad = 90;
        }
        s.objects[1].curve.cdep = std::uint8_t(thickness);
        s.objects[1].curve.catt = flags;
    }
};

const Points kBow = {{100, 100}, {200, 80}, {300, 100}};

TEST_F(CurveDrawTest, SplineEndsAreFixedByTheirAnglesOrLeftFree)
{
    const Points p = {{0, 0}, {50, -20}, {100, 0}};
    auto slopeAt = [](const TCurveSpline& s, double x) { return (s(x + 1e-4) - s(x - 1e-4)) / 2e-4; };
    auto bendAt = [](const TCurveSpline& s, double x) { return (s(x + 0.5) - 2 * s(x) + s(x - 0.5)) / 0.25; };
    struct Case {
        bool fixStart;
        double start;
        bool fixEnd;
        double end;
    };
    for (const Case& c : {Case{false, 90, false, 90}, Case{true, 30, false, 90}, Case{true, -20, true, 45}}) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.end);
        const TCurveSpline s(p, c.fixStart, c.start, c.fixEnd, c.end);
        for (const TCurvePoint& q : p)
            EXPECT_NEAR(s(q.x), q.y, 1e-9);
        // A fixed end runs at -tan(angle) (positive angles rise up the page);
        // a free end does not bend.
        if (c.fixStart)
            EXPECT_NEAR(slopeAt(s, 0.001), -std::tan(c.start * M_PI / 180), 1e-3);
        else
            EXPECT_NEAR(bendAt(s, 0.5), 0, 1e-3);
        if (c.fixEnd)
            EXPECT_NEAR(slopeAt(s, 99.999), -std::tan(c.end * M_PI / 180), 1e-3);
        else
            EXPECT_NEAR(bendAt(s, 99.5), 0, 1e-3);
    }

    // On screen a start angle of 30 fixes the start alone; in print one free
    // end leaves both free.
    EXPECT_FALSE(SameBytes(Spline(kBow, 1, 30, 90), Spline(kBow, 1, 90, 90)));
    EXPECT_TRUE(SameBytes(PrintedSpline(kBow, 3, 30, 90), PrintedSpline(kBow, 3, 90, 90)));
    EXPECT_FALSE(SameBytes(PrintedSpline(kBow, 3, 30, 45), PrintedSpline(kBow, 3, 90, 90)));
}

TEST_F(CurveDrawTest, SwellIsFullInTheMiddleAndThinAtTheEnds)
{
    int top = 0, bottom = 0;
    const QImage screen = Spline(kBow, 4, 90, 90, false, false, false, false, &top, &bottom);
    EXPECT_EQ(Column(screen, 200), 4);
    EXPECT_EQ(Column(screen, 100), 1);
    EXPECT_EQ(Column(screen, 300), 1);
    EXPECT_EQ(top, 80);
    EXPECT_EQ(bottom, 104);
    EXPECT_EQ(InkBox(screen, screen.rect()), QRect(QPoint(100, 80), QPoint(300, 100)));

    // Print: three times the points plus the offsets; a thickness of 12
    // (3 x 4) swells to 11 + 1 rows in the middle, 3 + 1 at the ends.
    const QImage print = PrintedSpline(kBow, 12);
    EXPECT_EQ(Column(print, PrintX(200)), 12);
    EXPECT_EQ(Column(print, PrintX(100)), 4);
    const QRect box = InkBox(print, print.rect());
    EXPECT_EQ(box.left(), PrintX(100));
    EXPECT_EQ(box.right(), PrintX(300));
    EXPECT_EQ(box.top(), PrintY(80));

    // Nothing is drawn for a single point left after preparation, nor when
    // only the extents are asked for.
    EXPECT_TRUE(InkBox(Spline({{100, 100}, {101, 50}}, 4), page_.rect()).isEmpty());
    EXPECT_TRUE(InkBox(Render([&] {
                           DrawSplineCurve(Surface(), kBow, 4, false, 90, 90, bottom, top, false, false, false, false,
                                           0);
                       }),
                       page_.rect())
                    .isEmpty());
    EXPECT_EQ(top, 80);
}

TEST_F(CurveDrawTest, DottedCurveAlternatesRunsStartingWithAGap)
{
    // 110 pixels wide: runs of 5.
    const Points p = {{100, 100}, {155, 90}, {210, 100}};
    const QImage image = Spline(p, 2, 90, 90, false, false, true);
    for (int x = 100; x <= 210; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(Column(image, x) > 0, ((x - 100) / 5) % 2 == 1);
    }
    EXPECT_TRUE(DottedGap(0, 0, 110));
    EXPECT_FALSE(DottedGap(0, 5, 110));
    EXPECT_FALSE(DottedGap(0, 2, 20));   // period at least 2
    // Drawn by XOR a dotted curve has nothing to show.
    EXPECT_TRUE(InkBox(Spline(p, 2, 90, 90, false, false, true, true), page_.rect()).isEmpty());
}

TEST_F(CurveDrawTest, TwoFreePointsMakeAStraightBand)
{
    const Points p = {{100, 50}, {200, 70}};
    int top = 0, bottom = 0;
    const QImage band = Spline(p, 3, 90, 90, false, false, false, false, &top, &bottom);
    EXPECT_EQ(Column(band, 150), 3);
    const QRect bandBox = InkBox(band, band.rect());
    EXPECT_EQ(bandBox.left(), 100);
    EXPECT_EQ(bandBox.right(), 199);   // lines leave out their last pixel
    EXPECT_EQ(bandBox.top(), 50);
    EXPECT_EQ(top, 50);
    EXPECT_EQ(bottom, 73);
    EXPECT_TRUE(InkBox(Spline(p, 0), page_.rect()).isEmpty());
    // Dotted: upright dashes of the thickness, starting with a gap.
    const QImage dotted = Spline(p, 3, 90, 90, false, false, true);
    EXPECT_EQ(Column(dotted, 100), 0);
    EXPECT_EQ(Column(dotted, 105), 3);
    // With a fixed end the two points make a spline instead.
    EXPECT_FALSE(SameBytes(Spline(p, 3, 20, 90), band));
}

TEST_F(CurveDrawTest, DirectCurvesAreThinAndVanishWhenDrawnAgain)
{
    for (bool tick : {false, true}) {
        Clear();
        int top = 0, bottom = 0;
        for (int pass = 0; pass < 2; ++pass) {
            DrawSplineCurve(Surface(), kBow, 4, true, 90, 90, bottom, top, false, tick, false, true, settings.EditColour);
            if (pass == 0) {
                // The centre line only, no swell (the tick adds its column).
                EXPECT_EQ(Column(page_, 120), 1);
                EXPECT_TRUE(HasColour(page_, settings.EditColour));
            }
        }
        EXPECT_TRUE(InkBox(page_, page_.rect()).isEmpty());
    }
}

TEST_F(CurveDrawTest, FlatCurvesWidenTheirTopAndTicksMarkTheMiddle)
{
    auto topRun = [](const QImage& image) {
        const QRect box = InkBox(image, image.rect());
        int n = 0;
        for (int x = box.left(); x <= box.right(); ++x)
            n += PixelColour(image, x, box.top()) != 0xFFFFFF;
        return n;
    };
    EXPECT_GT(topRun(Spline(kBow, 1, 90, 90, true)), topRun(Spline(kBow, 1, 90, 90, false)) + 10);
    EXPECT_TRUE(WarpRect.Empty());

    // The tick runs from 5 above the curve to 5 below its thickness.
    const QImage ticked = Spline(kBow, 2, 90, 90, false, true);
    EXPECT_EQ(InkBox(ticked, QRect(200, 0, 1, PageH)), QRect(QPoint(200, 75), QPoint(200, 86)));
    printing = true;
    const QImage printed = Render([this] { PrintSplineCurve(Surface(), kBow, 6, 90, 90, false, true, false); });
    printing = false;
    // Three columns wide (the swell beside it is far shorter).
    EXPECT_EQ(InkBox(printed, QRect(PrintX(200) - 1, 0, 3, printed.height())),
              QRect(QPoint(PrintX(200) - 1, PrintY(80) - 15), QPoint(PrintX(200) + 1, PrintY(80) + 5 + 14)));
    EXPECT_LT(Column(printed, PrintX(200) - 2), 10);
}

TEST_F(CurveDrawTest, CurveObjectsDrawFromTheirFirstPointWithAnchors)
{
    MakeCurve(3);
    TStave& s = score.Stave(1);
    // Only the first point draws the chain.
    for (int i : {2, 3})
        EXPECT_TRUE(InkBox(Render([this, i] { DrawObject(score, session, Surface(), 1, std::uint8_t(i), settings.InkColour, 0, 0); }),
                           page_.rect())
                        .isEmpty());

    DrawObject(score, session, Surface(), 1, 1, settings.InkColour, 0, 0);
    EXPECT_TRUE(HasColour(page_, settings.AnchorColour));
    EXPECT_EQ(Column(page_, 150), 3 + 2);   // the swell and the anchor's box edges
    EXPECT_EQ(PixelColour(page_, 150, 100), settings.InkColour);
    // The drawing stores nothing; the curve layout gives the extent that
    // saving keeps on the first point.
    EXPECT_EQ(s.objects[1].curve.cminy, 0);
    EXPECT_EQ(s.objects[1].curve.cmaxy, 0);
    std::int16_t cminy = 0, cmaxy = 0;
    ASSERT_TRUE(CurveExtentOf(s, 1, cminy, cmaxy));
    EXPECT_EQ(cminy, 100 - 120 - 7);
    EXPECT_EQ(cmaxy, 133 - 120 + 7);

    // Erased in paper, anchors and all.
    DrawObject(score, session, Surface(), 1, 1, settings.PaperColour, 0, 0);
    EXPECT_TRUE(InkBox(page_, page_.rect()).isEmpty());

    // Print: three times as thick (9, less one), no anchors, nothing on the
    // page image.
    printing = true;
    DrawObject(score, session, Surface(), 1, 1, settings.InkColour, 0, 0);
    printing = false;
    EXPECT_EQ(Column(print_, PrintX(150)), 9);
    EXPECT_TRUE(InkBox(page_, page_.rect()).isEmpty());
}

TEST_F(CurveDrawTest, CurveColoursSmallStavesAndStaveEdit)
{
    // A Global curve asked for black shows in the universal colour.
    MakeCurve(2);
    score.Stave(1).objects[1].set(oaGlobal);
    QImage image = Render([this] { DrawCurveObject(score, Surface(), 1, 1, 0, false, false); });
    EXPECT_TRUE(HasColour(image, settings.UniversalColour));

    // On a small stave thickness and heights shrink by 5/8 towards the
    // stave's y.
    FreshScore();
    MakeCurve(3);
    score.Stave(1).size = 1;
    image = Render([this] { DrawCurveObject(score, Surface(), 1, 1, settings.InkColour, false, false); });
    EXPECT_EQ(Column(image, 150), 2);
    EXPECT_EQ(InkBox(image, image.rect()).top(), 120 + MulDiv(100 - 120, 5, 8));

    // A stave in stave-edit mode draws its curves by XOR, anchors too, so
    // that the same drawing takes them off again.
    FreshScore();
    MakeCurve(3);
    score.Stave(1).staveEdit = 1;
    Clear();
    DrawObject(score, session, Surface(), 1, 1, settings.InkColour, 0, 0);
    EXPECT_FALSE(InkBox(page_, page_.rect()).isEmpty());
    EXPECT_EQ(Column(page_, 150), 1 + 2);
    DrawObject(score, session, Surface(), 1, 1, settings.InkColour, 0, 0);
    EXPECT_TRUE(InkBox(page_, page_.rect()).isEmpty());

    // From any point the whole curve is drawn.
    score.Stave(1).staveEdit = 0;
    const QImage fromFirst = Render([this] { DrawCurveObject(score, Surface(), 1, 1, settings.InkColour, true, false); });
    const QImage fromLast = Render([this] { DrawCurveFromAnyPoint(score, Surface(), 1, 3, settings.InkColour, true, false); });
    EXPECT_TRUE(SameBytes(fromFirst, fromLast));
}

TEST_F(CurveDrawTest, StaveExtentsTakeInTheDrawnCurve)
{
    MakeCurve(3);
    TStave& s = score.Stave(1);
    s.objects[2].y = 60;   // the bow rises well above the stave
    SetCurveExtents(nullptr);
    RecalcStaveExtents(score, s);
    const int without = s.miny;
    InstallCurveDrawing();
    RecalcStaveExtents(score, s);
    EXPECT_EQ(s.miny, 60 - 7);
    EXPECT_LT(s.miny, without);
}

TEST_F(CurveDrawTest, TiesUseTheCurveSpline)
{
    // A tie is a free-ended three-point curve of thickness 1.
    const TTiePoints tie = {TPoint32{100, 100}, TPoint32{150, 108}, TPoint32{200, 100}};
    const QImage viaTie = Render([&] { DrawTieSpline(Surface(), tie, 1, false, false, false, settings.InkColour); });
    const QImage viaCurve = Spline({{100, 100}, {150, 108}, {200, 100}}, 1);
    EXPECT_TRUE(SameBytes(viaTie, viaCurve));
}

} // namespace
