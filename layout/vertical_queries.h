#pragma once

// Small questions about systems, counted along the join flags.

#include "model/score.h"

#include <cstdint>

// The first stave of system k (systems counted from 1 at stave 1); NStaves + 1
// when the score has fewer than k systems.
int SystemFirstStave(const Score& score, int k);

// The number of the system that holds stave n: 1 plus the staves before n
// that end a system.
int SystemNumberOfStave(const Score& score, int n);
