#pragma once

// What the score information window reports of the open score: where it
// came from, how big it is, which fonts its texts use and how often, and
// the redefinition of one of those fonts. Every figure is taken afresh from
// the score when asked.

#include "model/score.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The four lines of the file's origin: "Creator : %s" or "Creator not
// known", "Program version: %s", "File version : %d" or "File version not
// known", "Date stamp : %s" or "Date stamp: none".
struct FileOriginTexts {
    std::string creator;
    std::string programVersion;
    std::string fileVersion;
    std::string dateStamp;
};
FileOriginTexts FileOrigin(const TScoreSettings& settings);

struct ScoreFigures {
    int staves = 0;
    int systems = 0;
    int pages = 0;
    int headerFooterObjects = 0;       // the objects of stave 0
    std::int64_t totalObjects = 0;     // staves 0..NStaves
    int mostObjects = 0;               // on one stave
    int mostObjectsStave = 0;          // the first such stave; 0 when all are empty
    int mostStavesPerSystem = 1;
    int mostStavesOnPage = 1;          // ties keep the earlier page
    int mostStavesPage = 1;
    int mostSystemsOnPage = 1;
    int mostSystemsPage = 1;
};
ScoreFigures CountScoreFigures(const Score& score);

// The saved file's size in kilobytes as estimated from the counts.
std::int64_t EstimatedFileKb(std::int64_t totalObjects, int fontsUsed, int staves);

// The font slots the texts of staves 0..NStaves use (the heads of Text,
// Headertext, Footertext and Fulltext objects), slots 0 and 1 always, with
// the number of texts in each.
struct FontUsage {
    ByteSet used;
    std::array<std::uint16_t, FontTableSize> counts{};
    int UsedCount() const;
};
FontUsage CountFontUsage(const Score& score);

// One line per used slot: "Font %3d: %s, size %d, %s.     Usage count = %3d"
// (slot 0 followed by "  (Bar number font)"), or for a font of another
// character set "Font %3d: %s, size %d, %s (%s). Usage count = %3d". With
// plain, every line takes the first form and slot 0 no note.
std::vector<std::string> FontUsageLines(const Score& score, const FontUsage& usage, bool plain = false);

// The font number a line of that list begins with: the text before the
// first colon without its first word; -1 when it is not a number.
int FontNumberOfLine(const std::string& line);

// The names of the score's spacing setting (1..5) and pulse (1..8, in the
// current terminology); "" out of range.
std::string SpacingName(int spacing);
std::string PulseName(int pulse, std::uint8_t terminology);

// Puts the font into the slot of the font table. Only a font that differs
// from the entry changes the score: then the score is marked modified, the
// page shown repainted and the cached font measures forgotten, and the
// answer is true.
bool RedefineScoreFont(Score& score, EditSession& session, int slot, const TFont& font);
