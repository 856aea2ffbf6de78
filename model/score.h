#pragma once

// The one open score: the stave table, the score-wide records and the editing
// state shared by the score window, drawing and commands. Everything here is
// global data of the model, reached directly by the rest of the program.

#include "model/records.h"

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Fonts

// Bits of a font style set, letters "B", "I", "U", "S".
enum TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeout = 8 };

struct TFont {
    std::string name;
    int size = 0;
    std::uint8_t style = 0;    // TFontStyle bits
    std::uint8_t charset = 1;
};

constexpr int FontTableSize = 256;

// ---------------------------------------------------------------------------
// Score-wide records

struct TScoreSettings {
    std::string description;
    std::string title;
    std::string maker;          // at most 20 characters
    bool textFormat = false;
    std::string progver;        // at most 20
    std::string datestamp;      // at most 30
    std::uint16_t fileversion = 0;
    TFont barNumberFont;
    std::uint8_t barnumtype = 0;
    bool quartertones = false;
    std::uint8_t pulse = 3;
    std::uint8_t spacing = 3;
    bool boxedbarnums = false;
    std::uint8_t barnumfreq = 0;
    std::int16_t tempo = 0;
    std::uint16_t startpage = 0;
    std::uint8_t fullbarrest = 0;
    std::uint8_t temperament = 0;
    std::uint8_t pnpos = 0;
    bool pnpg1 = false;
    std::uint8_t pnstyle = 0;
    bool pnalt = false;
    bool withpn = false;
    std::uint8_t pnfstyle = 0;  // TFontStyle bits
    std::uint8_t proximity = 0;
    bool playgracenotes = false;
    std::uint8_t playwhat = 0;
    bool bagpipe = false;
    bool savedText = false;
    std::array<std::string, 8> textLines;
    std::uint8_t spin = 0;
    std::uint8_t neaten1 = 0;
    std::uint8_t xtst = 0;
    // The text fields of an imported ABC tune (T, C, G, Z, A, O, R, D, B
    // and F, in that order), which an ABC export writes back.
    std::array<std::string, 10> abcHeaderTextFields;
};

// The page record: measures in inches.
struct TPageRecord {
    double width = 0;
    double height = 0;
    double topMargin = 0;
    double bottomMargin = 0;
    double rightMargin = 0;
    double leftMargin = 0;
    double gutter = 0;
    double headerMargin = 0;
    double footerMargin = 0;
    Bool8 facing = 0;
    Bool8 landscape = 0;

    // Field by field: the record ends in padding bytes, which a byte
    // comparison would read.
    bool operator==(const TPageRecord&) const = default;
};

struct TSelectionEntry {
    std::uint16_t stave = 0;
    std::uint8_t object = 0;
};

// One system of the score, rebuilt after every pagination.
struct TSystemRecord {
    std::uint16_t firstStave = 0;
    std::uint16_t lastStave = 0;
    std::uint16_t page = 0;
    std::uint8_t flags = 0;
    std::int32_t barlineCount = 0;   // distinct bar-line x positions on the first stave
};

// One bar measured by system justification.
struct TJustifyRecord {
    std::uint16_t stave = 0;
    std::int32_t startX = 0;
    std::int32_t endX = 0;
    std::int32_t width = 0;
    std::int32_t occupied = 0;       // occupied column count
    double density = 0;              // occupied / width
};

// ---------------------------------------------------------------------------
// Exceptions

// A score file is incomplete or malformed.
class Ebadfile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The repeat structure of a score cannot be played.
class Ebadrepeats : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------------------
// The globals

// Slot 0 is the page-level stave (header, footer and page texts); slots 1 to
// NStaves are the score's staves in page order.
extern std::unique_ptr<TStave> Staves[MaxStaves + 1];
extern std::uint16_t NStaves;
extern std::uint16_t CurStave;
extern std::uint16_t PageCount;

extern TScoreSettings ScoreSettings;
extern TPageRecord PageLayout;
extern double StaveSize;                    // inches
extern std::uint8_t natks;                  // key changes show cancelling naturals

extern std::array<TFont, FontTableSize> FontTable;
extern ByteSet FontsInUse;
extern std::array<std::uint8_t, FontTableSize> FontRemap;

extern std::vector<TSelectionEntry> Selection;   // used from index 1
extern std::int32_t SelectionCount;

extern TScoreObject PendingObject;
extern bool ObjectPending;
extern std::int32_t FocusStave;
extern std::int32_t FocusObject;
extern std::uint8_t EditMode;               // TEditMode
extern std::uint8_t PrevEditMode;
extern std::int32_t InsertX;
extern std::string ScoreFileName;
extern std::uint8_t UserLevel;              // 1 beginner .. 4 advanced without tooltips
extern std::uint8_t Terminology;            // 0 British, 1 American
extern bool PrintMode;
extern BitSet<128> DebugOptions;            // option characters 32..127

// Line gap in screen pixels, and the margin beyond the outer lines, by the
// stave's size code.
constexpr std::uint8_t StaveGapTable[3] = {8, 5, 5};
constexpr std::uint8_t StaveMarginTable[3] = {6, 4, 4};

extern std::vector<TSystemRecord> SystemList;
extern std::vector<std::uint8_t> RigidColumns;
extern std::vector<TJustifyRecord> JustifyRecords;

// The stave in slot n, which must be allocated.
inline TStave& Stave(int n) { return *Staves[n]; }

// A fresh stave: all zero, objects 1 to 250 blank.
void InitStave(TStave& stave);

// A stave record for a reader that fills its objects itself: all zero but
// the object slots 1 to 251, which are left as the allocation gave them and
// must each be blanked (ClearObject) or filled before the record is used.
// On these machines every page first touched costs a slow fault, and a
// stave rarely fills its slots: the pages of the unused ones are never
// touched.
std::unique_ptr<TStave> NewUnclearedStave();

// Allocates (or re-initialises) the stave in slot n.
TStave& AllocateStave(int n);

// Frees every stave slot, as closing the score window does.
void FreeAllStaves();

// Puts every score global back to its start-up state (for a new score and
// for tests).
void ResetScore();

bool DebugOption(char c);

// Line gaps of stave n (n = 0 gives the normal gap without looking at a stave).
std::uint8_t StaveGap(int n);
std::uint8_t HalfStaveGap(int n);
std::uint8_t DoubleStaveGap(int n);
std::uint8_t StaveSizeMetric(int n);
