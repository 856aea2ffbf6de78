#pragma once

// Beams and ties between notes. Beam links (b_lf back, b_rt on) are object
// indexes on the same stave, or on the stave above or below where the
// note's cross-stave flags say so; tie links (t_lf, t_rt) are indexes on the
// same stave, 255 for a tie that crosses the system break, matched by pitch
// with the stave that continues the part in the neighbouring system.

#include "model/score.h"

// ---------------------------------------------------------------------------
// Beams

// The stave of the note's beam-on (b_rt) partner: S+1 with bodn, S-1 with
// boup, else S.
int BeamOnStave(const Score& score, int stave, int i);
// The stave of the beam-back (b_lf) partner: S+1 with b_bdn, S-1 with b_bup.
int BeamBackStave(const Score& score, int stave, int i);

struct StaveSpan {
    int low = 0;
    int high = 0;
    bool operator==(const StaveSpan&) const = default;
};
// Lowest and highest stave that the beam chain of a non-rest crotchet or
// shorter reaches; (S, S) for anything else.
StaveSpan BeamStaveSpan(const Score& score, int stave, int i);
// The union of BeamStaveSpan over the non-rest notes of the stave.
StaveSpan StaveBeamSpan(const Score& score, int stave);
// Sets flatb on every note of the chain that has a beam-on link.
void SetBeamChainFlat(const Score& score, int stave, int i, bool flat);
// Cuts the note's beam-back (beam-on) link and the partner's matching link.
void CutBeamBack(const Score& score, int stave, int i);
void CutBeamOn(const Score& score, int stave, int i);
// Cuts both beam links of a non-rest note and the partners' matching links.
void UnbeamNote(const Score& score, int stave, int i);
// A beam joins notes of one size: cuts the note's links to partners of
// another size, and theirs to it.
void CutBeamsToOtherSizes(const Score& score, int stave, int i);
// The two notes form a beam of exactly two notes.
bool AreBeamLinked(const Score& score, int s1, int i1, int s2, int i2);
// The note and its one partner form a beam of exactly two notes.
bool BeamLinkDangling(const Score& score, int stave, int i);
// The note takes the other's six beam links (back and on, with their
// cross-stave flags) as they are: a chord's member hands its beam on.
void TakeBeamLinks(TNoteData& to, const TNoteData& from);
// The note draws its own flag: quaver or shorter, not a rest, unbeamed, and
// its layout says it shows the flag.
bool NoteShowsFlag(const TNoteData& note);

// ---------------------------------------------------------------------------
// Ties across systems

// The stave of the previous (next) system that carries stave n's part: the
// same name (trimmed, ignoring case) and the same brace flag; 0 in the first
// (last) system or when none matches.
int PrevSystemStave(const Score& score, int n);
int NextSystemStave(const Score& score, int n);
// 255 when the previous system's stave holds a non-rest Note of pitch p.
int PrevSystemHasPitch(const Score& score, int n, int p);

struct TiePartner {
    int stave = 0;
    int index = 0;
    TNoteData data{};
};
// The pitch note i sounds (semitones, 60 middle C) as its own stave reads
// it: the clef, key signature and accidentals in force at it (an accidental
// holds to the next bar line of the stave or of its system's top stave, or
// the next clef), and the stave's transposition.
float NoteSoundedPitch(const Score& score, int stave, int i);
// The note that continues note i's tie: across the break, the last
// non-rest note on the next system's stave that is tied from the previous
// system and sounds the pitch note i sounds (the next system's key may
// spell it at another stave position); otherwise the t_rt note on the same
// stave. stave and index 0 when there is none.
TiePartner FindTiePartnerNextSystem(const Score& score, int stave, int i);
// The note of the previous system whose tie note i continues (the one for
// which FindTiePartnerNextSystem finds note i); stave and index 0 when
// note i is not tied from the previous system or nothing there meets it.
TiePartner FindTiePartnerPrevSystem(const Score& score, int stave, int i);
// On the previous system's stave the last non-rest Note of pitch p gets
// t_rt := v.
void LinkTieFromPrevSystem(const Score& score, int n, int p, int v);
// Cuts both tie links of a non-rest note and the partners' matching links.
void UntieNote(const Score& score, int stave, int i);
