#pragma once

// The automatic copy each score window keeps of its score, for a later
// start of the program to offer should the program end before the score
// was saved.
//
// Every window's copy has names of its own in the folder it is kept in:
// "<process>-<six characters>.AutoSave.SCV", and beside it a lock file of
// the same stem ending ".AutoSave.lock", which records the score the copy
// holds (its file name, and its file as the score last saw it). The lock
// file is made before the copy and goes after it; the program whose window
// the copy is holds it locked for as long as the copy is that window's.
// So two copies of the program, or two windows, never write, remove or
// offer each other's copy, and a copy whose lock nobody holds was left by a
// program that ended without saving its score. A window that has a score
// file open holds its lock file from the moment it read the file, also
// while no copy is needed (the score is as saved), so that another copy of
// the program opening the file can tell that it is open.

#include "model/score.h"
#include "platform/files.h"

#include <ctime>
#include <string>
#include <vector>

class AutoSaveCopy {
public:
    AutoSaveCopy() = default;
    // Going, the copy is let go and stays on the disk (see Release).
    ~AutoSaveCopy() = default;
    AutoSaveCopy(AutoSaveCopy&&) noexcept = default;
    AutoSaveCopy& operator=(AutoSaveCopy&&) noexcept = default;

    // The name the copy of `score` is to be written under, in the folder:
    // the lock file is made the first time (and kept after), and records the
    // score. "" with the reason, naming the folder, when no lock file could be
    // made there; then no copy may be written.
    std::string Prepare(const std::string& folder, const SeenFile& score, std::string& error);
    // The copy has been written under the name Prepare gave.
    void Written() { written_ = true; }

    // The copy is on the disk: written, or taken over from a program that
    // has gone, and not removed since.
    bool Exists() const { return lock_.Held() && written_; }
    // The copy's file name; "" before the first Prepare.
    std::string FileName() const;
    // The score the copy holds, as its lock file records it: the file name
    // ("" for a score that has none) and that file as the score last saw it.
    const SeenFile& Score() const { return score_; }
    // When the copy was last written (0 when it is not there).
    std::time_t MadeAt() const;
    // The score's file has been saved since the score last saw it (or made,
    // for a score that had not saved it yet): the file holds work that the
    // copy does not.
    bool ScoreFileChanged() const;

    // Removes the copy, then its lock file (the score was saved or its
    // changes given up).
    void Remove();
    // The score was saved whole as `score` says: the copy goes (the file is
    // newer than it), and the lock file stays, made where there was none,
    // recording the score as saved, for as long as its window has it open
    // (Prepare alone records a score as it is read). False, with the reason,
    // where no lock file could be kept.
    bool Saved(const std::string& folder, const SeenFile& score, std::string& error);
    // Lets go of the copy, leaving it and its lock file for the next start to
    // offer.
    void Release();

    // The copies in the folder that no running program holds, each now held
    // by the caller, the newest first. A lock file left without its copy is
    // removed; a copy whose lock file is missing is left alone (its maker
    // may be on its way to making it).
    static std::vector<AutoSaveCopy> Abandoned(const std::string& folder);
    // Those of them that hold the score of that file.
    static std::vector<AutoSaveCopy> AbandonedOf(const std::string& folder, const std::string& scoreFile);

    // The running programs whose windows hold the score of that file (their
    // lock files in the folder are held and record it), `own` aside: the
    // process number of each, as its lock file's name gives it.
    static std::vector<int> HoldersOf(const std::string& folder, const std::string& scoreFile, const AutoSaveCopy& own);

private:
    bool Record(const SeenFile& score);
    static std::vector<AutoSaveCopy> Collect(const std::string& folder, const std::string* scoreFile);

    platform::HeldLock lock_;
    SeenFile score_;
    bool written_ = false;
};
