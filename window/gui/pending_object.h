#pragma once

// The pending (provisional) object: almost every object enters the score
// this way. A key or a command makes PendingObject, its ghost is drawn at
// InsertX on the current stave, further keys change it, and Space, Enter or
// a double-click complete it (PlacePendingObject) or Esc abandons it
// (AbandonCurrentAction, window/gui/edit_modes.h). While it is pending it
// holds the reserved slot at the end of the current stave
// (window/placing.h).
//
// Each change erases the ghost, changes PendingObject (and its slot) and
// draws the ghost again.

#include "window/gui/keyboard_movement.h"
#include "window/placing.h"

#include <string>

class DrawSurface;
class ScoreCommands;
struct CommandContext;
struct EditSession;
struct FrameSettings;
struct Score;
struct TEditState;

// Completes the pending object: Space passes moveOn (the insertion point
// moves on past it), Enter, the double-click and stave changes do not. The
// stave is saved for undo first (without the reserved slot); a full stave
// refuses (978, or 1060 and 1061 for a bar line whose system's top stave is
// full) and keeps nothing of the object. Nothing when nothing is pending.
void PlacePendingObject(Score& score, EditSession& session, TEditState& state, bool moveOn);

// What is in hand goes into the score before something that would leave it
// behind (another stave or page, the end of a scroll of the view): as Page
// Down puts it in, an edit of its own that Undo takes back, and the status
// line says that `what` placed it. A blank object in hand (its dialog cancelled) holds nothing and is
// dropped. Nothing when nothing is in hand.
void PlaceInHandFirst(Score& score, EditSession& session, TEditState& state, const std::string& what);

// A command that would drop or replace the pending object asks first:
// while an object is in hand, warning 924 says to finish or abandon it,
// and the answer is true (the command stops; the object stays pending). A
// blank pending object (its dialog was cancelled) holds nothing to lose.
bool RefusedWhilePending(const EditSession& session);

// Drops the pending object, if there is one, without storing it: what Esc
// does in music mode, and what Undo does first, since the stave it takes
// back has no reserved slot.
void AbandonPendingObject(Score& score, EditSession& session, TEditState& state);

// The note in hand, about to leave its stave for another, lets go of the
// notes of this stave it is linked back to, as a step of the object in
// hand: a quaver-or-shorter note leaves the beam to the earlier note it is
// beamed back to, and a note tied back leaves the tie (each earlier note
// loses its forward link).
void LetPendingNoteGoOfStave(Score& score, EditSession& session);

// Draws (show) or erases the ghost of PendingObject on the current stave,
// as the reserved slot holds it: painting changes nothing in the score.
void DrawToolGhost(const Score& score, const EditSession& session, bool show);
// The reserved slot of a pending note brought up to date after the note or
// the insertion point changed (PendingNoteIntoSlot): where the chord it
// stands in hands its beam links to another end note, that is a step of the
// object in hand (noteedit::RunPendingStep), which Undo takes back with it.
// Nothing for other kinds. redrawStave: the stave is drawn again also
// when no placed note changed (the chord the note joins).
void SettlePendingNote(Score& score, EditSession& session, bool redrawStave = false);
// The object in hand moves along its stave to x (a click, an arrow key),
// its slot with it. A note leaving the chord it joined first hands back the
// beam links it holds as the chord's end note, as a step of the object in
// hand.
void MovePendingAlong(Score& score, EditSession& session, int x);
// SettlePendingNote, then the ghost drawn: what follows every change of the
// object in hand.
void ShowToolGhost(Score& score, EditSession& session);

// ---------------------------------------------------------------------------
// Starters: each begins a pending object of its kind at InsertX on the
// current stave, or changes the pending object of that kind.

// Ctrl+Q: a clef; again: the next clef kind (all the kinds with the
// settings' AllClefs, else G and F).
void StartClef(Score& score, EditSession& session, TEditState& state, const FrameSettings& settings);
// K (-1) and Shift+K (+1): one flat or sharp; again: one more. A new one
// shows naturals as the settings' NaturalsInKeyChange says.
void StartKeySignature(Score& score, EditSession& session, TEditState& state, const FrameSettings& settings, int step);
// / \ |: a bar line (stored on its system's top stave); again: next style.
void StartBarline(Score& score, EditSession& session, TEditState& state);
// ~ (+1), and Backspace (-1) on a pending ornament: its wave count; at 0
// the ornament is dropped.
void StartOrnament(Score& score, EditSession& session, TEditState& state, int step);
// #: a sharp; again: the accidental cycle. A pending note becomes an
// accidental at its pitch.
void StartSharp(Score& score, EditSession& session, TEditState& state);
// N 0, S 1, X 2, V -1, W -2.
void StartAccidental(Score& score, EditSession& session, TEditState& state, int kind);
// Q (-1) and Shift+Q (+1): quarter-tone accidentals.
void StartQuarterToneAccidental(Score& score, EditSession& session, TEditState& state, int direction);
// Z (shorter, true) and Shift+Z (longer, false): a rest of the palette value
// (Shift: one longer); again: the next shorter or longer value.
void StartRest(Score& score, EditSession& session, TEditState& state, bool shorter);
// A-G, H (= B): a note at the letter's pitch nearest the last one entered;
// the same letter again steps the value (shorter, with Shift longer); a
// pending accidental moves to the letter instead. A note whose head would
// stand above the page's top or below its bottom is refused: the status line
// says NoteOffThePaper until the next key, and nothing changes.
void NoteFromLetter(Score& score, EditSession& session, TEditState& state, char letter, bool shift);
// "(" on a pending accidental: its parentheses, moving it 5 pixels.
void TogglePendingParenthesis(Score& score, EditSession& session);

// The two press-and-hold tool bar buttons: the attachments button
// (tbstrings) and the note-position button (tbnotepos). shift holds the
// TShiftBits of the event.
void tbstringsMouseDown(const CommandContext& context, unsigned shift);
void tbstringsMouseUp(const CommandContext& context, unsigned shift);
void tbnoteposMouseDown(const CommandContext& context);
void tbnoteposMouseUp(const CommandContext& context);
// Draws (or, drawn again, removes) a green line at every note x of each
// system of the page.
void ShowNotePositions(const CommandContext& context, int page);
// Draws (or, drawn again, removes) the attachment strings of every stave
// of the page: which stave each freely placed object belongs to.
void ToggleAttachmentStrings(const CommandContext& context, int page);

// Registers the placing commands of the window.
void InstallPlacingCommands(ScoreCommands& commands);
