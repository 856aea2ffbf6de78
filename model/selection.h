#pragma once

// The selection: the (stave, object) pairs that block mode, multiple
// selection and the attribute commands work on, kept in Selection[1 ..
// SelectionCount]. Besides the list operations this holds the tests that
// commands use to see whether they apply (two notes to beam, a run of notes
// of one stave), beaming the selected notes, and the attribute getters with
// which an attribute dialog presets its controls: each returns the value
// common to all selected objects or a "various" code, which the dialog shows
// as its trailing "No change" choice.

#include "model/score.h"

#include <climits>
#include <cstdint>
#include <string>

// ---------------------------------------------------------------------------
// List operations

// Appends (stave, index), growing the array by 500 entries when full; the
// first entry is also copied into PendingObject. Then the list is sorted by
// x without duplicates and the window shows the mode text and the count.
void SelectionAdd(Score& score, EditSession& session, int stave, int index);
// 1-based position of (stave, index) in the list, 0 when absent.
int SelectionFind(const EditSession& session, int stave, int index);
int SelectionFind2(const EditSession& session, int stave, int index);
bool SelectionContains(const EditSession& session, int stave, int index);
// Removes entry k (0 does nothing). Removing the last entry returns the
// window to music mode.
void SelectionRemove(EditSession& session, int k);
// Removes (stave, index) when it is selected, then shows the mode text.
void SelectionToggle(EditSession& session, int stave, int index);
// Stable sort by the x of the objects; an entry equal to one earlier in the
// list is dropped.
void SortSelectionByX(const Score& score, EditSession& session);
// Stable sort by stave, then by x.
void SortSelectionByStaveX(const Score& score, EditSession& session);
// A copy of the object of entry k (type Nothing when the entry is stale).
TScoreObject GetSelectedObject(const Score& score, const EditSession& session, int k);
// A copy of the focus object (type Nothing when there is none).
TScoreObject GetCursorObject(const Score& score, const EditSession& session);
// Clears the block and target rectangles and their stave ranges.
void ResetSelectionBox(EditSession& session);

struct SelectionStaves {
    int low = 10000;
    int high = 0;
    bool operator==(const SelectionStaves&) const = default;
};
// Lowest and highest stave of the entries; (10000, 0) when empty.
SelectionStaves SelectionStaveRange(const EditSession& session);

// ---------------------------------------------------------------------------
// Tests on the selection

bool SelectedNotesOnNeighbourStaves(const Score& score, const EditSession& session);
bool SelectedNotesOnSameStave(const Score& score, const EditSession& session);
bool SelectedNotesOnAdjacentStaves(const Score& score, const EditSession& session);
bool IsBeamPair(const Score& score, int s1, int i1, int s2, int i2);
bool SelectionIsBeamable(const Score& score, const EditSession& session);
bool IsBeamedBackTo(const Score& score, int s1, int i1, int s2, int i2);
// A Note with stem up or down that shows its own flag.
bool IsFlaggedStemNote(const Score& score, int stave, int index);
// Duration, pitch, dots, stem, beam links and rest flag all equal.
bool NotesCoincide(const TNoteData& a, const TNoteData& b);
// Two selected non-rest notes that coincide less than 5 pixels apart.
bool SelectionHasCoincidentNotes(const Score& score, const EditSession& session);

// ---------------------------------------------------------------------------
// Beaming the selection

void BeamSelectedNotes(const Score& score, EditSession& session);
void BreakSelectedBeamsBack(const Score& score, const EditSession& session);

// ---------------------------------------------------------------------------
// Attribute getters. "Various" codes: the value returned when the selected
// objects differ; the empty selection returns the code given with each.

int GetSelectionGlobalFlag(const Score& score, const EditSession& session);              // 0, 1; various 2, empty 2
int GetSelectionTextFlag(const Score& score, const EditSession& session, int bit);         // 0, 1; various 2, empty 2
// The font getters return 1 when every selected text agrees (the value in
// the out parameter), 2 when they differ and 0 when no text is selected.
int GetSelectionFontSize(const Score& score, const EditSession& session, int& size);
int GetSelectionFontName(const Score& score, const EditSession& session, std::string& name);
int GetSelectionFontStyle(const Score& score, const EditSession& session, std::uint8_t& style);
int GetSelectionFontStyleBit(const Score& score, const EditSession& session, int bit);     // 0, 1; various 2, empty 2
int SelectionAllRests(const Score& score, const EditSession& session);                   // the rest flag when all are rests, else 0
int GetSelectionDuration(const Score& score, const EditSession& session);                // various 8
int GetSelectionStem(const Score& score, const EditSession& session);                    // various 4
int GetSelectionDots(const Score& score, const EditSession& session);                    // various -1
int GetSelectionStemLengthIncr(const Score& score, const EditSession& session);          // various INT_MAX
int GetSelectionHeadStyle(const Score& score, const EditSession& session);               // various 15
int GetSelectionNoteSize(const Score& score, const EditSession& session);                // various 6
int GetSelectionStaccato(const Score& score, const EditSession& session);                // various 5
int GetSelectionEmphasis(const Score& score, const EditSession& session);                // various 7
int GetSelectionNoShorten(const Score& score, const EditSession& session);               // radio index: 1 shortened, 0 not; various 2
int GetSelectionWhiteHead(const Score& score, const EditSession& session);               // various 2
int GetSelectionTieState(const Score& score, const EditSession& session);                // various 3
int GetSelectionSlurState(const Score& score, const EditSession& session);               // various 3

constexpr int VariousStemLengthIncr = INT_MAX;

// 0 when the note continues no note; 1 overhand, 2 underhand when the note
// it continues is a non-rest Note of the same pitch (a tie), else 0. A tie
// from the previous system counts as a tie.
int TieState(const Score& score, int stave, const TNoteData& note);
// The same for a partner of a different pitch (a slur).
int SlurState(const Score& score, int stave, const TNoteData& note);

// ---------------------------------------------------------------------------
// Texts for attribute lists

// ", Global", ", Immobile" ... for text flag bits 0 to 5 joined, without the
// leading ", "; "(none)" when no bit is set.
std::string ObjectFlagsText(std::uint8_t flags);
// Upper case without "&" characters.
std::string UpperNoAmpersand(const std::string& text);
