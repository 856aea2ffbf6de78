/*
 * Checks the temporary marks drawn over a score page, and the page preview, by drawing into an
 * in-memory image and examining its pixels. The fixture builds a score, session and settings,
 * wraps them in a window, and registers that window's surface through global hooks, so drawing
 * functions called without a surface still reach the test page. Marks drawn by XOR are drawn twice
 * and must restore the page exactly; marks that erase by repainting are checked by the colours or
 * bytes left behind. Hooks, text metrics and scales are global state, so each test installs what
 * it needs and the fixture puts it back.
 */
#include "model/colours.h"
#include "model/frame.h"
#include "model/score.h"
#include "model/score_fixture.h"
#include "model/symbols.h"
#include "model/chord_layout.h"
#include "render/gui/canvas.h"
#include "render/gui/dispatch.h"
#include "render/gui/draw_curves.h"
#include "render/gui/draw_glyph.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "render/gui/feedback.h"
#include "render/gui/surface.h"
#include "render/gui/text_metrics.h"
#include "render/gui/page_image.h"
#include "render/gui/primitives.h"
#include "window/gui/pending_object.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// A score window without a widget: its caret is drawn by XOR into the page
// image, so that what the marks do to it shows there; its page image records
// the redraw requests.
class FeedbackWindow : public ScoreWindow {
public:
    // One redraw request. The defaulted equality lets whole call lists be compared in order; a
    // request for a page stores its number in both a and b.
    struct Call {
        std::string what;
        int a, b;
        bool operator==(const Call&) const = default;
    };
    // Replaces the three redraw operations with log entries, so a request leaves the pixels alone
    // and a test can check which requests came and in what order.
    class RecordingImage : public TPageImage {
    public:
        using TPageImage::TPageImage;
        void drawall(int page) override { calls.push_back({"drawall", page, page}); }
        void ClearStaveArea(int first, int last) override { calls.push_back({"clear", first, last}); }
        void RedrawStaveRange(int first, int last) override { calls.push_back({"redraw", first, last}); }
        std::vector<Call> calls;
    };

    // The image receives *this while the window is still being constructed: the ScoreWindow base
    // is ready by then, but image itself is not.
    FeedbackWindow(Score& score, EditSession& session, const FrameSettings& settings)
        : ScoreWindow(session), image(score, session, settings, *this)
    {
    }
    // Because the caret is XORed, one and the same drawing call both shows and hides it.
    // CaretShown records which state the page is in.
    void ShowStaveCursor(bool show) override
    {
        const Score& score = image.EditedScore();
        const EditSession& session = image.Session();
        // A repeated request must return here, since a second XOR would undo the first. The range
        // test on CurStave comes before the Staves lookup, which may find an empty slot.
        if (image.CaretShown == show || session.CurStave < 1 || session.CurStave > score.NStaves || !score.Staves[session.CurStave])
            return;
        DrawStaveCaretOn(image.Settings(), image.PageBitmap(), QPoint(0, 0), session.InsertX, score.Stave(session.CurStave).sy);
        image.CaretShown = show;
    }
    // Shares the caret's pixels and its CaretShown flag, so marker and caret requests can be mixed
    // without XORing twice.
    void DrawInsertMarker(bool show) override { ShowStaveCursor(show); }

    RecordingImage image;
};

// Gives each test an empty score and a white 400 x 300 page. Tests add staves and objects with
// MakeStave and Append, then probe the result with Ink, InkBox, Colours and SameBytes.
class FeedbackTest : public testing::Test {
protected:
    static constexpr int PageW = 400;
    static constexpr int PageH = 300;

    void SetUp() override
    {
        FreshScore();
        InstallChordLayout();
        InstallStaveDrawers();
        InstallNoteDrawers();
        // Music mode is the starting point; tests of stave editing or the symbol tool switch the
        // mode themselves.
        session.EditMode = emMusic;
        settings.CursorShape = 0;
        settings.CursorThickness = 2;
        window_ = std::make_unique<FeedbackWindow>(score, session, settings);
        window_->image.PageBitmap() = QImage(PageW, PageH, QImage::Format_RGB32);
        window_->image.PageBitmap().fill(Qt::white);
        // The hooks hold raw pointers into window_->image and lambdas that capture the fixture, so
        // they must not outlive either.
        SetFeedbackWindowHooks(
            {[this](int x, int y) { scrolled_.push_back({x, y}); }, [this] { return window_->image.ScreenSurface(); },
             &window_->image.EditedScore(), &window_->image.Session(), &window_->image});
        // The scales are globals that a test may change, as the preview test does, so their values
        // are kept for TearDown.
        savedPreviewScale_ = PreviewPixelsPerInch;
        savedImageScale_ = {ImagePixelsPerInchX, ImagePixelsPerInchY};
    }

