/*
 * Draws the marks an editing window shows on top of its page, such as the ghost of a pending
 * object, the caret, attach strings, focus and selection, and also redraws parts of the page and
 * paints the small page preview. The window marks take their score, session, window and surface
 * from the hooks set by SetFeedbackWindowHooks and do nothing when one they need is lacking.
 * Ghosts and moving objects get a form from their kind, which picks a drawer from one table. XOR
 * marks vanish when drawn again unchanged, while ghost and focus are erased by drawing them in the
 * paper colour.
 */
#include "render/gui/feedback.h"
#include "render/gui/printed_page.h"

#include "layout/page_fields.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/lookups.h"
#include "model/object_kinds.h"
#include "model/object_queries.h"
#include "model/score.h"
#include "model/services.h"
#include "model/symbols.h"
#include "model/utilities.h"
#include "render/gui/canvas.h"
#include "render/gui/dispatch.h"
#include "render/gui/draw_curves.h"
#include "render/gui/draw_glyph.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "render/gui/primitives.h"
#include "render/gui/surface.h"
#include "render/gui/score_text.h"
#include "render/gui/styled_lines.h"
#include "render/gui/page_image.h"
#include "model/score_window.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

// The scale of the preview: at 50, a page 11 inches high takes 550 pixels. DrawPagePreview draws
// nothing when it is zero or negative.
double PreviewPixelsPerInch = 50.0;

