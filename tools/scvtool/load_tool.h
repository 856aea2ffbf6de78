#pragma once

// Loading a score file of any kind through the program's own load, as the
// score window does it, for the commands that start from a file.

#include "files/load_score.h"

#include <string>

namespace scvtool {

// The page and stave size a new installation gives new scores, for those of
// the program's settings the tool has not set: scvtool reads no settings.
void UseStartingPageWhenNoneSet();

// A fresh score with its page-level stave, then the file loaded into it
// (a template on the starting page). Undo is switched off so that no
// scratch file is made.
LoadScoreResult LoadScoreForTool(const std::string& fileName);

} // namespace scvtool
