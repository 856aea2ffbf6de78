#pragma once

// The recognition engine's report on one scanned page ("OMRout.mro"): a
// text of blank-separated tokens, section within section, read here into
// flat tables numbered from 1 in reading order. A parent row names its
// children by a count and the number of its first child, so the children of
// one parent are contiguous. Coordinates are the picture's pixels as the
// engine measured them, stored unchanged.
//
// The reader trusts nothing: every table has a fixed capacity, every count
// is checked against it before a row is stored, and a text that ends inside
// a section is refused. Such a text is "damaged"; what was read of it is
// then of no use and the tables are left cleared.

#include "model/sets.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A number that did not parse.
inline constexpr std::int32_t MroNoNumber = 2147483647;
// The code of a clef, note, accidental, bar line or dynamic word that the
// reader does not know; the score builder passes such rows over.
inline constexpr std::uint8_t MroUnknownWord = 255;

// Clef shapes.
enum MroClefShape : std::uint8_t {
    mcTreble = 0,
    mcBass = 1,
    mcAlto = 2,
    mcTrebleUp8 = 3,
    mcTrebleDown8 = 4,
};

// Note shapes: heads 0 to 5, rests 6 to 14.
enum MroNoteShape : std::uint8_t {
    mnBreve = 0,
    mnSemibreve = 1,
    mnMinim = 2,
    mnSolid = 3,
    mnGrace = 4,
    mnMinimGrace = 5,
    mnBreveRest = 6,
    mnSemibreveRest = 7,
    mnMinimRest = 8,
    mnCrotchetRest = 9,
    mnQuaverRest = 10,
    mnSemiquaverRest = 11,
    mnDemisemiquaverRest = 12,
    mnHemidemisemiquaverRest = 13,
    mnMultiBarRest = 14,
};

enum MroAccidental : std::uint8_t {
    maNone = 0,
    maSharp = 1,
    maFlat = 2,
    maNatural = 3,
    maDoubleSharp = 4,
    maDoubleFlat = 5,
    maNaturalSharp = 6,
    maNaturalFlat = 7,
};

// Bar line kinds, told by the first letter of their word.
enum MroBarlineKind : std::uint8_t {
    mbSingle = 0,   // s
    mbDouble = 1,   // d
    mbLeftRepeat = 2,   // l
    mbRightRepeat = 3,  // r
    mbBothRepeat = 4,   // b
    mbThick = 5,    // t
};

enum MroDynamicKind : std::uint8_t {
    mdHairpinCresc = 0,
    mdHairpinDim = 1,
    mdPPPP = 2,
    mdPPP = 3,
    mdPP = 4,
    mdP = 5,
    mdMP = 6,
    mdMF = 7,
    mdF = 8,
    mdFF = 9,
    mdFFF = 10,
    mdFFFF = 11,
    mdFP = 12,
    mdSF = 13,
    mdFZ = 14,
    mdSFZ = 15,
    mdSFFZ = 16,
    mdSFP = 17,
    mdSFPP = 18,
};

// ---------------------------------------------------------------------------
// The tables' rows. First-child numbers index the child table; 0 with a
// count of 0 means none.

struct MroPage {
    std::int32_t width = 0, height = 0, origwidth = 0, origheight = 0;
    std::int32_t spacing = 0;    // stave line spacing in 1/1024 picture pixels
    std::string imagepath;       // kept as read; never opened
    std::uint8_t systemCount = 0;
    std::int32_t firstSystem = 0;
};

struct MroSystem {
    std::int32_t top = 0, left = 0, width = 0, height = 0;
    std::uint8_t staveCount = 0;
    std::int32_t firstStave = 0;
    std::uint8_t slurCount = 0;
    std::int32_t firstSlur = 0;
};

