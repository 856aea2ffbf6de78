#pragma once

// Note editing by key, the changes to the score's bytes: the focus object
// (FocusStave, FocusObject), the pending object (PendingObject with its
// reserved slot, the last object of CurStave) and the palette values for
// the next note. The score window's key handlers call these and then show
// the editing feedback (window/gui/note_editing.h).
//
// A focus edit that changes the score runs in one edit transaction: its
// undo record is written before the change takes effect, the score is
// marked modified and the staves it reached are repainted once; one that
// changes nothing writes no record and repaints nothing. The record covers
// every stave the edit touches (a beam partner on the stave above or below,
// the open end of a tie in the neighbouring system). After a focus edit
// PendingObject holds a copy of the focus object again, as the window keeps
// it. A pending edit that changes only the pending object (and its reserved
// slot) is no change of the score: no record, no repaint. One that changes
// notes beside it (the earlier note of a tie or beam, the open end of a tie
// in the previous system) runs in one edit transaction too; its undo record
// holds the score without the reserved slot, as the completion's does.

#include "model/object_kinds.h"
#include "model/records.h"

#include <cstdint>
#include <functional>
#include <string>

struct EditSession;
struct FrameSettings;
struct Score;
struct TEditState;

namespace noteedit {

// What an edit did.
struct TEditOutcome {
    // The score changed: undo record written, modified, repainted.
    bool changed = false;
    // The pending object changed.
    bool pendingChanged = false;
    // The staves whose drawing changed, first..last; 0 when none.
    int firstStave = 0;
    int lastStave = 0;
    // The warning that refused the edit (already shown); 0 when none.
    int refusal = 0;
    // The word the status panel flashes (attribute toggles).
    std::string flash;
    // An attribute bit changed (the click sounds).
    bool bitChanged = false;

