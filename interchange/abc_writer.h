#pragma once

// A score written out as one ABC tune that sounds as the score plays: a
// header of fields (the tune number, title and composer the user gives, the
// ABC header texts an import stored with the score, the meter, unit note
// length, tempo and key, these of the first stave that holds music), then
// the music, and a closing comment naming the program. A score of one
// stave a system is one melody: a music line per stave, every system in
// page order. A score of several staves a system writes each stave
// position as a voice of its own (V:1 the top staves, V:2 the next ...),
// and a stave that holds two voices in rhythms of their own as two voices
// on one stave; a line of every voice for each system, so that the staves
// of a system sound and are set together.
//
// The music lines carry notes, rests (whole bars of rest and multi-bar
// rests as bars), chords, lengths, broken rhythm, ties, slurs (a tie link
// between notes of different positions), tuplets, grace groups, chord
// symbols, accidentals, bar lines (a lower stave of a system takes its top
// stave's, and its first-time and second-time brackets), inline key, meter,
// clef and tempo fields, and the decorations ABC has for the score's
// articulations, ornaments, dynamics and hairpins. Texts, lyrics, curves and
// symbols without an ABC decoration are left out, and counted.
//
// What playback hears, the tune says: notes are named where they stand
// under the clef in force (an octave clef written as one, "treble-8"), a
// stave's transposition is the transpose= of its voice (of the K: field in
// a melody), notes under an octave sign are named where they sound, every
// stave starts in its own key, the tempo is the one the score plays at
// (its marks where they stand), and the two voices of a stave and their
// accidentals are timed and spelt as playback times and spells them. A long
// music line is continued at a bar line with a backslash, so one stave
// stays one line of music.

#include "model/records.h"
#include "model/score.h"
#include "model/sets.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct FrameSettings;
class TextMetrics;

// What the export dialog gives the writer.
struct AbcTuneFields {
    int number = 0;             // X:
    std::string title;          // T:, left out when empty
    std::string composer;       // C:, left out when empty
    // T: after the title, in order, and O:, left out when empty: the
    // subtitles and the origin the score's texts show (none: those an
    // import stored with the score, if any).
    std::vector<std::string> subtitles;
    std::string origin;
    // The unit note length: "1/2", "1/4", "1/8", "1/16", "1/32"; any other
    // text (the empty one too) is an eighth.
    std::string unitLength;
    std::string key = "C";      // K:, as typed
    bool withTempo = true;      // Q:, when the score has a tempo
};

// Where the music of a stave starts as the score plays its system, in
// crotchets from any one point of the system.
struct AbcStaveTiming {
    double opening = 0;              // the system's first column
    std::map<int, double> notes;     // each note and rest of normal size and each cue note, by its x
    std::map<int, double> bars;      // the music after each bar line, by the bar line's x
    double end = 0;                  // where the system's last column ends
};

// What the writer reads of the score.
struct AbcScoreSource {
    // The staves in page order.
    std::vector<const TStave*> staves;
    // For each stave, the index in `staves` of the top stave of its system,
    // whose bar lines hold for it; a stave missing here is its own top.
    std::vector<std::size_t> systemTops;
    // The tempo the score's music opens at, as its MIDI file plays it, in
    // crotchets per minute for the Q: field; 0 when the score has no tempo
    // of its own (no tempo mark, and the usual 120).
    int tempo = 0;
    // The Q: value when the opening tempo is a mark's own ("3/8=60"); empty:
    // crotchets, "1/4=" and the tempo.
    std::string tempoText;
    // The score plays its tempo marks: each mark on the top stave of a
    // system changes the tempo where it stands, as playback takes it.
    bool tempoMarks = false;
    // The value (duration code) of a rest that fills its bar whatever the
    // meter when it stands alone in it: written as a whole bar of rest.
    int fullBarRest = durSemibreve;
    // Notes and rests of normal size of a stave at most this far apart in
    // x sound as one column, as playback lines a system's columns up (the
    // score's proximity setting): written as one event, a chord.
    int proximity = 0;
    // The texts of the T, C, G, Z, A, O, R, D, B, F, N and S fields an
    // import stored with the score (the title and C are not written back:
    // the dialog's title and composer stand for them, the title's later
    // lines, its subtitles, following the dialog's unless the fields give
    // subtitles, and the fields' origin standing for O); a text of several
    // lines is a field line each.
    std::array<std::string, ABCHeaderTextCount> headerTexts;
    // Follows "%%abc-creator Scorvane 6 " on the last line.
    std::string versionText;
    // The score's font table, which the texts of its staves name, and the
    // metrics that measure them (none: texts measure nothing); chord
    // symbols and the proposed title and composer are measured with them.
    const std::array<TFont, FontTableSize>* fonts = nullptr;
    const TextMetrics* metrics = nullptr;
    // The score is marked as music for the Highland bagpipe.
    bool bagpipe = false;
    // For each stave (as `staves`), how the score plays its system
    // (playback's SystemNoteStarts): a note that the system's columns start
    // later after the bar line or the note before it than the stave's own
    // notes would is written after invisible rests. None (no notes): each
    // stave is timed on its own.
    std::vector<AbcStaveTiming> timing;
    // For each stave (as `staves`; none: every hairpin is whole), its
    // hairpins that go on from the system before, written without their
    // start, and those that go on into the next, written without their end:
    // the two pieces of a hairpin drawn over a system break are one hairpin
    // of the tune (model/hairpins.h).
    std::vector<ByteSet> hairpinsGoingOnFrom;
    std::vector<ByteSet> hairpinsGoingOnInto;
    // For each stave (as `staves`; none: every tie holds its note on), its
    // notes whose tie link playback holds no note on: tied over the end of
    // their system to no note of the next system, or over notes of their
    // voice to a note of the same position. Written so: untied, or slurred.
    std::vector<ByteSet> tiesHoldingNothing;
};

// The score: its staves, where their notes start as the score plays each
// system (timed by a build of its performance, which leaves the score's
// records as they were), the tempo it plays at (its tempo marks when it has
// any, as the playback dialog takes them, else its fixed playback tempo),
// its fonts (measured with the installed text metrics), whether it is
// bagpipe music, the stored header texts and the program's version (the
// frame's). The source refers to the score's records, which must outlive it.
AbcScoreSource AbcSourceOfScore(Score& score, const FrameSettings& frame, const EditSession& session = EditSession());

// What a tune leaves out of its score, each kind with its count in the
// order first met ("lyrics", 6).
struct AbcLeftOut {
    std::vector<std::pair<std::string, int>> kinds;
    // "6 lyrics, 2 texts, 1 curve"; empty when nothing is left out.
    std::string Text() const;
};

// The lines of the tune, without line endings, in UTF-8 (the texts of the
// score and the fields are in the program's code page); a tune holding any
// character beyond ASCII says so on a "%%abc-charset utf-8" line after X:.
// With leftOut, what of the score the tune does not hold goes there.
std::vector<std::string> WriteAbcTune(const AbcScoreSource& score, const AbcTuneFields& fields,
                                      AbcLeftOut* leftOut = nullptr);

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