    void TearDown() override
    {
        // The hooks go first, because they point into the window destroyed on the next line.
        SetFeedbackWindowHooks({});
        window_.reset();
        // Tests install metrics that are local variables of the test body and are already gone by
        // now, so the global pointer must be dropped.
        SetTextMetrics(nullptr);
        PreviewPixelsPerInch = savedPreviewScale_;
        ImagePixelsPerInchX = savedImageScale_.first;
        ImagePixelsPerInchY = savedImageScale_.second;
        FreshScore();
    }

    // The leading :: is needed because this member hides the free function of the same name.
    void FreshScore() { ::FreshScore(score, session); }

    QImage& Page() { return window_->image.PageBitmap(); }
    void ClearPage() { Page().fill(Qt::white); }

    // Stave n on page `page`, five lines at y = sy from x 20 to 380.
    TStave& MakeStave(int n, int sy, int page = 1)
    {
        TStave& s = AllocateStave(score, n);
        s.pagen = std::uint16_t(page);
        s.lines = 5;
        s.sy = sy;
        s.minx = 20;
        s.maxx = 380;
        // The vertical extent reaches further up than down: a stave at sy 140 covers 102 to 165.
        // The page band test depends on these numbers.
        s.miny = sy - 38;
        s.maxy = sy + 25;
        // The count only grows, so staves may be made in any order and an existing one can be set
        // up again.
        if (score.NStaves < n)
            score.NStaves = std::uint16_t(n);
        return s;
    }

    // Adds an object at the end of an allocated stave and returns a reference to its slot. Objects
    // count from 1, so the first one lands in objects[1] and nobj is also the index of the last.
    TScoreObject& Append(int stave, TObjectType type, int x, int y)
    {
        TStave& s = score.Stave(stave);
        TScoreObject& o = s.objects[++s.nobj];
        // A slot can hold an earlier object when a test has set nobj back to 0, so it is cleared
        // before use.
        ClearObject(o);
        o.typ = type;
        o.x = std::int16_t(x);
        o.y = y;
        return o;
    }

    // Compares row by row, using the row length of the first image for both, so the two images
    // must share a pixel format as well as a size. A difference in size counts as unequal.
    static bool SameBytes(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size())
            return false;
        for (int y = 0; y < a.height(); ++y)
            if (std::memcmp(a.constScanLine(y), b.constScanLine(y), std::size_t(a.bytesPerLine())) != 0)
                return false;
        return true;
    }

    // Collects the distinct colours of an image, so a test can state exactly which ones may occur
    // and a single stray pixel shows up.
    static std::set<Colour> Colours(const QImage& image)
    {
        std::set<Colour> out;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                out.insert(PixelColour(image, x, y));
        return out;
    }

    // Grows a rectangle from nothing, one pixel at a time, so an image without ink gives an empty
    // box. Both corners are inclusive: ink at (16, 60) and (43, 60) alone gives a box with left 16
    // and right 43.
    static QRect InkBox(const QImage& image, Colour paper = 0xFFFFFF)
    {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (PixelColour(image, x, y) != paper)
                    box |= QRect(x, y, 1, 1);
        return box;
    }

    bool Ink(int x, int y) { return PixelColour(Page(), x, y) != 0xFFFFFF; }

    // Draws twice and checks the page came back byte for byte, and that the
    // first drawing showed something.
    void ExpectXorPair(const std::function<void()>& draw)
    {
        // The snapshot is taken of whatever is on the page, so the pair also works over existing
        // drawing, and on success the page is left as it was found.
        const QImage before = Page().copy();
        draw();
        // Without this check a function that draws nothing would pass.
        EXPECT_FALSE(SameBytes(Page(), before));
        draw();
        EXPECT_TRUE(SameBytes(Page(), before));
    }

    Score score;
    EditSession session;
    FrameSettings settings;
    std::unique_ptr<FeedbackWindow> window_;
    std::vector<std::pair<int, int>> scrolled_;
    double savedPreviewScale_ = 0;
    std::pair<double, double> savedImageScale_;
};

