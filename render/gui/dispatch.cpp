/*
 * Draws score objects by looking up a function for the object's kind in a table and calling it
 * with the stave, the object and the resolved colour. DrawObject is the centre: the redraw loops
 * call it, DrawObjectWithChord falls back on it, and it settles colour, hidden objects and
 * neighbours around the drawer's call. Page-level objects of stave 0 on a printed page take a
 * separate fixed table instead and skip the colour rules. The drawer table and the four hooks are
 * shared by the whole program, so they have to be installed before the first drawing.
 */
#include "render/gui/dispatch.h"

#include "model/frame.h"
#include "model/object_colours.h"
#include "model/object_kinds.h"
#include "model/score.h"
#include "model/small_stave.h"
#include "model/utilities.h"
#include "render/gui/canvas.h"
#include "render/gui/draw_glyph.h"
#include "render/gui/primitives.h"
#include "render/gui/surface.h"

#include <array>
#include <cstdlib>

namespace {
namespace dispatch_detail {

// Constant-initialised, so that a hook installed while other files are
// initialised is never overwritten.
constinit BarCountDrawer g_barCountHook = nullptr;
// While null, DrawObjectWithChord draws a note alone through DrawObject.
constinit ChordNotesDrawer g_chordHook = nullptr;
// While null, DrawObjectWithChord draws nothing for a curve point.
constinit AnchorDrawer g_anchorHook = nullptr;
// While null, page texts and footer texts are left off the page.
constinit PageTextDrawer g_pageTextHook = nullptr;

// Scales the two ends separately as page positions, so on a small stave the line's height shrinks
// with its distance from the stave. With sy 100, y 140 and rely 16 the ends lie at 125 and 135.
// The x values are not scaled.
std::uint8_t DrawLineType(const ObjectDrawCall& c)
{
    const TScoreObject& o = c.object;
    const TLineData& l = o.line;
    const int y1 = StaveScaleYOf(o.y, c.staveRecord);
    const int y2 = StaveScaleYOf(o.y + l.rely, c.staveRecord);
    DrawLineObject(c.surface, o.x, y1, o.x + l.relx, y2, l.ltyp, l.gap, l.seg, l.ldep, c.colour, c.direct);
    // The decoration needs both a positive leg and a direction; either one at zero leaves the line
    // plain.
    if (l.leg > 0 && l.legdir != 0)
        DrawLineEndDecoration(c.surface, o.x - 1, y1, l, c.small, c.direct, c.colour);
    return 0;
}

std::uint8_t DrawSymbolRowType(const ObjectDrawCall& c)
{
    const TScoreObject& o = c.object;
    // rep counts the repeats after the first symbol, so rep 0 still draws one. With x 50, repx 10
    // and rep 2 the symbols stand at 50, 60 and 70.
    for (int i = 0; i <= o.row.rep; ++i) {
        const int x = o.x + i * o.row.repx;
        const int y = o.y + i * o.row.repy;
        // The step is added before scaling, so repy shrinks along with the position. A Global
        // object on a small stave has scaled false and keeps its full-size place.
        DrawSymbol(c.surface, o.sy, x, c.scaled ? StaveScaleYOf(y, c.staveRecord) : y, c.scaled, c.direct, c.colour);
    }
    // Called once after the loop, not per symbol, and with the object's index, so the hook reads
    // the row's data itself.
    if (o.sy == SymMultiBarRest && g_barCountHook)
        g_barCountHook(c.score, c.surface, c.stave, c.index, c.colour, c.small, c.direct);
    return 0;
}

std::uint8_t DrawHairpinType(const ObjectDrawCall& c)
{
    const TScoreObject& o = c.object;
    std::array<TSegment, 2> legs{};
    // outline fills legs and returns how many entries count; the rest stay zeroed and must not be
    // drawn. The array holds two, so that is the most the kind may report.
    const int count = ObjectKind(otHairpin).outline(o, legs);
    for (int k = 0; k < count; ++k) {
        const TSegment& leg = legs[std::size_t(k)];
        DrawLine(c.surface, leg.x1, StaveScaleYOf(leg.y1, c.staveRecord), leg.x2, StaveScaleYOf(leg.y2, c.staveRecord),
                 o.hairpin.deep, c.colour, c.direct);
    }
    // The end marks are an editing aid, so the surface is asked first and the user's setting
    // second.
    if (c.surface.IsEditingScreen() && (c.surface.Settings().ScreenInfoFlags & 8) != 0)
        DrawHairpinEndMarks(c.score, c.surface, c.stave, c.index, c.colour);
    return 0;
}

// The one drawer here whose result matters: DrawObject hands it on to its caller for shapes.
std::uint8_t DrawShapeType(const ObjectDrawCall& c)
{
    const TScoreObject& o = c.object;
    return DrawShape(c.surface, o.draw, o.x, StaveScaleYOf(o.y, c.staveRecord), c.colour, c.direct, c.small, false);
}

// A local static, built on first use, so a drawer can be registered even while other files are
// still being initialised. Four kinds are filled in here; the others stay null until
// SetObjectDrawer supplies them.
std::array<ObjectDrawer, DrawerCount>& Drawers()
{
    static std::array<ObjectDrawer, DrawerCount> table = [] {
        std::array<ObjectDrawer, DrawerCount> t{};
        t[std::size_t(TDrawerId::Line)] = DrawLineType;
        t[std::size_t(TDrawerId::SymbolRow)] = DrawSymbolRowType;
        t[std::size_t(TDrawerId::Hairpin)] = DrawHairpinType;
        t[std::size_t(TDrawerId::Shape)] = DrawShapeType;
        return t;
    }();
    return table;
}

// Objects of the page-level stave on a printed page, by their drawer; the
// others are not printed there.
using PageObjectDrawer = void (*)(const Score& score, const EditSession& session, const DrawSurface& surface,
                                  std::int32_t page, std::uint8_t index, const TScoreObject& object);

// Draws in black at the stored page position, with no stave scaling. Type 0 is a plain line; other
// types need the gap and segment values and so go through DrawLineObject.
void DrawPageLine(const Score&, const EditSession&, const DrawSurface& surface, std::int32_t, std::uint8_t,
                  const TScoreObject& o)
{
    const TLineData& l = o.line;
    if (l.ltyp != 0)
        DrawLineObject(surface, o.x, o.y, o.x + l.relx, o.y + l.rely, l.ltyp, l.gap, l.seg, l.ldep, 0, false);
    else
        DrawLine(surface, o.x, o.y, o.x + l.relx, o.y + l.rely, l.ldep, 0, false);
}

void DrawPageTextAt(const Score& score, const EditSession& session, const DrawSurface& surface, std::int32_t page,
                    std::uint8_t index, const TScoreObject& o)
{
    if (g_pageTextHook)
        g_pageTextHook(score, session, surface, page, index, o.x, o.y);
}

// Footer texts are kept relative to the bottom of the music area.
void DrawFooterText(const Score& score, const EditSession& session, const DrawSurface& surface, std::int32_t page,
                    std::uint8_t index, const TScoreObject& o)
{
    // StaveSize is the divisor below, so zero must not get past this point.
    if (!g_pageTextHook || score.StaveSize <= 0)
        return;
    const TPageRecord& pl = score.PageLayout;
    const double inches = pl.height - pl.topMargin - pl.bottomMargin - pl.footerMargin;
    // Turns the music area's height into page units and adds it to the text's own y. Height 11
    // with margins 1, 1 and 0.5 leaves 8.5. The product is a double before the division, so
    // nothing is cut off until the rounding, where a tie goes to the even number. A larger
    // StaveSize gives a smaller offset.
    const int f = int(RoundHalfEven(inches * 4 * StaveGapTable[0] / score.StaveSize));
    g_pageTextHook(score, session, surface, page, index, o.x, o.y + f);
}

// The table is fixed at compile time and has no bounds check, so id must be below DrawerCount.
// Kinds without an entry give null, which DrawPageObject tests.
PageObjectDrawer PageDrawerOf(TDrawerId id)
{
    static constexpr std::array<PageObjectDrawer, DrawerCount> table = [] {
        std::array<PageObjectDrawer, DrawerCount> t{};
        t[std::size_t(TDrawerId::Line)] = DrawPageLine;
        t[std::size_t(TDrawerId::PageText)] = DrawPageTextAt;
        t[std::size_t(TDrawerId::Footertext)] = DrawFooterText;
        return t;
    }();
    return table[std::size_t(id)];
}

// Stave 0 counts as drawable and NStaves itself is included. The range tests come first, so the
// slot is not read outside them; an empty slot also answers false.
bool DrawableStave(const Score& score, int stave)
{
    return stave >= 0 && stave <= score.NStaves && score.Staves[stave];
}

// The bound comes before the shift because shifting a 32-bit value by 32 or more is undefined.
// With AllObjectTypes, type 26 answers true and type 27 false.
bool InTypes(std::uint32_t types, int type) { return type <= 31 && ((types >> type) & 1) != 0; }

} // namespace dispatch_detail
} // namespace

