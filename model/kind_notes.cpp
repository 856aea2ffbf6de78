/*
 * Gives the editor its behaviour for notes, rests and accidentals through two tables of function
 * pointers, NoteKind and AccidentalKind; everything else here is local and is reached through
 * them. Notes refer to each other by object index, 0 meaning no link: beam links run both ways and
 * may cross to a neighbouring stave through four flags, while ties stay on one stave or carry the
 * marker CrossSystemTie. Repairing, renumbering, copying and deleting all have to keep both ends
 * of such a pair in step. Measuring and hit testing lean on the layout cached in the note, so
 * edits that change pitch clear its validated flag. An accidental has no such links, but its glyph
 * sy must follow its type and size.
 */
#include "model/kind_families.h"

#include "model/beam_links.h"
#include "model/hit_tests.h"
#include "model/horizontal_measures.h"
#include "model/lookups.h"
#include "model/musical_state.h"
#include "model/packing.h"
#include "model/primitives.h"
#include "model/symbols.h"
#include "model/utilities.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

// Notes and rests, and the accidentals placed before them.

namespace {

// The beam partners of note i of stave s that link back to it.
TScoreObject* BeamOnPartnerLinkingBack(Score& score, int s, int i, const TNoteData& n)
{
    // The index alone does not prove a pair, since object 7 exists on more than one stave. The
    // partner's back link must name i and its stave flags must also lead back to s; otherwise the
    // result is null.
    const int ps = BeamOnStaveOf(s, n);
    TScoreObject* p = BeamPartner(score, s, ps, n.b_rt);
    return p && p->note.b_lf == i && BeamBackStaveOf(ps, p->note) == s ? p : nullptr;
}

TScoreObject* BeamBackPartnerLinkingBack(Score& score, int s, int i, const TNoteData& n)
{
    const int ps = BeamBackStaveOf(s, n);
    TScoreObject* p = BeamPartner(score, s, ps, n.b_lf);
    return p && p->note.b_rt == i && BeamOnStaveOf(ps, p->note) == s ? p : nullptr;
}

// ---------------------------------------------------------------------------
// Link repair

// A beam tremolo that stays after repair: the partner may not have been
// repaired yet, so its strokes are checked here too.
bool HasBeamTremolo(const TNoteData& n)
{
    return n.btrem && TremoloValid(n);
}

// Works on this note and, where a pair is cut, on the partner too, so that no half link is left
// behind. The count of this stave bounds only the ties: a beam partner may stand on a neighbouring
// stave with another count, so beam links are held against MaxObjects instead.
void RepairNoteLinks(Score& score, int s, TStave& st, int i, int count)
{
    TScoreObject& self = st.objects[i];
    TNoteData& n = self.note;

    // Crotchets and longer carry no beam, except a beam tremolo, which its
    // second note marks.
    if (n.d <= durCrotchet) {
        // The mark of a beam tremolo sits on its second note. A note with a back link is that
        // second note and tests itself; a note with an onward link has to test its partner, as the
        // next block does.
        if (n.b_lf && !HasBeamTremolo(n)) {
            if (TScoreObject* p = BeamBackPartnerLinkingBack(score, s, i, n))
                ClearBeamOn(p->note);
            ClearBeamBack(n);
        }
        if (n.b_rt) {
            TScoreObject* p = BeamPartner(score, s, BeamOnStaveOf(s, n), n.b_rt);
            if (!p || !HasBeamTremolo(p->note)) {
                // The partner loses its back link only if it really points here. If it belongs to
                // another note by now, clearing it would break a pair that is sound.
                if (TScoreObject* back = BeamOnPartnerLinkingBack(score, s, i, n))
                    ClearBeamBack(back->note);
                ClearBeamOn(n);
            }
        }
    }

    // Links that can name nothing; a partner both above and below is no
    // partner either.
    if (n.b_rt > MaxObjects || (n.boup && n.bodn))
        ClearBeamOn(n);
    if (n.b_lf > MaxObjects || (n.b_bup && n.b_bdn))
        ClearBeamBack(n);
    // A link to the same number is a link to itself only on the same stave. With boup set, note 7
    // with b_rt 7 names object 7 of the stave above, which is a possible partner.
    if (n.b_rt == i && !n.boup && !n.bodn)
        n.b_rt = 0;
    if (n.b_lf == i && !n.b_bup && !n.b_bdn)
        n.b_lf = 0;
    // CrossSystemTie is a marker and no index, so it is exempt from the range test, here and
    // wherever ties are checked or copied.
    if (n.t_rt != CrossSystemTie && (n.t_rt > count || n.t_rt == i))
        n.t_rt = 0;
    if (n.t_lf != CrossSystemTie && (n.t_lf > count || n.t_lf == i))
        n.t_lf = 0;

    // No stave above the first or below the last.
    if (s <= 1) {
        if (n.b_bup)
            ClearBeamBack(n);
        if (n.boup)
            ClearBeamOn(n);
    }
    if (s >= score.NStaves) {
        if (n.b_bdn)
            ClearBeamBack(n);
        if (n.bodn)
            ClearBeamOn(n);
    }

    DropInvalidTremolo(n);

    // Each beam partner must link back to this note, on this stave.
    if (n.b_lf && !BeamBackPartnerLinkingBack(score, s, i, n))
        ClearBeamBack(n);
    if (n.b_rt && !BeamOnPartnerLinkingBack(score, s, i, n))
        ClearBeamOn(n);

    // A partner at the same x is a chord member, not a beam partner.
    if (n.b_rt) {
        // The link-back checks just above have left only partners that name this note, so clearing
        // the partner's side cuts this pair and no other.
        TScoreObject* p = BeamPartner(score, s, BeamOnStaveOf(s, n), n.b_rt);
        if (p && p->x == self.x) {
            ClearBeamBack(p->note);
            ClearBeamOn(n);
        }
    }
    if (n.b_lf) {
        TScoreObject* p = BeamPartner(score, s, BeamBackStaveOf(s, n), n.b_lf);
        if (p && p->x == self.x) {
            ClearBeamOn(p->note);
            ClearBeamBack(n);
        }
    }

    // A tie must be named from both ends. If the other note does not answer, only this side is
    // dropped, because the other note's tie may belong to a third note.
    if (n.t_lf && n.t_lf != CrossSystemTie) {
        const TScoreObject* p = NoteAt(score, s, n.t_lf);
        if (!p || p->note.t_rt != i)
            n.t_lf = 0;
    }
    if (n.t_rt && n.t_rt != CrossSystemTie) {
        const TScoreObject* p = NoteAt(score, s, n.t_rt);
        if (!p || p->note.t_lf != i)
            n.t_rt = 0;
    }

    // A cross-stave flag needs the matching flag on the partner; without it
    // the link names no partner, so it goes with the flag.
    if (n.b_bup) {
        const TScoreObject* p = BeamPartner(score, s, s - 1, n.b_lf);
        if (!p || !p->note.bodn)
            ClearBeamBack(n);
    }
    if (n.b_bdn) {
        const TScoreObject* p = BeamPartner(score, s, s + 1, n.b_lf);
        if (!p || !p->note.boup)
            ClearBeamBack(n);
    }
    if (n.boup) {
        const TScoreObject* p = BeamPartner(score, s, s - 1, n.b_rt);
        if (!p || !p->note.b_bdn)
            ClearBeamOn(n);
    }
    if (n.bodn) {
        const TScoreObject* p = BeamPartner(score, s, s + 1, n.b_rt);
        if (!p || !p->note.b_bup)
            ClearBeamOn(n);
    }
}

void SyncNoteFlags(TStave&, TScoreObject& o)
{
    EnsureTremoloStemLength(o);
}

// A beam link to the stave above or below stays: the partner there is told
// instead.
void RenumberNoteLinks(TScoreObject& o, const std::uint8_t* map)
{
    // The map is indexed by old object number and gives the new one. Unlike CopyNoteLinks, nothing
    // here guards 0 or CrossSystemTie, so the map has to carry both of those values to themselves.
    TNoteData& n = o.note;
    if (!n.b_bup && !n.b_bdn)
        n.b_lf = map[n.b_lf];
    if (!n.boup && !n.bodn)
        n.b_rt = map[n.b_rt];
    n.t_lf = map[n.t_lf];
    n.t_rt = map[n.t_rt];
}

bool SameNoteData(const TScoreObject& a, const TScoreObject& b)
{
    return SameNote(a.note, b.note);
}

// Everything but the layout cache, which runs from the left limit to the
// validated flag; the velocity after it is the note's own.
bool SameStoredNote(const TScoreObject& a, const TScoreObject& b)
{
    // The bytes are compared raw, so the order of fields in TNoteData matters: a field put between
    // leftLimit and velocitySet is ignored as cache, and one put anywhere else counts as stored
    // data.
    constexpr std::size_t cacheFrom = offsetof(TScoreObject, note) + offsetof(TNoteData, leftLimit);
    constexpr std::size_t cacheTo = offsetof(TScoreObject, note) + offsetof(TNoteData, velocitySet);
    const auto* pa = reinterpret_cast<const unsigned char*>(&a);
    const auto* pb = reinterpret_cast<const unsigned char*>(&b);
    return std::memcmp(pa, pb, cacheFrom) == 0
           && std::memcmp(pa + cacheTo, pb + cacheTo, sizeof(TScoreObject) - cacheTo) == 0;
}

// A copied note keeps the links inside the block; the partner stave of a
// cross-stave beam is not copied with it.
void CopyNoteLinks(TScoreObject& o, const std::uint8_t* map)
{
    // An entry of 0 in the map drops the link, which is how a link to a note outside the copied
    // block ends.
    auto through = [map](std::uint8_t& link) {
        if (link != 0)
            link = map[link];
    };
    TNoteData& n = o.note;
    through(n.b_rt);
    through(n.b_lf);
    // One cross-stave flag is enough to drop both beam links, even if the other link stays on this
    // stave.
    if (n.b_bup || n.b_bdn || n.boup || n.bodn) {
        n.b_bup = n.b_bdn = n.boup = n.bodn = 0;
        n.b_rt = n.b_lf = 0;
    }
    if (n.t_lf != CrossSystemTie)
        through(n.t_lf);
    if (n.t_rt != CrossSystemTie)
        through(n.t_rt);
}

// A middle note of a beam on one stave: its neighbours are beamed to each
// other afterwards, when both really link back to it.
void DeleteNoteParts(Score& score, int s, int i)
{
    TStave& st = *score.Staves[s];
    // A copy, not a reference: UnlinkNotePartners clears the links below, and the bridge still
    // needs the old indices afterwards.
    const TNoteData n = st.objects[i].note;
    bool bridge = false;
    // The test has to run before unlinking, while the neighbours still point here. Deleting 5 from
    // the beam 4-5-6 leaves 4 with b_rt 6 and 6 with b_lf 4. If both links name one note, there
    // are no two neighbours to join.
    if (n.b_lf && n.b_rt && BeamBackStaveOf(s, n) == s && BeamOnStaveOf(s, n) == s
        && n.b_lf != n.b_rt) {
        const TScoreObject* left = NoteAt(score, s, n.b_lf);
        const TScoreObject* right = NoteAt(score, s, n.b_rt);
        bridge = left && right && left->note.b_rt == i && BeamOnStaveOf(s, left->note) == s
                 && right->note.b_lf == i && BeamBackStaveOf(s, right->note) == s;
    }
    UnlinkNotePartners(score, s, i);
    if (bridge) {
        st.objects[n.b_lf].note.b_rt = n.b_rt;
        st.objects[n.b_rt].note.b_lf = n.b_lf;
    }
}

// ---------------------------------------------------------------------------
// Measures

// Note-head room by duration code 0..8.
constexpr int HeadRoomLeft[9] = {8, 6, 5, 5, 5, 5, 5, 5, 5};
constexpr int HeadRoomRight[9] = {12, 9, 6, 6, 6, 6, 6, 6, 6};
int HeadRoomIndex(int d)
{
    // Codes outside the tables take the nearest end entry, so a code above 8 gets the room of code
    // 8.
    return std::clamp(d, 0, 8);
}

// Dot room by dot count 0..3.
constexpr int DotRoomPlain[4] = {0, 5, 7, 10};
// Smaller than the plain room for one dot (4 against 5) because NoteRightEdge has usually added 9
// for the flag already, so the dot ends 13 beyond the head room.
constexpr int DotRoomFlagUp[4] = {0, 4, 10, 13};
int DotRoom(const TNoteData& note, bool flagUp)
{
    const int dots = std::clamp<int>(note.dots, 0, 3);
    return flagUp ? DotRoomFlagUp[dots] : DotRoomPlain[dots];
}

bool FlagsUp(const TNoteData& note)
{
    return NoteShowsFlag(note) && note.s == stemUp;
}

// The score's settings choose which duration stands for a full bar; a dot makes the rest an
// ordinary one.
bool IsFullBarRestNote(const Score& score, const TNoteData& note)
{
    return note.rest && note.d == score.ScoreSettings.fullbarrest && note.dots == 0;
}

// The wrong-side and flag rules read the chord's layout.
int NoteLeftEdge(Score& score, int s, int i, const TScoreObject& o, bool useX)
{
    // With x and head both 100, a normal note of code 2 starts at 100 - 5 = 95. On the wrong side
    // of a stem down it starts at 86, on the wrong side of a stem up without a flag at 104. With
    // useX the room is counted from x instead of from the head, and a note of another size takes a
    // flat 3.
    const int x = o.x;
    const int head = NoteHeadX(score, s, i);
    const TNoteData& note = o.note;
    if (note.nsize != 0)
        return x - 3;
    int edge = note.rest ? x - 5 : (useX ? x : head) - HeadRoomLeft[HeadRoomIndex(note.d)];
    if (note.wrongSide) {
        if (note.s == stemUp && !NoteShowsFlag(note))
            edge += 9;
        else if (note.s == stemDown)
            edge -= 9;
    }
    return edge;
}

int NoteRightEdge(Score& score, int s, int i, const TScoreObject& o, bool useX)
{
    // With x and head both 100, code 2, a flag up and one dot, the edge is 100 + 6 + 9 + 4 = 119.
    // Notes of another size add no dot room at all, and rests never get flag room.
    const int x = o.x;
    const int head = NoteHeadX(score, s, i);
    const TNoteData& note = o.note;
    const bool flagUp = FlagsUp(note);
    if (note.nsize != 0)
        return x + 3 + (flagUp ? 2 : 0);
    if (note.rest)
        return x + 5 + DotRoom(note, false);
    int edge = (useX ? x : head) + HeadRoomRight[HeadRoomIndex(note.d)];
    if (flagUp && !note.wrongSide)
        edge += 9;
    edge += DotRoom(note, flagUp);
    if (note.wrongSide && note.s == stemDown)
        edge -= 9;
    return edge;
}

void MarkNoteColumns(Score& score, int, int, const TScoreObject& object, bool asCrotchets, std::vector<std::uint8_t>& columns)
{
    // A copy is measured, because the crotchet mode below rewrites the note and the stored one
    // must not change.
    TScoreObject copy = object;
    TNoteData& n = copy.note;
    const bool fullBar = IsFullBarRestNote(score, n);
    // A full-bar rest takes a fixed 20 to either side of its x, and nothing when all is measured
    // as crotchets.
    if (fullBar) {
        if (!asCrotchets)
            MarkClipped(copy.x - 20, copy.x + 20, columns);
        return;
    }
    if (asCrotchets) {
        n.d = durCrotchet;
        n.dots = 0;
        n.s = stemUp;
        n.b_lf = n.b_rt = 0;
        n.rest = 0;
        n.wrongSide = 0;
        // The cached layout belongs to the note as it really is, so it is marked stale before the
        // copy is measured in its new form.
        n.validated = 0;
    }
    int left = 0, right = 0;
    NoteGlyphExtent(copy, false, left, right);
    // Only real rests get here: the crotchet mode has just cleared the rest flag, so a short rest
    // counts there as a crotchet with its stem up.
    if (n.rest) {
        MarkClipped(copy.x + left - 21, copy.x + right - 21, columns);
        return;
    }
    if (asCrotchets) {
        MarkClipped(copy.x + left - 21, copy.x + right - 21, columns);
        return;
    }
    // Outside the crotchet mode only the note that shows the tail marks columns, measured from its
    // head; a note without showTail adds nothing here.
    if (n.showTail)
        MarkClipped(n.headX + left - 21, n.headX + right - 21, columns);
}

// A spread block keeps the note's head rigid.
TColumnSpan NoteRigidSpan(Score& score, int s, int i, const TScoreObject& o)
{
    // The width is that of a crotchet head for every normal note whatever its value, and of the
    // small head for other sizes. Stem, flag and dots lie outside the rigid part.
    constexpr std::uint8_t SmallHeadGlyph = 90;
    const SymbolBox& box = SymbolMetrics(o.note.nsize != 0 ? SmallHeadGlyph : SymCrotchetHead);
    const long long x = NoteHeadX(score, s, i);
    return {x + box.left, x + box.right};
}

void NoteAnchor(Score&, int, int, const TScoreObject& o, Point& point)
{
    // Reads headX as it was last laid out, whereas NoteHitRects and the edges ask NoteHeadX. The
    // layout must therefore be up to date when a note's anchor is wanted.
    point = {o.note.rest ? o.x : o.note.headX, o.y};
}

void WidenByNote(const Score&, TExtents& e, const TStave& stave, int i, int gap)
{
    const TScoreObject& o = stave.objects[i];
    const TNoteData& n = o.note;
    const std::int32_t y = o.y;
    if (n.rest) {
        e.WidenByGlyph(o.sy, y);
        return;
    }
    // The other end of a beamed stem is not known from the stem direction alone, so its length is
    // estimated. With code 3 and normal size c is 13, so a stem up widens from y - 17 to y + 3.
    // Where fbx is set, fby gives the real end instead. Beamed notes longer than a quaver widen by
    // their y alone.
    if (n.b_lf || n.b_rt) {
        std::int32_t lo = 0;
        std::int32_t hi = 0;
        if (n.d >= durQuaver) {
            const int c = (n.nsize == 0 || stave.size != 0) ? 5 * n.d - 2 : 4 * n.d - 3;
            if (n.fbx) {
                lo = std::min(-3, n.fby - y);
                hi = std::max(3, n.fby - y);
            } else if (n.s != stemUp) {
                lo = -3;
                hi = c + 4;
            } else {
                lo = -c - 4;
                hi = 3;
            }
        }
        e.Widen(y + lo, y + hi);
        return;
    }
    // An unbeamed stem counts as three and a half gaps: with a gap of 8, a stem up widens from y -
    // 28 to y + 8. A gap of 7 gives 24, as the half is cut off.
    switch (n.s) {
    case stemUp: e.Widen(y - (7 * gap) / 2, y + gap); break;
    case stemDown: e.Widen(y - gap, y + (7 * gap) / 2); break;
    case stemNone: e.Widen(y - gap, y + gap); break;
    default: break;
    }
}

void NoteHitRects(Score& score, int s, int i, TScoreObject& o, int, ObjectHitRects& rects)
{
    SetHitRect(rects, o.note.rest ? RestHitRect(Point{o.x, o.y}, o.note.d) : SquareAround(NoteHeadX(score, s, i), o.y, 5));
}

// ---------------------------------------------------------------------------
// Accidentals

int AccidentalLeftEdge(Score&, int, int, const TScoreObject& o, bool)
{
    const std::uint8_t glyph = AccidentalGlyph(o.accidental);
    const int offset = SymbolOffsets[glyph].x;
    // Small accidentals use a flat distance, normal ones the left side of the glyph's own box.
    if (o.accidental.asz != 0)
        return o.x + offset - 12;
    return o.x + LayoutSymbolMetrics(glyph).left + offset - 25;
}

int AccidentalRightEdge(Score& score, int s, int i, const TScoreObject& o, bool useX)
{
    constexpr std::uint8_t SymTinySharp = 122;
    const std::uint8_t glyph = o.accidental.asz != 0 ? SymTinySharp : AccidentalGlyph(o.accidental);
    // The left edge is asked for by index, so o has to be the object stored at i. Small
    // accidentals all count with the width of one glyph, whatever their type.
    return ObjectLeftEdge(score, s, i, useX) + LayoutSymbolWidth(glyph) + 2;
}

void MarkAccidentalColumns(Score&, int, int, const TScoreObject& o, bool, std::vector<std::uint8_t>& columns)
{
    const std::uint8_t glyph = AccidentalGlyph(o.accidental);
    const int ax = o.accidental.asz != 0 ? o.x - 1 : o.x - 3;
    const SymbolBox& b = LayoutSymbolMetrics(glyph);
    const int offset = SymbolOffsets[glyph].x;
    MarkColumns(ax + offset + b.left, ax + offset + b.right, columns);
}

// Halves are truncated towards zero.
void AccidentalAnchor(Score&, int, int, const TScoreObject& o, Point& point)
{
    // Takes the glyph from sy as it stands, so whatever changes the type or size has to renew sy
    // first, as ToggleAccidentalSize does.
    const SymbolBox& box = SymbolMetrics(o.sy);
    const SymbolOffset& offset = SymbolOffsets[o.sy];
    point = {o.x + (box.left + box.right) / 2 + offset.x - 24, o.y + (box.top + box.bottom) / 2 - 31};
}

// The glyph follows the accidental's size and type.
void AccidentalHitRects(Score&, int, int, TScoreObject& o, int, ObjectHitRects& rects)
{
    o.sy = AccidentalGlyph(o.accidental);
    SetHitRect(rects, GlyphRect(o.sy, o.x - 23, o.y - 31));
}

// Accidentals pack ahead of the note they stand before.
int AccidentalPackLead(const TScoreObject&)
{
    return 10;
}

// ---------------------------------------------------------------------------
// Editing

// Small notes (size 1) and normal ones swap, with all that follows from
// the size; the other sizes stay.
void ToggleNoteSize(Score& score, int s, int i, TScoreObject& o)
{
    if (o.note.nsize != 0 && o.note.nsize != 1)
        return;
    // 0 becomes 1 and 1 becomes 0. The beams are cut afterwards, because that call gets only the
    // indices and must find the new size in the stored note.
    SetNoteSize(o, 1 - o.note.nsize);
    CutBeamsToOtherSizes(score, s, i);
}

// A letter moves the note to the nearest such pitch.
bool NoteLetterKey(Score& score, int s, int, TScoreObject& o, char, char letter, PitchOfLetter pitchOf)
{
    if (o.note.rest || !letter || !pitchOf)
        return false;
    const TStave& st = score.Stave(s);
    const int p = pitchOf(score, ClefInForceAtOrTreble(score, st, o.x), letter, o.note.p, st.lines);
    // False tells the caller that nothing was changed. Positions are stored in a signed byte, so
    // anything beyond 127 is refused before the cast.
    if (p == o.note.p || std::abs(p) > 127)
        return false;
    o.note.p = std::int8_t(p);
    o.y = StavePositionY(score, s, p);
    // The cached layout was made for the old position and must not be used again.
    o.note.validated = 0;
    return true;
}

// An arrow key moves a note an octave (on a one-line stave one position,
// between -1 and 1) and a rest two positions, within 120 of the middle.
bool NoteKeyStep(const TScoreObject& o, int lines, bool up, int& p)
{
    const int sign = up ? 1 : -1;
    const TNoteData& n = o.note;
    if (n.rest) {
        // Rests stop at the limit: from 119 a step up gives 120, and from 120 it gives 120 again,
        // which the last line reports as no move.
        p = std::clamp(n.p + 2 * sign, -120, 120);
    } else if (lines == 1) {
        p = std::clamp(n.p + sign, -1, 1);
    } else {
        // Seven positions are an octave. A step past the limit is refused and not clamped, since
        // clamping would land on another pitch: from 115 up would be 122, so the note stays.
        p = n.p + 7 * sign;
        if (std::abs(p) > 120)
            return false;
    }
    return p != n.p;
}

void NoteFollowsStaveSize(TScoreObject& o, std::int32_t staveY, int gap, bool)
{
    // Positions count half gaps upwards while y grows downwards. With a gap of 8, position 3 lies
    // 12 above staveY; with a gap of 7 it lies 10 above, as 21 / 2 is truncated.
    o.y = staveY - (gap * o.note.p) / 2;
}

void AccidentalFollowsStaveSize(TScoreObject& o, std::int32_t staveY, int gap, bool)
{
    o.y = staveY - (gap * o.accidental.ap) / 2;
}

// Sets the position only; y is left for the caller to bring into line. The value must fit a signed
// byte, which the limit of 120 in NoteKeyStep ensures.
void SetNotePosition(TScoreObject& o, int p)
{
    o.note.p = std::int8_t(p);
    o.note.validated = 0;
}

// An accidental moves an octave, whatever its stave.
bool AccidentalKeyStep(const TScoreObject& o, int, bool up, int& p)
{
    // On a refusal p already holds the position out of range, so it is of use only when the result
    // is true.
    p = o.accidental.ap + (up ? 7 : -7);
    return std::abs(p) <= 120;
}

void SetAccidentalPosition(TScoreObject& o, int p)
{
    o.accidental.ap = std::int8_t(p);
}

void ToggleAccidentalSize(Score&, int, int, TScoreObject& o)
{
    // The size has to change first, because the glyph is derived from it.
    ToggleByte(o.accidental.asz);
    o.sy = AccidentalGlyph(o.accidental);
}

// "(" puts the accidental in brackets (or takes them off), a letter moves it
// to the nearest such pitch.
bool AccidentalLetterKey(Score& score, int s, int, TScoreObject& o, char key, char letter, PitchOfLetter pitchOf)
{
    if (key == '(') {
        ToggleByte(o.accidental.paren);
        // The shift left is taken back when the brackets come off, so pressing the key twice
        // restores x.
        o.x = std::int16_t(o.x + (o.accidental.paren ? -5 : 5));
    } else if (letter && pitchOf) {
        const TStave& st = score.Stave(s);
        const int p = pitchOf(score, ClefInForceAtOrTreble(score, st, o.x), letter, o.accidental.ap, st.lines);
        if (std::abs(p) > 127)
            return false;
        o.accidental.ap = std::int8_t(p);
        o.y = StavePositionY(score, s, p);
    }
    return true;
}

// The keyboard entry steps a note by its value against the reference:
// shorter notes take less than the step, longer more; dots widen it.
bool NoteEntryStep(const TScoreObject& object, int referenceDuration, int level, int& width)
{
    static constexpr int noteStep[5] = {15, 19, 26, 36, 51};
    const TNoteData& n = object.note;
    // Small notes take a fixed step, whatever their value, dots or the spacing level.
    if (n.nsize == 1) {
        width = 10;
        return true;
    }
    const int N = noteStep[std::clamp(level, 1, 5) - 1];
    const int w = SymbolWidth(object.sy);
    // A larger code is a shorter note. At level 3 N is 26; with a glyph 10 wide, a note longer
    // than the reference takes 2 * 26 - 10 = 42, an equal one 26 and a shorter one (10 + 26) / 2 -
    // 1 = 17.
    if (n.d < referenceDuration)
        width = 2 * N - w;
    else if (n.d == referenceDuration)
        width = N;
    else
        width = (w + N) / 2 - 1;
    static constexpr double dotted[4] = {1.0, 1.35, 1.7, 1.9};
    // One dot turns a step of 26 into 35.1, rounded to 35. A count above 3 leaves the step as it
    // is, which also keeps the index inside the table.
    if (n.dots >= 1 && n.dots <= 3)
        width = int(RoundHalfEven(width * dotted[n.dots]));
    return true;
}

using namespace record_pairs;
using K = FieldKind;

// The ratio counts as set when the high byte of dm is not zero: 770 is 3 * 256 + 2 and gives 3,
// while a value below 256 is not written.
bool TupletSet(const void* r) { return (ObjectOf(r).note.dm >> 8) != 0; }

// The quoted keys are what records are read and written by, so changing one cuts off the records
// that use it. Three keys share tieFlags, each with its own bit. Both "s" and "st" lead to the
// stem field, but "st" is only read, never written.
const RecordPair NotePairs[] = {
    Always("p", K::S8, OBJECT_FIELD(note.p)),
    Pair("m", PairForm::Real, K::F32, OBJECT_FIELD(note.m), WriteWhen::VerboseOnly),
    Always("s", K::U8, OBJECT_FIELD(note.s)),
    Word("d", PairForm::Duration, OBJECT_FIELD(note.d), durCrotchet),
    Flag("rest", OBJECT_FIELD(note.rest)),
    Num("dots", K::U8, OBJECT_FIELD(note.dots)),
    Num("emp", K::U8, OBJECT_FIELD(note.emp)),
    Num("stac", K::U8, OBJECT_FIELD(note.stac)),
    Num("tbars", K::U8, OBJECT_FIELD(note.tbars)),
    Flag("btrem", OBJECT_FIELD(note.btrem)),
    Flag("strem", OBJECT_FIELD(note.strem)),
    If(Pair("dm", PairForm::Ratio, K::U16, OBJECT_FIELD(note.dm), WriteWhen::Always), TupletSet),
    Flag("cue", OBJECT_FIELD(note.cue)),
    Num("t_lf", K::U8, OBJECT_FIELD(note.t_lf)),
    Num("t_rt", K::U8, OBJECT_FIELD(note.t_rt)),
    Flag("t_ov", OBJECT_FIELD(note.t_ov)),
    Num("head", K::U8, OBJECT_FIELD(note.head)),
    Flag("white", OBJECT_FIELD(note.white)),
    Flag("legato", OBJECT_FIELD(note.legato)),
    Num("nsize", K::U8, OBJECT_FIELD(note.nsize)),
    Num("b_lf", K::U8, OBJECT_FIELD(note.b_lf)),
    Num("b_rt", K::U8, OBJECT_FIELD(note.b_rt)),
    Num("linc", K::S8, OBJECT_FIELD(note.linc)),
    Num("fbx", K::S32, OBJECT_FIELD(note.fbx)),
    Num("fby", K::S32, OBJECT_FIELD(note.fby)),
    Flag("flatb", OBJECT_FIELD(note.flatb)),
    Bit("flatt", PairForm::FlagBit, OBJECT_FIELD(note.tieFlags), 0x04),
    Bit("dottie", PairForm::FlagBit, OBJECT_FIELD(note.tieFlags), 0x01),
    Bit("invtie", PairForm::FlagBit, OBJECT_FIELD(note.tieFlags), 0x80),
    Flag("singleb", OBJECT_FIELD(note.singleb)),
    Flag("b_bup", OBJECT_FIELD(note.b_bup)),
    Flag("b_bdn", OBJECT_FIELD(note.b_bdn)),
    Flag("boup", OBJECT_FIELD(note.boup)),
    Flag("bodn", OBJECT_FIELD(note.bodn)),
    Num("bar", K::U16, OBJECT_FIELD(note.bar)),
    Pair("xautosh", PairForm::FlagOne, K::U8, OBJECT_FIELD(note.xautosh), WriteWhen::UnlessDefault),
    Num("st", K::U8, OBJECT_FIELD(note.s), WriteWhen::ReadOnly),
};

// The glyph has no key of its own, since AccidentalGlyph can derive it from the other fields.
const RecordPair AccidentalPairs[] = {
    Always("ap", K::S8, OBJECT_FIELD(accidental.ap)),
    Always("atyp", K::S8, OBJECT_FIELD(accidental.atyp)),
    Num("asz", K::U8, OBJECT_FIELD(accidental.asz)),
    Flag("a()", OBJECT_FIELD(accidental.paren)),
    Num("datx", K::S32, OBJECT_FIELD(accidental.datx)),
};

} // namespace

