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
void SelectionAdd(int stave, int index);
// 1-based position of (stave, index) in the list, 0 when absent.
int SelectionFind(int stave, int index);
int SelectionFind2(int stave, int index);
bool SelectionContains(int stave, int index);
// Removes entry k (0 does nothing). Removing the last entry returns the
// window to music mode.
void SelectionRemove(int k);
// Removes (stave, index) when it is selected, then shows the mode text.
void SelectionToggle(int stave, int index);
// Stable sort by the x of the objects; an entry equal to one earlier in the
// list is dropped.
void SortSelectionByX();
// Stable sort by stave, then by x.
void SortSelectionByStaveX();
// A copy of the object of entry k (type Nothing when the entry is stale).
TScoreObject GetSelectedObject(int k);
// A copy of the focus object (type Nothing when there is none).
TScoreObject GetCursorObject();
// Clears the block and target rectangles and their stave ranges.
void ResetSelectionBox();

struct SelectionStaves {
    int low = 10000;
    int high = 0;
    bool operator==(const SelectionStaves&) const = default;
};
// Lowest and highest stave of the entries; (10000, 0) when empty.
SelectionStaves SelectionStaveRange();

// ---------------------------------------------------------------------------
// Tests on the selection

bool SelectedNotesOnNeighbourStaves();
bool SelectedNotesOnSameStave();
bool SelectedNotesOnAdjacentStaves();
bool IsBeamPair(int s1, int i1, int s2, int i2);
bool SelectionIsBeamable();
bool IsBeamedBackTo(int s1, int i1, int s2, int i2);
// A Note with stem up or down that shows its own flag.
bool IsFlaggedStemNote(int stave, int index);
// Duration, pitch, dots, stem, beam links and rest flag all equal.
bool NotesCoincide(const TNoteData& a, const TNoteData& b);
// Two selected non-rest notes that coincide less than 5 pixels apart.
bool SelectionHasCoincidentNotes();

// ---------------------------------------------------------------------------
// Beaming the selection

void BeamSelectedNotes();
void BreakSelectedBeamsBack();

// ---------------------------------------------------------------------------
// Attribute getters. "Various" codes: the value returned when the selected
// objects differ; the empty selection returns the code given with each.

int GetSelectionGlobalFlag();              // 0, 1; various 2, empty 2
int GetSelectionTextFlag(int bit);         // 0, 1; various 2, empty 2
// The font getters return 1 when every selected text agrees (the value in
// the out parameter), 2 when they differ and 0 when no text is selected.
int GetSelectionFontSize(int& size);
int GetSelectionFontName(std::string& name);
int GetSelectionFontStyle(std::uint8_t& style);
int GetSelectionFontStyleBit(int bit);     // 0, 1; various 2, empty 2
int SelectionAllRests();                   // the rest flag when all are rests, else 0
int GetSelectionDuration();                // various 8
int GetSelectionStem();                    // various 4
int GetSelectionDots();                    // various -1
int GetSelectionStemLengthIncr();          // various INT_MAX
int GetSelectionHeadStyle();               // various 15
int GetSelectionNoteSize();                // various 6
int GetSelectionStaccato();                // various 5
int GetSelectionEmphasis();                // various 7
int GetSelectionNoShorten();               // radio index: 1 shortened, 0 not; various 2
int GetSelectionWhiteHead();               // various 2
int GetSelectionTieState();                // various 3
int GetSelectionSlurState();               // various 3

constexpr int VariousStemLengthIncr = INT_MAX;

// 0 when the note continues no note; 1 overhand, 2 underhand when the note
// it continues is a non-rest Note of the same pitch (a tie), else 0. A tie
// from the previous system counts as a tie.
int TieState(int stave, const TNoteData& note);
// The same for a partner of a different pitch (a slur).
int SlurState(int stave, const TNoteData& note);

// ---------------------------------------------------------------------------
// Texts for attribute lists

// ", Global", ", Immobile" ... for text flag bits 0 to 5 joined, without the
// leading ", "; "(none)" when no bit is set.
std::string ObjectFlagsText(std::uint8_t flags);
// Upper case without "&" characters.
std::string UpperNoAmpersand(const std::string& text);
