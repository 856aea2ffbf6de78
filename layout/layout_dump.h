#pragma once

// The laid-out score as text: one line per page, stave and object with its
// kind, x, y and the geometry computed for it (note heads, stems and beam
// points, curve extents, bar numbers), so that a change of layout shows as
// changed lines. `scvtool layout-dump` prints it and the regression tests
// compare it with the checked-in dump of each score of the corpus.

#include "model/score.h"

#include <string>
#include <vector>

// The dump of the score in memory as it stands: it lays out nothing itself.
std::vector<std::string> LayoutDumpLines(Score& score);
