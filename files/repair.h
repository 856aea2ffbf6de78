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
// tells how many went; No, the default, keeps them. Returns the number
// deleted.
int RemoveOffPaperObjects(const Score& score, const OffPaperFinder& findOffPaperObjects);

// What the load says of the objects the reader left out because the file
// placed them beyond what the drawing can hold: how many, and on which
// staves (the page's own stave holds the headers and footers).
std::string LeftOutObjectsText(const std::vector<LeftOutObjects>& leftOut, std::uint8_t terminology);
// What a load did not keep of one stave's objects as the file wrote them:
// how many the file gives it, what was left out (by cause), cut, removed by
// the load's repairs or kept past the stave's ends, so that the load can
// name the stave and say how many.
struct StaveLoadLosses {
    int stave = 0;          // as the file numbers it; -1 for records outside any stave section
    bool kept = true;       // false: the file's section was not read as a stave
    int records = 0;        // the object records the file gives the stave (text files)
    int joined = 0;         // text pieces joined into fewer, longer ones: not lost
    // Left out, and told by this message; by cause.
    int damagedLines = 0;   // records in lines the reader could not take apart
    int numberTwice = 0;    // records whose number a later record of the stave took
    int unknownKind = 0;    // records of a kind the program does not know, or naming none
    int empty = 0;          // records of the kind null, which hold no object (the
                            // program writes none: a damaged kind or a hand edit)
    int pastCount = 0;      // records numbered past the stave's object count
    int notRead = 0;        // records of a section that was not read as a stave
    int copyLine = 0;       // the section is a second copy of one read before, from this line
    // Left out, and told by the messages of objects beyond what the page can
    // hold and of counts that do not match (LeftOutObjectsText,
    // MiscountedStavesText).
    int toldElsewhere = 0;
    int textsCut = 0;       // texts longer than their object holds, cut to fit
    bool nameCut = false;   // the stave's name longer than a stave holds, cut to fit
    int repaired = 0;       // removed by the load's repairs: duplicates, broken links
    int pastEnds = 0;       // notes outside the stave's ends, kept where they are

    int LeftOut() const { return damagedLines + numberTwice + unknownKind + empty + pastCount + notRead; }
    // Every object the load's messages say it did not keep.
    int Told() const { return LeftOut() + toldElsewhere + repaired; }
    bool AnyToTell() const { return LeftOut() + textsCut + repaired + pastEnds > 0 || nameCut || copyLine > 0; }
};
// What the load says of them: each stave with something to tell (the first
// ten, then how many more), what was left out and why, what was cut (texts,
// the stave's name), what the repairs removed and the notes kept past the
// stave's ends. Empty when there is nothing to tell.
std::string LoadLossesText(const std::vector<StaveLoadLosses>& staves, std::uint8_t terminology);

// What the load says of the staves whose object records and count differ:
// each stave (the first ten, then how many more) with both numbers, and
// that objects past a count were not loaded.
std::string MiscountedStavesText(const std::vector<MiscountedStave>& staves, std::uint8_t terminology);

// What a file that gives more staves than it holds was found to hold.
std::string StaveCountAboveText(const StaveCountAbove& count, std::uint8_t terminology);
