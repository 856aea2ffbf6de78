#pragma once

// Building one instrumental part from the full score. System 1 holds a stave
// for every part and its names define the parts: in every later system the
// part's staves are found by name, and a system without them gets filler
// staves that carry its clefs, keys, time signatures and bar lines and a
// whole-bar rest in every bar. A system's bar lines live on its top stave,
// so each part stave taken from inside a system gets a copy of them, and
// what the top stave holds for every part (its Global objects, and the
// tempo marks, first/second-time bars, tempo and repeat words and rehearsal
// letters that every player needs: CarriedIntoParts) comes onto the part's
// first stave of each system.
//
// The builders work in place: they replace the live stave table with the
// part's staves and write the part file. The caller keeps a snapshot of the
// score (PartSnapshot) and puts it back after every part, whatever happened.
// The systems of a part follow one another down one long page at the chosen
// separation; the part is neither reflowed nor given multi-bar rests.

#include "model/score.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct FrameSettings;

// The score saved before a part is built and put back after it: the score
// settings, the font table, the system list, the stave count (kept in
// memory) and every
// allocated stave record, written to a temporary file of a fresh name in the
// system's temporary folder. The file goes with the snapshot.
class PartSnapshot {
public:
    explicit PartSnapshot(Score& score) : score_(score) {}
    ~PartSnapshot();
    PartSnapshot(const PartSnapshot&) = delete;
    PartSnapshot& operator=(const PartSnapshot&) = delete;

    // Saves the score; false (with a reason in error) when the file cannot
    // be written.
    bool Take(std::string& error);
    // Puts the score back as it was taken; false when the file cannot be
    // read back (the score is then left as it is).
    bool Restore();
    const std::string& FileName() const { return fileName_; }

private:
    Score& score_;
    std::string fileName_;
    TScoreSettings settings_;
    std::array<TFont, FontTableSize> fonts_;
    std::vector<TSystemRecord> systems_;
    std::uint16_t staveCount_ = 0;
    int top_ = -1;   // the highest allocated stave slot
};

// What a run of extraction hands the builders.
struct PartJob {
    std::string folder;       // where the part files go
    std::string scoreName;    // the score's file name; its stem names the part files
    int separation = 30;      // between the systems of a part
    std::vector<bool> skip;   // by stave of system 1 (index 1 on): no part of it
    // Set by the builders: objects that did not fit on a part stave.
    int dropped = 0;
};

enum class PartOutcome {
    Done,      // written, left alone at the user's word, or nothing to build
    Aborted,   // the user chose Abort at the overwrite question
    Failed,    // a file could not be written (the error box has said why)
};

// Appends a copy of object `index` of source to target, moved by the
// difference of their y; false (nothing appended) when the target is full.
bool AppendObjectCopy(const TStave& source, int index, TStave& target);

// The object starts a curve chain: no point before it and one after it.
bool IsCurveChainStart(const TStave& stave, int index);

// Marks the "[partname]" texts of source Global and copies the objects
// parts carry (CarriedIntoParts), with their curve and text chains, onto
// target. Nothing happens when the two carry one name (the target is the
// top stave itself). Returns the number of objects that did not fit.
int CopyGlobalObjects(TStave& source, TStave& target);

// A stave that stands for a part missing from a system: a copy of stave
// `source` (a blank stave for 0) at y, named and on the page given, keeping
// its clefs (the first one set to clefData), its keys (transposed by
// keyShift semitones), time signatures and bar lines and, with keepGlobals,
// the objects parts carry, with a whole-bar rest between each pair of bar
// lines.
// dropped counts the rests that did not fit.
std::unique_ptr<TStave> BuildFillerStave(const Score& score, const std::string& name, std::uint32_t clefData, int keyShift,
                                         bool keepGlobals, std::uint16_t page, int source, std::int32_t y,
                                         int* dropped = nullptr);

// A copy of stave s that keeps one of its two voices (1 upper, 2 lower);
// passages where one voice sounds alone stay in both. The live stave is
// timed (its rests in chords may turn their stems).
std::unique_ptr<TStave> ExtractVoiceStave(Score& score, const EditSession& session, int s, int voice);

// The file name of a part: folder, the score's name without extension,
// " (", the part name with the characters a file name cannot hold made "-",
// voice number after a blank when voice > 0, ")" and ".SCV".
std::string PartFileName(const std::string& folder, const std::string& scoreName, const std::string& partName,
                         int voice = 0);

// Builds and writes the part of system-1 stave i (its group: xtnl staves
// from i). A skipped stave, or one taken into the group above it (xtnl 0),
// builds nothing.
PartOutcome ExtractOnePart(Score& score, EditSession& session, FrameSettings& settings, int i, PartJob& job);

// Builds and writes the two voice parts of system-1 stave i, "name 1" and
// "name 2"; the score is put back from the snapshot between them.
PartOutcome ExtractTwoVoiceParts(Score& score, EditSession& session, FrameSettings& settings, int i, PartJob& job,
                                 PartSnapshot& snapshot);
