#pragma once

// The engine commands of scvtool, one source file each; main.cpp dispatches.
// None of them uses Qt: the program links none.

#include <string>
#include <vector>

struct FrameSettings;

namespace scvtool {

using Args = std::vector<std::string>;

struct Command {
    const char* name;
    const char* usage;     // arguments after the command name
    const char* summary;
    // The program's settings and the arguments after the command name;
    // nullptr for a command that draws, which scvtool-draw runs
    // (draw/drawing_commands.h).
    int (*run)(FrameSettings& settings, const Args& args);
};

// What every scvtool program does first: freed memory is kept for reuse,
// the chord layout is installed, and the page and stave size of new scores
// are a new installation's (UseStartingPageWhenNoneSet).
void StartToolProgram(FrameSettings& settings);
// The page and stave size a new installation gives new scores, for those of
// the program's settings the tool has not set: scvtool reads no settings.
void UseStartingPageWhenNoneSet(FrameSettings& settings);
// The command of the table with that name; null when none has it.
const Command* FindCommand(const Command* first, const Command* last, const char* name);

int RunMetrics(FrameSettings& settings, const Args& args);
int RunSave(FrameSettings& settings, const Args& args);
int RunDecode(FrameSettings& settings, const Args& args);
int RunDump(FrameSettings& settings, const Args& args);
int RunLoad(FrameSettings& settings, const Args& args);
int RunMerge(FrameSettings& settings, const Args& args);
int RunNeaten(FrameSettings& settings, const Args& args);
int RunTidy(FrameSettings& settings, const Args& args);
int RunTemplates(FrameSettings& settings, const Args& args);
int RunReflow(FrameSettings& settings, const Args& args);
int RunMidi(FrameSettings& settings, const Args& args);
int RunWav(FrameSettings& settings, const Args& args);
int RunTranspose(FrameSettings& settings, const Args& args);
int RunHalve(FrameSettings& settings, const Args& args);
int RunDouble(FrameSettings& settings, const Args& args);
int RunCheck(FrameSettings& settings, const Args& args);
int RunAbcExport(FrameSettings& settings, const Args& args);
int RunMro(FrameSettings& settings, const Args& args);
int RunAbcImport(FrameSettings& settings, const Args& args);
int RunParts(FrameSettings& settings, const Args& args);

} // namespace scvtool