// An id outside the table is ignored. GetObjectDrawer answers null for the same ids.
void SetObjectDrawer(TDrawerId id, ObjectDrawer drawer)
{
    if (std::size_t(id) < DrawerCount)
        dispatch_detail::Drawers()[std::size_t(id)] = drawer;
}

ObjectDrawer GetObjectDrawer(TDrawerId id)
{
    return std::size_t(id) < DrawerCount ? dispatch_detail::Drawers()[std::size_t(id)] : nullptr;
}

ObjectDrawer GetObjectDrawer(int type)
{
    return GetObjectDrawer(ObjectKind(type).drawer);
}

void SetChordNotesDrawer(ChordNotesDrawer drawer) { dispatch_detail::g_chordHook = drawer; }
void SetBarCountDrawer(BarCountDrawer drawer) { dispatch_detail::g_barCountHook = drawer; }
void SetAnchorDrawer(AnchorDrawer drawer) { dispatch_detail::g_anchorHook = drawer; }
void SetPageTextDrawer(PageTextDrawer drawer) { dispatch_detail::g_pageTextHook = drawer; }

bool IsPreviewMode(const EditSession& session) { return session.EditMode == emPreview; }

// With sy 100 on a small stave, y 140 becomes 100 + 40 * 5/8 = 125; y equal to sy does not move.
std::int32_t StaveScaleYOf(std::int32_t y, const TStave& stave)
{
    if (stave.size == 0)
        return y;
    return SmallStaveY(stave.sy, y);
}