namespace {
namespace feedback_detail {

// Shared by all the window marks below; SetFeedbackWindowHooks replaces the whole set at once, so
// a caller that wants to change one hook must start from FeedbackWindowHooks.
TFeedbackWindowHooks g_hooks;


// The window's page image, outside a print run.
std::optional<DrawSurface> ScreenSurface()
{
    return g_hooks.screenSurface ? g_hooks.screenSurface() : std::nullopt;
}

// The page image on screen, when there is one to draw on.
std::optional<DrawSurface> ReadyScreen()
{
    // A surface that exists but is not ready is turned into none, so callers have a single test to
    // make.
    std::optional<DrawSurface> surface = ScreenSurface();
    if (surface && !surface->Ready())
        surface.reset();
    return surface;
}

// Staves count from 1, and a slot within NStaves may still be empty, so both the range and the
// pointer are tested. The range comes first because it guards the array access.
bool ValidStave(const Score& score, int stave) { return stave >= 1 && stave <= score.NStaves && score.Staves[stave]; }

// The score and session the marks show: those the window installed with its
// hooks. Without them there is nothing to mark.
bool HasMarkedScore() { return g_hooks.score && g_hooks.session; }
// This and MarkedSession dereference their hook without a test, so HasMarkedScore must have
// returned true before either is called.
Score& MarkedScore() { return *g_hooks.score; }
EditSession& MarkedSession() { return *g_hooks.session; }

// The score window of the marked session, when it has one.
TPageImage* ActiveWindow() { return HasMarkedScore() ? g_hooks.window : nullptr; }

// Hides the caret for the duration of a mark drawn in copy mode, which
// would otherwise break the caret's XOR pairing. The caret goes through the
// window, which keeps its state and scrolls.
class CaretHidden {
public:
    CaretHidden()
    {
        // The caret's state is remembered, so that the destructor brings back only a caret that
        // was up when the guard was made.
        TPageImage* w = ActiveWindow();
        wasShown_ = w && w->CaretShown;
        if (wasShown_)
            w->Window().ShowStaveCursor(false);
    }
    ~CaretHidden()
    {
        if (TPageImage* w = ActiveWindow(); wasShown_ && w)
            w->Window().ShowStaveCursor(true);
    }
    // A copy would show the caret a second time when it is destroyed, so copying is ruled out.
    CaretHidden(const CaretHidden&) = delete;
    CaretHidden& operator=(const CaretHidden&) = delete;

private:
    bool wasShown_ = false;
};

// An object through the drawer registered for its type, as the dispatcher
// would call it but without colour rules or neighbour redraw.
void DrawByRenderer(const Score& score, const EditSession& session, const DrawSurface& surface, int stave, int index,
                    const TScoreObject& object, Colour colour, bool direct)
{
    // A type without a registered drawer draws nothing. The stave is tested here as well, since
    // DrawOnSystem passes another stave than the one its caller checked.
    ObjectDrawer drawer = GetObjectDrawer(object.typ);
    if (!drawer || !ValidStave(score, stave))
        return;
    const TStave& st = score.Stave(stave);
    const bool small = st.size != 0;
    // The last field is true only for an object on a small stave that lacks oaGlobal; small itself
    // depends on the stave alone.
    const ObjectDrawCall call{score, session, surface, std::uint16_t(stave), std::uint8_t(index), st, object, colour, direct, small,
                              small && !object.has(oaGlobal)};
    drawer(call);
}

void DrawSymbolRowGlyphs(const DrawSurface& surface, const TScoreObject& o, Colour colour, bool direct)
{
    // row.rep counts the repeats after the first glyph, hence the <=. With x 100, repx 12 and rep
    // 3 the glyphs stand at 100, 112, 124 and 136; with rep 0 there is just one.
    for (int i = 0; i <= o.row.rep; ++i)
        DrawSymbol(surface, o.sy, o.x + i * o.row.repx, o.y + i * o.row.repy, false, direct, colour);
}

// What a feedback form draws: an object of `stave` in a colour; index is
// the slot its drawer is told (the ghost's: the stave's last), chordX the x
// of the chord a ghost note joins, others the colour of its chord's other
// notes.
struct FeedbackCall {
    const Score& score;
    const EditSession& session;
    const DrawSurface& surface;
    int stave;
    int index;
    const TScoreObject& object;
    Colour colour;
    bool direct;
    int chordX;
    Colour others;
};

void DrawNothing(const FeedbackCall&) {}

void DrawWithDrawer(const FeedbackCall& c)
{
    DrawByRenderer(c.score, c.session, c.surface, c.stave, c.index, c.object, c.colour, c.direct);
}

void DrawOnSystem(const FeedbackCall& c)
{
    // The drawer is told the first stave of the group, so whatever it reads from its stave comes
    // from there, while the object keeps its own coordinates.
    DrawByRenderer(c.score, c.session, c.surface, GetStaveGroup(c.score, c.stave).first, c.index, c.object, c.colour, c.direct);
}

void DrawFeedbackGlyph(const FeedbackCall& c)
{
    // The kind's own glyph function has precedence, then the object's symbol. Only when there is
    // neither does the full drawer take over, so DrawSymbol is not given NoSymbol from sy.
    const TObjectKind& kind = ObjectKind(c.object.typ);
    if (!kind.feedbackGlyph && c.object.sy == NoSymbol) {
        DrawWithDrawer(c);
        return;
    }
    const std::uint8_t glyph = kind.feedbackGlyph ? kind.feedbackGlyph(c.object) : c.object.sy;
    DrawSymbol(c.surface, glyph, c.object.x, c.object.y, false, c.direct, c.colour);
}

void DrawGlyphRow(const FeedbackCall& c) { DrawSymbolRowGlyphs(c.surface, c.object, c.colour, c.direct); }

// A rest alone; a note with the chord it joins, itself (the slot) last.
void DrawGhostChord(const FeedbackCall& c)
{
    const TStave& st = c.score.Stave(c.stave);
    // The ghost's index is the stave's object count, so an empty stave gives 0, which is no slot.
    if (c.index < 1)
        return;
    if (c.object.note.rest) {
        DrawRest(c.surface, c.object.note, st.sy, c.object.x, st.invisible != 0, c.direct, c.colour,
                 StaveGap(c.score, c.stave), c.object.y);
        return;
    }
    // The chord is looked up at chordX, not at the ghost's own x. Its other notes get the colour
    // `others`, and the note at the index gets `colour`.
    DrawChordNotes(c.score, c.session, c.surface, std::uint16_t(c.stave), NotesAtX(c.score, c.stave, c.chordX), c.others, c.colour,
                   std::uint8_t(c.index));
}

void DrawOutline(const FeedbackCall& c)
{
    const TObjectKind& kind = ObjectKind(c.object.typ);
    if (!kind.outline)
        return;
    std::array<TSegment, 2> lines{};
    // The kind fills in at most two segments and returns how many it used; the loop is also
    // bounded by the array, whatever count comes back.
    const int count = kind.outline(c.object, lines);
    for (int i = 0; i < count && i < int(lines.size()); ++i) {
        const TSegment& l = lines[std::size_t(i)];
        DrawLine(c.surface, l.x1, l.y1, l.x2, l.y2, 1, c.colour, c.direct);
    }
}

void DrawAnchored(const FeedbackCall& c)
{
    // The anchor takes the object's own position, but the curve is found by stave and index, so it
    // is the stored object in that slot that is drawn.
    DrawAnchor(c.surface, c.object.x, c.object.y, c.colour, c.direct);
    DrawCurveFromAnyPoint(c.score, c.surface, c.stave, c.index, c.colour, false, c.direct);
}

void DrawFeedbackShape(const FeedbackCall& c)
{
    DrawShape(c.surface, c.object.draw, c.object.x, c.object.y, c.colour, c.direct, false, false);
}

// The drawing of each form, in the order of TFeedbackForm.
using FeedbackDrawer = void (*)(const FeedbackCall&);
// Indexed by the value of the form without a range test. A new form needs its drawer at the same
// position here.
constexpr std::array<FeedbackDrawer, 9> FeedbackDrawers = {
    DrawNothing, DrawFeedbackGlyph, DrawWithDrawer, DrawOnSystem, DrawGlyphRow,
    DrawGhostChord, DrawOutline, DrawAnchored, DrawFeedbackShape,
};
// Catches a table that is too short or too long as long as Shape stays the last form. It cannot
// notice two entries that have changed places.
static_assert(std::size_t(TFeedbackForm::Shape) + 1 == FeedbackDrawers.size());

void DrawInForm(TFeedbackForm form, const FeedbackCall& call)
{
    FeedbackDrawers[std::size_t(form)](call);
}

// Whether any stave of the run has the joining flag (brace, bthru).
bool AnyStaveHas(const Score& score, StaveRange r, Bool8 TStave::*flag)
{
    // Empty stave slots inside the run are passed over. The flag is a member pointer, so one loop
    // serves both bthru and brace.
    for (int s = r.first; s <= r.last; ++s)
        if (ValidStave(score, s) && score.Stave(s).*flag)
            return true;
    return false;
}

// x of the n-th bar-line object (1-based, in object order) of a stave.
bool NthBarlineX(const Score& score, int stave, int n, int& x)
{
    if (!ValidStave(score, stave) || n < 1)
        return false;
    const TStave& st = score.Stave(stave);
    int count = 0;
    // The count goes up only for bar lines, because && stops at the type test. With bar lines in
    // slots 4, 9 and 13, n = 2 gives the x of slot 9.
    for (int i = 1; i <= st.nobj && i <= MaxObjects; ++i)
        if (st.objects[i].typ == otBarline && ++count == n) {
            x = st.objects[i].x;
            return true;
        }
    // On failure x is left untouched; DrawBadBarMark relies on this for its default left edge.
    return false;
}

int PreviewPixels(double inches) { return int(RoundHalfEven(inches * PreviewPixelsPerInch)); }

// The page image shrunk into a rectangle of the preview by AND.
void StretchAnd(QImage& target, const QImage& source, const QRect& area)
{
    // Margins wider than the preview make the area empty or negative, and there is then nothing to
    // scale into.
    if (source.isNull() || area.width() <= 0 || area.height() <= 0)
        return;
    const QImage small = source.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB32);
    // With AND, white pixels of the source leave the target as it is, so the paper colour laid
    // down before shows through and only the darker music marks it.
    BltImage(target, small, area.topLeft(), RasterOp::SrcAnd);
}

} // namespace feedback_detail
} // namespace

