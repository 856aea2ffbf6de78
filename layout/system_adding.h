#pragma once

// Adding a system at the end of the score and respacing the systems of a
// page.
//
// A new system is a copy of the last one, stripped to what belongs to every
// line: its last clef (full size, at x 45), the key in force (at the place
// the last system's opening key stood, or 75), and the objects marked
// Replicate (texts such as instrument names, lines the user wants on every
// system). It hangs below the lowest stave of the last page, or at the top
// of a new page when there is no room or the last stave ends the page.
//
// Respacing keeps the first and last systems of a page where they are and
// spreads the ones between: either their tops at equal steps, or equal
// white gaps between one system's lower extent and the next one's upper
// extent.

#include "model/score.h"

#include <cstdint>

class XToTimeQuery;

// What adding a system did: the first new stave (0 when nothing was added),
// whether it opened a new page, and the x where the music of the last system
// started, where typing goes on.
struct AddedSystem {
    int first = 0;
    bool newPage = false;
    int musicX = 0;
};

// Appends a copy of the last system as one undo step, renumbers the bars
// (timing the upbeat with `times`) and makes the first new stave current.
// Refused with message 980 when the staves would pass 10,000; when the page
// has no room, asks (111) whether to start a new page and adds nothing
// unless the answer is Yes.
AddedSystem AddSystem(Score& score, EditSession& session, const XToTimeQuery& times);

// Moves the middle systems of the page: equalTops puts their first staves
// at equal steps between the first and last systems' first staves,
// otherwise the white gaps between the systems become equal (up to the
// integer division). Needs three systems on the page; with fewer, warning
// 209 and nothing changes. One undo step; false when refused.
bool RespaceSystems(Score& score, EditSession& session, std::uint16_t page, bool equalTops);
