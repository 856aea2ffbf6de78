#pragma once

// Private copies of the staves a build works on.
//
// Building a performance changes the staves it reads: bar lines are copied
// into lower staves, whole-bar rests retimed, notes moved into common
// columns, stems and voices resolved. Those changes must never reach the
// user. While a build runs, a copy of each stave it touches takes the
// stave's place in the stave table, so every routine of the model works on
// the copy unchanged; afterwards the user's own records go back in place,
// untouched, whatever happened in between (also when an exception leaves
// the build). Nothing goes through the undo ring, so a ring of depth 0 or a
// full ring changes nothing, and a build costs copies of the staves it
// covers rather than a snapshot of the whole score.

#include "model/score.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class WorkingStaves {
public:
    explicit WorkingStaves(Score& score);
    ~WorkingStaves();
    WorkingStaves(const WorkingStaves&) = delete;
    WorkingStaves& operator=(const WorkingStaves&) = delete;

    // Puts copies in place of staves first..last (clamped to the score)
    // that have none yet, and of the stave above and the stave below them:
    // a pack of a covered stave renumbers or cuts the beam links of its
    // notes' partners there, and those changes are the build's too.
    void Cover(int first, int last);
    // Puts the user's staves back and drops the copies.
    void Restore();
    // Leaves the copies in the score for good (debug option "4").
    void Keep();

private:
    using Entries = std::vector<std::pair<int, std::unique_ptr<TStave>>>;
    // The first entry of the stave or of a later one.
    Entries::iterator Find(int stave);

    // Stave number and the user's record, by stave number.
    Score& score_;
    Entries originals_;
};
