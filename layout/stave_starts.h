#pragma once

// The objects at the start of a line: clef, key and time signature, and the
// texts that belong to the line rather than to its bars (Linestart). When
// bars move between systems these stay where they are, so they must be
// known, built afresh on a new line, kept free of doubled key signatures,
// and measured: music may start only right of them. A key change at the
// start of the next system is announced by a courtesy key signature after
// the last bar line of the system before.

#include "model/edit_transaction.h"
#include "model/score.h"

#include <cstdint>

// Appends to the stave record a clef (its data packed as one value, the
// size byte ignored), a key signature when |key| <= 7 and a time signature
// (packed) whose lower number is not 0, spaced in the style (0 tight, 1
// standard, 2 broad) of the left spacing. musicStart receives the x where
// music may start. Objects that would pass the stave's 250 are left out.
void AddStaveStart(TStave& stave, std::uint32_t clef, int key, std::uint32_t timeSig, int style,
                   int& musicStart);

// Where a key signature of the key goes at the start of a line, clear of
// the clef (its symbol code) standing at clefX: after the clef's right
// edge, the clef-to-key gap of the left-spacing style.
int StartKeyX(int clefX, std::uint8_t clefCode, int key, int style);

// Gives Linestart to the objects of the line's start (the first clef and
// the key and time signatures before any note, immobile texts and texts
// left of the start signatures) and clears it on every other object but
// later clefs, which keep theirs.
void MarkLinestartObjects(TStave& stave);
// The same on every stave of the score, from the last to the first.
void MarkAllLinestartObjects(Score& score);

// Two key signatures before the music: the second takes the first one's
// place and the first goes. A key signature repeating the key of the one
// before it goes too. Returns how many went; they are Nothing until the
// stave is packed.
int RemoveDuplicateStartKeys(Score& score, int stave);

// The key signature the stave opens with, when a key signature placed at x
// would stand at the stave's start beside it: both before the stave's first
// note, rest, multi-bar rest and bar line. Its index, else 0; the object
// `placed` (the one being placed, or 0) is not counted. A key placed there
// is the key the line opens with and takes this one's place.
int OpeningKeyAt(const TStave& stave, int x, int placed = 0);

// A time signature that repeats the one before it with nothing timed
// between (no note, rest or multi-bar rest) goes: the courtesy sign that
// closed an old system and the signature that opened the next one stand
// side by side once their bars share a line. Returns how many went; they
// are Nothing until the stave is packed.
int RemoveRepeatedTimeSigs(Score& score, int stave);

// Scanning back, a key signature comes before any note or multi-bar rest.
bool StaveEndsWithKeysig(const Score& score, int stave);

// Appends a key signature of the key, naturals shown, 20 pixels right of
// the right edge of the stave's last bar line, or of its system's top
// stave's when it has none of its own (the top stave's bar lines serve the
// system). Nothing without a bar line, or with 250 objects.
void AppendCourtesyKeySig(Score& score, int key, int stave);
// When the key in force at the end of the stave differs from the opening
// key of its stave in the next system, and the stave does not already end
// with a key signature, announces the new key. True when one was added.
bool AddCourtesyKeySig(Score& score, int stave);
// AddCourtesyKeySig on staves first..last; each system that received one
// is justified from its music start, within the edit (the caller saved the
// staves). Returns the number added.
int AddCourtesyKeySigs(Score& score, EditTransaction& edit, int first, int last);

// Where the start objects of the stave end, with pad pixels to spare; 0 for
// an empty stave.
int StaveStartAreaEnd(const TStave& stave, int pad);
// The largest StaveStartAreaEnd over staves first..last.
int StavesStartAreaEnd(const Score& score, int first, int last, int pad);

// The highest y the stave's notes between x1 and x2 (either order) reach,
// never below 36 pixels above the stave's line.
std::int32_t StaveTopAbove(const TStave& stave, int x1, int x2);
