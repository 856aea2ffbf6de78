#pragma once

// Packing a stave: repairing its links, dropping blank and invalid objects,
// sorting the rest and renumbering every link, so that between edits
// objects 1 to nobj are valid, ordered and consistently linked. Also the
// duplicate check and the comparisons it is built on.

#include "model/object_kinds.h"
#include "model/score.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Where a pack put the objects of a stave: the new index of the object at
// each old index, 0 for one dropped.
using PackedIndices = std::array<std::uint8_t, 256>;

// Packs stave s. With systemBarsOnly (what nearly every caller passes) bar
// lines are dropped from a stave that is not the top stave of its system;
// with the stave's ends ignored, notes outside them are kept. Does nothing
// under debug option "G" or for a stave outside 0..NStaves. Allocates
// nothing. With moved, says where each object went (each stays where it is
// when nothing is packed).
void PackStave(Score& score, const EditSession& session, int s, bool systemBarsOnly,
               StaveEnds ends = StaveEnds::Bind, PackedIndices* moved = nullptr);

// The order that packing leaves: true when a goes before b.
bool PacksBefore(const TScoreObject& a, const TScoreObject& b);
// Objects 1 to nobj of the stave stand in the order packing leaves, so that
// a pack would not move any of them.
bool InPackingOrder(const TStave& stave);
// The key packing sorts by first: the object's x less its kind's lead (an
// accidental sorts before its note, an octave mark before its passage).
std::int32_t SortKey(const TScoreObject& o);

// ---------------------------------------------------------------------------
// Duplicates

// Finds pairs i < j of objects of the stave with the same type, x and y
// within 1 and equal type data (as the comparisons below decide). With
// deleteThem each j becomes Nothing at once and pairs with nothing more.
// With report each pair adds a line to reportLines (when given; a note's
// value named in the wording chosen, terminology 0 British, 1 American) and
// is counted. Returns the number of pairs reported (0 without report).
int FindDuplicateObjects(Score& score, int stave, bool deleteThem, bool report,
                         std::vector<std::string>* reportLines = nullptr, std::uint8_t terminology = 0);

// The first four data bytes of an object as one 32-bit value (byte 0 low):
// the packed form of time signatures and clefs.
std::uint32_t PackedDataWord(const TScoreObject& o);

// Time signatures as packed words: top, bot, 1fig, spec from the low byte.
bool SameTimeSig(std::uint32_t a, std::uint32_t b);          // top and bot
bool SameTimeSigOrKind(std::uint32_t a, std::uint32_t b);    // or same special sign
// Either is the empty signature (top and bot 0), or SameTimeSigOrKind.
bool TimeSigsCompatible(std::uint32_t a, std::uint32_t b);
// Two pairs of 16-bit values (low and high halves) both equal.
bool SameWordPair(std::uint32_t a, std::uint32_t b);

bool SameKeySig(const TScoreObject& a, const TScoreObject& b);      // ks and third byte
bool SameFirstByte(const TScoreObject& a, const TScoreObject& b);
bool SameThreeBytes(const TScoreObject& a, const TScoreObject& b);
bool SameLowByte(const TScoreObject& a, const TScoreObject& b);
// relx and rely each differ by less than 2.
bool SameLineOffset(const TScoreObject& a, const TScoreObject& b);
// solid, dwhite and dtyp, then the measures that the shape uses.
bool SameDrawObject(const TScoreObject& a, const TScoreObject& b);
