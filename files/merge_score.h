#pragma once

// Merging another score file into the open score: its staves go in after a
// given stave, its fonts after the open score's fonts, and the open score
// keeps its own settings and page layout. Only text score files with the
// score extension are merged; before anything changes the other file's
// stave size and page are compared with the open score's and the user may
// stop.
//
// The other file's staves are read completely before the open score is
// touched, so a file that turns out to be damaged leaves the score as it
// was (the read error reaches the caller as Ebadfile, a file that cannot be
// read as std::system_error).

#include "model/edit_transaction.h"
#include "model/score.h"

#include <string>
#include <vector>

struct FrameSettings;

// What a merge needs to know of the other file before reading its staves.
struct OtherScoreLayout {
    TPageRecord page;
    double staveSize = 0;
    int fonts = 0;       // the file's last font number
    int staves = 0;
};

// Reads the score section of the other file (not its staves) without
// touching the open score. A positive file kind (ScoreFileKind: not found,
// not a score file...) is returned as it is; otherwise 1.
// A text that cannot be read raises Ebadfile.
int ReadOtherLayout(const FrameSettings& frame, const std::string& fileName, OtherScoreLayout& layout);

// The lines of the layout question, the score's (current) values first; empty
// when the layouts agree within the tolerances.
std::vector<std::string> MergeLayoutDifferences(const Score& score, const TPageRecord& current, const TPageRecord& other,
                                                double currentStaveSize, double otherStaveSize);
// True to go on: the layouts agree, or the user answered Yes to the
// question that lists the differences.
bool CompareMergeLayout(const Score& score, const TPageRecord& current, const TPageRecord& other, double currentStaveSize,
                        double otherStaveSize);

// Merges the file's staves after stave `position` (0: before the first
// stave), as part of the caller's edit. True when the staves were merged:
// the edit has then saved the insertion for undo before any stave moved
// (its commit marks the score modified), and every stave lies on one long
// page 1, the new ones placed below stave `position` with the other file's
// spacing and the later staves moved down below them; the caller
// paginates. False, with the score unchanged, when the file is
// refused (the user has been told) or the user stopped the merge.
bool ReadScoreBody(Score& score, const EditSession& session, const FrameSettings& frame, EditTransaction& edit, int position,
                   const std::string& fileName);