struct MroStave {
    std::int32_t top = 0, left = 0, width = 0;
    std::uint8_t barCount = 0;
    std::int32_t firstBar = 0;
    std::int32_t size = 0;
    std::uint8_t lyricLineCount = 0;
    std::int32_t firstLyricLine = 0;
    bool joinedToBelow = false;
    std::int32_t dynamicCount = 0, firstDynamic = 0;
    std::int32_t textCount = 0, firstText = 0;
    std::int32_t system = 0;
    bool invented = false;
};

struct MroSlur {
    std::int32_t leftX = 0, leftY = 0, rightX = 0, rightY = 0;
    std::int32_t radius = 0;
    std::int32_t system = 0;
};

struct MroDynamic {
    std::uint8_t kind = 0;   // MroDynamicKind
    std::int32_t c = 0, c0 = 0, c1 = 0, r = 0;
    std::int32_t stave = 0;
};

struct MroBar {
    std::int32_t timeNumerator = 0, timeDenominator = 0;
    std::uint8_t clefCount = 0;
    std::int32_t firstClef = 0;
    std::uint8_t keySigCount = 0;
    std::int32_t firstKeySig = 0;
    bool hasTimeSig = false;
    bool showAsAlpha = false;
    std::int32_t top = 0, bottom = 0;     // the time signature's numbers
    std::int32_t centreX = 0, centreY = 0;
    std::int32_t sliceNumerator = 0, sliceDenominator = 0;
    std::uint8_t chordCount = 0;
    std::int32_t firstChord = 0;
    std::uint8_t barlineKind = 0;         // MroBarlineKind
    std::int32_t leftLineX = 0, rightLineX = 0;
    bool trueEnd = false;
    bool invented = false;
    std::int32_t barlinePresent = 0;      // the bar's own number when a bar line was read
    std::int32_t stave = 0;
};

struct MroLyricLine {
    std::int32_t abot = 0, height = 0;
    std::uint8_t style = 0;
    std::uint8_t elementCount = 0;
    std::int32_t firstElement = 0;
    std::int32_t stave = 0;
};

struct MroClef {
    std::uint8_t shape = 0;   // MroClefShape
    std::int32_t centreX = 0, centreY = 0;
    std::int32_t pitchPosition = 0;
    std::int32_t bar = 0;
};

struct MroKeySig {
    std::int32_t key = 0;     // sharps positive, flats negative
    std::int32_t centreX = 0, centreY = 0;
    std::int32_t bar = 0;
};

struct MroChord {
    bool virtualStem = false, stemUp = false, staccato = false, staccatissimo = false;
    bool marcato = false, upBow = false, downBow = false, mordent = false;
    bool invertedMordent = false, trill = false;
    std::int32_t multiBarRestBars = 0;
    bool tenuto = false, pause = false, accent = false;
    std::int32_t augmentationDots = 0, flagCount = 0;
    std::int32_t flagX = 0, flagY = 0;
    std::int32_t headEnd = 0;
    bool beamed = false;
    std::int32_t beamId = 0, beamNodes = 0, beamsLeft = 0, beamsRight = 0;
    std::int32_t beamChord = 0;
    std::uint8_t noteCount = 0;
    std::int32_t firstNote = 0;
    std::int32_t bar = 0;
    bool stemSlash = false;
    std::int32_t tupletNumerator = 0, tupletDenominator = 0;
};

struct MroNote {
    std::uint8_t shape = 0;        // MroNoteShape
    std::int32_t staveOffset = 0;
    std::int32_t p = 0;            // stave position in steps, positive downwards
    std::uint8_t accidental = 0;   // MroAccidental
    std::int32_t accidentalOffsetX = 0;
    bool normalSide = false;       // the head lies on the normal side of the stem
    std::int32_t chord = 0;
};

struct MroLyricElement {
    bool extender = false;
    std::int32_t c0 = 0, c1 = 0;
    std::string text;              // at most 20 characters
    std::int32_t midc = 0;
    std::int32_t bar = 0;
    std::int32_t symbol = 0;
    std::int32_t lyricLine = 0;
};

