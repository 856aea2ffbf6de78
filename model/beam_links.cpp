/*
 * Follows, cuts and checks the links that join notes into beams and ties. Each beam link is held
 * twice, as an index plus up or down flags in both notes, so the cutting functions look up the
 * partner first and then clear both sides. Ties within a stave are indices too, but a tie over a
 * system break is only a marker, and its partner is searched for by part and sounded pitch. The
 * score is taken as const throughout, yet the cutting, linking and flattening functions do change
 * its notes through the pointers they look up.
 */
#include "model/beam_links.h"

#include "model/groups.h"
#include "model/lookups.h"
#include "model/object_access.h"
#include "model/text_compare.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

namespace {

// Follows a beam chain from (stave, i) back (b_lf) or on (b_rt), crossing
// staves by the flags, calling visit(stave, index) for each further note.
// Ends at a missing partner or at a note already seen (a damaged file can
// link a chain into a loop).
template <typename Visit>
void WalkBeam(const Score& score, int stave, int i, bool forward, Visit visit)
{
    // The start is entered first, so a chain that loops back to it ends there and visit is not
    // called for the start itself.
    std::unordered_set<std::uint32_t> seen;
    seen.insert(std::uint32_t(stave) << 8 | std::uint32_t(i));
    const TScoreObject* o = NotePtr(score, stave, i);
    while (o) {
        const TNoteData& n = o->note;
        const int link = forward ? n.b_rt : n.b_lf;
        if (link == 0)
            return;
        // A note has separate flags for each direction, relative to its own stave; down wins if
        // both are set. The stave must be worked out before stave and i move on to the next note.
        const int next = forward ? (n.bodn ? stave + 1 : n.boup ? stave - 1 : stave)
                                 : (n.b_bdn ? stave + 1 : n.b_bup ? stave - 1 : stave);
        if (!seen.insert(std::uint32_t(next) << 8 | std::uint32_t(link)).second)
            return;
        o = NotePtr(score, next, link);
        if (!o)
            return;
        stave = next;
        i = link;
        // The links of the visited note are read after this call, so a visitor that cuts them
        // would end the walk early.
        visit(stave, i);
    }
}

bool SameBrace(const TStave& a, const TStave& b)
{
    // Only having a brace or not is compared, so two different nonzero brace values still match.
    return (a.brace != 0) == (b.brace != 0);
}

// The stave of system `system` that carries stave n's part.
int PartStaveIn(const Score& score, const StaveRange& system, int n)
{
    const TStave& s = score.Stave(n);
    // Staves are matched by name and brace, not by position, since systems may hold different
    // numbers of staves. The topmost match wins when names repeat, and 0 means the part is not in
    // that system.
    for (int k = system.first; k <= system.last; ++k)
        if (SameBrace(score.Stave(k), s) && SameTextTrimmed(score.Stave(k).sname.view(), s.sname.view()))
            return k;
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Beams

int BeamOnStave(const Score& score, int stave, int i)
{
    const TScoreObject* o = NotePtr(score, stave, i);
    if (!o)
        return stave;
    return o->note.bodn ? stave + 1 : o->note.boup ? stave - 1 : stave;
}

int BeamBackStave(const Score& score, int stave, int i)
{
    const TScoreObject* o = NotePtr(score, stave, i);
    if (!o)
        return stave;
    return o->note.b_bdn ? stave + 1 : o->note.b_bup ? stave - 1 : stave;
}

StaveSpan BeamStaveSpan(const Score& score, int stave, int i)
{
    StaveSpan span{stave, stave};
    const TScoreObject* o = NotePtr(score, stave, i);
    // Rests and notes longer than a crotchet keep the span of their own stave, whatever links they
    // carry.
    if (!o || o->note.rest || o->note.d < durCrotchet)
        return span;
    auto widen = [&span](int s, int) {
        span.low = std::min(span.low, s);
        span.high = std::max(span.high, s);
    };
    // Both walks are needed because the note may stand in the middle: from stave 2, a chain
    // reaching back to stave 1 and on to stave 3 gives 1 to 3.
    WalkBeam(score, stave, i, false, widen);
    WalkBeam(score, stave, i, true, widen);
    return span;
}

StaveSpan StaveBeamSpan(const Score& score, int stave)
{
    StaveSpan span{stave, stave};
    if (!StaveExists(score, stave))
        return span;
    // The result is the union over the stave's notes, so one beam that crosses over is enough to
    // widen it.
    for (int i = 1; i <= std::min<int>(score.Stave(stave).nobj, MaxObjects); ++i) {
        const TScoreObject& o = score.Stave(stave).objects[i];
        if (o.typ != otNote || o.note.rest)
            continue;
        const StaveSpan s = BeamStaveSpan(score, stave, i);
        span.low = std::min(span.low, s.low);
        span.high = std::max(span.high, s.high);
    }
    return span;
}

void SetBeamChainFlat(const Score& score, int stave, int i, bool flat)
{
    if (!NotePtr(score, stave, i))
        return;
    int firstStave = stave, first = i;
    // The last note visited on the way back is the chain's first, so the forward walk below covers
    // the whole beam from any note in it.
    WalkBeam(score, stave, i, false, [&](int s, int k) {
        firstStave = s;
        first = k;
    });
    auto setFlat = [&score, flat](int s, int k) {
        // The pointer needs no check: the start was tested above, and WalkBeam visits only notes
        // that NotePtr found.
        TNoteData& n = NotePtr(score, s, k)->note;
        // The flag belongs to the stretch towards the next note, so the last note of the beam
        // keeps its old value.
        if (n.b_rt)
            n.flatb = flat;
    };
    setFlat(firstStave, first);
    WalkBeam(score, firstStave, first, true, setFlat);
}

void CutBeamBack(const Score& score, int stave, int i)
{
    TScoreObject* o = NotePtr(score, stave, i);
    if (!o)
        return;
    TNoteData& n = o->note;
    // BeamBackStave reads this note's flags, so the partner has to be found before they are
    // cleared below. The partner loses its on link even if that link named another note.
    if (TScoreObject* p = NotePtr(score, BeamBackStave(score, stave, i), n.b_lf)) {
        p->note.b_rt = 0;
        p->note.boup = p->note.bodn = 0;
    }
    n.b_lf = 0;
    n.b_bup = n.b_bdn = 0;
}

void CutBeamOn(const Score& score, int stave, int i)
{
    TScoreObject* o = NotePtr(score, stave, i);
    if (!o)
        return;
    TNoteData& n = o->note;
    if (TScoreObject* p = NotePtr(score, BeamOnStave(score, stave, i), n.b_rt)) {
        p->note.b_lf = 0;
        p->note.b_bup = p->note.b_bdn = 0;
    }
    n.b_rt = 0;
    n.boup = n.bodn = 0;
}

void CutBeamsToOtherSizes(const Score& score, int stave, int i)
{
    const TScoreObject* o = NotePtr(score, stave, i);
    if (!o)
        return;
    const TScoreObject* back = NotePtr(score, BeamBackStave(score, stave, i), o->note.b_lf);
    // Cutting back leaves the on link alone, so the second test still sees it. A note between two
    // of another size loses both links.
    if (o->note.b_lf != 0 && back && back->note.nsize != o->note.nsize)
        CutBeamBack(score, stave, i);
    const TScoreObject* on = NotePtr(score, BeamOnStave(score, stave, i), o->note.b_rt);
    if (o->note.b_rt != 0 && on && on->note.nsize != o->note.nsize)
        CutBeamOn(score, stave, i);
}

void UnbeamNote(const Score& score, int stave, int i)
{
    const TScoreObject* o = NotePtr(score, stave, i);
    if (!o || o->note.rest)
        return;
    CutBeamBack(score, stave, i);
    CutBeamOn(score, stave, i);
}

// True only when the two notes form a whole beam by themselves, in either order: a further link on
// the outer side of either note makes it false. Only the first note's link and flags are checked
// for the connection.
bool AreBeamLinked(const Score& score, int s1, int i1, int s2, int i2)
{
    const TScoreObject* a = NotePtr(score, s1, i1);
    const TScoreObject* b = NotePtr(score, s2, i2);
    if (!a || !b)
        return false;
    const TNoteData& n1 = a->note;
    const TNoteData& n2 = b->note;
    if (n1.b_rt == i2 && BeamOnStave(score, s1, i1) == s2 && n1.b_lf == 0 && n2.b_rt == 0)
        return true;
    return n1.b_lf == i2 && BeamBackStave(score, s1, i1) == s2 && n1.b_rt == 0 && n2.b_lf == 0;
}

bool BeamLinkDangling(const Score& score, int stave, int i)
{
    const TScoreObject* o = NotePtr(score, stave, i);
    if (!o)
        return false;
    const TNoteData& n = o->note;
    // Only a note with exactly one link, the end of a beam, can be dangling here.
    if ((n.b_lf != 0) == (n.b_rt != 0))
        return false;
    if (n.b_rt) {
        const TScoreObject* p = NotePtr(score, BeamOnStave(score, stave, i), n.b_rt);
        // Only an empty return link counts. A partner that cannot be found, or that links to some
        // other note, gives false.
        return p && p->note.b_rt == 0;
    }
    const TScoreObject* p = NotePtr(score, BeamBackStave(score, stave, i), n.b_lf);
    return p && p->note.b_lf == 0;
}

// Copies the links one way only. The partners still name the old note, so a caller that gives the
// note a new index or stave must update them itself.
void TakeBeamLinks(TNoteData& to, const TNoteData& from)
{
    to.b_lf = from.b_lf;
    to.b_rt = from.b_rt;
    to.b_bup = from.b_bup;
    to.b_bdn = from.b_bdn;
    to.boup = from.boup;
    to.bodn = from.bodn;
}

bool NoteShowsFlag(const TNoteData& note)
{
    return note.d >= durQuaver && !note.rest && note.b_lf == 0 && note.b_rt == 0 && note.showTail;
}

// ---------------------------------------------------------------------------
// Ties across systems

int PrevSystemStave(const Score& score, int n)
{
    if (!StaveExists(score, n))
        return 0;
    const StaveRange system = GetStaveGroup(score, n);
    // The first system has nothing before it; otherwise the stave just above this system's first
    // belongs to the previous one.
    if (system.first <= 1)
        return 0;
    return PartStaveIn(score, GetStaveGroup(score, system.first - 1), n);
}

int NextSystemStave(const Score& score, int n)
{
    if (!StaveExists(score, n))
        return 0;
    const StaveRange system = GetStaveGroup(score, n);
    if (system.last >= score.NStaves)
        return 0;
    return PartStaveIn(score, GetStaveGroup(score, system.last + 1), n);
}

int PrevSystemHasPitch(const Score& score, int n, int p)
{
    const int prev = PrevSystemStave(score, n);
    return prev && LastNoteAtPitch(score, prev, p) ? 255 : 0;
}

float NoteSoundedPitch(const Score& score, int stave, int i)
{
    const TScoreObject* o = NotePtr(score, stave, i);
    if (!o)
        return 0;
    const TStave& st = score.Stave(stave);
    const int x = o->x;
    // The last bar line before the note, of the stave or of the system's
    // top stave (a lower stave may leave its bar lines to the top one).
    int barX = INT32_MIN;
    const int top = GetStaveGroup(score, stave).first;
    for (const int s : {stave, top})
        if (StaveExists(score, s))
            for (int j = 1; j <= std::min<int>(score.Stave(s).nobj, MaxObjects); ++j) {
                const TScoreObject& b = score.Stave(s).objects[j];
                if (b.typ == otBarline && b.x < x)
                    barX = std::max<int>(barX, b.x);
            }
    int clef = ckTreble;
    int octave = 0;
    int key = st.pipeStyle == 2 ? 2 : 0;
    int accidental = AccidentalFromKey;
    // Works through the objects in index order, so the latest clef, key and matching accidental
    // before the note win. An accidental counts only at the note's own p and right of the last bar
    // line: with a bar at 100 and the note at 150, one at x 80 is ignored and one at 120 holds. A
    // clef change drops an earlier accidental, a key signature does not.
    for (int j = 1; j < i; ++j) {
        const TScoreObject& c = st.objects[j];
        if (c.typ == otClef) {
            clef = c.clef.clef;
            octave = ClefOctaveSemitones(c.clef);
            accidental = AccidentalFromKey;
        } else if (c.typ == otKeysig) {
            key = c.keysig.ks;
        } else if (c.typ == otAccidental && c.accidental.ap == o->note.p && c.x > barX) {
            accidental = AccidentalCode(c.accidental.atyp);
        }
    }
    return NoteMidiPitch(o->note.p, clef, key, accidental, st.xpose + octave);
}

TiePartner FindTiePartnerNextSystem(const Score& score, int stave, int i)
{
    TiePartner partner;
    const TScoreObject* o = NotePtr(score, stave, i);
    if (!o || o->note.rest || o->note.t_rt == 0)
        return partner;
    if (o->note.t_rt == CrossSystemTie) {
        const int next = NextSystemStave(score, stave);
        if (next == 0)
            return partner;
        // Sounded pitch is compared rather than p, because the next system may have another clef
        // or key. Searching from the end means the last matching note wins.
        const float pitch = NoteSoundedPitch(score, stave, i);
        for (int k = std::min<int>(score.Stave(next).nobj, MaxObjects); k >= 1; --k) {
            const TScoreObject& c = score.Stave(next).objects[k];
            if (c.typ == otNote && !c.note.rest && c.note.t_lf == CrossSystemTie
                && NoteSoundedPitch(score, next, k) == pitch)
                return {next, k, c.note};
        }
        return partner;
    }
    // In spite of the name, an ordinary tie is answered too, with the partner on the same stave.
    if (const TScoreObject* c = NotePtr(score, stave, o->note.t_rt))
        return {stave, o->note.t_rt, c->note};
    return partner;
}

TiePartner FindTiePartnerPrevSystem(const Score& score, int stave, int i)
{
    const TScoreObject* o = NotePtr(score, stave, i);
    if (!o || o->note.rest || o->note.t_lf != CrossSystemTie)
        return {};
    const int prev = PrevSystemStave(score, stave);
    if (prev == 0)
        return {};
    for (int k = std::min<int>(score.Stave(prev).nobj, MaxObjects); k >= 1; --k) {
        const TScoreObject& c = score.Stave(prev).objects[k];
        if (c.typ == otNote && !c.note.rest && c.note.t_rt == CrossSystemTie) {
            // A candidate counts only if its own forward search lands on this very note, so both
            // directions agree on the pair even when several notes share a pitch.
            const TiePartner on = FindTiePartnerNextSystem(score, prev, k);
            if (on.stave == stave && on.index == i)
                return {prev, k, c.note};
        }
    }
    return {};
}

void LinkTieFromPrevSystem(const Score& score, int n, int p, int v)
{
    const int prev = PrevSystemStave(score, n);
    if (prev == 0)
        return;
    // Only the earlier note's side is written, so the caller must set t_lf on the continuing note.
    // A v of 0 takes the tie away.
    if (TScoreObject* o = NotePtr(score, prev, LastNoteAtPitch(score, prev, p)))
        o->note.t_rt = std::uint8_t(v);
}

void UntieNote(const Score& score, int stave, int i)
{
    TScoreObject* o = NotePtr(score, stave, i);
    if (!o || o->note.rest)
        return;
    TNoteData& n = o->note;
    if (n.t_lf == CrossSystemTie) {
        // This search works only while t_lf still holds the marker, here and in the forward check
        // it makes, so t_lf is cleared after the partner.
        const TiePartner from = FindTiePartnerPrevSystem(score, stave, i);
        if (TScoreObject* p = NotePtr(score, from.stave, from.index))
            p->note.t_rt = 0;
    } else if (TScoreObject* p = NotePtr(score, stave, n.t_lf)) {
        p->note.t_rt = 0;
    }
    n.t_lf = 0;

    if (n.t_rt == CrossSystemTie) {
        // The same order holds on this side: t_rt must stay set until the continuing note has been
        // found and released.
        const TiePartner partner = FindTiePartnerNextSystem(score, stave, i);
        if (TScoreObject* p = NotePtr(score, partner.stave, partner.index))
            p->note.t_lf = 0;
    } else if (TScoreObject* p = NotePtr(score, stave, n.t_rt)) {
        p->note.t_lf = 0;
    }
    n.t_rt = 0;
}
