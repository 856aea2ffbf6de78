#include "tools/scvtool/load_tool.h"

#include "model/score.h"
#include "model/undo_ring.h"

namespace scvtool {

LoadScoreResult LoadScoreForTool(const std::string& fileName)
{
    ResetScore();
    AllocateStave(0);
    UndoDepth = 0;
    return LoadScoreFile(fileName);
}

} // namespace scvtool
