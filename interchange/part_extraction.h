#pragma once

// The part extraction wizard's own logic, without its window: the choices
// for each stave of system 1 (one file, the stave's two voices to two files,
// together with the next stave, skip), the summary of what will be made, the
// checks offered before the run, and the run itself. The run groups system 1
// by name, keeps the score in a snapshot, builds and writes each part and
// puts the full score back after every part, whatever happened, so the score
// keeps only its stave names, the choices and the extraction mark.

#include "interchange/part_builder.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// A line for the progress list, and the gauge at position of total.
using PartProgress = std::function<void(const std::string& line, int position, int total)>;

// The gauge's percentage: position x 100 / total, 0 for a total of 0.
int PartGaugePercent(int position, int total);

// The texts of string ids first, first + 1 ... until one has none, each
// followed by an empty line: the wizard's introduction (3001) and closing
// text (3201).
std::vector<std::string> NumberedTexts(int first);

// The folder preset for the parts: "Parts" in the score folder when that
// exists, else the score folder; without a trailing "/".
std::string DefaultPartsFolder(const std::string& scoreFolder);

// "1,234,567 bytes free on drive /home": the free space of the disk that
// holds the folder; empty when it cannot be told.
std::string FreeSpaceText(const std::string& folder);

// The path of a new folder called name in parent. The name must be a single
// folder name: not empty, no "/", not "." or "..". False (with the message
// for the user in error) otherwise, or when it cannot be made; an existing
// folder of that name is taken as it is.
bool CreatePartsFolder(const std::string& parent, const std::string& name, std::string& path, std::string& error);

enum class StartResult {
    Refused,    // the stave-name report forbids it: back to the checks
    Declined,   // the user said no to a warning
    Finished,   // every part was written (or left at the user's word)
    Stopped,    // aborted at a prompt, or a file could not be written
};

class PartExtraction {
public:
    // Sized to system 1; the choices read from the score (xt2, and "with the
    // next" for a braced pair with shared bar lines); every unnamed stave of
    // the score gets its default name. The score must outlive the run; the
    // part files are written with the settings given.
    PartExtraction(Score& score, EditSession& session, FrameSettings& settings);

    int Size() const { return size_; }

    int TwoFileChoice(int i) const { return twoFile_[Index(i)]; }
    bool WithNextChoice(int i) const { return withNext_[Index(i)]; }
    bool SkipChoice(int i) const { return skip_[Index(i)]; }
    // Two files clears the with-next choice: a pair cannot be split.
    void SetTwoFileChoice(int i, int choice);
    // Ticking it makes the stave one file.
    void SetWithNextChoice(int i, bool on);
    void SetSkipChoice(int i, bool on);

    // The summary of the choices, one line per entry.
    std::vector<std::string> Summary() const;

    // Renames every stave called exactly as system-1 stave i to newName,
    // after the user confirms; false when declined or nothing changes.
    bool Rename(int i, const std::string& newName);

    // The bar-length check over the whole score, as report lines; false when
    // the user declines the long check a large score asks about.
    bool BarLengthReport(std::vector<std::string>& lines);
    // The stave-name report, the Global-object warning and the file-name
    // characters, as report lines; the report's result is kept.
    void StaveNameCheck(std::vector<std::string>& lines);
    int NameCheckResult() const { return nameCheck_; }
    // The report must be run again (the wizard was shown afresh).
    void ForgetNameCheck() { nameCheck_ = NotChecked; }

    // Start: the warnings, the name check when not run yet (its lines go to
    // nameLines), then the run.
    StartResult Start(const PartProgress& progress, std::vector<std::string>& nameLines);
    // The run itself (also for scvtool, which asks nothing first).
    StartResult Run(const PartProgress& progress);

    // The two-file choices stored in the score (closing the wizard).
    void StoreChoices() const;

    std::string folder;
    int separation = 30;
    // Objects that did not fit on part staves in the last run.
    int Dropped() const { return dropped_; }

    static constexpr int NotChecked = -10;

private:
    std::size_t Index(int i) const { return std::size_t(std::clamp(i, 0, size_)); }
    bool AfterWithNext(int i) const { return i > 1 && withNext_[Index(i - 1)]; }

    Score& score_;
    EditSession& session_;
    FrameSettings& settings_;
    int size_ = 0;
    std::vector<int> twoFile_;
    std::vector<bool> withNext_;
    std::vector<bool> skip_;
    int nameCheck_ = NotChecked;
    int dropped_ = 0;
};
