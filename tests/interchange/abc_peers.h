#pragma once

// Our ABC import and export held against the tools of other programs, run at
// test time from the machine's packages: abc2midi (the notes a tune plays)
// and abcm2ps (whether a tune we write can be typeset). A tune is compared
// only when both sides read all of it the same way; `WhyLeftOut` names what
// keeps a tune out, and `NoteDifferences` compares under the rules that
// follow from how each program plays a tune.

#include "interchange/abc_writer.h"
#include "model/frame_settings.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/services.h"
#include "support/midi_notes.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace abc_peers {

inline const char* const kAbc2midi = "/usr/bin/abc2midi";
inline const char* const kAbcm2ps = "/usr/bin/abcm2ps";

// The example books of the two tools' packages that hold tunes to compare;
// the others hold only tunes with voices, lyrics or MIDI directives.
inline const std::vector<const char*> kExampleBooks = {
    "/usr/share/doc/abcmidi/examples/demo.abc",     "/usr/share/doc/abcm2ps/examples/newfeatures.abc",
    "/usr/share/doc/abcm2ps/examples/sample.abc",   "/usr/share/doc/abcm2ps/examples/sample2.abc",
    "/usr/share/doc/abcm2ps/examples/sample3.abc",
};

// Every tune book (.abc file) the packages abcmidi and abcm2ps install, as
// dpkg lists them, in that order; none when dpkg does not know them.
std::vector<std::filesystem::path> InstalledExampleBooks();

// A tune of one of those books that a check passes over, and why.
struct ListedTune {
    const char* book;   // the book's file name
    int tune;
    const char* why;
};
// The entry of the list for that tune of the book; null when it has none.
const ListedTune* FindListedTune(std::span<const ListedTune> list, const std::filesystem::path& book, int tune);

// Empty when both tools are installed, else why the checks cannot run.
std::string MissingTools();

struct AbcTune {
    int number = 0;
    std::vector<std::string> lines;   // from its X: line to the line before the next tune
};

// The tunes of a tune book: each from its X: line up to the first empty line
// (where abc2midi ends a tune too) or the next X: line.
std::vector<AbcTune> ReadTunes(const std::filesystem::path& book);

// Why the tune is not compared note by note with abc2midi; empty when it is.
std::string WhyLeftOut(const std::vector<std::string>& tune);

// Why a tune of one of the example books is not compared: WhyLeftOut, or a
// difference still to be mended (its cause).
std::string WhyNotCompared(const std::filesystem::path& book, const AbcTune& tune);

// The tune's lines without the ornaments the writer writes (trills, rolls,
// turns and mordents), which abc2midi plays as several notes and the
// score's MIDI file as the note they stand over, and without its arpeggios,
// whose chord abc2midi strikes note after note (and, set before a single
// note, carries on to the next chord) where the score strikes it at once.
std::vector<std::string> WithoutOrnaments(const std::vector<std::string>& tune);

// The notes abc2midi plays of the tune, written alone into a book in the
// folder; guitar chords, fermatas and grace notes are left unplayed (see
// NoteDifferences). The error is set when abc2midi wrote no file. With
// errors, the errors abc2midi reported reading the tune go there, a line
// each (none when it read it all).
MidiNotes Abc2midiNotes(const AbcTune& tune, const std::filesystem::path& folder, std::string* errors = nullptr);

// Imports the tune as the program's import command does, on the page a new
// installation starts with and at the stave size the tune viewer proposes,
// into a score file in the folder (its name given back). Empty when imported without a message, else the messages. The
// texts are measured with `metrics`, or with measures of the import's own
// when null (a book imported in one run shares one). `openingCommands`, when
// given, takes the commands the score window runs on the score it opens
// (the pipes' style for a tune in their key, ...).
std::string ImportTune(const AbcTune& tune, const std::filesystem::path& folder, std::filesystem::path& scoreFile,
                       const TextMetrics* metrics = nullptr, std::vector<std::string>* openingCommands = nullptr);
