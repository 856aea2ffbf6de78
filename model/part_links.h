#pragma once

// Part links: each stave knows the stave that continues its part in the
// next system (nextPartStave) and the one it continues (prevPartStave).
// They are not saved; they are rebuilt whenever a walk along a part needs
// them.

#include "model/score.h"

#include <cstdint>
#include <vector>

// The part links of every stave (systemNo, nextPartStave, prevPartStave),
// indexed by stave number (slot 0 unused). When some stave of the first
// system has a name, parts are followed by name (and brace), to a part's
// next appearance; otherwise by position within the system.
struct PartStaveLinks {
    std::vector<std::uint16_t> systemNo;
    std::vector<std::uint16_t> next;
    std::vector<std::uint16_t> prev;
};
// The links worked out, the staves left as they are.
PartStaveLinks FindPartLinks(const Score& score);
// The links written into every stave.
void LinkPartStaves(Score& score);

// From the first stave of the system of `start` to the last stave of that
// system (to the last stave of the score with toEnd): the first stave whose
// name equals the reference stave's name (trimmed, ignoring case) and whose
// brace flag equals brace; 0 when none.
int FindPartContinuation(const Score& score, int start, int referenceStave, bool brace, bool toEnd);
