#pragma once

// What each output of one score sounds and shows, each derived with the
// program's own code from the score file: its MIDI file (Save MIDI of the
// whole score), the bars its pages show against the bars it plays, each
// part that part extraction writes, the ABC tune that the export writes as
// the program imports it again (and as abc2midi plays it), and the score
// transposed and transposed back. The agreements between them are stated in
// score_agreement_test.cpp.

#include "support/midi_notes.h"

#include "model/recording_boxes.h"
#include "model/score.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace score_outputs {

namespace fs = std::filesystem;

// A score file loaded into a score of its own as the score window loads it,
// for as long as this lives: no undo file, every message recorded and every
// question answered Yes. The commands an importer queued for the window
// (AbcImportOpeningCommands) run on it once it is loaded, as there.
class OpenScore {
public:
    explicit OpenScore(const fs::path& file, std::vector<std::string> openingCommands = {});
    ~OpenScore();
    OpenScore(const OpenScore&) = delete;
    OpenScore& operator=(const OpenScore&) = delete;

    bool ok() const { return ok_; }
    Score& score() { return score_; }
    EditSession& session() { return session_; }
    // The messages shown since the load, joined; empty when none.
    std::string Messages() const;

private:
    Score score_;
    EditSession session_;
    RecordingMessageBoxes boxes_;
    std::int32_t undoDepth_;
    bool ok_ = false;
};

// What a score sounds: the notes, onsets, lengths and tempi of its MIDI
// file as Save MIDI writes it of the whole piece (repeats played, the
// score's own grace-note setting, its tempo as the playback window opens
// on it; played as written when its repeats are refused). No notes and no
// error when the score has nothing to play.
// System by system: as Play writes its file (no upbeat offset), each
// section once, with the time each system starts at.
enum class Playing { AsSaved, SystemBySystem };
struct Sounding {
    MidiNotes midi;
    std::vector<MidiTempo> tempi;
    std::map<int, double> systemStarts;   // by system number (1..), SystemBySystem only
    std::map<int, double> systemEnds;     // where the longest note of each system ends
};
Sounding Sound(Score& score, EditSession& session, const fs::path& midiFile, Playing playing = Playing::AsSaved);

// The systems (numbered from 1) of which the bar-length check lists a
// bar, each stave checked on its own.
std::set<int> SystemsTheBarCheckLists(Score& score, EditSession& session);

// One bar as the pages show it and as the score plays it.
struct Bar {
    int stave = 0;         // the top stave of its system
    int x = 0;             // its closing bar line
    double shown = 0;      // crotchets its time signature (and any multi-bar rest) asks for, less
                           // the opening upbeat for a bar that completes it at a repeat end
    double played = 0;     // crotchets between its start and its end as played
    bool reported = false; // the bar-length check lists a bar of its system
};
// The bars of the score with a time signature in force, in order, from
// bar line to bar line; the first bar with music (an upbeat) and the last
// of the piece left out.
std::vector<Bar> Bars(Score& score, EditSession& session, const fs::path& midiFile);

// One system as the pages show it, timed by the bar timing engine from its
// notes' values, each stave on its own as the bar-length check times it
// (the longest stave's length), and as the score plays it: from its start
// to the next system's.
struct SystemTime {
    int system = 0;        // numbered from 1
    double shown = 0;      // crotchets its notes and rests take
    double played = 0;     // crotchets from its start to the next system's (the last: to its end)
    bool reported = false; // the bar-length check lists a bar of it
};
// Every system with music.
std::vector<SystemTime> SystemTimes(Score& score, EditSession& session, const fs::path& midiFile);

// A part that part extraction writes: its file and the score's staves it
// takes (system by system).
struct Part {
    std::string name;
    fs::path file;
    std::vector<int> staves;
};
// Extracts every part of the score into the folder as the wizard does with
// one file per stave group; empty with `error` set when it failed.
std::vector<Part> ExtractParts(Score& score, EditSession& session, const fs::path& folder, std::string& error);
// What the score sounds of those staves alone: every other stave's notes
// keep their time and are silenced as a cross head silences a note.
Sounding SoundOfStaves(Score& score, EditSession& session, const std::vector<int>& staves, const fs::path& midiFile,
                       Playing playing);

// The systems (numbered from 1) after which the score forces a page break.
std::vector<int> PageBreaks(const Score& score);

// The ABC tune the export command writes of the score with the fields it
// proposes.
std::vector<std::string> ExportedTune(Score& score);

// The score transposed over the whole score by `semitones` and back, as
// Transpose does each time; false when either was refused.
bool TransposeThereAndBack(Score& score, EditSession& session, int semitones);

// The differences between two soundings, one line each, at most `limit`:
// notes matched by onset and pitch (a hundredth of a crotchet apart at
// most) whose lengths agree within a hundredth of a crotchet, or with
// `shortest` below 1 when the played length lies between `shortest` and
// 1 / `shortest` times the expected one; tempi compared at the onsets
// where either changes. With `fromFirstNote` the onsets count from each
// side's first note.
// With `bySystem` (soundings played SystemBySystem) each onset counts from
// the start of its system (a tempo change's too), and the notes and tempo
// changes of the systems `leftOut` are not compared: the tempo that such a
// system leaves in force is, from the next system on.
struct Comparison {
    bool fromFirstNote = false;
    double shortest = 1;
    bool tempi = true;
    bool bySystem = false;
    std::set<int> leftOut;
};
std::vector<std::string> SoundDifferences(const Sounding& expected, const Sounding& actual, const Comparison& how,
                                          std::size_t limit = 8);

} // namespace score_outputs