// Takes a stave number instead of a record; a stave that cannot be drawn gives y back unchanged.
std::int32_t StaveScaleY(const Score& score, std::int32_t y, std::uint16_t stave)
{
    return dispatch_detail::DrawableStave(score, stave) ? StaveScaleYOf(y, score.Stave(stave)) : y;
}

// Replaces ink alone, so a note being erased or shown as selected keeps its colour. A dm of 0x0302
// has differing bytes and changes the colour, 0x0303 does not.
void AdjustDrawColour(const FrameSettings& settings, const TNoteData& note, Colour& colour)
{
    if (colour == settings.InkColour && (note.dm & 0xFF) != (note.dm >> 8))
        colour = settings.ModnoteColour;
}

Colour ObjectDrawColour(const Score& score, const EditSession& session, const DrawSurface& surface,
                        std::uint16_t stave, std::uint8_t index, Colour colour)
{
    return ObjectDrawColour(score, session, surface.Settings(), stave, index, colour, surface.ShowsPrintedPage());
}

// Each redraw passes redraw 0, otherwise two close objects would keep redrawing each other. With
// distance 10, objects 0..9 pixels away take the given colour, those at 10..19 take ink, and
// farther ones are left alone. The index is not checked here, so the caller must pass one that
// exists.
void RedrawNeighbours(const Score& score, const EditSession& session, const DrawSurface& surface,
                      std::uint16_t stave, std::uint8_t index, std::int32_t distance, std::uint32_t types,
                      Colour colour)
{
    if (!dispatch_detail::DrawableStave(score, stave))
        return;
    const TStave& s = score.Stave(stave);
    const int x = s.objects[index].x;
    for (int i = 1; i <= s.nobj; ++i) {
        if (i == index || !dispatch_detail::InTypes(types, s.objects[i].typ))
            continue;
        const int dist = std::abs(x - s.objects[i].x);
        if (dist < distance)
            DrawObject(score, session, surface, stave, std::uint8_t(i), colour, 0, 0);
        else if (dist < 2 * distance)
            DrawObject(score, session, surface, stave, std::uint8_t(i), surface.Settings().InkColour, 0, 0);
    }
}

