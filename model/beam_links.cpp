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
void WalkBeam(int stave, int i, bool forward, Visit visit)
{
    std::unordered_set<std::uint32_t> seen;
    seen.insert(std::uint32_t(stave) << 8 | std::uint32_t(i));
    const TScoreObject* o = NotePtr(stave, i);
    while (o) {
        const TNoteData& n = o->note;
        const int link = forward ? n.b_rt : n.b_lf;
        if (link == 0)
            return;
        const int next = forward ? (n.bodn ? stave + 1 : n.boup ? stave - 1 : stave)
                                 : (n.b_bdn ? stave + 1 : n.b_bup ? stave - 1 : stave);
        if (!seen.insert(std::uint32_t(next) << 8 | std::uint32_t(link)).second)
            return;
        o = NotePtr(next, link);
        if (!o)
            return;
        stave = next;
        i = link;
        visit(stave, i);
    }
}

bool SameBrace(const TStave& a, const TStave& b)
{
    return (a.brace != 0) == (b.brace != 0);
}

// The stave of system `system` that carries stave n's part.
int PartStaveIn(const StaveRange& system, int n)
{
    const TStave& s = Stave(n);
    for (int k = system.first; k <= system.last; ++k)
        if (SameBrace(Stave(k), s) && SameTextTrimmed(Stave(k).sname.view(), s.sname.view()))
            return k;
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Beams

int BeamOnStave(int stave, int i)
{
    const TScoreObject* o = NotePtr(stave, i);
    if (!o)
        return stave;
    return o->note.bodn ? stave + 1 : o->note.boup ? stave - 1 : stave;
}

int BeamBackStave(int stave, int i)
{
    const TScoreObject* o = NotePtr(stave, i);
    if (!o)
        return stave;
    return o->note.b_bdn ? stave + 1 : o->note.b_bup ? stave - 1 : stave;
}

StaveSpan BeamStaveSpan(int stave, int i)
{
    StaveSpan span{stave, stave};
    const TScoreObject* o = NotePtr(stave, i);
    if (!o || o->note.rest || o->note.d < durCrotchet)
        return span;
    auto widen = [&span](int s, int) {
        span.low = std::min(span.low, s);
        span.high = std::max(span.high, s);
    };
    WalkBeam(stave, i, false, widen);
    WalkBeam(stave, i, true, widen);
    return span;
}

StaveSpan StaveBeamSpan(int stave)
{
    StaveSpan span{stave, stave};
    if (!StaveExists(stave))
        return span;
    for (int i = 1; i <= std::min<int>(Stave(stave).nobj, MaxObjects); ++i) {
        const TScoreObject& o = Stave(stave).objects[i];
        if (o.typ != otNote || o.note.rest)
            continue;
        const StaveSpan s = BeamStaveSpan(stave, i);
        span.low = std::min(span.low, s.low);
        span.high = std::max(span.high, s.high);
    }
    return span;
}

void SetBeamChainFlat(int stave, int i, bool flat)
{
    if (!NotePtr(stave, i))
        return;
    int firstStave = stave, first = i;
    WalkBeam(stave, i, false, [&](int s, int k) {
        firstStave = s;
        first = k;
    });
    auto setFlat = [flat](int s, int k) {
        TNoteData& n = NotePtr(s, k)->note;
        if (n.b_rt)
            n.flatb = flat;
    };
    setFlat(firstStave, first);
    WalkBeam(firstStave, first, true, setFlat);
}

void CutBeamBack(int stave, int i)
{
    TScoreObject* o = NotePtr(stave, i);
    if (!o)
        return;
    TNoteData& n = o->note;
    if (TScoreObject* p = NotePtr(BeamBackStave(stave, i), n.b_lf)) {
        p->note.b_rt = 0;
        p->note.boup = p->note.bodn = 0;
    }
    n.b_lf = 0;
    n.b_bup = n.b_bdn = 0;
}

void CutBeamOn(int stave, int i)
{
    TScoreObject* o = NotePtr(stave, i);
    if (!o)
        return;
    TNoteData& n = o->note;
    if (TScoreObject* p = NotePtr(BeamOnStave(stave, i), n.b_rt)) {
        p->note.b_lf = 0;
        p->note.b_bup = p->note.b_bdn = 0;
    }
    n.b_rt = 0;
    n.boup = n.bodn = 0;
}

void UnbeamNote(int stave, int i)
{
    const TScoreObject* o = NotePtr(stave, i);
    if (!o || o->note.rest)
        return;
    CutBeamBack(stave, i);
    CutBeamOn(stave, i);
}

bool AreBeamLinked(int s1, int i1, int s2, int i2)
{
    const TScoreObject* a = NotePtr(s1, i1);
    const TScoreObject* b = NotePtr(s2, i2);
    if (!a || !b)
        return false;
    const TNoteData& n1 = a->note;
    const TNoteData& n2 = b->note;
    if (n1.b_rt == i2 && BeamOnStave(s1, i1) == s2 && n1.b_lf == 0 && n2.b_rt == 0)
        return true;
    return n1.b_lf == i2 && BeamBackStave(s1, i1) == s2 && n1.b_rt == 0 && n2.b_lf == 0;
}

bool BeamLinkDangling(int stave, int i)
{
    const TScoreObject* o = NotePtr(stave, i);
    if (!o)
        return false;
    const TNoteData& n = o->note;
    if ((n.b_lf != 0) == (n.b_rt != 0))
        return false;
    if (n.b_rt) {
        const TScoreObject* p = NotePtr(BeamOnStave(stave, i), n.b_rt);
        return p && p->note.b_rt == 0;
    }
    const TScoreObject* p = NotePtr(BeamBackStave(stave, i), n.b_lf);
    return p && p->note.b_lf == 0;
}

bool NoteShowsFlag(const TNoteData& note)
{
    return note.d >= durQuaver && !note.rest && note.b_lf == 0 && note.b_rt == 0 && note.showTail;
}

// ---------------------------------------------------------------------------
// Ties across systems

int PrevSystemStave(int n)
{
    if (!StaveExists(n))
        return 0;
    const StaveRange system = GetStaveGroup(n);
    if (system.first <= 1)
        return 0;
    return PartStaveIn(GetStaveGroup(system.first - 1), n);
}

int NextSystemStave(int n)
{
    if (!StaveExists(n))
        return 0;
    const StaveRange system = GetStaveGroup(n);
    if (system.last >= NStaves)
        return 0;
    return PartStaveIn(GetStaveGroup(system.last + 1), n);
}

int PrevSystemHasPitch(int n, int p)
{
    const int prev = PrevSystemStave(n);
    return prev && LastNoteAtPitch(prev, p) ? 255 : 0;
}

TiePartner FindTiePartnerNextSystem(int stave, int i)
{
    TiePartner partner;
    const TScoreObject* o = NotePtr(stave, i);
    if (!o || o->note.rest || o->note.t_rt == 0)
        return partner;
    if (o->note.t_rt == CrossSystemTie) {
        const int next = NextSystemStave(stave);
        if (next == 0)
            return partner;
        for (int k = std::min<int>(Stave(next).nobj, MaxObjects); k >= 1; --k) {
            const TScoreObject& c = Stave(next).objects[k];
            if (c.typ == otNote && !c.note.rest && c.note.p == o->note.p && c.note.t_lf == CrossSystemTie)
                return {next, k, c.note};
        }
        return partner;
    }
    if (const TScoreObject* c = NotePtr(stave, o->note.t_rt))
        return {stave, o->note.t_rt, c->note};
    return partner;
}

void LinkTieFromPrevSystem(int n, int p, int v)
{
    const int prev = PrevSystemStave(n);
    if (prev == 0)
        return;
    if (TScoreObject* o = NotePtr(prev, LastNoteAtPitch(prev, p)))
        o->note.t_rt = std::uint8_t(v);
}

void UntieNote(int stave, int i)
{
    TScoreObject* o = NotePtr(stave, i);
    if (!o || o->note.rest)
        return;
    TNoteData& n = o->note;
    if (n.t_lf == CrossSystemTie)
        LinkTieFromPrevSystem(stave, n.p, 0);
    else if (TScoreObject* p = NotePtr(stave, n.t_lf))
        p->note.t_rt = 0;
    n.t_lf = 0;

    if (n.t_rt == CrossSystemTie) {
        const TiePartner partner = FindTiePartnerNextSystem(stave, i);
        if (TScoreObject* p = NotePtr(partner.stave, partner.index))
            p->note.t_lf = 0;
    } else if (TScoreObject* p = NotePtr(stave, n.t_rt)) {
        p->note.t_lf = 0;
    }
    n.t_rt = 0;
}