void SetFeedbackWindowHooks(TFeedbackWindowHooks hooks) { feedback_detail::g_hooks = std::move(hooks); }
const TFeedbackWindowHooks& FeedbackWindowHooks() { return feedback_detail::g_hooks; }


bool CaretHiddenMode(std::uint8_t mode) { return mode == emHeader || mode == emFooter; }

// While an object is pending, DrawToolObject leaves the objects around the ghost alone, both when
// showing and when erasing it.
bool PendingKeepsNeighbours()
{
    return feedback_detail::HasMarkedScore() && feedback_detail::MarkedSession().ObjectPending;
}

// ---------------------------------------------------------------------------
// The pending object

void DrawToolObject(const TScoreObject& ghost, bool show, bool direct)
{
    using namespace feedback_detail;
    if (!feedback_detail::HasMarkedScore())
        return;
    const Score& score = feedback_detail::MarkedScore();
    const EditSession& session = feedback_detail::MarkedSession();
    TPageImage* window = ActiveWindow();
    const std::optional<DrawSurface> screen = ReadyScreen();
    if (!window || !screen || !ValidStave(score, session.CurStave))
        return;
    const DrawSurface& surface = *screen;
    const int stave = session.CurStave;
    const TStave& st = score.Stave(stave);
    const FrameSettings& settings = surface.Settings();
    const Colour colour = show ? settings.PutativeColour : settings.PaperColour;

    // The marker is taken off before anything is drawn and put back last, only if it was up. No
    // return may be added between the two, or the marker stays off.
    const bool caretWasShown = window->CaretShown;
    if (caretWasShown)
        window->Window().DrawInsertMarker(false);

    const int pendingX = ghost.x;
    // The ghost is not in the stave, so its drawer is told the last slot, and session.InsertX is
    // where its chord is looked for. When erasing, the chord's other notes go to the paper colour
    // together with the ghost.
    const FeedbackCall call{score, session, surface, stave, st.nobj, ghost, colour, direct, session.InsertX, show ? settings.InkColour : settings.PaperColour};
    DrawInForm(ObjectKind(ghost.typ).ghostForm, call);

    // The neighbours are redrawn after the ghost is gone, so that the erase
    // does not cut holes into those it has just restored.
    if (!show && !PendingKeepsNeighbours())
        RedrawObjectsNearX(score, session, surface, std::uint16_t(stave), pendingX, AllObjectTypes, settings.PaperColour);
    // Erasing in the paper colour also cuts through the stave lines, so they are drawn again,
    // except in emSymbol mode.
    if (!show && session.EditMode != emSymbol)
        RedrawStaveLines(score, surface, stave);
    if (show && !PendingKeepsNeighbours())
        RedrawObjectsNearX(score, session, surface, std::uint16_t(stave), session.InsertX, AllObjectTypes, settings.InkColour);
    if (caretWasShown)
        window->Window().DrawInsertMarker(true);
}

