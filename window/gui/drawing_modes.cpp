/*
 * Turns mouse and key events into lines, hairpins, curves, symbols and shapes, with the work in
 * progress held in the view's edit state. The mouse handlers switch on the session's mode: a press
 * starts lines and hairpins, moves redraw the provisional picture, and releases place points or
 * store the object. Most provisional pictures are toggles, so each must be drawn again from
 * unchanged data to take it off before its points, style or stave change. The Complete and Finish
 * calls write to the score, after which most tools return to music mode. Changes of current stave
 * go through one function that moves the tool's marks along.
 */
#include "window/gui/drawing_modes.h"

#include "layout/bar_numbers.h"
#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/hit_tests.h"
#include "model/messages.h"
#include "model/object_access.h"
#include "model/primitives.h"
#include "model/records.h"
#include "model/score.h"
#include "model/symbols.h"
#include "playback/performance_timing.h"
#include "render/gui/draw_curves.h"
#include "render/gui/feedback.h"
#include "render/gui/draw_staves.h"
#include "render/gui/primitives.h"
#include "render/gui/surface.h"
#include "window/bar_commands.h"
#include "window/drawn_objects.h"
#include "window/edit_state.h"
#include "window/gui/command_context.h"
#include "window/gui/mode_hooks.h"
#include "window/gui/virtual_keys.h"
#include "window/text_entry.h"
#include "window/note_editing.h"
#include "window/pointer_hits.h"

