/*
 * Gets a command-line tool ready and reads its score file. StartToolProgram prepares the process
 * and fills in a missing page or stave size, FindCommand looks a command up, and ReadScoreForTool
 * empties the score, reads a file into it and reports trouble on the error stream. Messages
 * recorded during a command are printed when its ToolBoxes is destroyed.
 */
#include "tools/scvtool/score_tool.h"

#include "tools/scvtool/commands.h"

#include "files/repair.h"
#include "model/chord_layout.h"
#include "model/frame.h"
#include "model/frame_settings.h"
#include "model/score.h"
#include "platform/heap.h"

#include <cstdio>
#include <cstring>
#include <system_error>

namespace scvtool {

void StartToolProgram(FrameSettings& settings)
{
    platform::KeepFreedMemory();
    InstallChordLayout();
    UseStartingPageWhenNoneSet(settings);
}

void UseStartingPageWhenNoneSet(FrameSettings& settings)
{
    // The record is replaced whole when either side is missing: a width of 500 with a height of 0
    // does not keep the 500.
    if (settings.DefaultPageRecord.width <= 0 || settings.DefaultPageRecord.height <= 0)
        settings.DefaultPageRecord = StartingPageRecord(false);
    if (settings.DefaultStaveSize <= 0)
        settings.DefaultStaveSize = StartingStaveSize;
}

const Command* FindCommand(const Command* first, const Command* last, const char* name)
{
    for (const Command* c = first; c != last; ++c)
        if (!std::strcmp(name, c->name))
            return c;
    return nullptr;
}

ToolBoxes::~ToolBoxes()
{
    for (const RecordedMessage& m : boxes_.messages()) {
        std::string text = m.text;
        // A bare carriage return would send a terminal back to the line's start, and the next line
        // would overwrite the text.
        for (char& c : text)
            if (c == '\r')
                c = '\n';
        std::fprintf(stderr, "scvtool: [%s] %s\n", m.caption.c_str(), text.c_str());
    }
}

bool ReadScoreForTool(Score& score, const FrameSettings& settings, const std::string& fileName, ScoreReadResult& result)
{
    // The earlier music is gone even when the read then fails.
    ResetScore(score);
    AllocateStave(score, 0);
    try {
        result = ReadScoreFile(fileName, score, settings);
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "scvtool: %s\n", e.what());
        return false;
    }
    // A file without staves still counts as read. The two notes below are warnings and leave the
    // result true.
    if (result.code != ScoreReadCode::Read && result.code != ScoreReadCode::NoStaves) {
        std::fprintf(stderr, "scvtool: %s: %s\n", fileName.c_str(), result.error.c_str());
        return false;
    }
    if (result.damaged)
        std::fprintf(stderr, "scvtool: %s: %s\n", fileName.c_str(), result.error.c_str());
    if (result.staveCountAbove)
        std::fprintf(stderr, "scvtool: %s: %s\n", fileName.c_str(),
                     StaveCountAboveText(*result.staveCountAbove, settings.Terminology).c_str());
    return true;
}

} // namespace scvtool
