#pragma once

// Halving and doubling the written note values of a range of staves: every
// note and rest moves one value shorter or longer (a hemidemisemiquaver
// stays when halved, a breve when doubled), and every time signature
// follows by doubling or halving its denominator, so that the bars still
// add up. Common time becomes 4/8 or 4/2, cut time 2/4 or 2/1; a single
// number first becomes that number over 1. Notes that become crotchets or
// longer lose their beams. Dots, tuplets and everything else stay.
//
// A stave whose time signatures cannot follow (halving x/128, doubling x/1
// or a single number) is left as it was, and the user is told which.

#include "model/score.h"

#include <cstdint>
#include <string>
#include <vector>

// Whether every time signature of the stave can take the change.
bool StaveTakesHalveDouble(const Score& score, int stave, bool halve);

// Halves or doubles the values of the stave in place (the caller saved it
// and the staves its beams reach for undo). False, with nothing changed,
// when a time signature cannot follow.
bool HalveDoubleStave(Score& score, int stave, bool halve);

enum class HalveDoubleOutcome {
    Done,       // the staves changed (those refused aside)
    Declined,   // the user answered No to the doubling question
    Nothing,    // no stave could change
};
struct HalveDoubleResult {
    HalveDoubleOutcome outcome = HalveDoubleOutcome::Nothing;
    std::vector<int> refused;   // staves left as they were
};

// The command over staves first..last as one edit: doubling first asks
// whether the beams of quavers may go; the refused staves are named in one
// message.
HalveDoubleResult HalveDouble(Score& score, EditSession& session, int first, int last, bool halve);

// The message naming the refused staves.
std::string HalveDoubleRefusalText(const std::vector<int>& refused, bool halve, std::uint8_t terminology);