#include <QPoint>
#include <QWidget>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {
namespace drawing_detail {

// Both choosers are shared by the whole program and start empty. While one is empty its tool
// cannot be started: the start function answers false.
SymbolChooser g_symbolChooser;
ShapeChooser g_shapeChooser;

// Glyphs whose row Space and Backspace lengthen and shorten.
constexpr std::array<std::uint8_t, 19> RepeatableGlyphs = {37,  39,  49,  50,  51,  77,  78,  103, 104, 129,
                                                           130, 131, 132, 133, 135, 136, 157, 168, 180};
// The multi-bar rest sits on the stave's line.
// Glyphs that draw a note or an accidental: placed as symbols they are
// pictures only, and users below level 3 are told so.
constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 6> NoteGlyphRanges = {
    {{21, 35}, {57, 64}, {79, 96}, {98, 104}, {120, 120}, {156, 156}}};
// Both ends of each pair belong to the range, and a single glyph is written as a pair of equal
// numbers, as in {120, 120} above.
constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 4> AccidentalGlyphRanges = {
    {{44, 48}, {117, 118}, {121, 123}, {228, 229}}};
// Glyphs placed in the middle of a bar, and the trill extension: each has
// its own hint.
constexpr std::array<std::uint8_t, 4> CentrableGlyphs = {36, 70, 137, 147};
constexpr std::uint8_t TrillExtensionGlyph = 180;
// The warnings are shown with two message numbers, this one and the next, so 751 and 753 are in
// use as well.
constexpr int NoteSymbolWarning = 750;
constexpr int AccidentalSymbolWarning = 752;
constexpr int CentrableHint = 556;
constexpr int TrillExtensionHint = 558;
constexpr int SymbolHint = 562;

// The length is a template parameter so that the note and accidental tables, of six and four
// ranges, share one test. Glyph 35 is inside the note range 21 to 35; glyph 36 is in none of the
// note ranges.
template <std::size_t N>
bool InRanges(const std::array<std::pair<std::uint8_t, std::uint8_t>, N>& ranges, std::uint8_t glyph)
{
    return std::any_of(ranges.begin(), ranges.end(),
                       [glyph](const auto& r) { return glyph >= r.first && glyph <= r.second; });
}

// Glyph 180 gives 558, glyph 70 gives 556, and a glyph in neither group, such as 40, gives 562.
int SymbolHintFor(std::uint8_t glyph)
{
    if (glyph == TrillExtensionGlyph)
        return TrillExtensionHint;
    if (std::find(CentrableGlyphs.begin(), CentrableGlyphs.end(), glyph) != CentrableGlyphs.end())
        return CentrableHint;
    return SymbolHint;
}

bool Repeatable(std::uint8_t glyph)
{
    return std::find(RepeatableGlyphs.begin(), RepeatableGlyphs.end(), glyph) != RepeatableGlyphs.end();
}

// The tools draw on the page's surface; this asks the widget to show the result. QWidget::update
// only schedules a paint, so several calls during one event can be merged into one.
void Show(const CommandContext& context)
{
    if (QWidget* image = PageWidget(context.view))
        image->update();
}

// Drawing stays on the page.
Point Clamped(const CommandContext& context, Point p)
{
    // Only y is limited; x passes through. A page image 1000 high allows 0 to 999. The inner max
    // keeps the upper bound at 0 when the height is 0, since std::clamp needs a lower bound no
    // greater than the upper.
    p.y = std::clamp(p.y, 0, std::max(0, context.view.PageImageHeight() - 1));
    return p;
}

// With Shift a line keeps to the nearer axis through its start.
Point Snapped(const TEditState& edit, Point p, unsigned shift)
{
    if (shift & ssShift)
        SnapPointToAxis(p.x, p.y, edit.lineStart, true);
    return p;
}

// A toggle: the same call draws the line and takes it off. It is drawn against CurStave, so a line
// on the page must be taken off before that stave changes.
void ToggleAttachLine(const EditSession& session, Point p)
{
    DrawAttachLineToPoint(session.CurStave, QPoint(p.x, p.y));
}

// The attach line follows the pointer while nothing is being drawn.
void FollowWithAttachLine(const EditSession& session, TEditState& edit, Point p)
{
    // attachFlag reads the other way round from what one may expect: false means the line is on
    // the page at lastPoint, true means it is not. The old line goes first, and lastPoint is
    // updated last because it is the record needed to take the new line off.
    if (!edit.attachFlag)
        ToggleAttachLine(session, edit.lastPoint);
    ToggleAttachLine(session, p);
    edit.attachFlag = false;
    edit.lastPoint = p;
}

void TakeAttachLineOff(const EditSession& session, TEditState& edit)
{
    // With the flag already true nothing is drawn, so a second call does not bring the line back.
    if (!edit.attachFlag)
        ToggleAttachLine(session, edit.lastPoint);
    edit.attachFlag = true;
}

TLineTool LineTool(const TEditState& edit)
{
    return TLineTool{edit.lineStyle, edit.lineSegment, edit.lineGap, edit.lineThickness};
}

// The line being dragged, drawn as it will be stored; drawn twice it goes.
void ToggleRubberLine(const DrawSurface& surface, const TEditState& edit, Point end)
{
    const Point s = edit.lineStart;
    // A line without length draws nothing. As the same test applies when drawing and when taking
    // off, the toggles still pair up.
    if (s == end)
        return;
    const TLineTool tool = LineTool(edit);
    DrawLineObject(surface, s.x, s.y, end.x, end.y, tool.style, tool.gap, tool.segment,
                   std::uint8_t(std::clamp(tool.thickness, 0, 5)), surface.Settings().LineColour, true);
}

void ToggleHairpinJaws(const DrawSurface& surface, const TEditState& edit, Point end)
{
    const FrameSettings& settings = surface.Settings();
    const Point s = edit.lineStart;
    if (s == end)
        return;
    DrawLine(surface, s.x, s.y, end.x, end.y, 1, settings.LineColour, true);
    // The second jaw mirrors the first about the start's height: from y 100 to an end at y 90, the
    // jaws end at 90 and 110.
    DrawLine(surface, s.x, s.y, end.x, 2 * s.y - end.y, 1, settings.LineColour, true);
}

// The curve drawn so far: its centre line through the points, and the
// anchor of each; drawn twice it goes.
void ToggleCurve(const DrawSurface& surface, const TEditState& edit)
{
    const FrameSettings& settings = surface.Settings();
    const std::vector<Point>& points = edit.curve.Points();
    // The anchors are drawn even for a single point, so the first click shows at once; the centre
    // line needs two. Points are kept as entered, and CurveOrder arranges them only for the
    // spline.
    for (const Point& p : points)
        DrawAnchor(surface, p.x, p.y, settings.AnchorColour, true);
    if (points.size() < 2)
        return;
    std::vector<TCurvePoint> spline;
    for (const Point& p : CurveOrder(points))
        spline.push_back(TCurvePoint{std::int16_t(p.x), p.y});
    int bottom = 0;
    int top = 0;
    const std::uint8_t style = edit.curveStyle;
    DrawSplineCurve(surface, spline, 1, true, 90, 90, bottom, top, (style & CurveFlat) != 0, false, (style & CurveDotted) != 0, true,
                    settings.LineColour);
}

void AddCurvePoint(const CommandContext& context, Point p, bool ctrl)
{
    Score& score = context.score;
    EditSession& session = context.session;
    // A point equal to the last one is dropped before anything else happens, so a repeated click
    // or Enter at the same place adds nothing, and Ctrl with it does not change the curve's
    // flatness either.
    if (!context.view.Edit().curve.Points().empty() && context.view.Edit().curve.Points().back() == p)
        return;
    // The old curve must go while its points and style are still the ones it was drawn with. If
    // the new point is refused, the same curve is toggled back on.
    ToggleCurve(context.view.Pages()->PageSurface(), context.view.Edit());
    if (!context.view.Edit().curve.Add(score, session.CurStave, p)) {
        ToggleCurve(context.view.Pages()->PageSurface(), context.view.Edit());
        Show(context);
        return;
    }
    // Set only once a point has been accepted. After a refused first point the attach line keeps
    // following the pointer, and the next click may still choose the stave.
    if (!context.view.Edit().curveStarted) {
        TakeAttachLineOff(session, context.view.Edit());
        context.view.Edit().curveStarted = true;
    }
    // Each accepted Ctrl click flips the flag, so two of them cancel out. The flip falls between
    // taking the old curve off and drawing the new one.
    if (ctrl)
        context.view.Edit().curveStyle ^= CurveFlat;
    ToggleCurve(context.view.Pages()->PageSurface(), context.view.Edit());
    context.view.Edit().lastPoint = p;
    Show(context);
}

// While a line or hairpin is being drawn, the working area (the band the
// pointer is kept in below user level 3) reaches into the next system of
// the page, down to the stave in the current one's place there: a drawing
// can go on across the system break, and is then stored in two pieces
// (CompleteLine, CompleteHairpin). Once it is done the band is the current
// stave's again.
void ReachIntoNextSystem(const CommandContext& context, bool drawing)
{
    Score& score = context.score;
    const int stave = context.session.CurStave;
    int last = stave;
    const StaveRange own = GetStaveGroup(score, stave);
    // The stave after this group must exist and be on the same page; otherwise the band stays on
    // the current stave alone.
    if (drawing && StaveExists(score, own.last + 1) && score.Stave(own.last + 1).pagen == score.Stave(stave).pagen) {
        const StaveRange next = GetStaveGroup(score, own.last + 1);
        // Keeps the stave's place within its group. With groups 1 to 4 and 5 to 8, stave 3 reaches
        // 5 + (3 - 1) = 7. If the next group is only 5 to 6, the limit is its last stave, 6.
        last = std::min<int>(next.first + (stave - own.first), next.last);
    }
    context.view.Pointer()->SetWorkingAreaLimits(stave, last);
}

void CompleteDrawnLine(const CommandContext& context, Point end)
{
    Score& score = context.score;
    EditSession& session = context.session;
    // Taken off at lastPoint, where it was last drawn, and not at the final end, which can differ
    // from it.
    ToggleRubberLine(context.view.Pages()->PageSurface(), context.view.Edit(), context.view.Edit().lastPoint);
    context.view.Edit().drawing = false;
    const Point start = context.view.Edit().lineStart;
    if (!(start == end) && CompleteLine(score, session, session.CurStave, start, end, LineTool(context.view.Edit()))) {
        // The band covers the heights of the lines stored so far: a band of 200 to 240 becomes 180
        // to 240 after a line from y 180 to y 220. A line that was not stored leaves it alone.
        context.view.Edit().lineBandTop = std::min({context.view.Edit().lineBandTop, start.y, end.y});
        context.view.Edit().lineBandBottom = std::max({context.view.Edit().lineBandBottom, start.y, end.y});
    }
    ReachIntoNextSystem(context, false);
    // The next line may start where this one ended.
    context.view.Edit().lineStart = end;
    // The attach line was taken off when this line began. Setting the flag first stops the next
    // call from toggling an old line at lastPoint, which would put a stray one on the page.
    context.view.Edit().attachFlag = true;
    FollowWithAttachLine(session, context.view.Edit(), end);
    Show(context);
}

void CompleteDrawnHairpin(const CommandContext& context, Point end)
{
    Score& score = context.score;
    EditSession& session = context.session;
    // The jaws come off before the hairpin is stored. Unlike the line tool, which stays ready for
    // another line, this one goes back to music mode after a single hairpin.
    ToggleHairpinJaws(context.view.Pages()->PageSurface(), context.view.Edit(), context.view.Edit().lastPoint);
    context.view.Edit().drawing = false;
    CompleteHairpin(score, session, session.CurStave, context.view.Edit().lineStart, end, context.view.Edit().lineThickness);
    ReachIntoNextSystem(context, false);
    context.view.SetMode(emMusic);
    Show(context);
}

// The symbol's ghost at a point: on the stave's line with Shift or for the
// multi-bar rest.
void MoveSymbolGhost(const Score& score, const EditSession& session, TEditState& edit, Point p, unsigned shift)
{
    // The ghost is drawn from edit.symbol itself, so it must be taken off before the coordinates
    // below are overwritten.
    if (edit.symbolGhostShown)
        DrawToolObject(edit.symbol, false, false);
    if ((shift & ssShift) || edit.symbol.sy == SymMultiBarRest)
        p.y = score.Stave(session.CurStave).sy;
    // x is stored in 16 bits: without the limit, 40000 would wrap to a negative position instead
    // of stopping at 32767.
    edit.symbol.x = std::int16_t(std::clamp(p.x, -32768, 32767));
    edit.symbol.y = p.y;
    DrawToolObject(edit.symbol, true, false);
    edit.symbolGhostShown = true;
    edit.lastPoint = p;
}

// The outline of the shape being drawn; drawn twice it goes.
void ToggleShapeOutline(const DrawSurface& surface, TEditState& edit)
{
    const TScoreObject& shape = edit.shape;
    DrawShape(surface, shape.draw, shape.x, shape.y, surface.Settings().LineColour, true, false, false);
    // Flipped with every toggle, so the flag tells whether an outline is on the page.
    // ClearDrawingGhosts relies on it to decide whether one more toggle is needed.
    edit.shapeOutlineShown = !edit.shapeOutlineShown;
}

// The first click puts the shape's first corner (or centre) down; the
// second sizes it and stores it.
void ShapeClick(const CommandContext& context, Point p)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (!context.view.Edit().drawing) {
        // The stave is settled first: changing it moves the attach line to the new stave, and only
        // then is the line taken off against the right one.
        TakeStaveAtPoint(context, p);
        TakeAttachLineOff(session, context.view.Edit());
        TScoreObject& shape = context.view.Edit().shape;
        ClearObject(shape);
        shape.typ = otDrawobject;
        shape.sy = NoSymbol;
        shape.x = std::int16_t(std::clamp(p.x, -32768, 32767));
        shape.y = p.y;
        // The object starts from a copy of the chosen tool's record, with p1x and p1y set to zero
        // until SizeShape works them out from the pointer. The tool's own record stays as chosen.
        shape.draw = context.view.Edit().shapeData;
        shape.draw.p1x = 0;
        shape.draw.p1y = 0;
        context.view.Edit().lineStart = p;
        context.view.Edit().drawing = true;
        ToggleShapeOutline(context.view.Pages()->PageSurface(), context.view.Edit());
        return;
    }
    // The outline goes while the shape still has the size it was drawn with; the final size comes
    // from this click, not from the last move.
    ToggleShapeOutline(context.view.Pages()->PageSurface(), context.view.Edit());
    SizeShape(context.view.Edit().shape, context.view.Edit().shapeCode, p);
    context.view.Edit().drawing = false;
    CompleteShape(score, session, session.CurStave, context.view.Edit().shape);
    context.view.SetMode(emMusic);
}

