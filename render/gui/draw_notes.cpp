/*
 * Paints notes and rests on a surface, which may be screen, preview or print. A note is first
 * copied and given the geometry kept for the surface's layout, so the score itself stays
 * untouched; head, stem, flag, ties and the smaller marks are then painted from that copy. Beams,
 * tremolo strokes and ties go through one shared table of hooks, and a beam group is drawn when
 * its last note is reached. The chord functions choose a colour for each member and pass it on to
 * the note and rest painters. Colour also carries meaning here: the paper colour stands for
 * erasing, and several steps test for it.
 */
#include "render/gui/draw_notes.h"

#include "model/beam_links.h"
#include "model/frame.h"
#include "model/lookups.h"
#include "model/score.h"
#include "model/symbols.h"
#include "model/utilities.h"
#include "layout/beam_geometry.h"
#include "layout/note_placement.h"
#include "layout/note_strokes.h"
#include "layout/stave_geometry.h"
#include "model/chord_layout.h"
#include "render/gui/dispatch.h"
#include "render/gui/draw_beams.h"
#include "render/gui/draw_glyph.h"
#include "render/gui/draw_staves.h"
#include "render/gui/draw_ties.h"
#include "render/gui/primitives.h"
#include "render/gui/surface.h"

#include <algorithm>

