#pragma once

// Lookups over the notes of a stave: pitch and letter of a note, stem
// direction, notes and chords at an x, the small edits that keep a chord's
// members in agreement, systems, and the bands within which objects may be
// moved. Beams and ties are in model/beam_links.h, the clef, key and time
// signature in force in model/musical_state.h.

#include "model/geometry_utils.h"
#include "model/object_queries.h"
#include "model/score.h"

#include <cstdint>
#include <vector>

// ---------------------------------------------------------------------------
// Pitch and note letters

// "A".."G" for a stave position under a clef kind; "?" under clef 4 (none).
char NoteLetter(int clef, int p);

// Accidental codes of NoteMidiPitch: 0 takes the key signature; 12..20 are
// a free accidental's atyp + 16; any other code alters nothing.
constexpr int AccidentalFromKey = 0;
constexpr int AccidentalCode(int atyp) { return atyp + 16; }

// Semitone number (60 = middle C) of stave position p under the clef, key
// (-7..7), accidental code and transposition in semitones.
float NoteMidiPitch(int p, int clef, int key, int accidental, int transposition);

// The semitones a clef's octave mark moves the sound from where the clef
// reads the notes: an 8 below (the tenor's treble clef) sounds an octave
// lower, an 8 above an octave higher; 0 without a mark.
int ClefOctaveSemitones(const TClefData& clef);

// -1 flat, 0 natural, 1 sharp of a letter "A".."G" under a key; 0 for
// anything else.
int KeyAlteration(int key, char letter);

// "Natural", "Sharp", "Double sharp", "Flat", "Double flat", else "???".
const char* AccidentalName(int code);

// The glyph of a free accidental by its atyp (the small glyphs for a small
// flat, natural or sharp); 0 for an unknown atyp.
std::uint8_t AccidentalGlyph(const TAccidentalData& accidental);

// ---------------------------------------------------------------------------
// Stems

// The stem setting, with automatic (3) resolved by the pitch: down on or
// above the middle line, up below it.
int StemDirection(const TNoteData& note);
void ResolveStemAuto(TNoteData& note);
// The direction an automatic stem takes on a note of the score: in bagpipe
// music the pipe convention whatever the pitch (up on small notes, the
// grace notes; down on the melody), else StemDirection. A stem that is not
// automatic is its own.
int AutomaticStem(const Score& score, const TNoteData& note);
void ResolveAutomaticStem(const Score& score, TNoteData& note);
// For an automatic beamed note outside bagpipe music, the direction its
// beam group on the stave calls for; AutomaticStem for any other note.
int AutoStemDirection(const Score& score, int stave, const TNoteData& note);

// ---------------------------------------------------------------------------
// Size

// The note takes the size (nsize): a note's glyph code follows (a rest has
// none) and its chord is laid out afresh. The beams that a size ends are
// cut by CutBeamsToOtherSizes (model/beam_links.h) once every note of an
// edit has its size.
void SetNoteSize(TScoreObject& note, int size);

// ---------------------------------------------------------------------------
// Notes at an x

// Over the non-rest Notes at exactly x whose stem setting is in the set
// `stems` (bit s for stem setting s): the data of the last, with the largest
// dots and tbars, the last non-zero beam links, staccato and accent, and the
// cross-stave and tremolo flags of any. While an object is pending and the
// stave is CurStave, its last object (the pending one) is left out. Returns
// the largest tbars.
int FindNoteAtX(const Score& score, const EditSession& session, int stave, int x, std::uint8_t stems, TNoteData& out, bool& found);
// Duration code of the first non-rest Note at x with pitch p.
bool NoteValueAtPitch(const Score& score, int stave, int x, int p, int& d);
bool HasSameNoteAt(const Score& score, int stave, int x, const TNoteData& note);
// Among the non-rest Notes at exactly x: the highest (s = 0) or the lowest
// (other s); 0 when none.
int ChordEndNote(const Score& score, int stave, int x, int s);
// The first note at x with the note's resolved stem setting that is beamed
// back; 0 when none.
int FindChordNoteLike(const Score& score, int stave, int x, const TNoteData& note);
// The Note of pitch p nearest to the left of x (strictly); 0 when none.
int NearestNoteOnStave(const Score& score, int stave, int p, int x);
// Only while a non-rest note is pending: the non-rest Note nearest to the
// left of x whose resolved stem is d; 0 otherwise.
int NearestStemmedNoteLeft(const Score& score, const EditSession& session, int stave, int d, int x);
// The note left of x that the note could be beamed back to: on an automatic
// stem the note just before (of its size), whichever way its stem goes; on
// a stem set up or down the nearest note with that stem. A quaver or
// shorter that is not yet beamed on and shows its flag; 0 when none.
int FindBeamCandidateLeft(const Score& score, int stave, const TNoteData& note, int x);
// Resolves an automatic stem as the note is stored: a note beamed back to a
// note of its stave takes that note's stem, so that a beam group keeps one
// stem (which is also its voice); any other as ResolveAutomaticStem.
void ResolveBeamedStem(const Score& score, int stave, TNoteData& note);
int FirstNoteAtPitch(const Score& score, int stave, int p);
int LastNoteAtPitch(const Score& score, int stave, int p);
int LastNoteInVoice(const Score& score, int stave, int s);
// The duplicate test for notes: both notes or both rests, of the same pitch
// and stem, and the same duration or one a crotchet or shorter against a
// minim or longer. A note is no duplicate of a rest at its place.
bool SameNote(const TNoteData& a, const TNoteData& b);
void ClearNoteValidated(Score& score, int stave);

// ---------------------------------------------------------------------------
// Chords

// Whether the chord of a note is beamed, as the chord layout of the drawing
// finds it. The drawing installs its own; without one a chord counts as
// beamed when any member has a beam link.
class ChordLayout {
public:
    virtual ~ChordLayout() = default;
    virtual bool LayoutChordNote(const Score& score, int stave, int note, const TObjectSet& chord) = 0;
};
void SetChordLayout(ChordLayout* layout);

// Moves the beam links of a chord's members onto the member at its beam
// end; true when any link moved.
bool GatherChordBeams(Score& score, int stave, int x, int s);
// Makes the members of note i's chord agree on value, tremolo and beams.
void NormaliseChord(Score& score, int stave, int i);
// Copies value and articulation of note i to the other members of its
// chord; a crotchet or longer chord loses its beam links.
void CopyNoteToChord(Score& score, int stave, int i);

// ---------------------------------------------------------------------------
// Systems

// The number of staves of every system when all have as many as the first,
// else -1; 0 for a score without staves.
int StavesPerSystem(const Score& score);

// The new x of the bar lines of a system whose music start moves from
// oldStart to newStart with its right end `maxx` fixed: old[1..count] as
// listed (old[0] unused; old[1] is taken as oldStart), the result indexed
// the same way. Empty when nothing moves (equal starts, or maxx left of
// oldStart).
std::vector<int> RescaledBarPositions(int maxx, int oldStart, int newStart, std::vector<int> old);

// ---------------------------------------------------------------------------
// Ranges and drag bands

// x1 <= x <= x2 for the object and, for a Curve, for every point of its
// chain.
bool CurveWithinX(const Score& score, int stave, int i, int x1, int x2);
// The rectangle of the page image within which object i may be moved while
// it is dragged from `point`.
Rect ObjectBandRect(Score& score, const EditSession& session, int stave, int i, Point point);
Rect NoteBandRect(const Score& score, const EditSession& session, int stave, int i, Point point);