// ---------------------------------------------------------------------------
// The stave caret

void DrawStaveCaretOn(const FrameSettings& settings, QImage& image, QPoint origin, int x, int y)
{
    if (image.isNull())
        return;
    Canvas canvas(image);
    // Page coordinates become image coordinates here, so the image may be just a part of the page
    // that starts at origin.
    x -= origin.x();
    y -= origin.y();
    const int top = y - 25, bottom = y + 25;
    // Drawn in XOR, so a second call with the same position and settings takes the caret away
    // again; a change of shape, colour or thickness between the two calls would leave traces.
    // DrawStyledLine takes the end point as y before x, which this helper hides.
    auto line = [&](int x1, int y1, int x2, int y2) {
        DrawStyledLine(canvas, x1, y1, false, true, settings.CursorColour, lsSolid, 0, 0, settings.CursorThickness, y2, x2);
    };
    // Shape 1 is a closed box, shape 2 four slanting strokes at the corners, and any other value
    // an upright with a bar at top and bottom. All of them fill the same 28 by 50 frame around (x,
    // y).
    switch (settings.CursorShape) {
    case 1:
        line(x - 14, top, x + 14, top);
        line(x - 14, bottom, x + 14, bottom);
        line(x - 14, top, x - 14, bottom);
        line(x + 14, top, x + 14, bottom);
        break;
    case 2:
        line(x - 14, top, x - 7, y - 12);
        line(x + 7, y + 12, x + 14, bottom);
        line(x - 14, bottom, x - 7, y + 12);
        line(x + 7, y - 12, x + 14, top);
        break;
    default:
        line(x - 14, top, x + 14, top);
        line(x - 14, bottom, x + 14, bottom);
        line(x, top, x, bottom);
        break;
    }
}

QRect StaveCaretRect(const FrameSettings& settings, int x, int y)
{
    // The margin covers the pen's width beyond the frame. With thickness 3, m is 5, and the
    // rectangle runs from x - 19 to x + 19 and from y - 30 to y + 30, both ends included. The 14
    // and 25 must follow those in DrawStaveCaretOn, or parts of the caret fall outside.
    const int m = std::max<int>(settings.CursorThickness, 1) + 2;
    return QRect(QPoint(x - 14 - m, y - 25 - m), QPoint(x + 14 + m, y + 25 + m));
}

// The shapes repeat those of DrawStaveCaretOn, but colour, width and style come from the
// arguments, so a style can be shown without being in the settings. A new caret shape has to be
// added in both functions.
void DrawCursorStyleSample(QImage& canvas, int x, int y, Colour colour, int width, int style)
{
    if (canvas.isNull())
        return;
    Canvas c(canvas);
    const int top = y - 25, bottom = y + 25;
    auto line = [&](int x1, int y1, int x2, int y2, bool xorMode) {
        DrawStyledLine(c, x1, y1, false, xorMode, colour, lsSolid, 0, 0, width, y2, x2);
    };
    switch (style) {
    case 1:
        line(x - 14, top, x + 14, top, true);
        line(x - 14, bottom, x + 14, bottom, true);
        line(x - 14, top, x - 14, bottom, true);
        line(x + 14, top, x + 14, bottom, true);
        break;
    case 2:
        line(x - 14, top, x - 7, y - 12, true);
        line(x + 7, y + 12, x + 14, bottom, true);
        line(x - 14, bottom, x - 7, y + 12, true);
        line(x + 7, y - 12, x + 14, top, true);
        break;
    default:
        line(x - 14, top, x + 14, top, true);
        line(x - 14, bottom, x + 14, bottom, false);
        line(x, top, x, bottom, true);
        break;
    }
}

// ---------------------------------------------------------------------------
// Attach lines

void DrawAttachLine(int stave, int x, int y, int width)
{
    if (!feedback_detail::HasMarkedScore())
        return;
    const Score& score = feedback_detail::MarkedScore();
    const std::optional<DrawSurface> surface = feedback_detail::ReadyScreen();
    if (stave == 0 || !feedback_detail::ValidStave(score, stave) || !surface || !surface->Image()->rect().contains(x, y))
        return;
    const TStave& st = score.Stave(stave);
    // The line leaves the stave's centre line as far to the left of x as y is away from it, which
    // makes it slope at 45 degrees. With sy 300 and a point at (500, 260), it starts at x 460.
    int xs = x - std::abs(st.sy - y);
    // The start is kept on the stave, so near its ends the slope gets steeper or flatter. The
    // inner max is there because std::clamp needs its lower bound to be no greater than its upper
    // one.
    xs = std::clamp<int>(xs, st.minx, std::max<int>(st.minx, st.maxx));
    Canvas canvas = surface->MakeCanvas();
    // XOR with the inverted colour gives StringsColour itself on white, and drawing the same line
    // again restores what was there.
    canvas.SetPen(surface->Settings().StringsColour ^ 0xFFFFFF, width, PenMode::Xor);
    canvas.Line(xs, st.sy, x, y);
}

