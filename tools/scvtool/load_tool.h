#pragma once

// Loading a score file of any kind through the program's own load, as the
// score window does it, for the commands that start from a file.

#include "files/load_score.h"

#include <string>

namespace scvtool {

// A fresh score with its page-level stave, then the file loaded into it.
// Undo is switched off so that no scratch file is made.
LoadScoreResult LoadScoreForTool(const std::string& fileName);

} // namespace scvtool