// The notes of our MIDI file of the imported tune.
MidiNotes ImportedNotes(const AbcTune& tune, const std::filesystem::path& folder);

// A score file loaded into a score of its own as the program loads it, for
// as long as this lives (no undo file, messages recorded).
class LoadedScore {
public:
    explicit LoadedScore(const std::filesystem::path& scoreFile);
    ~LoadedScore();
    LoadedScore(const LoadedScore&) = delete;
    LoadedScore& operator=(const LoadedScore&) = delete;
    bool ok() const { return ok_; }
    const Score& score() const { return score_; }
    // Its ABC export, timed as the score plays.
    AbcScoreSource AbcSource() { return AbcSourceOfScore(score_, FrameSettings{}, session_); }
    // Our MIDI file of the score, as Save MIDI writes the whole score
    // (repeats played, grace notes not sounding). Empty when written, else
    // what went wrong (kNoNotes for a score with nothing to play, of which
    // no file is written) and every message shown since the load.
    std::string WriteMidi(const std::filesystem::path& midiFile);
    static constexpr const char* kNoNotes = "the score has no notes to play";

private:
    bool HasNotes() const;

    Score score_;
    EditSession session_;
    RecordingMessageBoxes boxes_;
    std::int32_t undoDepth_;
    bool ok_ = false;
};

// A score file's MIDI file, written as LoadedScore::WriteMidi writes it.
std::string WriteScoreMidi(const std::filesystem::path& scoreFile, const std::filesystem::path& midiFile);
// The notes of that file.
MidiNotes ScoreFileNotes(const std::filesystem::path& scoreFile, const std::filesystem::path& midiFile);

// What abcm2ps says of the tune's text when it typesets it to PostScript in
// the folder; exitCode 0 and no "error" in the output when it read it all.
struct TypesetResult {
    int exitCode = -1;
    std::string errors;   // the lines of its output that report an error
};
TypesetResult TypesetWithAbcm2ps(const std::string& tuneText, const std::filesystem::path& folder);

// The differences between our notes and abc2midi's, one line each, at most
// `limit` lines; empty when they agree. Notes are matched in order of onset
// and key, and agree in pitch with the bend counted (abc2midi bends the next
// key down for a quarter-tone flat, our performance a key up; an imported
// score, which plays in equal temperament, sounds a quarter tone rounded
// down). The rules:
// - Onsets count from each side's first note: our performance puts an
//   upbeat at the end of a whole first bar, abc2midi plays it at once.
// - Onsets agree within a hundredth of a quarter: abc2midi starts every note
//   a tick (1/480) late and ends it a tick early, and strikes the notes of
//   a chord 10 ticks apart, which Abc2midiNotes puts back together.
// - Grace notes are not compared: abc2midi lets them take time from the note
//   they lead to, while our performance plays a small note either not at all
//   (the score's grace-note option, off in an imported score) or for its
//   whole written value. Both sides leave them out.
// - Lengths: our performance ends each note a little early (95% of its
//   value, the gap between repeated notes; a staccato note sooner) and
//   abc2midi plays a staccato note for half its value, so a length agrees
//   when ours lies between 90% and twice abc2midi's.
//
// `shortest` is the least part of abc2midi's length that ours may have:
// 0.9 as above; a tune we wrote ourselves carries no articulation, so
// abc2midi plays our staccato notes whole, and such a check passes 0.5.
std::vector<std::string> NoteDifferences(const MidiNotes& ours, const MidiNotes& theirs, std::size_t limit = 8,
                                         double shortest = 0.9);

// Where the two sides play at different tempi, one line each, at most
// `limit` lines: at every note of ours, the tempo in force (crotchets per
// minute, within half a beat) against abc2midi's at the same time from each
// side's first note.
std::vector<std::string> TempoDifferences(const MidiNotes& ours, const MidiNotes& theirs, std::size_t limit = 4);

// A folder of its own under the test run's data folder, removed with it.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace abc_peers
