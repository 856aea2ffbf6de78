#pragma once

// Notes and rests. A note is drawn as head, stem, flag, dots, articulations,
// ledger lines and the acciaccatura slash, with its chord laid out first when
// needed; beams, tremolo strokes and ties belong to their own renderers and
// are reached through the hooks below. Every note of a chord draws its own
// head and its own piece of the common stem. Also here: the chord drawing
// loops of the editing feedback and the pitch of a note letter for keyboard
// entry.

#include "layout/note_placement.h"
#include "layout/note_strokes.h"
#include "model/colours.h"
#include "model/object_queries.h"
#include "model/records.h"

#include <cstdint>

class DrawSurface;
struct EditSession;
struct Score;

// ---------------------------------------------------------------------------
// Notes

// Everything here draws on the surface it is given, from the score given
// (and the session whose focus and selection it shows).

// One note; nothing for a rest or any other object. The colour passes the
// tuplet rule (ModnoteColour for a note whose tuplet bytes differ).
void DrawNote(const Score& score, const EditSession& session, const DrawSurface& surface, int stave, int index,
              Colour colour, bool direct);

// One rest at (x, y) on a stave whose centre line is staveY.
void DrawRest(const DrawSurface& surface, const TNoteData& note, int staveY, int x, bool staveHidden, bool direct,
              Colour colour, int gap, int y);

// The parts of a note, as DrawNote calls them. Where each goes is the
// layout's (layout/note_placement.h); these only paint.
void DrawNoteHead(const Score& score, const DrawSurface& surface, int stave, int index, Colour colour, bool direct);
void DrawStem(const DrawSurface& surface, const TNoteData& note, Colour colour, bool direct, bool toBeamPoint,
              bool smallStave);
void DrawFlag(const DrawSurface& surface, const TFlagPlace& flag, bool smallStave, bool direct, Colour colour);
void DrawDots(const DrawSurface& surface, const TNoteData& note, bool direct, Colour colour);
void DrawArticulations(const DrawSurface& surface, const TArticulationPlaces& marks, bool smallStave, bool direct,
                       Colour colour);
// Dots, articulations, ledger lines and the acciaccatura slash, in that
// order; headX is the x of the note's head.
void DrawNoteAccessories(const DrawSurface& surface, const TNoteData& note, const TArticulationPlaces& marks,
                         int staveY, bool staveHidden, bool direct, Colour colour, int gap, int headX);
void DrawAcciaccaturaSlash(const DrawSurface& surface, const TNoteData& note, bool direct, Colour colour);

// ---------------------------------------------------------------------------
// Chords

// The notes and rests of a set: every member other than `index` in the
// colour (paper when erasing, else the selecting colour for a selected member
// in multi-select mode, the edit colour for the focus object), rests always
// in the colour; `index` last in selectedColour.
void DrawChordNotes(const Score& score, const EditSession& session, const DrawSurface& surface, std::uint16_t stave,
                    const TObjectSet& set, Colour colour, Colour selectedColour, std::uint8_t index);
// Every note and rest at x.
void DrawChordAt(const Score& score, const EditSession& session, const DrawSurface& surface, int stave, int x,
                 Colour colour);
// Draws the notes of the chord at x in ink (paint) or paper, as laid out
// now; with ghost the pending note in the stave's last slot (put there by
// PutPendingIntoChord, window/placing.h) is drawn in PutativeColour.
void RefreshChordAt(const Score& score, const EditSession& session, const DrawSurface& surface, int stave, int x,
                    bool paint, bool ghost);

// ---------------------------------------------------------------------------
// Hooks

// Beams, tremolos and ties are drawn by their own renderers; a hook that is
// not set draws nothing.
struct TNoteRendererHooks {
    // The beam group of `index`: draw 0 only computes the beam and tail
    // points and stores them in the notes.
    void (*drawBeams)(const Score& score, const DrawSurface& surface, int stave, int index, bool draw, bool direct,
          Colour colour) = nullptr;
    // The bars of a two-note tremolo, from its second note.
    void (*drawTremoloBeams)(const Score& score, const DrawSurface& surface, int stave, int index, Colour colour,
          bool direct) = nullptr;
    // The tremolo strokes across one stem.
    void (*drawStemTremolo)(const Score& score, const DrawSurface& surface, int stave, int index, Colour colour,
          bool direct) = nullptr;
    // The ties of a note (its tie links, including the half ties across the
    // system break).
    void (*drawTies)(const Score& score, const DrawSurface& surface, int stave, int index, const TNoteData& note,
          Colour colour, bool direct) = nullptr;
};
void SetNoteRendererHooks(const TNoteRendererHooks& hooks);
const TNoteRendererHooks& NoteRendererHooks();

// Registers the note drawer and DrawChordNotes with the object dispatcher.
// The program calls it once at start-up.
void InstallNoteDrawers();
