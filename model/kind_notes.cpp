#include "model/kind_families.h"

#include "model/hit_tests.h"
#include "model/lookups.h"
#include "model/packing.h"
#include "model/primitives.h"

// Notes and rests, and the accidentals placed before them.

namespace {

// The beam partners of note i of stave s that link back to it.
TScoreObject* BeamOnPartnerLinkingBack(int s, int i, const TNoteData& n)
{
    const int ps = BeamOnStaveOf(s, n);
    TScoreObject* p = BeamPartner(s, ps, n.b_rt);
    return p && p->note.b_lf == i && BeamBackStaveOf(ps, p->note) == s ? p : nullptr;
}

TScoreObject* BeamBackPartnerLinkingBack(int s, int i, const TNoteData& n)
{
    const int ps = BeamBackStaveOf(s, n);
    TScoreObject* p = BeamPartner(s, ps, n.b_lf);
    return p && p->note.b_rt == i && BeamOnStaveOf(ps, p->note) == s ? p : nullptr;
}

// ---------------------------------------------------------------------------
// Link repair

// Tremolo strokes that the note value does not already show; fewer mean no
// tremolo at all.
bool TremoloValid(const TNoteData& n)
{
    return int(n.tbars) > int(n.d) - 3;
}

// A beam tremolo that stays after repair: the partner may not have been
// repaired yet, so its strokes are checked here too.
bool HasBeamTremolo(const TNoteData& n)
{
    return n.btrem && TremoloValid(n);
}

void RepairNoteLinks(int s, TStave& st, int i, int count)
{
    TScoreObject& self = st.objects[i];
    TNoteData& n = self.note;

    // Crotchets and longer carry no beam, except a beam tremolo, which its
    // second note marks.
    if (n.d <= durCrotchet) {
        if (n.b_lf && !HasBeamTremolo(n)) {
            if (TScoreObject* p = BeamBackPartnerLinkingBack(s, i, n))
                ClearBeamOn(p->note);
            ClearBeamBack(n);
        }
        if (n.b_rt) {
            TScoreObject* p = BeamPartner(s, BeamOnStaveOf(s, n), n.b_rt);
            if (!p || !HasBeamTremolo(p->note)) {
                if (TScoreObject* back = BeamOnPartnerLinkingBack(s, i, n))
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
    if (n.b_rt == i && !n.boup && !n.bodn)
        n.b_rt = 0;
    if (n.b_lf == i && !n.b_bup && !n.b_bdn)
        n.b_lf = 0;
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
    if (s >= NStaves) {
        if (n.b_bdn)
            ClearBeamBack(n);
        if (n.bodn)
            ClearBeamOn(n);
    }

    if (!TremoloValid(n)) {
        n.tbars = 0;
        n.btrem = 0;
        n.strem = 0;
    }

    // Each beam partner must link back to this note, on this stave.
    if (n.b_lf && !BeamBackPartnerLinkingBack(s, i, n))
        ClearBeamBack(n);
    if (n.b_rt && !BeamOnPartnerLinkingBack(s, i, n))
        ClearBeamOn(n);

    // A partner at the same x is a chord member, not a beam partner.
    if (n.b_rt) {
        TScoreObject* p = BeamPartner(s, BeamOnStaveOf(s, n), n.b_rt);
        if (p && p->x == self.x) {
            ClearBeamBack(p->note);
            ClearBeamOn(n);
        }
    }
    if (n.b_lf) {
        TScoreObject* p = BeamPartner(s, BeamBackStaveOf(s, n), n.b_lf);
        if (p && p->x == self.x) {
            ClearBeamOn(p->note);
            ClearBeamBack(n);
        }
    }

    if (n.t_lf && n.t_lf != CrossSystemTie) {
        const TScoreObject* p = NoteAt(s, n.t_lf);
        if (!p || p->note.t_rt != i)
            n.t_lf = 0;
    }
    if (n.t_rt && n.t_rt != CrossSystemTie) {
        const TScoreObject* p = NoteAt(s, n.t_rt);
        if (!p || p->note.t_lf != i)
            n.t_rt = 0;
    }

    // A cross-stave flag needs the matching flag on the partner; without it
    // the link names no partner, so it goes with the flag.
    if (n.b_bup) {
        const TScoreObject* p = BeamPartner(s, s - 1, n.b_lf);
        if (!p || !p->note.bodn)
            ClearBeamBack(n);
    }
    if (n.b_bdn) {
        const TScoreObject* p = BeamPartner(s, s + 1, n.b_lf);
        if (!p || !p->note.boup)
            ClearBeamBack(n);
    }
    if (n.boup) {
        const TScoreObject* p = BeamPartner(s, s - 1, n.b_rt);
        if (!p || !p->note.b_bdn)
            ClearBeamOn(n);
    }
    if (n.bodn) {
        const TScoreObject* p = BeamPartner(s, s + 1, n.b_rt);
        if (!p || !p->note.b_bup)
            ClearBeamOn(n);
    }
}

bool NoteKeptByPacking(const TStave& st, const TScoreObject& o)
{
    return o.x >= st.minx && o.x <= st.maxx;
}

void SyncNoteFlags(TStave&, TScoreObject& o)
{
    EnsureTremoloStemLength(o);
}

// A beam link to the stave above or below stays: the partner there is told
// instead.
void RenumberNoteLinks(TScoreObject& o, const std::uint8_t* map)
{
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

} // namespace

const TObjectKind NoteKind = {
    .type = otNote,
    .name = "Note",
    .keyword = "note",
    .keptByPacking = NoteKeptByPacking,
    .dropLinks = UnlinkNotePartners,
    .repairLinks = RepairNoteLinks,
    .syncFlags = SyncNoteFlags,
    .renumberLinks = RenumberNoteLinks,
    .sameData = SameNoteData,
};

const TObjectKind AccidentalKind = {
    .type = otAccidental,
    .name = "Accidental",
    .keyword = "acc",
    .sameData = SameThreeBytes,
};
