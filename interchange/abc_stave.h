#pragma once

// One music line of an ABC tune made into one stave record: the stave start
// (clef, key and, when it changed, time signature), then for each
// event its accidental, note or rest (or inline key or time signature),
// decoration, annotation and bar line, and finally stem directions, chord
// tremolos, decoration heights and tuplet marks. The positions are a rough
// first layout; the score window neatens the imported score when it opens
// it. The staves are built into a table of their own, not into the open
// score.

#include "interchange/abc_music_line.h"
#include "model/score.h"
#include "model/services.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct FrameSettings;

// What carries from one stave of a tune to the next. A fresh builder for
// every tune: nothing carries from one import to another.
struct AbcStaveBuilder {
    // y of the previous stave's middle line.
    std::int32_t runningY = 0;
    // x reached on the stave being built.
    int runningX = 0;
    int spacingUnit = 15;
    // x of the last bar line placed on the stave being built.
    int lastBarX = 0;
    // The ending the last bar line opened, waiting for the bar line that
    // closes it; 0 none. An ending still open when its line ends closes
    // there (it never reaches into the next stave).
    int pendingEnding = 0;
    // The key of the stave starts: the last K: field, header or inline.
    int key = 0;
    // The clef of the stave starts: the last clef a K: field named, header
    // or inline; treble until one does.
    AbcClef clef;
    // The time signature last shown at a stave start.
    std::optional<AbcMeter> shownMeter;
    // The meter of the last inline M: change: the stave that follows starts
    // with it.
    std::optional<AbcMeter> inlineMeter;
    // An M: field gave a meter (M:none takes it back): until a field or an
    // inline change gives one, the staves start without a time signature.
    bool meterGiven = false;

    // The texts of stave 1 and their fonts, which the score file lists: the
    // title, its subtitles (the later T: fields of the header) in a smaller
    // size of its font, the composer and the origin (O:, shown in brackets)
    // in the composer's font.
    TFont titleFont;
    TFont subtitleFont;
    TFont composerFont;
    TFont annotationFont;
    bool titleUsed = false;
    bool subtitleUsed = false;
    bool composerUsed = false;
    bool annotationUsed = false;
    // The first objects of the title, composer and origin chains on stave 1
    // (0 when absent) and the measured widths of the texts; the first object
    // and width of each subtitle, in order.
    int titleHead = 0;
    int composerHead = 0;
    int originHead = 0;
    int titleWidth = 0;
    int composerWidth = 0;
    int originWidth = 0;
    std::vector<int> subtitleHeads;
    std::vector<int> subtitleWidths;
    // What the texts are measured with; none measures them 0 wide and high.
    const TextMetrics* textMetrics = nullptr;
    // The frame's settings, whose favourite fonts the title and composer
    // take and whose leg length the tuplet brackets take; set before the
    // first stave is built.
    const FrameSettings* settings = nullptr;

    // The notes of the last column of the stave built last whose ties its
    // end left open: the next stave takes them up when it goes on with the
    // same voice.
    struct OpenTie {
        char letter;
        int octave;
        int object;
    };
    std::vector<OpenTie> openTies;

    // The accidentals in force at the end of the stave built last when it
    // ends inside a bar (no bar line after its last note), by letter and
    // octave: the next stave takes them up to its first bar line when it
    // goes on with the same voice, its notes of those pitches written with
    // them, as a line break inside a bar holds them in ABC.
    struct HeldAccidental {
        char letter;
        int octave;
        int accidental;
        bool operator==(const HeldAccidental&) const = default;
    };
    std::vector<HeldAccidental> heldAccidentals;

    // Events left out because the stave was full, over the whole tune.
    int eventsLeftOut = 0;
    // A title, subtitle, composer or origin was cut where the first stave
    // filled up.
    bool textsCut = false;
};

// Symbol codes the builder places.
inline constexpr std::uint8_t AbcTrebleClefSymbol = 3;
// Ending n is shown with the figured-bass digit 190 + n.
inline constexpr std::uint8_t AbcEndingDigitBase = 190;

// The stave position of a note: C = 0 .. B = 6, plus 7 per octave above 4,
// minus 6: "C" (middle C) is -6, "B" the middle line 0, "c" 1. A rest's
// letter "Z" gives 0.
int AbcStavePosition(char letter, int octave);

struct AbcNotePiece {
    std::uint8_t code = 3;   // TDuration
    std::uint8_t dots = 0;
    bool operator==(const AbcNotePiece&) const = default;
};

// The written notes of a length n/d times the unit note length of code
// unitCode: one note (with dots) when a single value holds it, else the
// fewest values that add up to it, longest first, to be tied. A
// denominator that is not a power of two counts as the power below it.
std::vector<AbcNotePiece> AbcNotePieces(int unitCode, int n, int d);

// The most staves an imported tune's score can have: below them a stave's
// y would pass what the importers' file format holds
// (StaveFitsOlderFormat).
int AbcStavesAFileHolds();

// Builds the line into the stave (an empty record of the import's table,
// whose index is staveIndex; stave 1 carries the title and composer).
// header gives the key, the meter and the text fields. Events that do not
// fit on the stave are left out and counted in eventsLeftOut.
//
// goesOnFrom is the stave built last when this one goes on with the same
// voice of the tune (at the end of a line, a lone "!", or where the import
// broke a long line), else null. A tie at its end then reaches the notes of
// the same pitch that open this stave, as a tie across systems: one note,
// played once; and where it ended inside a bar, its accidentals hold for
// this stave's notes up to the first bar line, each written again.
void BuildAbcStave(AbcStaveBuilder& builder, TStave& stave, int staveIndex, const AbcMusicLine& line,
                   const AbcHeaderState& header, bool firstLine, TStave* goesOnFrom = nullptr);