void DrawAttachLineToPoint(int stave, QPoint point) { DrawAttachLine(stave, point.x(), point.y(), 1); }

// Draws the string of each tied object of the stave in XOR, so a second call erases them only if
// no object, font or stave position has changed in between.
void DrawAttachmentStrings(int stave)
{
    if (!feedback_detail::HasMarkedScore())
        return;
    const Score& score = feedback_detail::MarkedScore();
    const std::optional<DrawSurface> surface = feedback_detail::ReadyScreen();
    if (!surface || !feedback_detail::ValidStave(score, stave))
        return;
    const TStave& st = score.Stave(stave);
    Canvas canvas = surface->MakeCanvas();
    canvas.SetPen(surface->Settings().StringsColour ^ 0xFFFFFF, 1, PenMode::Xor);
    for (int i = 1; i <= std::min<int>(st.nobj, MaxObjects); ++i) {
        const TScoreObject& o = st.objects[i];
        // Kinds that are not tied by a string are left out, and so are texts the user cannot
        // select.
        if (!ObjectKind(o.typ).tiedByString || IsUnselectableText(o))
            continue;
        int y = o.y;
        // A text is tied to the middle of its line of text.
        if (const std::uint8_t* font = TextFontSlot(o))
            y += TextHeightIn(score.FontTable[*font], "Ag") / 2;
        const int x = std::clamp<int>(o.x - std::abs(st.sy - y), st.minx, std::max<int>(st.minx, st.maxx));
        canvas.Line(x, st.sy, o.x, y);
    }
}

// ---------------------------------------------------------------------------
// Focus and selection

void DrawFocusHighlight(Colour colour, bool erase) { DrawFocusObject(colour, erase, false); }

// Draws the focused object in the given colour, or in the paper colour when erasing, then what
// hangs on it: its chord, the note its tie leads to, and the last note of its beam. A focus left
// on another page is dropped instead of drawn.
void DrawFocusObject(Colour colour, bool erase, bool direct)
{
    using namespace feedback_detail;
    if (!feedback_detail::HasMarkedScore())
        return;
    const Score& score = feedback_detail::MarkedScore();
    EditSession& session = feedback_detail::MarkedSession();
    if (session.FocusStave < 0 || session.FocusObject < 0 || !ValidStave(score, session.FocusStave))
        return;
    const int stave = session.FocusStave;
    const TStave& st = score.Stave(stave);
    if (session.FocusObject > st.nobj)
        return;
    // Both fields are set to -1, the value the test above takes for no focus, so later calls
    // return early.
    if (st.pagen != session.CurrentPage()) {
        session.FocusStave = -1;
        session.FocusObject = -1;
        return;
    }
    const std::optional<DrawSurface> screen = ReadyScreen();
    if (!screen)
        return;
    const DrawSurface& surface = *screen;
    const FrameSettings& settings = surface.Settings();
    const int index = session.FocusObject;
    if (erase)
        colour = settings.PaperColour;
    // The optional keeps the guard alive until the function returns; declared inside the if, it
    // would bring the caret back before the drawing starts. While an object is dragged, the caret
    // is left as it is.
    std::optional<CaretHidden> caret;
    if (session.EditMode != emDragObject)
        caret.emplace();

    const TScoreObject& o = st.objects[index];
    const bool isNote = o.typ == otNote;
    if (isNote) {
        DrawObjectWithChord(score, session, surface, std::uint16_t(stave), std::uint8_t(index), colour, 0);
    } else if (o.typ == otCurve) {
        // Drawing the focus in the ink colour returns the curve to normal, so its anchor is wiped
        // with the paper colour.
        DrawAnchor(surface, o.x, o.y, colour == settings.InkColour ? settings.PaperColour : colour, direct);
        // The curve itself does not take the focus colour: it is drawn in colour 0 unless it is
        // being erased, and only the anchor shows the focus.
        const Colour curveColour = erase || colour == settings.PaperColour ? colour : 0;
        DrawCurveFromAnyPoint(score, surface, stave, index, curveColour, false, direct);
    } else {
        DrawObjectWithChord(score, session, surface, std::uint16_t(stave), std::uint8_t(index), colour, direct ? 1 : 0);
    }
    RedrawStaveLines(score, surface, stave);

    // What follows concerns chords, ties and beams, so it is for sounding notes only.
    if (!isNote || o.note.rest)
        return;
    const Colour partnerColour = erase ? colour : settings.InkColour;
    if (erase)
        DrawChordNotes(score, session, surface, std::uint16_t(stave), NotesAtX(score, stave, o.x), settings.PaperColour, settings.PaperColour, std::uint8_t(index));
    else
        DrawChordNotes(score, session, surface, std::uint16_t(stave), NotesAtX(score, stave, o.x), settings.InkColour, colour, std::uint8_t(index));
    // The right-hand note is the one that draws a tie, so that partner is redrawn to bring the tie
    // along. CrossSystemTie is a mark and not a slot, and is therefore excluded even when it lies
    // within the object count.
    const int tie = o.note.t_rt;
    if (tie >= 1 && tie <= st.nobj && tie != CrossSystemTie)
        DrawObject(score, session, surface, std::uint16_t(stave), std::uint8_t(tie), partnerColour, 0, 0);
    if (o.note.b_rt) {
        // Follow the beam to its last note, across staves where the links
        // say the partner is above or below.
        int s = stave, i = index;
        // The limit on steps ends the walk even if the links form a circle. With notes 5, 7 and 9
        // beamed on one stave and the focus on 5, it goes to 7, then 9, and stops there because 9
        // has no b_rt.
        for (int guard = 0; guard < 4 * MaxObjects; ++guard) {
            const TNoteData& n = score.Stave(s).objects[i].note;
            if (!n.b_rt)
                break;
            const int ns = n.boup ? s - 1 : n.bodn ? s + 1 : s;
            // A link is followed only to an existing stave, within its object count and to a note;
            // otherwise the last good note stands as the end.
            if (!ValidStave(score, ns) || n.b_rt > score.Stave(ns).nobj || score.Stave(ns).objects[n.b_rt].typ != otNote)
                break;
            i = n.b_rt;
            s = ns;
        }
        if (s != stave || i != index)
            DrawObject(score, session, surface, std::uint16_t(s), std::uint8_t(i), partnerColour, 0, 0);
    }
    // Only the edit colour reaches the beams here, and only when the note is beamed on either side
    // and a beam drawer is installed.
    if (colour == settings.EditColour && (o.note.b_lf || o.note.b_rt) && NoteRendererHooks().drawBeams)
        NoteRendererHooks().drawBeams(score, surface, stave, index, true, false, settings.EditColour);
}

