#pragma once

// Default names of staves, the list of the score's stave names, and the test the stave labels use for a stave
// that opens with a treble clef.

#include "model/score.h"

#include <cstdint>
#include <string>
#include <vector>

// Every stave first..last whose name is empty (or only blanks) is named
// "Stave" or "Staff" (by the wording chosen, 0 British, 1 American), a blank
// and its number within its system: "Stave 2". Returns how many were named.
int NameUnnamedStaves(Score& score, int first, int last, std::uint8_t terminology);

// The names of staves 1..NStaves in order, each once (names equal after
// trimming, in any case, count as one; the first spelling stays), a stave
// without a name (or only blanks) as "(Unnamed)". The list is replaced; returns its length.
int FillStaveNameList(const Score& score, std::vector<std::string>& list);

// Scanning the stave's objects in index order until one lies right of the
// stave's left end + margin: some Clef has a kind in `kinds` (bit k for
// kind k, 0..7).
bool StaveHasClefOfKinds(std::uint8_t kinds, const TStave& stave, int margin);
