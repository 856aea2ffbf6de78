#pragma once

// The automatic copies that score windows left in the program's data folder
// (their score unsaved when they went), removed so that no later start of
// the frame offers them.

#include "files/auto_save_copy.h"
#include "platform/paths.h"

#include <string>

inline void RemoveLeftAutoSaveCopies()
{
    for (AutoSaveCopy& copy : AutoSaveCopy::Abandoned(platform::DataFolder()))
        copy.Remove();
}

// A new automatic copy of the score of that name ("" for a score without
// one), whose file the score last saw as `seen`, held, its lock file made
// and its file name known, but nothing written yet: the test writes the
// copy, marks it written, and lets it go (as a program that has gone leaves
// it) or hands it to a window.
inline AutoSaveCopy MakeAutoSaveCopy(const std::string& scoreName, const platform::FileVersion& seen = {})
{
    AutoSaveCopy copy;
    std::string error;
    copy.Prepare(platform::DataFolder(), {scoreName, seen}, error);
    return copy;
}