void DrawSelectionItem(int i, Colour colour, bool direct)
{
    if (!feedback_detail::HasMarkedScore())
        return;
    const Score& score = feedback_detail::MarkedScore();
    const EditSession& session = feedback_detail::MarkedSession();
    // Entries count from 1, so a vector of size 10 holds entries 1 to 9. Both the count and the
    // size are tested, as they are kept separately.
    if (i < 1 || i > session.SelectionCount || i >= int(session.Selection.size()))
        return;
    const std::optional<DrawSurface> surface = feedback_detail::ScreenSurface();
    if (!surface)
        return;
    const TSelectionEntry& e = session.Selection[std::size_t(i)];
    DrawObject(score, session, *surface, e.stave, e.object, colour, direct ? 1 : 0, 0);
}

void DrawSelection(Colour colour, bool direct)
{
    if (!feedback_detail::HasMarkedScore())
        return;
    const EditSession& session = feedback_detail::MarkedSession();
    for (int i = 1; i <= session.SelectionCount; ++i)
        DrawSelectionItem(i, colour, direct);
}

// ---------------------------------------------------------------------------
// Stave edit

void DrawMovingObject(int index, Colour colour, bool direct)
{
    using namespace feedback_detail;
    if (!feedback_detail::HasMarkedScore())
        return;
    const Score& score = feedback_detail::MarkedScore();
    const EditSession& session = feedback_detail::MarkedSession();
    const std::optional<DrawSurface> screen = ReadyScreen();
    // Works only in stave edit mode and on the current stave; the index must name one of its
    // stored objects.
    if (session.EditMode != emStaveEdit || !ValidStave(score, session.CurStave) || !screen)
        return;
    const DrawSurface& surface = *screen;
    const int stave = session.CurStave;
    const TStave& st = score.Stave(stave);
    if (index < 1 || index > st.nobj)
        return;
    const TScoreObject& o = st.objects[index];
    // Unlike a ghost, the object is told its real slot and looks for its chord at its own x. Both
    // colours are the same, so a moving note and its chord change together.
    const FeedbackCall call{score, session, surface, stave, index, o, colour, direct, o.x, colour};
    DrawInForm(ObjectKind(o.typ).movingForm, call);
}

// ---------------------------------------------------------------------------
// Redraws