namespace {


// Shared by every note drawn. Its members are null until SetNoteRendererHooks fills them, which is
// why each call through it is tested first.
TNoteRendererHooks NoteHooks;

// Staves and object slots count from 1. A rest passes too, being an otNote with its rest flag set,
// so DrawNote tests that flag itself.
bool ValidNote(const Score& score, int stave, int index)
{
    // The range is tested before the pointer, and both before score.Stave is used below; the order
    // matters.
    if (stave < 1 || stave > score.NStaves || !score.Staves[stave])
        return false;
    const TStave& st = score.Stave(stave);
    return index >= 1 && index <= st.nobj && index <= MaxObjects && st.objects[index].typ == otNote;
}

// Indexed directly by a rest's d, so the order of the entries is fixed by the duration codes.
// DrawRest turns away codes past the last one before it looks here.
constexpr std::uint8_t RestGlyphs[8] = {50, 49, 51, 52, 53, 54, 55, 56};
// The same order as RestGlyphs, for rests whose nsize is 1.
constexpr std::uint8_t SmallRestGlyphs[8] = {231, 230, 232, 233, 234, 235, 236, 237};

// No dots, or more than three, gives NoSymbol, which the callers take as nothing to draw.
std::uint8_t DotsGlyph(int dots)
{
    switch (dots) {
    case 1: return 37;
    case 2: return 38;
    case 3: return 179;
    default: return NoSymbol;
    }
}

// The colour of ledger lines on a hidden stave: paper in print and preview,
// the invisible colour on screen; erasing stays erasing.
Colour LedgerColour(const DrawSurface& surface, bool staveHidden, Colour colour)
{
    const FrameSettings& settings = surface.Settings();
    if (!staveHidden || colour == settings.PaperColour)
        return colour;
    // In print the paper colour works as a signal: DrawLedgerLine leaves such a line out, because
    // its print band takes no colour.
    return surface.IsPrint() || surface.IsPreview() ? settings.PaperColour : settings.InvisibleColour;
}

// Lines print only in black: a note drawn in another colour (a tuplet in
// ModnoteColour, a changed ink) keeps its line strokes on paper.
Colour StrokeColour(const DrawSurface& surface, Colour colour)
{
    // Paper colour passes unchanged, otherwise erasing would print a black line.
    return surface.IsPrint() && colour != surface.Settings().PaperColour ? 0 : colour;
}

// A stroke the layout placed, on whole pixels or (print) on fractions.
void PaintStroke(const DrawSurface& surface, const TStroke& stroke, Colour colour, bool direct)
{
    // Only fine strokes keep their fractions. The casts below cut towards zero and do not round,
    // so 12.9 would become 12.
    if (stroke.fine)
        DrawRealLine(surface, colour, direct, false, stroke.width, stroke.x1, stroke.y1, stroke.x2, stroke.y2);
    else
        DrawLine(surface, int(stroke.x1), int(stroke.y1), int(stroke.x2), int(stroke.y2), int(stroke.width), colour,
                 direct);
}

// A note that begins a beam group.
bool StartsBeamGroup(const TNoteData& n) { return n.b_lf == 0 && n.b_rt != 0; }

// A copy of a note with its chord's layout for the drawing target, and the
// y of its head. The beam points stay as the record has them.
struct LaidOutNote {
    TNoteData n;
    int y;
};

// Works on a copy because the score is const and the geometry depends on the surface's layout,
// which can differ between targets.
LaidOutNote LayOutForDrawing(const Score& score, const DrawSurface& surface, int stave, int index)
{
    const TScoreObject& o = score.Stave(stave).objects[index];
    LaidOutNote out{o.note, o.y};
    const TNoteGeometry g = KeptNoteGeometry(score, stave, index, surface.Layout());
    // With no layout to apply, the values stored in the record are drawn as they are.
    if (!g.laidOut)
        return out;
    // Held aside across ApplyNoteGeometry and put back after it, so the record's values stand
    // whatever that call writes to them.
    const TPoint32 beamPoint = out.n.beamPoint;
    const std::int32_t fbx = out.n.fbx, fby = out.n.fby;
    ApplyNoteGeometry(out.n, g);
    out.n.beamPoint = beamPoint;
    out.n.fbx = fbx;
    out.n.fby = fby;
    out.y = g.y;
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// Hooks

void SetNoteRendererHooks(const TNoteRendererHooks& hooks)
{
    // Replaces the whole table. To change one hook, copy the current table, alter the member and
    // set it again; members left null switch their renderer off.
    NoteHooks = hooks;
}

const TNoteRendererHooks& NoteRendererHooks()
{
    return NoteHooks;
}

// ---------------------------------------------------------------------------
// Heads

namespace {

// A head of a laid-out note at its placed point: what DrawNote draws of
// its note's head, without laying the note out again.
void DrawNoteHead(const Score& score, const DrawSurface& surface, int stave, const TNoteData& n, TPoint32 head,
                  Colour colour, bool direct)
{
    const bool smallStave = score.Stave(stave).size != 0;
    const int dir = StemDirection(n);
    const int hx = head.x, y = head.y;
    // Higher duration codes are shorter notes, so anything shorter than a minim is filled, unless
    // n.white makes it hollow.
    const bool filled = n.d > durMinim;
    const bool hollow = n.white != 0;
    // g is the normal gap and g2 the gap of this stave. The box and the crossed circle take their
    // widths from g but their heights from g2, while circles and triangles use g alone.
    const int g = StaveGapTable[0];
    const int g2 = StaveGap(score, stave);

    switch (n.head) {
    case nhNormal:
    case nhCross:
    case nhDiamond:
    case nhWhite:
    case nhSlash:
        DrawSymbol(surface, HeadGlyph(n), hx, y, smallStave, direct, colour);
        break;
    case nhCircle:
        DrawCircle(surface, hx + 1, y - 1, g / 2 + 1, 1, colour, direct, filled && !hollow);
        break;
    case nhSquare:
        // With both gaps at 8, for example, the box runs from hx - 2 to hx + 6 and from y - 5 to y
        // + 3.
        DrawBox(surface, hx + 2 - g / 2, y - 1 - g2 / 2, hx + 2 + g / 2, y - 1 + g2 / 2, 1, colour, direct,
                filled && !hollow);
        break;
    case nhXcircle: {
        // One pixel higher than the circle head on screen; as high as it in print.
        const int cy = surface.IsPrint() ? y - 1 : y - 2;
        DrawCircle(surface, hx + 1, cy, g / 2 + 1, 1, colour, direct, filled && !hollow);
        // The cross is one pixel narrower on each side than half a gap. Its lines go through
        // StrokeColour and the circle does not.
        const int hw = g / 2 - 1, hh = g2 / 2;
        DrawLine(surface, hx - hw, cy - hh, hx + hw, cy + hh, 1, StrokeColour(surface, colour), direct);
        DrawLine(surface, hx - hw, cy + hh, hx + hw, cy - hh, 1, StrokeColour(surface, colour), direct);
        break;
    }
    case nhTriangle:
    case nhDelta: {
        // Half the width of the base. The integer division comes first: with g at 8, 4 * 0.866 =
        // 3.464 rounds to 3, and 1 more makes 4.
        const int bw = int(RoundHalfEven((g / 2) * 0.866)) + 1;
        const int hh = g / 2;
        const int cx = hx + 1;
        if (n.head == nhTriangle) {
            const int cy = y - (surface.IsPrint() ? 2 : 3);
            const int base = cy + hh;
            DrawTriangle(surface, cx, cy - hh, cx - bw, base, cx + bw, base, 1, colour, filled && !hollow);
            // With the stem up, a short vertical at the stem's x runs from just below the base to
            // 4 above it.
            if (dir == stemUp)
                DrawLine(surface, n.stemStart.x, base + 1, n.stemStart.x, base - 4, -1, StrokeColour(surface,
                         colour), direct);
        } else {
            // The triangle upside down: y grows downwards, so the base at cy - hh is the upper
            // edge and the point lies below. The added vertical therefore belongs to the stem-down
            // case.
            const int cy = y - (surface.IsPrint() ? 1 : 3);
            const int base = cy - hh;
            DrawTriangle(surface, cx, cy + hh, cx - bw, base, cx + bw - 1, base, 1, colour, filled && !hollow);
            if (dir == stemDown)
                DrawLine(surface, n.stemStart.x, base, n.stemStart.x, base + 8, -1, StrokeColour(surface,
                         colour), direct);
        }
        break;
    }
    default:
        break;   // "None" and the further shapes draw nothing
    }
}

} // namespace

// For callers that hold only an index: it fetches the geometry and the placed head itself, both
// for the same surface layout, and hands them to the overload above.
void DrawNoteHead(const Score& score, const DrawSurface& surface, int stave, int index, Colour colour, bool direct)
{
    if (!ValidNote(score, stave, index))
        return;
    const LaidOutNote laidOut = LayOutForDrawing(score, surface, stave, index);
    DrawNoteHead(score, surface, stave, laidOut.n, KeptNotePlacement(score, stave, index, surface.Layout()).head, colour,
                 direct);
}

// ---------------------------------------------------------------------------
// Stems and flags

void DrawStem(const DrawSurface& surface, const TNoteData& n, Colour colour, bool direct, bool toBeamPoint,
              bool smallStave)
{
    // Marker stems show only while bit 2 of ScreenInfoFlags is set.
    if (NoteHasMarkerStem(n) && (surface.Settings().ScreenInfoFlags & 2) == 0)
        return;
    const int dir = StemDirection(n);
    if (dir == stemNone)
        return;
    // In a chord only some notes carry a stroke: the one with showTail and those that
    // NoteIsHeadEnd accepts.
    if (!n.showTail && !NoteIsHeadEnd(n))
        return;
    // Semibreves and longer notes get no stem on paper or in preview. On the editing screen they
    // go on to PlaceStem.
    if ((surface.IsPrint() || surface.IsPreview()) && n.d <= durSemibreve)
        return;
    // An x of 0 counts as having no beam point, so nothing is drawn towards it.
    if (toBeamPoint && n.beamPoint.x == 0)
        return;
    if (surface.Settings().DebugOption('E') && !surface.IsPrint())
        DrawDot(surface, n.stemEnd.x, n.stemEnd.y, 1, 0x15396A);

    TStroke stem;
    // PlaceStem fills the stroke and reports whether there is one; stem is not to be used when it
    // returns false.
    if (PlaceStem(n, toBeamPoint, smallStave, surface.Layout(), stem))
        PaintStroke(surface, stem, colour, direct);
}

void DrawFlag(const DrawSurface& surface, const TFlagPlace& flag, bool smallStave, bool direct, Colour colour)
{
    if (flag.Present())
        DrawSymbolStretched(surface, flag.glyph, flag.at.x, flag.at.y, flag.stretch, smallStave, direct, colour);
}

// ---------------------------------------------------------------------------
// Dots, ledger lines, articulations, slash

void DrawDots(const DrawSurface& surface, const TNoteData& n, bool direct, Colour colour)
{
    // This covers a note without dots as well, so DrawDots can be called for any note.
    const std::uint8_t glyph = DotsGlyph(n.dots);
    if (glyph == NoSymbol)
        return;
    const TPoint32 p = NoteDotPoint(n);
    DrawSymbol(surface, glyph, p.x, p.y, false, direct, colour);
}

void DrawArticulations(const DrawSurface& surface, const TArticulationPlaces& marks, bool smallStave, bool direct,
                       Colour colour)
{
    // Either place may be absent, so each is tested on its own; staccato is painted first.
    for (const TGlyphPlace& mark : {marks.staccato, marks.emphasis})
        if (mark.Present())
            DrawSymbol(surface, mark.glyph, mark.at.x, mark.at.y, smallStave, direct, colour);
}

void DrawAcciaccaturaSlash(const DrawSurface& surface, const TNoteData& n, bool direct, Colour colour)
{
    TStroke slash;
    // Called for every note: PlaceGraceSlash decides whether this one has a slash at all.
    if (PlaceGraceSlash(n, slash))
        PaintStroke(surface, slash, StrokeColour(surface, colour), direct);
}

void DrawNoteAccessories(const DrawSurface& surface, const TNoteData& n, const TArticulationPlaces& marks,
                         int staveY, bool staveHidden, bool direct, Colour colour, int gap, int headX)
{
    // Smallness is read from the gap, since no stave record is passed in; DrawRest does the same.
    const bool smallStave = gap < StaveGapTable[0];
    if (n.dots)
        DrawDots(surface, n, direct, colour);
    DrawArticulations(surface, marks, smallStave, direct, colour);

    const TLedgerLines lines = PlaceLedgerLines(n, smallStave);
    // Only the ledger lines follow the hidden state of the stave. Dots and articulations keep the
    // note's colour.
    const Colour ledger = LedgerColour(surface, staveHidden, colour);
    for (int i = 0; i < lines.count; ++i)
        DrawLedgerLine(surface, staveY, headX, lines.halfWidth, direct, ledger, lines.Position(i), gap);

    DrawAcciaccaturaSlash(surface, n, direct, colour);
}

// ---------------------------------------------------------------------------
// Notes

void DrawNote(const Score& score, const EditSession& session, const DrawSurface& surface, int stave, int index,
              Colour colour, bool direct)
{
    const FrameSettings& settings = surface.Settings();
    // Rests are turned away here because they have no head or stem; callers send them to DrawRest.
    if (!ValidNote(score, stave, index) || score.Stave(stave).objects[index].note.rest)
        return;
    const TStave& st = score.Stave(stave);
    const LaidOutNote laidOut = LayOutForDrawing(score, surface, stave, index);
    const TNotePlacement place = KeptNotePlacement(score, stave, index, surface.Layout());
    TNoteData n = laidOut.n;
    // AdjustDrawColour may change the colour in place, so the test for erasing has to come after
    // it.
    AdjustDrawColour(settings, n, colour);
    const bool erasing = colour == settings.PaperColour;
    // Beams and two-note tremolos belong to a whole group, so they take ink or paper and not the
    // colour of the one note that triggers them.
    Colour stemColour = erasing ? settings.PaperColour : settings.InkColour;
    const bool smallStave = st.size != 0;

    DrawNoteHead(score, surface, stave, n, place.head, colour, direct);

    // The focus stem of a beamed note reaches the beam.
    const bool focusStem = session.EditMode == emMusic && session.FocusObject > 0 && colour != 0;
    // LayOutForDrawing kept the beam point of the record, so the focus stem needs it worked out
    // afresh for this surface. The tail point is not used.
    if ((n.b_lf || n.b_rt) && focusStem) {
        TPoint32 tail{};
        BeamPointsOf(score, stave, index, surface.Layout(), n.beamPoint, tail);
    }

    // No right link means a single note or the last of a group. Drawing beams only here paints
    // them once per group and not once per note.
    if (!n.b_rt) {
        if (!n.b_lf) {
            // A note outside a group owns its stem, so the stem takes the colour of the head, or
            // the marker colour unless erasing.
            stemColour = colour;
            if (NoteHasMarkerStem(n) && !erasing)
                stemColour = 0xFF00FF;
            DrawStem(surface, n, stemColour, direct, false, smallStave);
            DrawFlag(surface, place.flag, smallStave, direct, colour);
        } else if (n.showTail) {
            // Crotchets and longer notes have no beams but may still carry a two-note tremolo,
            // hence two separate tests.
            if (n.d > durCrotchet && NoteHooks.drawBeams)
                NoteHooks.drawBeams(score, surface, stave, index, true, direct, stemColour);
            if (n.btrem && NoteHooks.drawTremoloBeams)
                NoteHooks.drawTremoloBeams(score, surface, stave, index, stemColour, direct);
        }
    }

    // Comes after the beams, so the stem in the note's own colour lies over them.
    if (focusStem && (n.b_lf || n.b_rt))
        DrawStem(surface, n, colour, direct, true, smallStave);

    // The first note of a group is passed over here; its strokes come from the walk back made by
    // the last note, once the beams are drawn.
    if (n.strem && n.showTail && !StartsBeamGroup(n) && NoteHooks.drawStemTremolo)
        NoteHooks.drawStemTremolo(score, surface, stave, index, colour, direct);

    DrawNoteAccessories(surface, n, place.articulations, st.sy, st.invisible != 0, direct, colour,
                        StaveGap(score, stave), n.headX);

    // An ordinary tie is drawn from its right-hand note, the one with the left link. A note with
    // only a right link draws something just when the tie leaves the system.
    if (NoteHooks.drawTies && (n.t_lf != NoLink || n.t_rt == CrossSystemTie))
        NoteHooks.drawTies(score, surface, stave, index, n, colour, direct);

    // The last note of a group draws the stem tremolos of the notes before it.
    if (n.b_lf && !n.b_rt && NoteHooks.drawStemTremolo) {
        int s = stave, i = index;
        // The limit ends the walk even if damaged links form a circle.
        for (int guard = 0; guard < 256; ++guard) {
            const int back = score.Stave(s).objects[i].note.b_lf;
            if (!back)
                break;
            // A beam can cross staves, so b_lf is an index on the stave BeamBackStave names and
            // not always on the current one. Stave and index must move together.
            const int bs = BeamBackStave(score, s, i);
            if (!ValidNote(score, bs, back))
                break;
            s = bs;
            i = back;
            const TNoteData& m = score.Stave(s).objects[i].note;
            if (m.strem && m.tbars) {
                // dm holds two bytes. Both set and unequal, as in 0x0203, gives ModnoteColour;
                // 0x0303 or 0x0003 gives ink.
                const int lo = m.dm & 0xFF, hi = m.dm >> 8;
                Colour c = erasing ? settings.PaperColour : (lo && hi && lo != hi) ? settings.ModnoteColour : settings.InkColour;
                NoteHooks.drawStemTremolo(score, surface, s, i, c, false);
            }
        }
    }
}


// ---------------------------------------------------------------------------
// Rests

void DrawRest(const DrawSurface& surface, const TNoteData& note, int staveY, int x, bool staveHidden, bool direct,
              Colour colour, int gap, int y)
{
    // Guards the lookups below, which use d as an index without a further test.
    if (note.d > durHemidemisemiquaver)
        return;
    const bool small = gap < StaveGapTable[0];
    AdjustDrawColour(surface.Settings(), note, colour);
    // Two kinds of small combine: nsize picks a smaller picture, while a small stave has
    // DrawSymbol shrink whichever picture was picked.
    const std::uint8_t glyph = note.nsize == 1 ? SmallRestGlyphs[note.d] : RestGlyphs[note.d];
    DrawSymbol(surface, glyph, x, y, small, direct, colour);

    const std::uint8_t dots = DotsGlyph(note.dots);
    if (dots != NoSymbol) {
        // Rests of a semiquaver or shorter take their dots 4 further right and a whole gap higher;
        // with a gap of 8 that is y - 9 and not y - 1.
        if (note.d < durSemiquaver)
            DrawSymbol(surface, dots, x, y - 1, false, direct, colour);
        else
            DrawSymbol(surface, dots, x + 4, y - gap - 1, false, direct, colour);
    }

    // Whole-bar and half-bar rests outside the stave stand on a ledger line.
    int ledger = 0;
    if (RestLedgerPosition(note, ledger))
        DrawLedgerLine(surface, staveY, x, 7, direct, LedgerColour(surface, staveHidden, colour), ledger, gap);
}

// ---------------------------------------------------------------------------
// Chords

void DrawChordNotes(const Score& score, const EditSession& session, const DrawSurface& surface, std::uint16_t stave,
                    const TObjectSet& set, Colour colour, Colour selectedColour, std::uint8_t index)
{
    const FrameSettings& settings = surface.Settings();
    // An empty set ends the call altogether, so `index` is not drawn either.
    if (set.empty() || stave < 1 || stave > score.NStaves || !score.Staves[stave])
        return;
    const TStave& st = score.Stave(stave);

    TObjectSet selected;
    if (session.EditMode == emMultiSelect) {
        const auto& selection = session.Selection;
        // The selection counts from 1. Both the count and the vector's size bound the loop, so a
        // count that is too large reads nothing beyond the end.
        for (int k = 1; k <= session.SelectionCount && k < int(selection.size()); ++k)
            if (selection[std::size_t(k)].stave == stave)
                selected.set(selection[std::size_t(k)].object);
    }

    for (int i = 1; i <= st.nobj && i <= MaxObjects; ++i) {
        // `index` waits until after the loop so that it lies on top of its neighbours. An index of
        // 0 matches no slot and singles out no note.
        if (i == index || !set.test(std::size_t(i)))
            continue;
        const TScoreObject& o = st.objects[i];
        if (o.typ != otNote)
            continue;
        if (o.note.rest) {
            DrawRest(surface, o.note, st.sy, o.x, st.invisible != 0, false, colour, StaveGap(score, stave), o.y);
            continue;
        }
        Colour c = colour;
        // When erasing, every member must go in paper. Otherwise being selected outranks being the
        // focus.
        if (colour != settings.PaperColour) {
            if (selected.test(std::size_t(i)))
                c = settings.SelectingColour;
            else if (session.FocusStave == stave && session.FocusObject == i)
                c = settings.EditColour;
        }
        DrawNote(score, session, surface, stave, i, c, false);
    }
    // Drawn back in ink, a note of the selection shows as selected.
    if (index >= 1 && index <= st.nobj)
        DrawNote(score, session, surface, stave, index,
                 selectedColour == settings.InkColour && selected.test(std::size_t(index)) ? settings.SelectingColour
                                                                                           : selectedColour,
                 false);
}

void DrawChordAt(const Score& score, const EditSession& session, const DrawSurface& surface, int stave, int x,
                 Colour colour)
{
    if (stave < 1 || stave > score.NStaves || !score.Staves[stave])
        return;
    TObjectSet set = NotesAtX(score, stave, x);
    // Index 0 below means that no member is held back, so notes and rests are drawn in plain slot
    // order.
    set |= RestsAtX(score, stave, x);
    DrawChordNotes(score, session, surface, std::uint16_t(stave), set, colour, colour, 0);
}

void RefreshChordAt(const Score& score, const EditSession& session, const DrawSurface& surface, int stave, int x,
                    bool paint, bool ghost)
{
    const FrameSettings& settings = surface.Settings();
    if (stave < 1 || stave > score.NStaves || !score.Staves[stave])
        return;
    const TStave& st = score.Stave(stave);
    // With the pending note in the last slot, nobj is also its index.
    const int ghostSlot = st.nobj;
    // The pending object's reserved slot is the last one of the current stave.
    const bool withGhost = ghost && session.ObjectPending && stave == session.CurStave && ghostSlot >= 1
                           && session.PendingObject.typ == otNote;
    const TObjectSet notes = NotesAtX(score, stave, x);
    for (int i = 1; i <= st.nobj && i <= MaxObjects; ++i) {
        if (!notes.test(std::size_t(i)))
            continue;
        // Selection and focus colours are not applied here, unlike in DrawChordNotes.
        Colour c = paint ? settings.InkColour : settings.PaperColour;
        // Only painting uses the ghost colour; when erasing, the pending note goes in paper like
        // the rest.
        if (withGhost && i == ghostSlot && paint)
            c = settings.PutativeColour;
        DrawNote(score, session, surface, stave, i, c, false);
    }
}

// ---------------------------------------------------------------------------
// Dispatcher entries

namespace {

std::uint8_t NoteDrawer(const ObjectDrawCall& c)
{
    const TScoreObject& o = c.object;
    if (o.note.rest)
        DrawRest(c.surface, o.note, c.staveRecord.sy, o.x, c.staveRecord.invisible != 0, c.direct, c.colour,
                 StaveGap(c.score, c.stave), o.y);
    else
        DrawNote(c.score, c.session, c.surface, c.stave, c.index, c.colour, c.direct);
    return 0;
}

} // namespace

void InstallNoteDrawers()
{
    SetObjectDrawer(TDrawerId::Note, NoteDrawer);
    SetChordNotesDrawer(DrawChordNotes);
    // Ties and beams are installed from here, so the one start-up call covers them as well.
    InstallTieDrawing();
    InstallBeamDrawing();
}
