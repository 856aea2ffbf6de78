#pragma once

// A score (the stave table and the score-wide records), the editing session
// on it, and the score the program has open.

#include "model/geometry_utils.h"
#include "model/records.h"
#include "model/score_window.h"
#include "platform/files.h"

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

    bool operator==(const TFont&) const = default;
};

constexpr int FontTableSize = 256;
// The size of the standard font, in points.
constexpr int StandardFontSize = 8;

// The font table a score starts with: nameless fonts in character set 1,
// but for slot 1, the standard font that a text falls back on when the
// table is full (Courier New, bold).
std::array<TFont, FontTableSize> StartingFontTable();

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
    // The texts of the T, C, G, Z, A, O, R, D, B, F, N and S fields of the
    // ABC tune the score was imported from, in that order, which its ABC
    // export writes back (N: and S: may be several lines, each ending at a
    // line feed). No score file keeps them: a score read from a file or made
    // new has none.
    std::array<std::string, ABCHeaderTextCount> ABCHeaderTextFields;

    bool operator==(const TScoreSettings&) const = default;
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
// The score and the editing session

// Line gap in screen pixels, and the margin beyond the outer lines, by the
// stave's size code.
constexpr std::uint8_t StaveGapTable[3] = {8, 5, 5};
constexpr std::uint8_t StaveMarginTable[3] = {6, 4, 4};

// A file as a score last saw it: its name and the version of it that was
// read or written.
struct SeenFile {
    std::string name;
    platform::FileVersion version;
};

// One score: its staves and the score-wide records saved with it, and what
// the layout works out from them (systems, pages, justification).
struct Score {
    // Slot 0 is the page-level stave (header, footer and page texts); slots
    // 1 to NStaves are the score's staves in page order.
    std::unique_ptr<TStave> Staves[MaxStaves + 1];
    std::uint16_t NStaves = 0;
    std::uint16_t PageCount = 0;

    TScoreSettings ScoreSettings;
    TPageRecord PageLayout;
    double StaveSize = 0;                   // inches
    std::uint8_t natks = 0;                 // key changes show cancelling naturals

    std::array<TFont, FontTableSize> FontTable = StartingFontTable();
    ByteSet FontsInUse;
    std::array<std::uint8_t, FontTableSize> FontRemap{};

    std::vector<TSystemRecord> SystemList;
    std::vector<TJustifyRecord> JustifyRecords;
    std::string ScoreFileName;
    // The file this score was last read from or written to, as it was then:
    // a save asks before it replaces a file that has changed since.
    SeenFile ScoreFileSeen;

    // The stave in slot n, which must be allocated.
    TStave& Stave(int n) { return *Staves[n]; }
    const TStave& Stave(int n) const { return *Staves[n]; }
};

// Compress: the direction chosen, towards the left or the right.
enum TCompressDirection : std::uint8_t { cdNone = 0, cdLeft = 1, cdRight = 2 };

// What the user is doing with a score: where typing goes, what is selected or
// in hand, and the block being copied, compressed or dragged. None of it is
// saved with the score.
struct EditSession {
    std::uint16_t CurStave = 0;
    std::int32_t InsertX = 0;
    std::uint8_t EditMode = emNone;         // TEditMode
    std::uint8_t PrevEditMode = emNone;

    TScoreObject PendingObject{};
    bool ObjectPending = false;
    // The dots the "." key has given the object in hand, 0 before its first
    // press: a note that joined a dotted chord came with the chord's dots,
    // and its first "." gives it one, as it gives a note typed alone.
    std::uint8_t PendingDotsTyped = 0;
    std::int32_t FocusStave = -1;
    std::int32_t FocusObject = -1;

    std::vector<TSelectionEntry> Selection; // used from index 1
    std::int32_t SelectionCount = 0;

    // The selected block and the target of a block copy or move: set by the
    // block selection and drag, read by the block operations, bar moves and
    // multi-bar rests. The rectangles are on the page image.
    std::uint16_t BlockFirstStave = 0;
    std::uint16_t BlockLastStave = 0;
    Point BlockTopLeft;
    Point BlockBottomRight;
    std::uint16_t TargetFirstStave = 0;
    std::uint16_t TargetLastStave = 0;
    Point TargetTopLeft;
    Point TargetBottomRight;

    // The selection entry of the object the user picked first; aligning
    // without averaging lines the others up on it.
    std::uint16_t AnchorStave = 0;
    std::uint8_t AnchorObject = 0;

    // Compress: the direction chosen (TCompressDirection), the x of the
    // object the compress moves and the columns it keeps rigid.
    std::uint8_t CompressDirection = cdNone;
    std::int32_t CompressLimitX = 0;
    std::vector<std::uint8_t> RigidColumns;

    // The object of CurStave highlighted for dragging (0 none) and where it
    // was when it was picked.
    std::uint8_t DragObject = 0;
    std::int32_t DragOriginX = 0;
    std::int32_t DragOriginY = 0;

    // The page the window shows, 1-based; 0 while the header or footer is
    // edited. The window is told when it changes (ScoreWindow::PagesChanged).
    std::uint16_t CurrentPage() const { return currentPage_; }
    void SetCurrentPage(std::uint16_t page);

    // The window the session is shown in, which the engine tells of what it
    // changed: the newest ScoreWindow made on the session while it lives,
    // else the session's own, which only keeps the state.
    ScoreWindow& Window() const { return *window_; }

private:
    friend class ScoreWindow;
    ScoreWindow unshown_{*this, ScoreWindow::Unshown{}};
    ScoreWindow* window_ = &unshown_;
    std::uint16_t currentPage_ = 1;
};

// A fresh stave: all zero, objects 1 to 250 blank.
void InitStave(TStave& stave);

// A stave record for a reader that fills its objects itself: all zero but
// the object slots 1 to 251, which are left as the allocation gave them and
// must each be blanked (ClearObject) or filled before the record is used.
// On these machines every page first touched costs a slow fault, and a
// stave rarely fills its slots: the pages of the unused ones are never
// touched.
std::unique_ptr<TStave> NewUnclearedStave();

// A copy of what a stave uses: its fields and its object slots 0 to its
// count. The slots above are left as the allocation gave them, as in
// NewUnclearedStave (whose rule the copy then follows), so that a copy of a
// stave of few objects touches a page or two, not its whole record.
std::unique_ptr<TStave> CopyOfUsedSlots(const TStave& stave);
void CopyUsedSlots(const TStave& from, TStave& to);

// Allocates (or re-initialises) the stave in slot n of the score.
TStave& AllocateStave(Score& score, int n);

// The highest stave slot of the score that holds a record; -1 when none does.
int HighestAllocatedStave(const Score& score);

// Frees every stave slot of the score, as closing the score window does.
void FreeAllStaves(Score& score);

// Puts the score back to the state of a new, empty score.
void ResetScore(Score& score);
// PageCount from the pages the staves lie on: the page of the last stave, 0
// without staves.
void CountPages(Score& score);
// Puts the session back to its start: nothing current, selected or in hand.
void ResetSession(EditSession& session);


// Line gaps of stave n of the score (n = 0 gives the normal gap without
// looking at a stave).
std::uint8_t StaveGap(const Score& score, int n);
std::uint8_t HalfStaveGap(const Score& score, int n);
std::uint8_t DoubleStaveGap(const Score& score, int n);
std::uint8_t StaveSizeMetric(const Score& score, int n);
