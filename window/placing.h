#pragma once

// The pending object's state and rules that need no drawing: the palette
// values for the next note, the reserved slot that a pending object holds
// at the end of the current stave, when the score may be saved
// automatically, and the small cycles that repeated keys step through.
//
// While an object is pending (ObjectPending, model/score.h) the current
// stave's nobj is one higher than its number of stored objects and its
// last slot belongs to the pending object (PendingObject). Drawing and hit
// tests that walk the stave see the provisional object there.

#include "model/edit_transaction.h"
#include "model/records.h"

#include <cstdint>
#include <functional>

struct EditSession;
struct Score;
struct TEditState;

// The palette values that the next note takes: value d, pitch p (the last
// letter entered), stem s, size nsize and the rest of the note data. Keys
// pressed without a focus object change it.
extern TNoteData NoteDefaults;

// A fresh window's palette: crotchets with automatic stems, nothing else
// set.
void ResetNoteDefaults();

// Starts (on) or ends placing. Starting, when nothing is pending, reserves
// the slot nobj + 1 of the current stave and fills it and PendingObject
// with the blank object; it refuses with the error box 904 ("Stave too
// complex to add this object") when the stave has no free slot, and then
// answers false. Ending clears the stem-length byte (linc) of NoteDefaults
// and leaves the reserved slot to the caller (placing keeps it as the
// placed object, abandoning drops it). Both update the window's menus and
// whether automatic save may run.
bool SetPlacing(Score& score, EditSession& session, TEditState& edit, bool on);
// The focus object stops being the one the keys edit: they act at the
// insertion point again, until the pointer comes to rest on an object anew,
// and the window draws it without its highlight. Taking an object in hand,
// Enter and Esc on a focus, and going to another stave or system by key or
// command let go of it.
void LetGoOfFocus(EditSession& session, TEditState& edit);

// Drops the reserved slot of the current stave (cleared to the blank
// object); nothing when the stave holds no object.
void DropReservedSlot(Score& score, EditSession& session);
// PendingObject into the reserved slot, while placing.
void CopyPendingToSlot(Score& score, EditSession& session);
// The object in hand moves with its reserved slot from the current stave to
// stave `to` (a blank slot stays blank), its y by the distance between the
// staves; `to` is the session's current stave then, and the caller makes it
// the window's. False, with nothing moved, when
// `to` has no room for the slot.
bool MovePendingSlotTo(Score& score, EditSession& session, int to);
// The reserved slot's index on the current stave; 0 while nothing is
// pending.
int PendingSlot(const Score& score, const EditSession& session);
// The pending note lets go of the earlier note it is beamed back to: that
// note loses its forward link and its beam-out flags, the pending note its
// back link, and the slot takes PendingObject. Nothing is drawn.
void UnbeamPendingLinks(Score& score, EditSession& session);
// A pending note joins the chord at x of the current stave as its ghost:
// the reserved slot takes PendingObject, the beam links of the chord member
// that is beamed back in its voice (the member keeps its own), and the
// chord's stems are made one. Nothing while no note is pending or when
// stave is not the current one.
void PutPendingIntoChord(Score& score, const EditSession& session, int stave, int x);
// Before the ghost of a pending note at x is drawn or erased: when members
// of the chord there other than its end note carry beam links, the links
// move onto the end note (GatherChordBeams) and PendingObject takes the
// reserved slot's; then the slot takes PendingObject, so that the chord is
// laid out with the ghost. Nothing for other objects or without a slot.
void PendingNoteIntoSlot(Score& score, EditSession& session, int x);

// Automatic save may run (AutoSaveAllowed, window/file_commands.h). Also
// kept in the window's editing state (autoSaveReady).
bool CanAutoSave(const EditSession& session, TEditState& edit);

// ---------------------------------------------------------------------------
// Cycles of repeated keys

// Next shorter (hemidemisemiquaver wraps to breve) and longer (breve wraps
// to hemidemisemiquaver) value.
std::uint8_t ShorterValue(int d);
std::uint8_t LongerValue(int d);
// The clef kinds of repeated Ctrl+Q: with allClefs G, F, alto, tenor,
// percussion 1, percussion 2 and back to G (no "none"); without G and F.
std::uint8_t NextClefKind(int kind, bool allClefs);
// "#" on a pending accidental: 1, -1, 0, 2, -2, then with quarter tones 3,
// -3, 4, -4 and back to 1; without them -2 goes back to 1.
std::int8_t NextSharpKind(int atyp, bool quarterTones);
// N S X V W on a pending accidental: the key's kind, except that a sharp on
// a sharp gives a double sharp and a flat on a flat a double flat.
std::int8_t AccidentalKeyKind(int atyp, int kind);
// Q (direction -1) and Shift+Q (+1) on a pending accidental.
std::int8_t NextQuarterToneKind(int atyp, int direction);

// Space with nothing pending moves the insertion point by this many pixels
// for the score's spacing 1..5.
int SpacingStep(int spacing);

// ---------------------------------------------------------------------------
// Small stave queries

// The stave has an object of the type whose x lies within distance of x,
// both ends included.
bool HasTypeNear(const Score& score, int stave, int type, int x, int distance);
// Walking the stave's objects in index order: false at the first key
// signature, true at the first note or accidental; true without either.
bool StaveNeedsKeySignature(const Score& score, int stave);
// A note, or a multi-bar rest symbol.
bool IsNoteOrBarsRest(const TScoreObject& object);