void ResizeShape(const DrawSurface& surface, TEditState& edit, Point p)
{
    // Off at the old size, resize, on at the new one. Sizing before the first toggle would leave
    // the old outline behind.
    ToggleShapeOutline(surface, edit);
    SizeShape(edit.shape, edit.shapeCode, p);
    ToggleShapeOutline(surface, edit);
}

} // namespace drawing_detail
} // namespace

using namespace drawing_detail;

void DrawingMouseDown(const CommandContext& context, int button, unsigned /*shift*/, Point p)
{
    const Score& score = context.score;
    const EditSession& session = context.session;
    if (!StaveExists(score, session.CurStave))
        return;
    // Only lines and hairpins act on the press. Curves, symbols and shapes do their work in
    // DrawingMouseUp.
    switch (session.EditMode) {
    case emLine:
        // A click without a drag keeps the line's start: the next click
        // (press and release) ends the line there.
        if (button == Qt::RightButton) {
            endlinemode(context);
        } else if (button == Qt::LeftButton && !context.view.Edit().drawing) {
            p = Clamped(context, p);
            // The stave under the pointer is taken before the band is widened, because the band is
            // measured from CurStave. The attach line comes off before lastPoint is overwritten,
            // since lastPoint tells where it was drawn.
            TakeStaveAtPoint(context, p);
            ReachIntoNextSystem(context, true);
            TakeAttachLineOff(session, context.view.Edit());
            context.view.Edit().lineStart = p;
            context.view.Edit().lastPoint = p;
            context.view.Edit().drawing = true;
        }
        break;
    case emHairpin:
        if (button == Qt::RightButton) {
            // Right click gives the hairpin up, whether or not one has been started.
            AbandonHairpin(context);
        } else if (button == Qt::LeftButton && !context.view.Edit().drawing) {
            p = Clamped(context, p);
            TakeStaveAtPoint(context, p);
            // As with lines, the band is widened once the stave is settled, so a hairpin may end
            // in the next system.
            ReachIntoNextSystem(context, true);
            TakeAttachLineOff(session, context.view.Edit());
            context.view.Edit().lineStart = p;
            context.view.Edit().lastPoint = p;
            context.view.Edit().drawing = true;
        }
        break;
    default:
        break;
    }
    Show(context);
}