// There is no object at the centre to leave out, so one standing exactly at x is redrawn too.
void RedrawObjectsNearX(const Score& score, const EditSession& session, const DrawSurface& surface,
                        std::uint16_t stave, std::int32_t x, std::uint32_t types, Colour colour)
{
    if (!dispatch_detail::DrawableStave(score, stave))
        return;
    const TStave& s = score.Stave(stave);
    constexpr int d = 10;
    for (int i = 1; i <= s.nobj; ++i) {
        if (!dispatch_detail::InTypes(types, s.objects[i].typ))
            continue;
        const int dist = std::abs(x - s.objects[i].x);
        if (dist < d)
            DrawObject(score, session, surface, stave, std::uint8_t(i), colour, 0, 0);
        else if (dist < 2 * d)
            DrawObject(score, session, surface, stave, std::uint8_t(i), surface.Settings().InkColour, 0, 0);
    }
}

std::uint8_t DrawObject(const Score& score, const EditSession& session, const DrawSurface& surface,
                        std::uint16_t stave, std::uint8_t index, Colour colour, std::uint8_t direct,
                        std::uint8_t redraw)
{
    const FrameSettings& settings = surface.Settings();
    if (!dispatch_detail::DrawableStave(score, stave))
        return 0;
    const TStave& s = score.Stave(stave);
    if (index > s.nobj)
        return 0;
    // Resolved before the tests below, because they compare the final colour with paper, not the
    // one asked for.
    if (direct == 0)
        colour = ObjectDrawColour(score, session, surface, stave, index, colour);
    const TScoreObject& o = s.objects[index];
    // A hidden object in print or preview touches nothing, not even its
    // neighbours (the colour rules turn it into paper there).
    if (o.has(oaInvisible) && surface.ShowsPrintedPage())
        return 0;
    // When erasing, the neighbours are handled before the object; when drawing, the matching call
    // at the end comes after it, so they lie on top.
    if (colour == settings.PaperColour && redraw != 0)
        RedrawNeighbours(score, session, surface, stave, index, 10, AllObjectTypes, settings.PaperColour);
    const bool small = s.size != 0;
    const ObjectDrawCall call{score, session, surface, stave, index, s, o, colour, direct != 0, small, small && !o.has(oaGlobal)};
    std::uint8_t result = 0;
    if (ObjectDrawer drawer = GetObjectDrawer(o.typ)) {
        // A measuring surface files what is drawn now under this object.
        TDrawnBoxes* boxes = surface.Boxes();
        // The previous object is remembered and put back after the call, so boxes of an outer
        // drawing that continues afterwards are filed under the right object.
        const int outerStave = boxes ? boxes->Stave() : -1, outerIndex = boxes ? boxes->Index() : -1;
        if (boxes)
            boxes->SetObject(stave, index);
        const std::uint8_t r = drawer(call);
        if (boxes)
            boxes->SetObject(outerStave, outerIndex);
        if (o.typ == otDrawobject)   // only shapes answer
            result = r;
    }
    if (colour != settings.PaperColour && redraw != 0)
        RedrawNeighbours(score, session, surface, stave, index, 10, AllObjectTypes, settings.InkColour);
    return result;
}

