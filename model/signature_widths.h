#pragma once

// Widths of time and key signatures in screen pixels, from the glyph
// metrics. Packed values: a time signature is `top` | `bot` << 8 |
// `1fig` << 16 | `spec` << 24; a key is `ks` | `nat` << 8 | third << 16.

#include "model/score.h"

#include <cstdint>

// Numbered: the wider of the two numbers in digits times the width of the
// digit 8; common or cut time: the width of the common-time glyph; any
// other form 0.
int TimeSigWidth(std::uint32_t packedTimeSig);

// n sharps (n > 0) or |n| flats (n < 0); no accidentals measures as one
// sharp.
int KeySigWidthByCount(int n);

int KeySignatureWidth(std::uint32_t packedKey);

// The width of the key that follows the key previousKs: with its naturals
// byte set, or for C major, the naturals that cancel previousKs count.
int KeyChangeWidth(int previousKs, std::uint32_t packedKey);

// The width of Keysig object `index` of the stave, counting the naturals
// that cancel the key before it when the key has them or is C major. 0 for
// index 0 or an object that is not a Keysig.
int KeySigWidth(const Score& score, int stave, int index, std::uint32_t packedKey);
