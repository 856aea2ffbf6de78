#include "tools/scvtool/load_tool.h"

#include "model/frame.h"
#include "model/frame_settings.h"
#include "model/score.h"
#include "model/undo_ring.h"

namespace scvtool {

void UseStartingPageWhenNoneSet()
{
    if (DefaultPageRecord.width <= 0 || DefaultPageRecord.height <= 0)
        DefaultPageRecord = StartingPageRecord(false);
    if (DefaultStaveSize <= 0)
        DefaultStaveSize = StartingStaveSize;
}

LoadScoreResult LoadScoreForTool(const std::string& fileName)
{
    // A template takes the page and stave size of new scores.
    UseStartingPageWhenNoneSet();
    ResetScore();
    AllocateStave(0);
    UndoDepth = 0;
    return LoadScoreFile(fileName);
}

} // namespace scvtool