// Each caret shape is probed at four points around (150, 100) and then by its bounding box, with
// strokes one pixel thick so that the probes are exact.
TEST_F(FeedbackTest, CaretShapesAndTheirSamples)
{
    // Where each shape inks: the centre, the left side, the top serif, the
    // top-left corner (the box's corner is where two XOR strokes meet, so it
    // stays clear).
    struct Case {
        int shape;
        bool centre, side, serif, corner;
    };
    // Shape 0 inks the centre and top but not the side, shape 1 the side and top but neither
    // centre nor corner, and shape 2 only the corner of the four points.
    const Case cases[] = {{0, true, false, true, true}, {1, false, true, true, false}, {2, false, false, false, true}};
    settings.CursorThickness = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        settings.CursorShape = c.shape;
        ClearPage();
        ExpectXorPair([this] { DrawStaveCaretOn(settings, Page(), QPoint(0, 0), 150, 100); });
        // The pair above has left the page white again, so this third drawing stays on it for the
        // probes.
        DrawStaveCaretOn(settings, Page(), QPoint(0, 0), 150, 100);
        EXPECT_EQ(Ink(150, 100), c.centre);
        EXPECT_EQ(Ink(136, 100), c.side);
        EXPECT_EQ(Ink(140, 75), c.serif);
        EXPECT_EQ(Ink(136, 75), c.corner);
        const QRect box = InkBox(Page());
        // The box may reach 14 pixels to either side of x 150, and must run exactly 25 above and
        // below y 100, whatever the shape.
        EXPECT_GE(box.left(), 136);
        EXPECT_LE(box.right(), 164);
        EXPECT_EQ(box.top(), 75);
        EXPECT_EQ(box.bottom(), 125);
    }

    // The options dialog's samples: all XOR except the lower serif of the
    // I-bar, which stays.
    QImage sample(60, 70, QImage::Format_RGB32);
    for (int style : {1, 2}) {
        sample.fill(Qt::white);
        DrawCursorStyleSample(sample, 30, 35, 0xFF0000, 1, style);
        EXPECT_FALSE(InkBox(sample).isEmpty());
        DrawCursorStyleSample(sample, 30, 35, 0xFF0000, 1, style);
        EXPECT_TRUE(InkBox(sample).isEmpty());
    }
    sample.fill(Qt::white);
    DrawCursorStyleSample(sample, 30, 35, 0xFF0000, 1, 0);
    DrawCursorStyleSample(sample, 30, 35, 0xFF0000, 1, 0);
    // With the sample centred on (30, 35), what survives the second drawing is one row 25 below
    // the centre, from 14 pixels left of it to 13 right.
    EXPECT_EQ(InkBox(sample), QRect(QPoint(16, 60), QPoint(43, 60)));
}

TEST_F(FeedbackTest, AttachLineRunsFromTheStaveAndVanishesWhenDrawnAgain)
{
    MakeStave(1, 100);
    // 45 degrees down to the stave: (90, 40) starts at x 30.
    ExpectXorPair([] { DrawAttachLine(1, 90, 40, 1); });
    DrawAttachLine(1, 90, 40, 1);
    // On white paper the XORed line shows as StringsColour itself, so the pixel can be compared
    // directly.
    EXPECT_EQ(PixelColour(Page(), 30, 100), settings.StringsColour);
    // The line falls 60 rows from y 40 to 100 and so moves 60 columns left, from x 90 to 30. The
    // point itself stays clear, which is why the box ends at 89 and starts at 41.
    EXPECT_EQ(InkBox(Page()), QRect(QPoint(30, 41), QPoint(89, 100)));
    DrawAttachLine(1, 90, 40, 1);

    // A point left of the stave's start: the line begins at its left end.
    DrawAttachLineToPoint(1, QPoint(30, 40));
    // At 45 degrees the line from (30, 40) would meet the stave at x -30, so it starts at the
    // stave's minx of 20 instead.
    EXPECT_TRUE(Ink(20, 100));
    EXPECT_EQ(InkBox(Page()).left(), 20);
    DrawAttachLineToPoint(1, QPoint(30, 40));

    // Stave 0 and points off the page image draw nothing.
    const QImage blank = Page().copy();
    DrawAttachLine(0, 90, 40, 1);
    DrawAttachLine(1, PageW + 5, 40, 1);
    DrawAttachLine(1, 90, -1, 1);
    EXPECT_TRUE(SameBytes(Page(), blank));
}