std::uint8_t DrawObjectWithChord(const Score& score, const EditSession& session, const DrawSurface& surface,
                                 std::uint16_t stave, std::uint8_t index, Colour colour, std::uint8_t direct)
{
    const FrameSettings& settings = surface.Settings();
    if (!dispatch_detail::DrawableStave(score, stave) || index > score.Stave(stave).nobj)
        return 0;
    const TScoreObject& o = score.Stave(stave).objects[index];
    // Rests stand alone, so they skip the chord and go on to DrawObject.
    if (o.type() == otNote && !o.note.rest && dispatch_detail::g_chordHook) {
        // The other notes of the chord vanish only together with this one; with any other colour
        // they are shown in ink while this note takes the asked colour.
        const Colour others = colour == settings.PaperColour ? settings.PaperColour : settings.InkColour;
        dispatch_detail::g_chordHook(score, session, surface, stave, NotesAtX(score, stave, o.x), others, colour, index);
        return 0;
    }
    if (o.type() == otCurve) {
        // An anchor mark is shown for feedback, so a request for ink means taking it away: it
        // becomes paper, and the colour rules then have the last word.
        if (colour == settings.InkColour)
            colour = settings.PaperColour;
        colour = ObjectDrawColour(score, session, surface, stave, index, colour);
        if (dispatch_detail::g_anchorHook)
            dispatch_detail::g_anchorHook(surface, o.x, o.y, colour, direct != 0);
        return 0;
    }
    return DrawObject(score, session, surface, stave, index, colour, direct, 0);
}

void RedrawMarkedObjects(const Score& score, const EditSession& session, const DrawSurface& surface,
                         std::uint16_t stave)
{
    if (!dispatch_detail::DrawableStave(score, stave))
        return;
    const TStave& s = score.Stave(stave);
    for (int i = 1; i <= s.nobj; ++i)
        if (s.objects[i].has(oaIndelible))
            DrawObject(score, session, surface, stave, std::uint8_t(i), surface.Settings().InkColour, 0, 0);
}

// White is passed as a request with direct 0, so the colour rules still apply to it.
void RedrawWhiteShapes(const Score& score, const EditSession& session, const DrawSurface& surface,
                       std::uint16_t stave)
{
    if (!dispatch_detail::DrawableStave(score, stave))
        return;
    const TStave& s = score.Stave(stave);
    for (int i = 1; i <= s.nobj; ++i)
        if (s.objects[i].type() == otDrawobject && s.objects[i].draw.dwhite)
            DrawObject(score, session, surface, stave, std::uint8_t(i), 0xFFFFFF, 0, 0);
}

void DrawPageObject(const Score& score, EditSession& session, const DrawSurface& surface, std::int32_t page,
                    std::uint8_t index)
{
    if (!dispatch_detail::DrawableStave(score, 0) || index > score.Stave(0).nobj)
        return;
    // saved takes the session's stave when restore is built, which must happen before CurStave is
    // set to 0. The destructor puts it back on each way out, an exception included.
    struct RestoreStave {
        EditSession& session;
        std::uint16_t saved = session.CurStave;
        ~RestoreStave() { session.CurStave = saved; }
    } restore{session};
    session.CurStave = 0;
    const TScoreObject& o = score.Stave(0).objects[index];
    if (const auto draw = dispatch_detail::PageDrawerOf(ObjectKind(o.typ).drawer))
        draw(score, session, surface, page, index, o);
}

// Keeps the surface's sideways offset and sets the one down to 0 once, for the whole loop.
void DrawPageObjects(const Score& score, EditSession& session, const DrawSurface& surface, std::int32_t page)
{
    if (!dispatch_detail::DrawableStave(score, 0))
        return;
    // Placed on the whole page: without the offset down.
    const DrawSurface whole = surface.Moved(surface.OffsetX(), 0);
    for (int i = 1; i <= score.Stave(0).nobj; ++i)
        DrawPageObject(score, session, whole, page, std::uint8_t(i));
}