    void Reach(int stave);
};

// PitchOfLetter (model/object_kinds.h): the stave position of a note letter,
// NearestOctavePitch (model/musical_state.h).

// ---------------------------------------------------------------------------
// Tables

// The largest dots count: 3 with the option 3-Dot, else 1.
int MaxDots(const FrameSettings& settings);
// Staccato cycle of the pending note: 0, 1, 3, 2, 4, back to 0.
std::uint8_t NextStaccato(std::uint8_t stac);
// Emphasis cycles: - and = go 0, 1, 4, 2, 5, 3, 6; > goes 0, 2, 5, 3, 6, 1, 4.
std::uint8_t NextEmphasis(char key, std::uint8_t emp);
// The # cycle of a focus accidental: natural, sharp, flat, double flat,
// double sharp, then (quarter tones on) 3, -3, -4, else back to natural.
int NextAccidentalKind(int kind, bool quarterTones);
// The quarter-tone cycle and the kind of an accidental key are those of a
// pending accidental (NextQuarterToneKind, AccidentalKeyKind in
// window/placing.h).

// ---------------------------------------------------------------------------
// The focus object

TEditOutcome SetFocusNoteValue(Score& score, EditSession& session, int digit);
TEditOutcome SetFocusStem(Score& score, EditSession& session, int stem);
TEditOutcome ToggleFocusAcciaccatura(Score& score, EditSession& session);
TEditOutcome CycleFocusArticulation(Score& score, EditSession& session, char key, const FrameSettings& settings);
TEditOutcome ToggleFocusSize(Score& score, EditSession& session);
TEditOutcome FocusNoteFromLetter(Score& score, EditSession& session, char key, PitchOfLetter pitchOf);
TEditOutcome StepFocusKeySignature(Score& score, EditSession& session, int step);
TEditOutcome CycleFocusBarline(Score& score, EditSession& session);
TEditOutcome StepFocusOrnament(Score& score, EditSession& session, int step);
TEditOutcome SetFocusAccidental(Score& score, EditSession& session, int kind);
TEditOutcome CycleFocusQuarterTone(Score& score, EditSession& session, int direction);
// Making a clef, signature or note invisible asks warning 1103 first; an
// answer other than OK leaves it (refusal 1103).
TEditOutcome ToggleFocusAttribute(Score& score, EditSession& session, char letter);
TEditOutcome TieFocusNote(Score& score, EditSession& session, int over);
TEditOutcome TieFocusToPrevious(Score& score, EditSession& session, int over);
TEditOutcome ToggleFocusFlatTie(Score& score, EditSession& session);
// grabbedPart: which handle of a line or hairpin moves (0 the object, 1 a
// line's middle or a hairpin's upper jaw, 2 a line's end or the lower jaw).
// A note moved left or right takes its accidental along.
TEditOutcome MoveFocusBy(Score& score, EditSession& session, int dx, int dy, int grabbedPart);
// A note, rest, accidental or ornament moves by an octave (a one-line
// stave: one position; a rest: two); a note that would leave the page
// image (0..pageHeight) is refused with warning 214. A note takes its
// accidental along, and while the palette's stem setting (paletteStem) is
// automatic, a stem that went the automatic way is decided again at the
// new pitch (not on a beamed note, nor on one sharing its x with another).
// Freely placed objects move by one pixel, five with ctrl.
TEditOutcome MoveFocusVertically(Score& score, EditSession& session, bool up, bool ctrl, int grabbedPart, int pageHeight,
                                 int paletteStem = stemAuto);
// Stave edit's up and down arrow keys on the object the mode moves (object
// of the stave s): a note or accidental an octave and a rest two positions,
// y following, as the focus moves; an object of the freely placed kinds dy
// pixels. The mode keeps the stave's undo record itself. False when the
// object stays where it is.
bool StepStaveEditObject(const Score& score, TScoreObject& object, int s, bool up, int dy);
// Beam the focus note back to the previous note, or cut its beam back.
TEditOutcome ToggleBeam(Score& score, EditSession& session);

// ---------------------------------------------------------------------------
// The pending object and the palette values

// The palette value and a pending note's value.
TEditOutcome SetNoteValue(const Score& score, EditSession& session, int value, TNoteData& defaults);
TEditOutcome SetDefaultStem(const Score& score, EditSession& session, int stem, TNoteData& defaults);
TEditOutcome ToggleAcciaccatura(const Score& score, EditSession& session);
// "." on the note in hand: one dot more than the key gave it before
// (PendingDotsTyped), past the settings' most none again.
TEditOutcome CyclePendingDots(const Score& score, EditSession& session, const FrameSettings& settings);
TEditOutcome CyclePendingStaccato(const Score& score, EditSession& session);
// "Make Triplet" on the note (or rest) in hand: it plays 3 in the time of 2
// once placed.
TEditOutcome MakePendingTriplet(const Score& score, EditSession& session);
TEditOutcome CyclePendingEmphasis(const Score& score, EditSession& session, char key);
TEditOutcome TiePendingNote(Score& score, EditSession& session, int over);
TEditOutcome TiePendingToPrevious(Score& score, EditSession& session, int over);
TEditOutcome TogglePendingFlatTie(const Score& score, EditSession& session);
// A pending note with automatic stem whose move crosses the middle line is
// unbeamed first.
TEditOutcome MovePendingVertically(Score& score, EditSession& session, bool up, int pageHeight, TNoteData& defaults);
// Backspace with a pending quaver or shorter: cut its beam back,
// or the beam back of the chord member at InsertX that holds the chord's
// links, or beam it to the nearest note on the left that can take it
// (warning 917 when none). The pending band rectangle follows.
TEditOutcome ToggleBeamKey(Score& score, EditSession& session, TEditState& edit);
// A step of the pending object that may change the placed notes linked to
// it: `change` changes the pending object and its slot (the note lets go of
// its beam partner, becomes another kind...), `settle` what must follow
// once the change is recorded (the reserved slot goes). The placed notes
// that changed are one edit: undo record, modified mark, and a repaint of
// their staves and the current one. When none changed, the current stave is
// repainted alone if `redrawStave` (the chord at the insertion point is then
// drawn without the pending note). One repaint, after `settle`.
TEditOutcome RunPendingStep(Score& score, EditSession& session, const std::function<void()>& change, const std::function<void()>& settle = {},
                            bool redrawStave = false);

// ---------------------------------------------------------------------------
// Navigation

// The stave d away from CurStave when it lies on the current stave's page
// and within 1..NStaves; 0 otherwise (and for d = 0).
int StaveStepTarget(Score& score, const EditSession& session, int d);

} // namespace noteedit