void DrawingMouseMove(const CommandContext& context, unsigned shift, Point p)
{
    const Score& score = context.score;
    const EditSession& session = context.session;
    if (!StaveExists(score, session.CurStave))
        return;
    const bool leftHeld = (shift & ssLeft) != 0;
    p = Clamped(context, p);
    switch (session.EditMode) {
    case emLine:
        // The line follows the pointer from its start, dragged or clicked.
        if (context.view.Edit().drawing) {
            // Snapped before use, so that scrolling, the drawn line and lastPoint all agree on one
            // point.
            p = Snapped(context.view.Edit(), p, shift);
            context.view.Pointer()->ScrollToPoint(p);
            ToggleRubberLine(context.view.Pages()->PageSurface(), context.view.Edit(), context.view.Edit().lastPoint);
            ToggleRubberLine(context.view.Pages()->PageSurface(), context.view.Edit(), p);
            context.view.Edit().lastPoint = p;
        } else if (!context.view.Edit().drawing) {
            FollowWithAttachLine(session, context.view.Edit(), p);
        }
        break;
    case emHairpin:
        // The jaws follow only while the left button is held. With a hairpin begun and the button
        // up, neither branch runs, and lastPoint still marks where the jaws were last drawn.
        if (context.view.Edit().drawing && leftHeld) {
            context.view.Pointer()->ScrollToPoint(p);
            ToggleHairpinJaws(context.view.Pages()->PageSurface(), context.view.Edit(), context.view.Edit().lastPoint);
            ToggleHairpinJaws(context.view.Pages()->PageSurface(), context.view.Edit(), p);
            context.view.Edit().lastPoint = p;
        } else if (!context.view.Edit().drawing) {
            FollowWithAttachLine(session, context.view.Edit(), p);
        }
        break;
    case emCurve:
        context.view.Pointer()->ScrollToPoint(p);
        // Both branches keep lastPoint current, the first through FollowWithAttachLine. The Enter
        // key needs it, since it adds a curve point there.
        if (!context.view.Edit().curveStarted)
            FollowWithAttachLine(session, context.view.Edit(), p);
        else
            context.view.Edit().lastPoint = p;
        break;
    case emSymbol:
        context.view.Pointer()->ScrollToPoint(p);
        MoveSymbolGhost(score, session, context.view.Edit(), p, shift);
        break;
    case emShape:
        context.view.Pointer()->ScrollToPoint(p);
        if (context.view.Edit().drawing)
            ResizeShape(context.view.Pages()->PageSurface(), context.view.Edit(), p);
        else
            FollowWithAttachLine(session, context.view.Edit(), p);
        break;
    default:
        // Modes not handled here return without asking for a repaint.
        return;
    }
    Show(context);
}