TEST_F(FeedbackTest, FocusHighlightOnTheShownPageOnly)
{
    // The stave is on page 2, which is not the page shown, so the highlight must draw nothing and
    // also drop the focus, setting both indices to -1.
    MakeStave(1, 100, 2);
    Append(1, otClef, 40, 100);
    session.FocusStave = 1;
    session.FocusObject = 1;
    const QImage blank = Page().copy();
    DrawFocusHighlight(settings.EditColour, false);
    EXPECT_EQ(session.FocusStave, -1);
    EXPECT_EQ(session.FocusObject, -1);
    EXPECT_TRUE(SameBytes(Page(), blank));

    // On the page shown: a note in the edit colour, erased again in paper
    // (the stave lines come back).
    FreshScore();
    MakeStave(1, 100);
    TScoreObject& note = Append(1, otNote, 150, 100);
    note.note.d = durCrotchet;
    note.note.s = stemUp;
    note.note.dm = 0x0101;
    LayoutChord(score, 1, 150, true);
    session.FocusStave = 1;
    session.FocusObject = 1;
    DrawFocusHighlight(settings.EditColour, false);
    EXPECT_TRUE(Colours(Page()).count(settings.EditColour));
    // The second argument turns the call into an erase, which repaints instead of XORing. The page
    // then holds stave lines it did not have before, so colours are compared here and not bytes.
    DrawFocusHighlight(settings.EditColour, true);
    EXPECT_FALSE(Colours(Page()).count(settings.EditColour));
    EXPECT_EQ(Colours(Page()), (std::set<Colour>{0xFFFFFF, settings.InkColour}));

    // A curve point: its anchor in the colour, the whole curve in black;
    // erased, nothing is left.
    FreshScore();
    // A stave without lines leaves nothing for the erase to bring back, so the page can be
    // expected to end up pure white.
    MakeStave(1, 100).lines = 0;
    // Three points are linked by object index, with 0 ending the chain: the left links are 0, 1, 2
    // and the right links 2, 3, 0.
    for (int i = 0; i < 3; ++i) {
        TScoreObject& p = Append(1, otCurve, 100 + 50 * i, i == 1 ? 70 : 100);
        p.curve.c_lf = std::uint8_t(i);
        p.curve.c_rt = std::uint8_t(i < 2 ? i + 2 : 0);
        p.curve.cgrad = 90;
    }
    score.Stave(1).objects[1].curve.cdep = 2;
    session.FocusStave = 1;
    session.FocusObject = 2;
    ClearPage();
    DrawFocusHighlight(settings.EditColour, false);
    EXPECT_EQ(Colours(Page()), (std::set<Colour>{0xFFFFFF, settings.EditColour, 0x000000}));
    // The focus is on the middle point at x 150, so ink starting at x 100 shows that the curve is
    // drawn from its first point.
    EXPECT_EQ(InkBox(Page()).left(), 100);
    DrawFocusHighlight(settings.EditColour, true);
    EXPECT_EQ(Colours(Page()), (std::set<Colour>{0xFFFFFF}));
}

TEST_F(FeedbackTest, SelectionAndMovedObjectsDrawnDirectComeOffAgain)
{
    MakeStave(1, 100);
    TScoreObject& line = Append(1, otLine, 60, 80);
    line.line.relx = 100;
    line.line.rely = 30;
    line.line.ldep = 1;
    Append(1, otClef, 40, 100);
    // Selection entries count from 1, so two selected objects need three entries and entry 0 is
    // left unused.
    session.Selection.assign(3, TSelectionEntry{});
    session.Selection[1] = {1, 1};
    session.Selection[2] = {1, 2};
    session.SelectionCount = 2;
    ExpectXorPair([this] { DrawSelection(settings.EditColour, true); });
    ExpectXorPair([this] { DrawSelectionItem(2, settings.EditColour, true); });
    const QImage blank = Page().copy();
    // Index 3 lies beyond the end of the vector as well as above the count, so the count has to be
    // tested before the entry is read.
    DrawSelectionItem(3, settings.EditColour, true);   // above the count
    DrawSelectionItem(0, settings.EditColour, true);
    EXPECT_TRUE(SameBytes(Page(), blank));

    // Stave edit moves objects by XOR; other modes draw nothing.
    session.CurStave = 1;
    // The session is still in music mode from SetUp, so this call must leave the page alone.
    DrawMovingObject(1, settings.EditColour, true);
    EXPECT_TRUE(SameBytes(Page(), blank));
    session.EditMode = emStaveEdit;
    ExpectXorPair([this] { DrawMovingObject(1, settings.EditColour, true); });
    ExpectXorPair([this] { DrawMovingObject(2, settings.EditColour, true); });

    // A curve point moves with its anchor and the whole curve.
    const int first = score.Stave(1).nobj + 1;
    for (int i = 0; i < 3; ++i) {
        TScoreObject& p = Append(1, otCurve, 200 + 50 * i, i == 1 ? 60 : 90);
        p.curve.c_lf = std::uint8_t(i ? first + i - 1 : 0);
        p.curve.c_rt = std::uint8_t(i < 2 ? first + i + 1 : 0);
        p.curve.cgrad = 90;
    }
    score.Stave(1).objects[first].curve.cdep = 3;
    // Draws the anchor alone to get the width the mark would have if the curve were left out.
    const QImage pointOnly = [&] {
        ClearPage();
        DrawAnchor(window_->image.PageSurface(), 250, 60, settings.EditColour, true);
        return Page().copy();
    }();
    ClearPage();
    DrawMovingObject(first + 1, settings.EditColour, true);
    // The curve spans x 200 to 300, far wider than an anchor, so 80 extra pixels can only come
    // from the curve.
    EXPECT_GT(InkBox(Page()).width(), InkBox(pointOnly).width() + 80);
    DrawMovingObject(first + 1, settings.EditColour, true);
    EXPECT_TRUE(InkBox(Page()).isEmpty());
}

