#pragma once

// Where the parts of a tempo mark go: a note value, "=", then the beats per
// minute or a second note value, all in Arial 10 bold around the mark's x,
// which is the middle of its "=". What the drawing places and what pointing
// hits come from the same figures.

#include "model/records.h"
#include "model/score.h"

#include <cstdint>
#include <string>

// The font of tempo marks.
const TFont& TempoMarkFont();

// One note value of a mark: its head, flag and dot glyphs (NoSymbol for
// none), drawn at (x, y + 11), the flag one pixel left; a stem from
// (x + 3, y + 7) up to (x + 3, y - 9) from the minim down.
struct TTempoNoteMark {
    std::uint8_t head = NoSymbol;
    std::uint8_t flag = NoSymbol;
    std::uint8_t dot = NoSymbol;
    int x = 0;
    int dotX = 0;
    bool stem = false;
};

struct TTempoMarkGeometry {
    int equalsX = 0;          // left of "="
    TTempoNoteMark first;
    bool relative = false;    // a second note value rather than a number
    TTempoNoteMark second;
    int numberX = 0;
    std::string number;
    // Relative to the mark's "=" (equalsX): the left end of the first note
    // and the right end of what follows the "=".
    int leftExtent = 0;
    int rightExtent = 0;
};

// The marks's parts for a mark at x.
TTempoMarkGeometry TempoMarkGeometry(const TTempoData& tempo, int x);

// How far left of a note's place its head is drawn, by duration: breve 7,
// semibreve 2, minim and crotchet 1, shorter 6.
int TempoNoteShift(int duration);