void DrawingMouseUp(const CommandContext& context, int button, unsigned shift, Point p)
{
    const Score& score = context.score;
    const EditSession& session = context.session;
    if (!StaveExists(score, session.CurStave))
        return;
    const bool left = button == Qt::LeftButton;
    const bool right = button == Qt::RightButton;
    p = Clamped(context, p);
    switch (session.EditMode) {
    case emLine:
        if (left && context.view.Edit().drawing) {
            // Snapped by the same rule as during the move, so the stored line runs as the one
            // shown did.
            const Point end = Snapped(context.view.Edit(), p, shift);
            if (!(end == context.view.Edit().lineStart))
                CompleteDrawnLine(context, end);
        }
        break;
    case emHairpin:
        // A click without a drag keeps the first point: the next click
        // opens the hairpin there.
        if (left && context.view.Edit().drawing && !(p == context.view.Edit().lineStart))
            CompleteDrawnHairpin(context, p);
        break;
    case emCurve:
        if (left) {
            // The curve is the stave's that its first point is drawn against.
            if (!context.view.Edit().curveStarted)
                TakeStaveAtPoint(context, p);
            AddCurvePoint(context, p, (shift & ssCtrl) != 0);
        }
        else if (right)
            EndCurve(context);
        break;
    case emSymbol:
        if (left) {
            // The stave is taken first, because the height below is read from it. The rule for
            // Shift and the multi-bar rest is the ghost's own, so the symbol lands on the line the
            // ghost was shown on.
            TakeStaveAtPoint(context, p);
            if ((shift & ssShift) || context.view.Edit().symbol.sy == SymMultiBarRest)
                p.y = score.Stave(session.CurStave).sy;
            PlaceSymbol(context, p);
        } else if (right) {
            EndSymbolTool(context, true);
        }
        break;
    case emShape:
        // Left clicks alternate between putting a corner down and storing the shape, as
        // edit.drawing tells; right click drops the shape at either stage.
        if (left)
            ShapeClick(context, p);
        else if (right)
            AbandonShape(context);
        break;
    default:
        break;
    }
    Show(context);
}