TEST_F(FeedbackTest, ToolGhostShowsInThePutativeColourAndLeavesNoTrace)
{
    TStave& s = MakeStave(1, 100);
    // The lines are on the page beforehand so that erasing the ghost has something to restore.
    DrawStaveLines(window_->image.PageSurface(), s, settings.InkColour);
    session.CurStave = 1;
    session.InsertX = 150;
    session.ObjectPending = true;
    // While an object is pending, the last slot of the stave is reserved for it, so nobj already
    // counts it.
    ++s.nobj;   // the reserved slot
    ClearObject(s.objects[s.nobj]);
    ClearObject(session.PendingObject);
    session.PendingObject.typ = otClef;
    session.PendingObject.x = 150;
    session.PendingObject.y = 100;
    const QImage staveOnly = Page().copy();

    window_->ShowStaveCursor(true);
    const QImage withCaret = Page().copy();
    // The ghost is drawn while the XORed caret is on the page. The caret must still be there
    // afterwards with its flag set, or the next hide would draw it instead of removing it.
    DrawToolGhost(score, session, true);
    EXPECT_TRUE(Colours(Page()).count(settings.PutativeColour));
    EXPECT_TRUE(window_->image.CaretShown);
    DrawToolGhost(score, session, false);
    EXPECT_TRUE(SameBytes(Page(), withCaret));
    window_->ShowStaveCursor(false);
    EXPECT_TRUE(SameBytes(Page(), staveOnly));

    // A pending note is drawn from the reserved slot, which its change
    // brought up to date; drawing and erasing it leave the stave's records
    // as they were.
    ClearObject(session.PendingObject);
    session.PendingObject.typ = otNote;
    session.PendingObject.x = 150;
    session.PendingObject.y = 96;
    session.PendingObject.note.p = 1;
    session.PendingObject.note.d = durMinim;
    session.PendingObject.note.s = stemUp;
    session.PendingObject.note.dm = 0x0101;
    // Brings the slot into line with the changed pending object; this has to happen before the
    // ghost is drawn from it.
    CopyPendingToSlot(score, session);
    const TStave before = s;
    DrawToolGhost(score, session, true);
    EXPECT_EQ(s.objects[s.nobj].typ, otNote);
    EXPECT_TRUE(Colours(Page()).count(settings.PutativeColour));
    DrawToolGhost(score, session, false);
    EXPECT_TRUE(SameBytes(Page(), staveOnly));
    // Comparing the whole stave as bytes catches a change to any of its records, not just to the
    // reserved slot.
    EXPECT_EQ(std::memcmp(&before, &s, sizeof(TStave)), 0);
    session.ObjectPending = false;

    // The symbol tool's ghost, with nothing being placed, erases and
    // restores the objects near it.
    FreshScore();
    TStave& bare = MakeStave(1, 100);
    bare.lines = 0;
    // The clef stands 15 pixels from the ghost at x 150, near enough to be affected by the erase.
    // The stave has no lines, so the clef is all that must come back.
    Append(1, otClef, 165, 100);
    ClearPage();
    DrawObject(score, session, window_->image.PageSurface(), 1, 1, settings.InkColour, 0, 0);
    const QImage clefOnly = Page().copy();
    session.EditMode = emSymbol;
    session.CurStave = 1;
    session.InsertX = 150;
    ClearObject(session.PendingObject);
    session.PendingObject.typ = otSymbolRow;
    session.PendingObject.sy = ClefCode(TClefData{});
    session.PendingObject.x = 150;
    session.PendingObject.y = 100;
    DrawToolGhost(score, session, true);
    EXPECT_TRUE(Colours(Page()).count(settings.PutativeColour));
    DrawToolGhost(score, session, false);
    EXPECT_TRUE(SameBytes(Page(), clefOnly));
}