// Designated initialisers must keep the order in which TObjectKind declares its members, and a
// member left out takes its default. The link hooks belong together: a new link field in the note
// needs handling in repair, renumbering, copying, dropping and deleting alike. There are two
// comparisons because sameStored looks at the raw bytes outside the cache, while sameData leaves
// the decision to SameNote.
const TObjectKind NoteKind = {
    .type = otNote,
    .name = "Note",
    .keyword = "note",
    .pairs = NotePairs,
    .olderForm = TOlderFormId::Note,
    .boundByStaveEnds = true,
    .dropLinks = UnlinkNotePartners,
    .repairLinks = RepairNoteLinks,
    .syncFlags = SyncNoteFlags,
    .renumberLinks = RenumberNoteLinks,
    .copyLinks = CopyNoteLinks,
    .deleteParts = DeleteNoteParts,
    .sameData = SameNoteData,
    .sameStored = SameStoredNote,
    .hitRects = NoteHitRects,
    .selectedByRect = true,
    .offPaper = OffPageAtItsStave,
    .leftEdge = NoteLeftEdge,
    .rightEdge = NoteRightEdge,
    .markColumns = MarkNoteColumns,
    .rigidSpan = NoteRigidSpan,
    .justifiedEnd = JustifiedAtRightEdge,
    .entryStep = NoteEntryStep,
    .anchorPoint = NoteAnchor,
    .widenExtents = WidenByNote,
    .musical = true,
    .fillsBar = true,
    .endsOpening = true,
    .voiceMusic = true,
    .toggleSize = ToggleNoteSize,
    .letterKey = NoteLetterKey,
    .setAttribute = SetOwnAttribute,
    .visibilityOnly = true,
    .keyStep = NoteKeyStep,
    .setPosition = SetNotePosition,
    .followStaveSize = NoteFollowsStaveSize,
    .groupDrag = TGroupDrag::SystemColumn,
    .geometry = TGeometryPassId::Chord,
    .drawer = TDrawerId::Note,
    .ghostForm = TFeedbackForm::Chord,
    .movingForm = TFeedbackForm::Drawer,
    .dialog = TKindDialogId::Note,
    .transposes = TTransposeRole::Note,
    .guideTopic = 3000,
};