void RedrawPageBand(int page, int yTop, int yBottom)
{
    if (!feedback_detail::HasMarkedScore())
        return;
    const Score& score = feedback_detail::MarkedScore();
    const EditSession& session = feedback_detail::MarkedSession();
    int first = 0, last = 0;
    if (yTop < yBottom)
        for (int s = 1; s <= score.NStaves; ++s) {
            if (!score.Staves[s] || score.Stave(s).pagen != page)
                continue;
            const TStave& st = score.Stave(s);
            const bool touches = (st.maxy >= yTop && st.maxy <= yBottom) || (st.miny >= yTop && st.miny <= yBottom);
            if (!touches)
                continue;
            // Only the first and last matches are kept, and the range between them is later
            // cleared and redrawn as a whole.
            if (first == 0)
                first = s;
            last = s;
        }
    TPageImage* window = feedback_detail::ActiveWindow();
    if (!window)
        return;
    // Reached with an empty band or with no matching stave; the page on show is then redrawn in
    // full, whichever page was passed in.
    if (first == 0) {
        window->drawall(session.CurrentPage());
        return;
    }
    window->ClearStaveArea(first, last);
    window->RedrawStaveRange(first, last);
    // Clearing the area also took the caret away, so it is shown again when its stave lies in the
    // range.
    if (session.CurStave >= first && session.CurStave <= last)
        window->Window().ShowStaveCursor(true);
}

void RedrawCurveAnchors(int stave)
{
    if (!feedback_detail::HasMarkedScore())
        return;
    const Score& score = feedback_detail::MarkedScore();
    // Stave 0 is let through here although ValidStave refuses it, so its curves get their anchors
    // too. The pointer test that follows covers it.
    if (!feedback_detail::ValidStave(score, stave) && stave != 0)
        return;
    if (!score.Staves[stave])
        return;
    const std::optional<DrawSurface> surface = feedback_detail::ScreenSurface();
    if (!surface)
        return;
    const TStave& st = score.Stave(stave);
    for (int i = 1; i <= st.nobj && i <= MaxObjects; ++i)
        if (st.objects[i].typ == otCurve)
            DrawAnchor(*surface, st.objects[i].x, st.objects[i].y, surface->Settings().AnchorColour, false);
}

// ---------------------------------------------------------------------------
// Bad bars

void DrawBadBarMark(int stave, int firstBar, int lastBar, bool spanStaves, int /*entry*/)
{
    using namespace feedback_detail;
    if (!feedback_detail::HasMarkedScore())
        return;
    const Score& score = feedback_detail::MarkedScore();
    const std::optional<DrawSurface> surface = ReadyScreen();
    if (!ValidStave(score, stave) || !surface)
        return;
    // The flags are looked for in the whole group, and the joined range they give sets how far up
    // and down the mark is centred.
    const StaveRange system = GetStaveGroup(score, stave);
    const StaveRange covered = GetJoinedStaveRange(score, stave, AnyStaveHas(score, system, &TStave::bthru),
                                                   AnyStaveHas(score, system, &TStave::brace));
    int left = 100, right = 0;
    // The two bar lines are the edges of the mark, each moved inwards by 5: lines at 200 and 320
    // give 205 and 315. Without the first bar line, left stays at 100.
    if (NthBarlineX(score, system.first, firstBar, left))
        left += 5;
    if (NthBarlineX(score, system.first, lastBar, right))
        right -= 5;
    else
        right = score.Stave(system.first).maxx;   // a bar the stave does not have: up to its end
    const int top = score.Stave(covered.first).sy - 2 * StaveGapTable[0];
    const int bottom = score.Stave(covered.last).sy + 2 * StaveGapTable[0];
    const int count = covered.last - covered.first + 1;
    // The sign grows with the staves it spans: three staves give 56 * 2 = 112, while one or two
    // stay at 56.
    const int size = spanStaves && count > 1 ? 56 * (count - 1) : 56;
    DrawCentredQuestionMark(*surface->Image(), left, top, right, bottom, surface->Settings().WarningColour, size,
                            surface->Settings());
    RedrawStaveLines(score, *surface, stave);
}

void DrawCentredQuestionMark(QImage& canvas, int left, int top, int right, int bottom, Colour colour, int size,
                             const ProgramOptions& options)
{
    if (canvas.isNull())
        return;
    TFont font;
    font.name = "Times New Roman";
    font.size = size;
    font.style = 0;
    font.charset = 1;
    // Measured in the same font that draws it, so the sign sits in the middle of the rectangle:
    // with left 205, right 315 and a width of 30 it starts at x 245.
    const int cx = ScoreTextWidth(font, "?");
    const int cy = TextHeightIn(font, "?");
    DrawScoreText(canvas, "?", font, (left + right - cx) / 2, (top + bottom - cy) / 2, colour, 1, false, false, options);
}

void DrawQuestionMarkOnPage(int left, int top, int right, int bottom, Colour colour, int size)
{
    if (const std::optional<DrawSurface> surface = feedback_detail::ReadyScreen())
        DrawCentredQuestionMark(*surface->Image(), left, top, right, bottom, colour, size, surface->Settings());
}

// ---------------------------------------------------------------------------
// Print preview

