#pragma once

// The attributes of one stave as the stave attributes dialog shows them and
// answers them, and writing the answers back into the score.

#include "model/edit_transaction.h"

#include <cstdint>
#include <string>

struct EditSession;
struct Score;

struct StaveAttributes {
    std::string name;
    bool join = false;              // the next stave belongs to the same system
    bool brace = false;
    bool squareBrace = false;
    bool barlineThrough = false;
    bool bracket = false;
    bool bracketWithNext = false;
    bool pageBreak = false;
    bool invisible = false;
    int lines = 5;                  // 5 or 1; 0 leaves the line count as it is
    int sizeItem = 0;               // 0 normal, 1 small, 2 small ossia
    int transpose = 0;              // semitones, -24..24
    int instrumentUp = 0;           // 0 not allocated, 1..128 General MIDI, 129 silence
    int instrumentDown = 0;
    bool uniformVolume = false;
    bool barNumbers = false;
    bool replicate = false;         // copy to the corresponding staves
};

// The stave's attributes as the dialog opens on them: a stave not joined to
// the next shows no brace, bar lines through or bracket with next.
StaveAttributes StaveAttributesOf(const Score& score, int stave);

// Writes the answers into the stave, naming what it changes to the edit
// first. A change of join carries the bar lines to the system's first
// stave; a change of size moves the heights of the stave's notes; the
// bracket spreads down its group. With replicate, the staves of the same
// name from this one on take its instruments and transposition (when the
// name stayed), and the stave at the same place of every later system of
// the same size takes its binding, bar-number flag and name. A changed
// page break paginates the score again for pages pageLength high. The bars
// are numbered again as the edit commits.
void ApplyStaveAttributes(Score& score, EditSession& session, EditTransaction& edit, int stave, const StaveAttributes& answers,
                          std::int32_t pageLength);
