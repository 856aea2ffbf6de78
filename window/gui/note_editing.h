#pragma once

// Note editing by key: the changes that keys make to the focus object (the
// object under the pointer selected for key editing), to the pending object
// and to the palette values for the next note (NoteDefaults), without a
// dialog. The byte changes are window/note_editing.h's: a focus edit that
// changes the score runs there in one edit transaction (undo record first,
// modified, the changed staves repainted once); these add the editing
// feedback, the focus highlight and the pending object's ghost.
//
// Every focus form does nothing unless a focus object of the right type
// exists (FocusStave >= 0, FocusObject >= 1); every pending form does
// nothing unless the right kind is pending.

#include "window/note_editing.h"

struct CommandContext;

// ---------------------------------------------------------------------------
// The focus object

// Digits 1..8: value := digit - 1 for the note and its chord in the same
// voice; a note that becomes a crotchet or longer is unbeamed.
void SetFocusNoteValue(const CommandContext& context, int digit);
// J 0 (up), P 1 (down), O 2 (none).
void SetFocusStem(const CommandContext& context, int stem);
// %: quaver acciaccatura and back.
void ToggleFocusAcciaccatura(const CommandContext& context);
// ' staccato, - = > emphasis, . dots.
void CycleFocusArticulation(const CommandContext& context, char key);
// 0: clef, note or accidental size.
void ToggleFocusSize(const CommandContext& context);
// A-H (H = B): a note's or accidental's pitch; ( an accidental's
// parenthesis; F or _ a curve's side.
void FocusNoteFromLetter(const CommandContext& context, char key);
// K -1, Shift+K +1.
void StepFocusKeySignature(const CommandContext& context, int step);
// / \ |.
void CycleFocusBarline(const CommandContext& context);
// ~ +1, Backspace -1.
void StepFocusOrnament(const CommandContext& context, int step);
// N 0, S 1, X 2, V -1, W -2.
void SetFocusAccidental(const CommandContext& context, int kind);
// Q -1, Shift+Q +1.
void CycleFocusQuarterTone(const CommandContext& context, int direction);
// G M R Y (either case).
void ToggleFocusAttribute(const CommandContext& context, char letter);
// T 1, t 0: tie to the note of the same pitch on the left.
void TieFocusNote(const CommandContext& context, int over);
// U 1, u 0: tie to the previous note of the same voice.
void TieFocusToPrevious(const CommandContext& context, int over);
// _: flat tie of a tied note, or a curve's flat style.
void ToggleFocusFlatTie(const CommandContext& context);
// Left and Right arrows with a focus object (and the vertical moves).
void MoveFocusBy(const CommandContext& context, int dx, int dy);
// Up and Down arrows with a focus object; ctrl moves free objects by 5.
void MoveFocusVertically(const CommandContext& context, bool up, bool ctrl = false);
// Backspace with a focus note: beam to the previous note, or unbeam.
void ToggleBeam(const CommandContext& context);

// ---------------------------------------------------------------------------
// The pending object and the palette values

// Digits 1..8 without a focus: value 0..7.
void SetNoteValue(const CommandContext& context, int value);
// I 3 (automatic), J 0, O 2, P 1.
void SetDefaultStem(const CommandContext& context, int stem);
// %.
void ToggleAcciaccatura(const CommandContext& context);
// .
void CyclePendingDots(const CommandContext& context);
// '
void CyclePendingStaccato(const CommandContext& context);
// Make Triplet on the note in hand (noteedit::MakePendingTriplet).
void MakePendingTriplet(const CommandContext& context);
// - = >
void CyclePendingEmphasis(const CommandContext& context, char key);
// T 1, t 0 and U 1, u 0 on a pending note.
void TiePendingNote(const CommandContext& context, int over);
void TiePendingToPrevious(const CommandContext& context, int over);
// _.
void TogglePendingFlatTie(const CommandContext& context);
// Up and Down arrows with an object pending.
void MovePendingVertically(const CommandContext& context, bool up);
// Backspace with a pending note or a focus.
void ToggleBeamKey(const CommandContext& context);

// ---------------------------------------------------------------------------
// Navigation

// Page Up -1, Page Down +1 (and Up and Down without pending or focus): a
// pending object is completed first, then the stave d away on the same page
// becomes current.
void MoveToStaveBy(const CommandContext& context, int d);