void DrawPagePreview(const Score& score, const FrameSettings& settings, int page, QImage& image, bool gutterLeft,
                     bool withMusic)
{
    using namespace feedback_detail;
    if (image.isNull() || PreviewPixelsPerInch <= 0)
        return;
    const TPageRecord& pl = score.PageLayout;
    const int gutter = PreviewPixels(pl.gutter);
    // The gutter is added to the left or the right margin, never to both; gutterLeft tells which.
    const int left = PreviewPixels(pl.leftMargin) + (gutterLeft ? gutter : 0);
    const int right = image.width() - PreviewPixels(pl.rightMargin) - (gutterLeft ? 0 : gutter);
    const int top = PreviewPixels(pl.topMargin);
    const int pageHeight = PreviewPixels(pl.height);
    // The header margin is counted down from the top margin and the footer margin up from the
    // bottom one. The staves are mapped between these two lines, the printed picture between the
    // outer margins.
    const int headerLine = top + PreviewPixels(pl.headerMargin);
    const int footerLine = pageHeight - PreviewPixels(pl.bottomMargin) - PreviewPixels(pl.footerMargin);
    const int bottom = pageHeight - PreviewPixels(pl.bottomMargin);

    ClearImage(image, settings.PaperColour);

    // The page image's size maps page points into the music area.
    const std::optional<DrawSurface> screen = ReadyScreen();
    const QImage* pageImage = screen ? screen->Image() : nullptr;
    const ScoreWindow* shown = feedback_detail::HasMarkedScore() ? &feedback_detail::MarkedSession().Window() : nullptr;
    // Only the proportions matter here: the size comes from the image on screen, else from the
    // marked session's window, else from the defaults.
    const int pageW = pageImage ? pageImage->width() : shown ? shown->PageImageWidth() : ScoreWindow::DefaultPageImageWidth;
    const int pageH = pageImage ? pageImage->height() : shown ? shown->PageImageHeight() : ScoreWindow::DefaultPageImageHeight;
    TPageImage* window = feedback_detail::ActiveWindow();
    if (withMusic && window) {
        // The page as it prints, the header and footer bands with their
        // texts and the page number included, between the margins.
        if (const QImage* printed = DrawPrintedPagePicture(*window, page))
            StretchAnd(image, *printed, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    }

    if (pageW <= 0 || pageH <= 0)
        return;
    // Page points are scaled linearly into the music area: with left 50, right 350 and a page
    // image 600 wide, x 300 lands at 200.
    auto mapX = [&](int x) { return left + int(RoundHalfEven(double(x) * (right - left) / pageW)); };
    auto mapY = [&](int y) { return headerLine + int(RoundHalfEven(double(y) * (footerLine - headerLine) / pageH)); };
    Canvas canvas(image);
    const Colour lineColour = withMusic ? 0x000000 : 0xFF0000;
    for (int s = 1; s <= score.NStaves; ++s) {
        if (!score.Staves[s] || score.Stave(s).pagen != page || score.Stave(s).invisible)
            continue;
        const TStave& st = score.Stave(s);
        const int gap = StaveGap(score, s);
        // Set anew for each stave, because the upright lines below leave the pen in another
        // colour.
        canvas.SetPen(lineColour, 1, PenMode::Copy);
        // The lines are placed from the middle outwards, so a stave of one line has it at sy, and
        // one of three at sy - gap, sy and sy + gap.
        for (int n = 0; n < st.lines; ++n) {
            // centre, -1, +1, -2, +2 spaces
            const int k = (n + 1) / 2 * (n % 2 == 1 ? -1 : 1);
            const int y = mapY(st.sy + k * gap);
            canvas.Line(mapX(st.minx), y, mapX(st.maxx), y);
        }
        if (withMusic)
            continue;
        // The upright lines end at the stave's own bottom line, or for a joined stave at the
        // bottom line of the next one, so that joined staves appear connected.
        int endY = st.sy + 2 * gap;
        if (st.join && s < score.NStaves && score.Staves[s + 1])
            endY = score.Stave(s + 1).sy + 2 * StaveGap(score, s + 1);
        canvas.SetPen(0x0000FF, 1, PenMode::Copy);
        const int y1 = mapY(st.sy - 2 * gap), y2 = mapY(endY);
        canvas.Line(mapX(st.minx), y1, mapX(st.minx), y2);
        canvas.Line(mapX(st.maxx), y1, mapX(st.maxx), y2);
    }
}

void ClearImage(QImage& image, Colour colour)
{
    if (image.isNull())
        return;
    Canvas canvas(image);
    // Copy mode is set first so that the fill replaces the pixels instead of combining with them.
    canvas.SetPenMode(PenMode::Copy);
    canvas.FillRect(0, 0, image.width(), image.height(), colour);
}


void ClearRectWhite(QImage& canvas, const QRect& rect)
{
    if (canvas.isNull() || rect.isEmpty())
        return;
    Canvas c(canvas);
    c.SetPenMode(PenMode::Copy);
    // QRect::right and bottom are the last column and row inside the rectangle, while FillRect
    // takes the edge just beyond, hence the + 1. The colour is fixed white, whatever paper colour
    // the settings have.
    c.FillRect(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1, 0xFFFFFF);
}