void DrawingKeyPress(const CommandContext& context, unsigned char key, unsigned shift)
{
    const EditSession& session = context.session;
    switch (session.EditMode) {
    case emSymbol:
        // 8 is Backspace, 13 Enter and 27 Escape. Space and Backspace only act on the glyphs in
        // RepeatableGlyphs.
        if ((key == ' ' || key == 8) && Repeatable(context.view.Edit().symbol.sy)) {
            if (context.view.Edit().symbolGhostShown)
                DrawToolObject(context.view.Edit().symbol, false, false);
            TSymbolRowData& row = context.view.Edit().symbol.row;
            // The sum is formed as an int and then limited: Backspace at 0 stays 0 and Space at
            // 255 stays 255, where a byte would wrap round. The ghost was taken off with the old
            // count just before.
            row.rep = std::uint8_t(std::clamp(row.rep + (key == ' ' ? 1 : -1), 0, 255));
            DrawToolObject(context.view.Edit().symbol, true, false);
            context.view.Edit().symbolGhostShown = true;
        } else if (key == 13) {
            PlaceSymbol(context, Point{context.view.Edit().symbol.x, context.view.Edit().symbol.y});
        } else if (key == 27) {
            EndSymbolTool(context, true);
        }
        break;
    case emCurve:
        // Enter stands for a left click at the last pointer position, Ctrl included; Escape ends
        // the curve as a right click does, which stores what has been drawn if it can be.
        if (key == 13)
            AddCurvePoint(context, Clamped(context, context.view.Edit().lastPoint), (shift & ssCtrl) != 0);
        else if (key == 27)
            EndCurve(context);
        break;
    case emShape:
        if (key == 27)
            AbandonShape(context);
        break;
    default:
        return;
    }
    Show(context);
}

// Touches only the picture and the drawing flag. Restoring the working area and leaving the mode
// are left to the caller, as endlinemode does.
void AbandonLineDrawing(const DrawSurface& surface, TEditState& edit)
{
    if (edit.drawing)
        ToggleRubberLine(surface, edit, edit.lastPoint);
    edit.drawing = false;
}

void endlinemode(const CommandContext& context)
{
    const EditSession& session = context.session;
    AbandonLineDrawing(context.view.Pages()->PageSurface(), context.view.Edit());
    ReachIntoNextSystem(context, false);
    // Lines can be drawn from a header or footer mode, and that mode is then returned to; from
    // elsewhere the window goes to music mode.
    context.view.SetMode(IsHeaderFooterMode(session.PrevEditMode) ? session.PrevEditMode : std::uint8_t(emMusic));
    Show(context);
}

void AbandonHairpin(const CommandContext& context)
{
    // The jaws are on the page only while drawing is set; toggling them without that would draw
    // them instead of taking them off.
    if (context.view.Edit().drawing)
        ToggleHairpinJaws(context.view.Pages()->PageSurface(), context.view.Edit(), context.view.Edit().lastPoint);
    context.view.Edit().drawing = false;
    ReachIntoNextSystem(context, false);
    context.view.SetMode(emMusic);
}

void EndCurve(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (!context.view.Edit().curve.Empty()) {
        // The provisional curve comes off before its points are cleared, since it is drawn from
        // them. With no points at all, this whole step is skipped and only the mode changes.
        ToggleCurve(context.view.Pages()->PageSurface(), context.view.Edit());
        TCurveTool tool{context.view.Edit().curveStyle, context.view.Edit().curveThickness};
        // "Dotted" ticked in the tool's choice dialog dots the next curve.
        if (context.view.Edit().nextCurveDotted)
            tool.style = std::uint8_t(tool.style | 1u);
        // The tick is used up only by a curve that was really stored; when FinishCurve answers
        // false it stays for the next attempt.
        if (FinishCurve(score, session, session.CurStave, context.view.Edit().curve.Points(), tool))
            context.view.Edit().nextCurveDotted = false;
        context.view.Edit().curve.Clear();
    }
    context.view.SetMode(emMusic);
}