// There are no link hooks, because none of the accidental's record fields names another object. It
// keeps ahead of its note in packing only through packLead and packedFirst.
const TObjectKind AccidentalKind = {
    .type = otAccidental,
    .name = "Accidental",
    .keyword = "acc",
    .pairs = AccidentalPairs,
    .compactBytes = 8,
    .olderForm = TOlderFormId::Accidental,
    .packLead = AccidentalPackLead,
    .packedFirst = true,
    .sameData = SameThreeBytes,
    .hitRects = AccidentalHitRects,
    .selectedByRect = true,
    .offPaper = OffPageAtItsStave,
    .leftEdge = AccidentalLeftEdge,
    .rightEdge = AccidentalRightEdge,
    .markColumns = MarkAccidentalColumns,
    .anchorPoint = AccidentalAnchor,
    .widenExtents = WidenByOwnGlyph,
    .musical = true,
    .endsOpening = true,
    .voiceMusic = true,
    .toggleSize = ToggleAccidentalSize,
    .letterKey = AccidentalLetterKey,
    .keyStep = AccidentalKeyStep,
    .setPosition = SetAccidentalPosition,
    .followStaveSize = AccidentalFollowsStaveSize,
    .drawer = TDrawerId::Accidental,
    .ghostForm = TFeedbackForm::Drawer,
    .movingForm = TFeedbackForm::Drawer,
    .dialog = TKindDialogId::Accidental,
    .transposes = TTransposeRole::Accidental,
    .guideTopic = 4000,
};