struct MroText {
    std::int32_t abot = 0, c0 = 0;
    std::uint8_t style = 0;        // low two bits the font style, the rest the family
    std::int32_t height = 0;
    std::int32_t type = 0;
    std::string text;              // at most 50 characters
    std::int32_t stave = 0;
};

// One table: rows 1..count (row 0 is never used).
template <typename Row, int Capacity>
struct MroTable {
    static constexpr int capacity = Capacity;
    std::vector<Row> rows = std::vector<Row>(1);

    int count() const { return int(rows.size()) - 1; }
    Row& operator[](int n) { return rows[std::size_t(n)]; }
    const Row& operator[](int n) const { return rows[std::size_t(n)]; }
    void clear() { rows.assign(1, Row{}); }
};

constexpr int MroTextLength = 50;
constexpr int MroLyricTextLength = 20;

struct RecognitionOutput {
    MroTable<MroPage, 1> pages;
    MroTable<MroSystem, 50> systems;
    MroTable<MroStave, 50> staves;
    MroTable<MroSlur, 500> slurs;
    MroTable<MroDynamic, 1250> dynamics;
    MroTable<MroBar, 500> bars;
    MroTable<MroLyricLine, 100> lyricLines;
    MroTable<MroClef, 100> clefs;
    MroTable<MroKeySig, 100> keySigs;
    MroTable<MroChord, 5000> chords;
    MroTable<MroNote, 12500> notes;
    MroTable<MroLyricElement, 2500> lyricElements;
    MroTable<MroText, 500> texts;

    std::int32_t version = 0;   // of the file's header, 0 when it has none
    // The staves the engine invented (numbers up to 255), for the score
    // window to delete after loading.
    ByteSet stavesToDelete;

    void Clear();
};

// ---------------------------------------------------------------------------
// Reading

// The running counts that the scan window's summary shows while a file is
// read. Words are texts and lyric elements together.
enum class MroCount { Systems, Staves, Bars, Clefs, KeySigs, TimeSigs, Notes, Slurs, Words };

// What the reader tells its caller while it reads. Without a watcher the
// reading runs silently (messages disabled). The scan window shows every
// count in its summary, curves only while it includes curves and words only
// while it includes words.
class RecognitionReadWatcher {
public:
    virtual ~RecognitionReadWatcher() = default;
    // A count went up as an entry began; Staves, at the end of the pages,
    // once more with the count of the staves the engine did not invent.
    virtual void CountChanged(MroCount /*which*/, int /*count*/) {}
    // A warning for the user (a file of more than one page).
    virtual void Warning(const std::string& /*text*/) {}
};

// The text of a count as the summary shows it: groups of three digits
// separated by "," ("12,500"), time signatures without separators.
std::string MroCountText(MroCount which, int count);

inline constexpr const char* MroMorePagesText =
    "This MRO file contains more than one page. Only the first page can be used by SV";

enum class MroReadStatus {
    Read,
    Damaged,      // early end, counts beyond the tables, impossible values
    Unreadable,   // the file could not be opened or read
};

// Clears the tables and reads the text into them. A damaged text leaves
// them cleared.
MroReadStatus ReadRecognitionText(std::string_view text, RecognitionOutput& out,
                                  RecognitionReadWatcher* watcher = nullptr);

// The largest recognition output read, far beyond any page's.
inline constexpr std::uint64_t RecognitionOutputSizeLimit = std::uint64_t(64) << 20;

// The same for the file at path (read whole, then parsed). A file that is
// no ordinary file (a pipe, a device) or is over the limit is Unreadable,
// with the reason, naming the file, in `reason` when given.
MroReadStatus ReadRecognitionOutput(const std::string& path, RecognitionOutput& out,
                                    RecognitionReadWatcher* watcher = nullptr, std::string* reason = nullptr);