// ---------------------------------------------------------------------------
// The symbol tool

void SetSymbolChooser(SymbolChooser chooser)
{
    g_symbolChooser = std::move(chooser);
    // The hooks are read, changed in one place and written back, so that the others, such as
    // chooseShape, keep their values. The test looks at the stored chooser, because the parameter
    // has been moved from. An empty chooser removes the hook.
    TModeHooks hooks = ModeHooks();
    hooks.startSymbolTool = g_symbolChooser ? StartSymbolTool : nullptr;
    SetModeHooks(hooks);
}

bool StartSymbolTool(const CommandContext& context)
{
    const Score& score = context.score;
    const EditSession& session = context.session;
    // A missing chooser, a missing stave or a cancelled choice answers false before the tool's
    // state is touched.
    if (!g_symbolChooser || !StaveExists(score, session.CurStave))
        return false;
    const std::optional<TSymbolChoice> choice = g_symbolChooser(context.view);
    if (!choice)
        return false;
    context.view.Edit().symbolRepeat = choice->repeat;
    context.view.Edit().symbolGhostShown = false;
    ClearObject(context.view.Edit().symbol);
    context.view.Edit().symbol.typ = otSymbolRow;
    // Parks the symbol at the lowest 16-bit position until the pointer moves. The ghost flag is
    // false, so the first move draws the ghost without trying to take one off.
    context.view.Edit().symbol.x = -32768;
    context.view.Edit().symbol.y = -32768;
    context.view.Edit().symbol.sy = choice->glyph;
    context.view.Edit().symbol.row.repx = std::int16_t(SymbolWidth(choice->glyph));
    // The note ranges are tried first and at most one warning is shown. It does not stop the tool:
    // the symbol can still be placed.
    if (context.settings.UserLevel < 3) {
        if (InRanges(NoteGlyphRanges, choice->glyph))
            WarningBoxRes2(NoteSymbolWarning, NoteSymbolWarning + 1);
        else if (InRanges(AccidentalGlyphRanges, choice->glyph))
            WarningBoxRes2(AccidentalSymbolWarning, AccidentalSymbolWarning + 1);
    }
    context.view.Pointer()->SetModeHint(SymbolHintFor(choice->glyph));
    return true;
}

void PlaceSymbol(const CommandContext& context, Point p)
{
    Score& score = context.score;
    EditSession& session = context.session;
    // The ghost goes before the length question and the edit, so neither runs with it on the page.
    if (context.view.Edit().symbolGhostShown)
        DrawToolObject(context.view.Edit().symbol, false, false);
    context.view.Edit().symbolGhostShown = false;
    // A multi-bar rest asks its length (0 when refused) before it is placed,
    // and the bars are numbered again after it.
    const bool multiRest = context.view.Edit().symbol.sy == SymMultiBarRest;
    // The length is asked only if the stave exists and has fewer than AddLimit objects, so no one
    // is questioned about a rest that has no room.
    if (multiRest && StaveExists(score, session.CurStave) && score.Stave(session.CurStave).nobj < AddLimit)
        context.view.Edit().symbol.row.spare = std::uint16_t(barcmd::AskMultibarRestLength(1, context.settings.Terminology));
    const bool placed = CompleteSymbol(score, session, session.CurStave, context.view.Edit().symbol, p);
    if (placed && multiRest) {
        // The renumbering gets a transaction of its own, opened with UndoScope::None() after the
        // symbol has been placed, and marks the page as changed.
        EditTransaction renumbering(score, session, UndoScope::None());
        RenumberAllBars(score, session, PerformanceTiming());
        renumbering.ChangedPage();
    }
    // A failed placing ends the tool even when repeat is on. The ghost has already been taken off,
    // hence false for the redraw.
    if (!placed || !context.view.Edit().symbolRepeat) {
        EndSymbolTool(context, false);
        return;
    }
    Show(context);
}

