#pragma once

// A score written out as one tune of ABC notation: a header of fields (the
// tune number, title and composer the user gives, the ABC header texts an
// import stored with the score, the meter, unit note length, tempo and
// key, these of the first stave that holds music), then the music, and a
// closing comment naming the program. A score of one stave a system is one
// melody: a music line per stave, every system in page order. A score of
// several staves a system writes each stave position as a voice of its own
// (V:1 the top staves, V:2 the next ...), a line of every voice for each
// system, so that the staves of a system sound and are set together.
//
// The music lines carry notes, rests (whole bars of rest and multi-bar
// rests as bars), chords, lengths, broken rhythm, ties, slurs (a tie link
// between notes of different positions), tuplets, grace groups, chord
// symbols, accidentals, bar lines (a lower stave of a system takes its top
// stave's, and its first-time and second-time brackets), first-time and second-time bars and inline key, meter and clef
// fields; texts, lyrics, curves, dynamics, articulations and ornaments are
// left out. Notes are named by their sounding pitch under
// the clef in force, and a clef change is written as an inline clef field,
// so a reader plays what the score plays. A long music line is continued at
// a bar line with a backslash, so one stave stays one line of music.

#include "model/records.h"
#include "model/score.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct FrameSettings;
class TextMetrics;

// What the export dialog gives the writer.
struct AbcTuneFields {
    int number = 0;             // X:
    std::string title;          // T:, left out when empty
    std::string composer;       // C:, left out when empty
    // The unit note length: "1/2", "1/4", "1/8", "1/16", "1/32"; any other
    // text (the empty one too) is an eighth.
    std::string unitLength;
    std::string key = "C";      // K:, as typed
    bool withTempo = true;      // Q:, when the score has a tempo
};

// What the writer reads of the score.
struct AbcScoreSource {
    // The staves in page order.
    std::vector<const TStave*> staves;
    // For each stave, the index in `staves` of the top stave of its system,
    // whose bar lines hold for it; a stave missing here is its own top.
    std::vector<std::size_t> systemTops;
    // Crotchets per minute for the Q: field; 0 for none.
    int tempo = 0;
    // The value (duration code) of a rest that fills its bar whatever the
    // meter when it stands alone in it: written as a whole bar of rest.
    int fullBarRest = durSemibreve;
    // The texts of the T, C, G, Z, A, O, R, D, B and F fields an import
    // stored with the score (T and C are not written back: the dialog's
    // title and composer stand for them).
    std::array<std::string, 10> headerTexts;
    // Follows "%%abc-creator Scorvane 6 " on the last line.
    std::string versionText;
    // The score's font table, which the texts of its staves name, and the
    // metrics that measure them (none: texts measure nothing); chord
    // symbols and the proposed title and composer are measured with them.
    const std::array<TFont, FontTableSize>* fonts = nullptr;
    const TextMetrics* metrics = nullptr;
    // The score is marked as music for the Highland bagpipe.
    bool bagpipe = false;
};

// The score: its staves, the tempo it plays at (the fixed playback tempo,
// else its first tempo mark; 0 when it has neither), its fonts (measured
// with the installed text metrics), whether it is bagpipe music, the stored
// header texts and the program's version (the frame's). The source refers to
// the score's records, which must outlive it.
AbcScoreSource AbcSourceOfScore(const Score& score, const FrameSettings& frame);

// The lines of the tune, without line endings, in UTF-8 (the texts of the
// score and the fields are in the program's code page); a tune holding any
// character beyond ASCII says so on a "%%abc-charset utf-8" line after X:.
std::vector<std::string> WriteAbcTune(const AbcScoreSource& score, const AbcTuneFields& fields);

// The pieces the export dialog shows on their own.

// The major key of a key signature (-7..7, flats negative): "C", "G",
// "Bb", ...; empty outside that range.
std::string AbcKeyName(int key);
// The M: value of a packed time signature (model/musical_state.h): "C",
// "C|" or numerator/denominator.
std::string AbcMeterText(std::uint32_t packedTimeSig);
// The duration code (model/records.h TDuration) of the unit note length
// ABC gives a meter without an L: field: an eighth for a meter of 3/4 or
// more (and for common and cut time), else a sixteenth.
int DefaultAbcUnitLength(std::uint32_t packedTimeSig);
// The duration code of a unit length text ("1/8" is 4); eighth for
// anything else.
int UnitLengthCodeOfText(const std::string& text);
// The opening time signature of the first stave that holds notes or rests
// (of the first stave when none does), 4/4 when it has none.
std::uint32_t AbcFirstTimeSig(const AbcScoreSource& score);
// The opening key signature of that stave, 0 when it has none.
int AbcFirstKey(const AbcScoreSource& score);
// The score is marked as bagpipe music, or that stave is in the pipes'
// style (its notes C and F play sharp, as on the chanter).
bool AbcPipeMusic(const AbcScoreSource& score);
