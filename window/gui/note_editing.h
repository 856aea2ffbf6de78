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

class TMDIChild;
struct CommandContext;

// ---------------------------------------------------------------------------
// The focus object

// Digits 1..8: value := digit - 1 for the note and its chord in the same
// voice; a note that becomes a crotchet or longer is unbeamed.
void SetFocusNoteValue(TMDIChild& window, int digit);
// J 0 (up), P 1 (down), O 2 (none).
void SetFocusStem(TMDIChild& window, int stem);
// %: quaver acciaccatura and back.
void ToggleFocusAcciaccatura(TMDIChild& window);
// ' staccato, - = > emphasis, . dots.
void CycleFocusArticulation(TMDIChild& window, char key);
// 0: clef, note or accidental size.
void ToggleFocusSize(TMDIChild& window);
// A-H (H = B): a note's or accidental's pitch; ( an accidental's
// parenthesis; F or _ a curve's side.
void FocusNoteFromLetter(TMDIChild& window, char key);
// K -1, Shift+K +1.
void StepFocusKeySignature(TMDIChild& window, int step);
// / \ |.
void CycleFocusBarline(TMDIChild& window);
// ~ +1, Backspace -1.
void StepFocusOrnament(TMDIChild& window, int step);
// N 0, S 1, X 2, V -1, W -2.
void SetFocusAccidental(const CommandContext& context, int kind);
// Q -1, Shift+Q +1.
void CycleFocusQuarterTone(TMDIChild& window, int direction);
// G M R Y (either case).
void ToggleFocusAttribute(TMDIChild& window, char letter);
// T 1, t 0: tie to the note of the same pitch on the left.
void TieFocusNote(TMDIChild& window, int over);
// U 1, u 0: tie to the previous note of the same voice.
void TieFocusToPrevious(TMDIChild& window, int over);
// _: flat tie of a tied note, or a curve's flat style.
void ToggleFocusFlatTie(TMDIChild& window);
// Left and Right arrows with a focus object (and the vertical moves).
void MoveFocusBy(TMDIChild& window, int dx, int dy);
// Up and Down arrows with a focus object; ctrl moves free objects by 5.
void MoveFocusVertically(TMDIChild& window, bool up, bool ctrl = false);
// Backspace with a focus note: beam to the previous note, or unbeam.
void ToggleBeam(TMDIChild& window);

// ---------------------------------------------------------------------------
// The pending object and the palette values

// Digits 1..8 without a focus: value 0..7.
void SetNoteValue(TMDIChild& window, int value);
// I 3 (automatic), J 0, O 2, P 1.
void SetDefaultStem(TMDIChild& window, int stem);
// %.
void ToggleAcciaccatura(TMDIChild& window);
// .
void CyclePendingDots(TMDIChild& window);
// '
void CyclePendingStaccato(TMDIChild& window);
// - = >
void CyclePendingEmphasis(TMDIChild& window, char key);
// T 1, t 0 and U 1, u 0 on a pending note.
void TiePendingNote(TMDIChild& window, int over);
void TiePendingToPrevious(TMDIChild& window, int over);
// _.
void TogglePendingFlatTie(TMDIChild& window);
// Up and Down arrows with an object pending.
void MovePendingVertically(TMDIChild& window, bool up);
// Backspace with a pending note or a focus.
void ToggleBeamKey(TMDIChild& window);

// ---------------------------------------------------------------------------
// Navigation

// Page Up -1, Page Down +1 (and Up and Down without pending or focus): a
// pending object is completed first, then the stave d away on the same page
// becomes current.
void MoveToStaveBy(TMDIChild& window, int d);