void EndSymbolTool(const CommandContext& context, bool redraw)
{
    // Taken off before ClearObject wipes the symbol it is drawn from. Callers that have already
    // dealt with the ghost pass false.
    if (redraw && context.view.Edit().symbolGhostShown)
        DrawToolObject(context.view.Edit().symbol, false, false);
    context.view.Edit().symbolGhostShown = false;
    ClearObject(context.view.Edit().symbol);
    context.view.Pointer()->SetHintsActive(false);
    context.view.SetMode(emMusic);
}

// ---------------------------------------------------------------------------
// The shape tool

void SetShapeChooser(ShapeChooser chooser)
{
    g_shapeChooser = std::move(chooser);
    // As in SetSymbolChooser, only this tool's hook is changed, and an empty chooser sets it to
    // nullptr.
    TModeHooks hooks = ModeHooks();
    hooks.chooseShape = g_shapeChooser ? ChooseShapeTool : nullptr;
    SetModeHooks(hooks);
}

bool ChooseShapeTool(const CommandContext& context)
{
    if (!g_shapeChooser)
        return false;
    const std::optional<TShapeChoice> choice = g_shapeChooser(context.view);
    if (!choice)
        return false;
    // Set only after a choice has been made, so a cancelled dialog leaves the earlier code and
    // record in place. ShapeClick copies the record into each new shape.
    context.view.Edit().shapeCode = choice->code;
    context.view.Edit().shapeData = choice->record;
    return true;
}

void AbandonShape(const CommandContext& context)
{
    // Leaving the mode takes the outline off.
    context.view.Edit().drawing = false;
    context.view.SetMode(emMusic);
}

void MoveCurrentStaveBy(const CommandContext& context, int d)
{
    // A target of 0 means there is no stave to step to, and nothing changes.
    const int target = noteedit::StaveStepTarget(context.score, context.session, d);
    if (!target)
        return;
    // Read before the change, because CurStave names the new stave afterwards and the typed text
    // must be carried from the old one.
    const int from = context.session.CurStave;
    ChangeToolStave(context, target);
    // The text in hand goes with its stave: a click would have placed it
    // by the new one.
    if (context.session.EditMode == emText)
        CarryTypedTextToStave(context.score, context.session, context.view.TextEntry(), from, target);
}

void TakeStaveAtPoint(const CommandContext& context, Point p, int side)
{
    const int target = NearestStaveToPoint(context.score, context.session.CurrentPage(), p.x, p.y, side);
    // Staying on the same stave changes nothing, which spares the stave lines and the attach line
    // a needless redraw on every click.
    if (StaveExists(context.score, target) && target != context.session.CurStave)
        ChangeToolStave(context, target);
}

void ChangeToolStave(const CommandContext& context, int target)
{
    Score& score = context.score;
    const EditSession& session = context.session;
    // The shape tool leaves the stave lines in ink; the other tools show the
    // current stave in the strings colour.
    const bool strings = session.EditMode != emShape;
    // True only for the tools with an attach line, and only while that line is on the page, which
    // is when attachFlag is false.
    const bool attachShown = (session.EditMode == emLine || session.EditMode == emCurve || session.EditMode == emHairpin ||
                              session.EditMode == emShape) &&
                             !context.view.Edit().attachFlag;
    // The line is toggled off against the old stave and, after SetCurrentStave, on again against
    // the new one from the same lastPoint. attachFlag is left alone because the line ends up shown
    // as before.
    if (attachShown)
        ToggleAttachLine(session, context.view.Edit().lastPoint);
    if (strings)
        DrawStaveLines(context.view.Pages()->PageSurface(), score.Stave(session.CurStave), context.settings.InkColour);
    context.view.SetCurrentStave(target, true);
    // The session is held by reference, so CurStave now names the new stave: the old one was put
    // back to ink above, and this one takes the strings colour.
    if (strings)
        DrawStaveLines(context.view.Pages()->PageSurface(), score.Stave(session.CurStave), context.settings.StringsColour);
    if (attachShown)
        ToggleAttachLine(session, context.view.Edit().lastPoint);
    // A lyric or chord-name line goes on on the new stave as a run of its
    // own. The provisional text's attach line is laid over the page when it
    // is painted: the part it covered and the part it covers now are
    // painted.
    if (session.EditMode == emText) {
        BeginTypedRunHere(context.view.Edit());
        context.view.TextEntry().TypedTextChanged();
    }
}

void ClearDrawingGhosts(const EditSession& session, const DrawSurface& surface, TEditState& edit)
{
    // Both steps look at their flags first, so a call with nothing on the page draws nothing, and
    // a repeated call does not bring a mark back.
    if (edit.shapeOutlineShown)
        ToggleShapeOutline(surface, edit);
    TakeAttachLineOff(session, edit);
}
