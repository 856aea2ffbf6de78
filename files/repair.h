#pragma once

// Repairs of damage that a score file can bring and the editor never makes:
// curve point chains whose links lead nowhere or round in a circle, objects
// off the paper, objects placed beyond what the drawing can hold, and the
// emergency options that leave whole object types of a damaged file out. The duplicate check is FindDuplicateObjects
// (model/packing.h).

#include "files/score_reader.h"
#include "model/score.h"

#include <cstdint>
#include <functional>
#include <string>

// Follows the chain of curve point a forwards (c_rt) and backwards (c_lf).
// True when the chain is bad: it reaches an object that is not a curve
// point, or a point whose next link leads back to a point already passed.
// chain then holds the points walked; for a good chain it is empty.
bool CheckCurvePointChain(const TStave& stave, int a, ByteSet& chain);
// Clears every point of every bad chain of the stave (packing drops them
// later); true when there was one.
bool RemoveBadCurvePoints(TStave& stave);
bool RemoveBadCurvePointsRange(Score& score, int first, int last);

// The emergency load options: object types to leave out (bits 0 to 31) and
// the staves (0 to 255) where they are left out.
struct EmergencyOptions {
    std::uint32_t types = 0;
    ByteSet staves;
};
// Asks for the first letters of the types and for the staves; a cancelled
// question gives an empty set.
EmergencyOptions EmergencyLoadOptions();
// The types of the first letters: C curve, L line, H hairpin, B bar line,
// S symbol row, T the text types, ~ other, K key signature, # accidental,
// & clef, D shape, N note; any case, other characters add nothing.
std::uint32_t EmergencyTypesOfLetters(const std::string& letters);
// Every object of those types on those staves (1..NStaves) becomes Nothing.
void ApplyEmergencyOptions(Score& score, const EmergencyOptions& options);

// Counts (with deleteThem false) or deletes and counts the objects of staves
// first..last that lie off the paper.
using OffPaperFinder = std::function<int(int first, int last, bool deleteThem)>;
// Asks whether to delete the objects off the paper, when there are any, and
// tells how many went. Returns the number deleted.
int RemoveOffPaperObjects(const Score& score, const OffPaperFinder& findOffPaperObjects);

// What the load says of the objects the reader left out because the file
// placed them beyond what the drawing can hold: how many, and on which
// staves (the page's own stave holds the headers and footers).
std::string LeftOutObjectsText(const std::vector<LeftOutObjects>& leftOut);
// What the load says of the staves whose object records and count differ:
// each stave (the first ten, then how many more) with both numbers, and
// that objects past a count were not loaded.
std::string MiscountedStavesText(const std::vector<MiscountedStave>& staves);
