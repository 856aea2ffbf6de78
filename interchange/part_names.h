#pragma once

// The checks part extraction makes on stave names before it starts. System
// 1 defines the parts: every later stave joins the part whose name it
// carries, so the report lists the names, warns of names that system 1
// lacks, of staves out of order and of names repeated within a system, and
// decides whether the parts can be extracted at all. Names also become file
// names, so the characters a file name cannot hold are found here too.

#include "model/score.h"

#include <cstdint>
#include <string>
#include <vector>

// The characters replaced by "-" where a stave name becomes part of a file
// name: " & * + . / : < = > ? \ ^ |
const ByteSet& InvalidFileNameChars();

// What the stave-name report concludes. Extraction is refused from
// NameReportRefuse on.
enum NameReportResult : int {
    nrRepeatedConnected = -2,   // names repeated only on braced or barred pairs
    nrPerfect = -1,             // systems of one size, nothing wrong
    nrClear = 0,                // systems of different sizes, nothing wrong
    nrUnnamed = 1,              // systems of one size, some staves unnamed
    nrOutOfOrder = 2,
    nrRefuse = 8,
    nrRepeatedName = 16,        // a name repeated elsewhere in a system
    nrFirstNotLargest = 32,     // system 1 is not the largest system
};

struct NameReportSizes {
    int largest = 0;     // staves of the largest system
    int smallest = 0;    // of the smallest
    int first = 0;       // of the system holding the first stave
};

// Reports on the names of staves first..last into lines (replaced). Gives
// every unnamed stave its default name ("Stave 2": its place in its system;
// the score is then marked modified) and stores names trimmed. Returns a
// NameReportResult.
int StaveNameReport(Score& score, const EditSession& session, int first, int last, std::vector<std::string>& lines,
                    NameReportSizes* sizes = nullptr);

// The characters of InvalidFileNameChars used in the names of the staves of
// stave s's system. When there are some and lines is given, a warning block
// is appended to it.
ByteSet StaveNameBadCharacters(const Score& score, int s, std::vector<std::string>* lines);

// The characters of a set in code order (32..255), each after two blanks.
std::string CharacterList(const ByteSet& set, const std::string& before);

// The stave holds an object that parts carry (CarriedIntoParts): a Global
// one, or one that every part needs such as a tempo mark.
bool StaveHasGlobalObject(const TStave& stave);

// A text reading "[partname]" (blanks and case aside), which each part
// reads as its own name.
bool IsPartNameText(const TScoreObject& object);

// The texts that only the part of their own stave will show, one line each
// ("    \"pizz.\" (stave 1, page 1)"): a text on the top stave of a system
// that parts do not carry, and one they would carry that stands below the
// top stave (parts take such objects from the top stave only).
std::vector<std::string> TextsLeftInTheirOwnPart(const Score& score, std::uint8_t terminology);

// Some stave of the part of system-1 stave s (s itself, and in each later
// system the stave of its name) mixes two voices in its chords.
bool StaveNameHasMixedChords(const Score& score, int s);
