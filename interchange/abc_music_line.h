#pragma once

// One music line of an ABC tune read into note events: one event per note,
// rest, chord note, inline key change or inline meter change, each with
// what the stave builder needs to place it, however long the line. A line
// becomes one stave, or goes on in more when it is longer than a stave
// holds; slurs, tuplets and beams begin and end within it, and a tie at its
// end is left to the stave builder to join to the next line. The reader
// never reports an error: characters without a meaning are ignored.

#include "interchange/abc_header.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The bar line after an event.
enum TAbcBarType : std::uint8_t {
    abSingle = 0, abDouble = 1, abStartRepeat = 2, abEndRepeat = 3, abEndStartRepeat = 4, abFinal = 5, abNone = 8
};

struct AbcNoteEvent {
    // "A".."G", or "Z" for a rest.
    char letter = 0;
    int octave = 0;
    // Broken rhythm: 1 for ">", 2 for ">>", 3 for ">>>" (this note longer,
    // the next shorter); shorter the other way round.
    std::uint8_t longer = 0;
    std::uint8_t shorter = 0;
    // The length as a multiple of the unit note length.
    int lengthNumerator = 1;
    int lengthDenominator = 1;
    // p notes in the time of q; the group numbers the tuplets of the line
    // (0 outside tuplets, in grace notes and in chords).
    std::uint8_t tupletP = 1;
    std::uint8_t tupletQ = 1;
    int tupletGroup = 0;
    std::uint8_t unitCode = 4;
    // 0 not in a chord, 1 the first note of a chord, 2 a later one.
    std::uint8_t chordState = 0;
    // -2 double flat .. 2 double sharp, -3 and 3 a quarter tone down and up
    // ("_/", "^/"); none when the note carries none.
    std::optional<int> accidental;
    std::uint8_t barType = abNone;
    // The time ending (1..9) that begins at the bar line; 0 none. An ending
    // of several passes ("[1,2", "[1-3") is numbered by its first.
    std::uint8_t ending = 0;
    // The passes that ending is played in, a bit each (bit n for pass n).
    std::uint16_t endingPasses = 0;
    bool tie = false;
    // Written straight after the previous note: it may be beamed to it.
    bool beamOn = false;
    bool grace = false;
    // A grace note of a group opened "{/": an acciaccatura.
    bool acciaccatura = false;
    bool staccato = false;
    // The quoted texts written before it (chord symbols and annotations),
    // in the order written.
    std::vector<std::string> annotations;
    bool roll = false;
    std::uint8_t decoration = AbcNoSymbol;
    bool keyChange = false;
    int keyValue = 0;
    // The clef an inline K: field names ("[K:bass]").
    std::optional<AbcClef> clefChange;
    // A packed meter (AbcMeter::Packed) for an inline meter change.
    std::int32_t meterValue = 0;
    // The index of the event whose "(" opened the slur this note closes.
    int slurStart = 0;
    // A rest written "x": it takes its time but is not shown.
    bool invisible = false;
    // A rest written "Z": whole bars of rest, lengthNumerator of them.
    bool wholeBars = false;
};

// The event changes the key, the meter or the clef rather than being a note
// or rest.
inline bool IsAbcSignatureChange(const AbcNoteEvent& e)
{
    return e.keyChange || e.meterValue != 0 || e.clefChange.has_value();
}

struct AbcReaderOptions {
    // What opens a chord: "[" (closed by "]") or "+" (closed by "+"). Where
    // "[" opens chords, a name between plus signs is a decoration, as
    // between "!".
    char chordChar = '[';
    // "~" marks a roll rather than a turn.
    bool tildeIsRoll = false;
    // High density: 15 units of room per event, else 22.
    bool highDensity = true;
    // The numerator of the time signature last shown on a stave: with 3, 6,
    // 9 ... the tuplets of 5, 7 and 9 notes go into the time of 3.
    int shownMeterNumerator = 4;
    // The most events to read (0: all): the reading stops where the next
    // would begin, and AbcMusicLine::cut says so. What no stave can take
    // is never made.
    int eventLimit = 0;
};

// The most decorations that are not known a line, or a tune, tells by name.
inline constexpr std::size_t AbcUnknownDecorationsTold = 20;

struct AbcMusicLine {
    // events[0] only holds the bar line before the first note.
    std::vector<AbcNoteEvent> events;
    // "W", "V" or "P" for a line that is a W:, V: or P: field.
    std::string flags;
    int spacingUnit = 15;
    // The clef of the voice an inline V: field chose before the line's
    // first note: the clef the stave opens with.
    std::optional<AbcClef> openingClef;
    // The reading stopped at the event limit: the rest of the line was not
    // read.
    bool cut = false;
    // The decorations the line names that are not known ("!slide!",
    // "+GB+"), as written, each once and no more than AbcUnknownDecorationsTold,
    // and whether it names more: they are passed over.
    std::vector<std::string> unknownDecorations;
    bool moreUnknownDecorations = false;

    int Count() const { return int(events.size()) - 1; }
};

// The q of a tuplet "(p" written without one: 3 for 2, 4 and 8, 2 for 3
// and 6; for 5, 7 and 9 (and any other p) 3 under a shown meter whose
// numerator is a multiple of 3, else 2.
int AbcDefaultTupletSpan(int p, int shownMeterNumerator);

// Where the decoration opened by the "!" (or, in the older spelling, the
// "+") at `at` closes: the next such mark of the line, with a name between
// them and no blank or bar line. npos when that mark opens none: a lone "!",
// which ABC 2.0 books write for a line break, or a lone "+".
std::size_t AbcDecorationEnd(const std::string& line, std::size_t at);

// The line parted at every lone "!" (one that opens no decoration and stands
// outside quotes): the lines the book printed it as, each a stave of its own.
// A line without one is the one part.
std::vector<std::string> AbcPrintedLines(const std::string& line);

// Reads the line (line endings of any system), changing the header state as
// its inline fields say.
AbcMusicLine ParseAbcMusicLine(AbcHeaderState& state, const std::string& line, const AbcReaderOptions& options);
// The number of events ParseAbcMusicLine reads from the line, counted as it
// reads them without keeping them all: a line of a few megabytes counts in
// the memory of a short one.
int CountAbcMusicLineEvents(AbcHeaderState& state, const std::string& line, const AbcReaderOptions& options);