// Each case fills in one object and draws the expected picture with basic drawing calls; the
// moving object must then match it byte for byte.
TEST_F(FeedbackTest, MovedObjectsDrawTheOutlineOrGlyphOfTheirKind)
{
    MakeStave(1, 100);
    session.CurStave = 1;
    session.EditMode = emStaveEdit;
    struct Case {
        const char* what;
        std::function<void(TScoreObject&)> make;
        std::function<void(const DrawSurface&, const TScoreObject&)> expected;
    };
    const Case cases[] = {
        {"a line: its one straight line",
         [](TScoreObject& o) {
             o.typ = otLine;
             o.line.relx = 100;
             o.line.rely = 30;
         },
         [](const DrawSurface& s, const TScoreObject& o) { DrawLine(s, o.x, o.y, o.x + 100, o.y + 30, 1, s.Settings().EditColour, true); }},
        {"a hairpin: both legs from its mouth",
         [](TScoreObject& o) {
             o.typ = otHairpin;
             o.hairpin.hwid = 80;
             o.hairpin.high = 10;
         },
         [](const DrawSurface& s, const TScoreObject& o) {
             DrawLine(s, o.x, o.y, o.x + 80, o.y + 10, 1, s.Settings().EditColour, true);
             DrawLine(s, o.x, o.y, o.x + 80, o.y - 10, 1, s.Settings().EditColour, true);
         }},
        {"a clef: the glyph of its clef, whatever its symbol byte",
         [](TScoreObject& o) {
             o.typ = otClef;
             o.clef.clef = ckBass;
             // With no symbol in sy, the glyph can only come from the clef data.
             o.sy = NoSymbol;
         },
         [](const DrawSurface& s, const TScoreObject& o) {
             DrawSymbol(s, ClefCode(TClefData{ckBass, 0, 0, 0}), o.x, o.y, false, true, s.Settings().EditColour);
         }},
        {"a time signature with a symbol: that glyph",
         [](TScoreObject& o) {
             o.typ = otTimesig;
             o.sy = 19;
         },
         [](const DrawSurface& s, const TScoreObject& o) { DrawSymbol(s, 19, o.x, o.y, false, true, s.Settings().EditColour); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Resetting the count makes Append reuse slot 1, so every case can be drawn as object 1.
        score.Stave(1).nobj = 0;
        TScoreObject& o = Append(1, otNothing, 120, 90);
        c.make(o);
        ClearPage();
        c.expected(DrawSurface::Page(settings, &Page(), false), o);
        const QImage expected = Page().copy();
        // Two blank pages would compare equal, so the expected picture must hold some ink.
        ASSERT_FALSE(InkBox(expected).isEmpty());
        ClearPage();
        DrawMovingObject(1, settings.EditColour, true);
        EXPECT_TRUE(SameBytes(Page(), expected));
    }
}

TEST_F(FeedbackTest, TheGhostIsDrawnWithoutWritingTheScore)
{
    TStave& s = MakeStave(1, 100);
    session.CurStave = 1;
    session.InsertX = 150;
    session.ObjectPending = true;
    ++s.nobj;   // the reserved slot, holding the ghost as placed last
    ClearObject(s.objects[s.nobj]);
    TScoreObject ghost;
    ClearObject(ghost);
    ghost.typ = otNote;
    ghost.x = 150;
    ghost.y = 96;
    ghost.note.p = 1;
    ghost.note.d = durMinim;
    ghost.note.s = stemUp;
    ghost.note.dm = 0x0101;
    s.objects[s.nobj] = ghost;
    // The ghost as it is drawn now stands elsewhere: drawing it must not
    // move the slot's copy.
    TScoreObject moved = ghost;
    moved.y = 80;
    moved.note.p = 3;
    // The first round draws a ghost identical to the slot's copy, the second one that differs in y
    // and note.p. Only the second would reveal a ghost being written into the slot.
    for (const TScoreObject& drawn : {ghost, moved}) {
        // The raw bytes of the stave are copied afresh each round, so padding is compared along
        // with the fields.
        const std::vector<char> before(reinterpret_cast<const char*>(&s), reinterpret_cast<const char*>(&s) + sizeof s);
        DrawToolObject(drawn, true, false);
        DrawToolObject(drawn, false, false);
        EXPECT_EQ(std::memcmp(before.data(), &s, sizeof s), 0) << drawn.y;
    }
    session.ObjectPending = false;
}

TEST_F(FeedbackTest, PageBandRedrawsTheStavesItTouches)
{
    MakeStave(1, 60);
    MakeStave(2, 140);
    MakeStave(3, 220);
    MakeStave(4, 100, 2);
    session.CurStave = 2;
    using Calls = std::vector<FeedbackWindow::Call>;
    // Staves 1 to 3 cover 22 to 85, 102 to 165 and 182 to 245, so the band from 160 to 190 meets 2
    // and 3. Stave 4 is on another page and must not widen the range.
    RedrawPageBand(1, 160, 190);   // stave 2's lower extent, stave 3's upper
    EXPECT_EQ(window_->image.calls, (Calls{{"clear", 2, 3}, {"redraw", 2, 3}}));
    // The caret on current stave 2 has to be showing again once the band is redrawn.
    EXPECT_TRUE(window_->image.CaretShown);
    window_->image.calls.clear();
    RedrawPageBand(1, 5, 10);   // no stave reaches it
    RedrawPageBand(1, 190, 160);
    // A band that meets no stave, and one whose ends are reversed, both fall back to drawing the
    // whole page.
    EXPECT_EQ(window_->image.calls, (Calls{{"drawall", 1, 1}, {"drawall", 1, 1}}));
}

TEST_F(FeedbackTest, CurveAnchorsAreMarkedInTheAnchorColour)
{
    MakeStave(1, 100);
    Append(1, otCurve, 100, 90);
    Append(1, otClef, 40, 100);
    Append(1, otCurve, 200, 120);
    RedrawCurveAnchors(1);
    const QRect box = InkBox(Page());
    // Each anchor reaches 7 left, 6 up, 4 right and 5 down from its point. The clef at x 40 lies
    // outside the box, so only curve points are marked.
    EXPECT_EQ(box, QRect(QPoint(100 - 7, 90 - 6), QPoint(200 + 4, 120 + 5)));
    EXPECT_EQ(Colours(Page()), (std::set<Colour>{0xFFFFFF, settings.AnchorColour}));
}

TEST_F(FeedbackTest, BadBarMarkIsCentredOnTheBarsAndGrowsWithTheStaves)
{
    QtTextMetrics metrics;
    SetTextMetrics(&metrics);
    // The staves stand at y 140, 220 and 300, with the first two joined on to the next, so all
    // three form one system.
    for (int n = 1; n <= 3; ++n) {
        TStave& s = MakeStave(n, 60 + 80 * n);
        s.join = n < 3;
        s.bthru = n < 3;
    }
    for (int x : {100, 200, 300})
        Append(1, otBarline, x, 140);

    // Measures only pixels of exactly the warning colour. Edge pixels blended with the paper do
    // not count, which is one reason the checks below allow a tolerance.
    auto mark = [&](bool span) {
        ClearPage();
        DrawBadBarMark(2, 1, 2, span, 0);
        QRect box;
        for (int y = 0; y < PageH; ++y)
            for (int x = 0; x < PageW; ++x)
                if (PixelColour(Page(), x, y) == settings.WarningColour)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect single = mark(false), spanning = mark(true);
    ASSERT_FALSE(single.isEmpty());
    // Between the bar lines at 100 and 200 and over the three staves.
    EXPECT_NEAR(single.center().x(), 150, 4);
    EXPECT_NEAR(spanning.center().x(), 150, 6);
    EXPECT_GT(single.top(), 140 - 16);
    EXPECT_LT(single.bottom(), 300 + 16);
    // 112 points over three staves instead of 56.
    EXPECT_NEAR(double(spanning.height()) / single.height(), 2.0, 0.25);
}

TEST_F(FeedbackTest, PreviewWithoutMusicShowsBlueLinesAndRedEnds)
{
    score.PageLayout = TPageRecord{};
    score.PageLayout.width = 8;
    score.PageLayout.height = 10;
    score.PageLayout.leftMargin = score.PageLayout.rightMargin = 1;
    score.PageLayout.topMargin = score.PageLayout.bottomMargin = 1;
    score.PageLayout.headerMargin = score.PageLayout.footerMargin = 0.5;
    // At 20 pixels per inch the 8 x 10 page is exactly the 160 x 200 preview. The side margins
    // take 20 pixels each; top margin and header margin together take 30, as do bottom and footer.
    PreviewPixelsPerInch = 20;
    TStave& a = MakeStave(1, 60);
    a.join = 1;
    MakeStave(2, 140);
    // The invisible stave must add no lines, so only two staves are counted below.
    MakeStave(3, 220).invisible = 1;
    QImage preview(160, 200, QImage::Format_RGB32);
    // Starting from black shows whether the preview paints its whole area: any pixel left over
    // would add a colour to the set.
    preview.fill(Qt::black);
    DrawPagePreview(window_->image.EditedScore(), settings, 1, preview, true, false);
    EXPECT_EQ(Colours(preview), (std::set<Colour>{settings.PaperColour, 0xFF0000, 0x0000FF}));
    // Two staves of five lines in the music area (20..139 x 30..169).
    std::set<int> blueRows;
    // Looks down column 60 for line rows. Here 0xFF0000 is blue and 0x0000FF is red, so the blue
    // component sits in the high byte.
    for (int y = 0; y < preview.height(); ++y)
        if (PixelColour(preview, 60, y) == 0xFF0000)
            blueRows.insert(y);
    EXPECT_EQ(blueRows.size(), 10u);
    EXPECT_GE(*blueRows.begin(), 30);
    EXPECT_LT(*blueRows.rbegin(), 170);
    const QRect box = InkBox(preview);
    EXPECT_GE(box.left(), 20);
    EXPECT_LE(box.right(), 139);
    EXPECT_TRUE(window_->image.calls.empty());   // the page itself is not drawn

    // With the music the page is shown as it prints, between the margins
    // (the page image is not drawn for it), in black and greys on the
    // paper, its stave lines black.
    score.StaveSize = 0.27;
    QtTextMetrics metrics;
    SetTextMetrics(&metrics);
    preview.fill(Qt::black);
    DrawPagePreview(window_->image.EditedScore(), settings, 1, preview, false, true);
    EXPECT_TRUE(window_->image.calls.empty());
    for (Colour c : Colours(preview)) {
        const RGBBytes rgb = SplitRGB(c);
        EXPECT_TRUE(rgb.red == rgb.green && rgb.green == rgb.blue) << std::hex << c;
    }
    // Each stave line is a run of black rows across the page.
    int lines = 0;
    // Counts only the change from not black to black going down the column, so a line several rows
    // thick still counts once: two staves of five lines give 10.
    for (int y = 1; y < preview.height(); ++y)
        if (PixelColour(preview, 120, y) == 0x000000 && PixelColour(preview, 120, y - 1) != 0x000000)
            ++lines;
    EXPECT_EQ(lines, 10);

    // Header texts print in the header band, and so show there; a
    // continuation piece is printed with its chain, not on its own.
    AllocateStave(score, 0);
    score.FontTable[0] = TFont{"Arial", 40, 0, 1};
    // The same text is tried with and without 0x80 in tatt; with it, the text counts as a
    // continuation and must leave the header band empty.
    for (bool continuation : {true, false}) {
        TScoreObject& text = Append(0, otHeadertext, 0, 0);
        text.piece.text = "HEAD";
        text.piece.tatt = continuation ? 0x80 : 0;
        preview.fill(Qt::white);
        DrawPagePreview(window_->image.EditedScore(), settings, 1, preview, false, true);
        bool ink = false;
        // Rows 20 to 29 are the half inch between the top margin and the music area. Any pixel
        // darker than mid grey counts as text.
        for (int y = 20; y < 30; ++y)
            for (int x = 20; x < 140; ++x)
                ink = ink || qGray(preview.pixel(x, y)) < 128;
        EXPECT_EQ(ink, !continuation);
        // Emptying stave 0 keeps the continuation piece out of the next round, where the text
        // stands alone.
        score.Stave(0).nobj = 0;
    }

    ClearRectWhite(preview, QRect(0, 0, 160, 200));
    EXPECT_EQ(Colours(preview), (std::set<Colour>{0xFFFFFF}));
    ClearImage(preview, 0x123456);
    EXPECT_EQ(Colours(preview), (std::set<Colour>{0x123456}));
}

} // namespace
