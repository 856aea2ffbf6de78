#pragma once

// Chords and their layout. Notes that share an x on a stave form a chord,
// and each stem direction is a voice of its own. A chord's layout says which
// side of the stem each head goes (seconds), where the stem starts and ends,
// which note carries the stem's tail and which its head end, and where the
// dots go. ComputeChordGeometry gives it for a drawing target without
// touching the stave; LayoutChord keeps it in the note objects' layout cache
// for the editing code, and `validated` keeps it until an edit clears it.
//
// Layout works on the normal line gap on every stave; small staves are
// scaled when they are drawn.

#include "model/object_queries.h"
#include "model/score.h"

#include <cstdint>
#include <vector>

// What a layout is made for. The editing screen shows a short marker stem on
// whole notes; the preview does not; print also moves the stem of a
// stem-down voice's outer notes a pixel left, to sit on the printed head.
enum class LayoutTarget : std::uint8_t { Screen, Preview, Print };

// ---------------------------------------------------------------------------
// Chord membership (NotesAtX, ChordMembers: model/object_queries.h)

// Note objects at exactly x whose rest byte is set.
TObjectSet RestsAtXOf(const TStave& stave, int x);
TObjectSet RestsAtX(const Score& score, int stave, int x);
// Notes (not rests) with x - 10 <= their x <= x + 10.
TObjectSet NotesNearX(const TStave& stave, int x);
// The first member of the chord (x, stem) other than `index` that holds a
// beam-back link; 0 when none.
int ChordLinkedMember(const Score& score, int stave, int index, int x, std::uint8_t stem);

// ---------------------------------------------------------------------------
// Layout results kept in the note's layout scratch bytes.

TPoint32 NoteDotPoint(const TNoteData& note);
void SetNoteDotPoint(TNoteData& note, TPoint32 point);
// The note at its stem's start end (it draws the head-side marks).
bool NoteIsHeadEnd(const TNoteData& note);
void SetNoteHeadEnd(TNoteData& note, bool on);
// A breve or semibreve laid out on screen: its stem is a screen marker.
bool NoteHasMarkerStem(const TNoteData& note);
void SetNoteMarkerStem(TNoteData& note, bool on);

// ---------------------------------------------------------------------------
// Glyphs and offsets of a note (stem direction resolved)

std::uint8_t HeadGlyph(const TNoteData& note);
// NoSymbol when the note has no flag of its own size.
std::uint8_t FlagGlyph(const TNoteData& note);
// The stem's x relative to the note's x.
int StemXOffset(const TNoteData& note);
// StemXOffset with stem up less StemXOffset with stem down; scaled by 5/8
// on a small stave.
int HeadWidth(const TNoteData& note, bool smallStave);
// Whether x lies under the head of the note object: between the head's
// edges, where a stem-down and a stem-up stem would start.
bool HeadCoversX(const TScoreObject& note, int x);

// ---------------------------------------------------------------------------
// Layout

// One note's share of its chord's layout, computed without changing the
// stave.
struct TChordNoteLayout {
    std::int32_t headX = 0;
    std::int32_t stemBaseX = 0;   // the note's x as shifted with its voice
    bool wrongSide = false;
    bool stemEnd = false;         // the note carries the stem's tail
    bool headEnd = false;         // the note at the stem's start end
    TPoint32 dot{};               // where its dots go
    bool beamed = false;          // its voice holds a beam link
};

TChordNoteLayout LayoutChordNote(const Score& score, int stave, int index, const TObjectSet& chord,
                                 LayoutTarget target = LayoutTarget::Screen);

// The laid-out geometry of one note: its chord's layout and, for a beamed
// note, the beam point and the tail point its beams give (model of the
// drawing: the records keep none of it).
struct TNoteGeometry {
    bool laidOut = false;
    std::int32_t y = 0;           // the head's y from its position
    std::int16_t headX = 0;
    bool wrongSide = false;
    std::uint8_t stem = 0;        // the direction the stem is drawn: up, down or none
    bool showTail = false;        // carries the stem's tail
    bool headEnd = false;
    bool markerStem = false;
    TPoint32 stemStart{};
    TPoint32 stemEnd{};
    TPoint32 dot{};
    TPoint32 beamPoint{};
    TPoint32 tail{};              // free beam point (fbx, fby)
};

// Lays out the chord at x for the target into out (indexed by object,
// grown to ObjectSlots), without changing the stave.
void ComputeChordGeometry(const Score& score, int stave, int x, LayoutTarget target, std::vector<TNoteGeometry>& out);
// The same for a chord whose notes were found already (NotesAtX(stave, x)).
void ComputeChordGeometry(const Score& score, int stave, const TObjectSet& chord, LayoutTarget target,
                          std::vector<TNoteGeometry>& out);

// ComputeChordGeometry of every chord of the stave.
void ComputeStaveChordGeometry(const Score& score, int stave, LayoutTarget target, std::vector<TNoteGeometry>& out);

// A copy of a note with its geometry in the layout cache fields, for code
// that reads the note as a whole.
void ApplyNoteGeometry(TNoteData& note, const TNoteGeometry& geometry);

// Lays out the chord at x for the target into its notes' layout cache and
// marks them laid out (beam points stay). With relink the beam links of
// each voice move onto its stem-end note.
void LayoutChord(Score& score, int stave, int x, bool relink, LayoutTarget target = LayoutTarget::Screen);
// LayoutChord (screen, relinked) of every chord of the stave whose x lies in
// lo..hi, in the order of their first notes.
void LayoutChordsBetween(Score& score, int stave, int lo, int hi);

// Clears the laid-out mark of every note at x.
void InvalidateChordLayout(Score& score, int stave, int x);

// The x step by which note entry advances after placing the object, for
// the reference duration and the spacing level 1..5.
std::int32_t ObjectDrawWidth(const TScoreObject& object, int referenceDuration, int level);

// Installs this layout as the one NormaliseChord asks whether a chord is
// beamed. The program calls it once at start-up.
void InstallChordLayout();
