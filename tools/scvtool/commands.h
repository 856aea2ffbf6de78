#pragma once

// The engine commands of scvtool, one source file each; main.cpp dispatches.
// None of them uses Qt: the program links none.

#include <string>
#include <vector>

namespace scvtool {

using Args = std::vector<std::string>;

struct Command {
    const char* name;
    const char* usage;     // arguments after the command name
    const char* summary;
    // The arguments after the command name; nullptr for a command that
    // draws, which scvtool-draw runs (draw/drawing_commands.h).
    int (*run)(const Args& args);
};

// What every scvtool program does first: freed memory is kept for reuse,
// the chord layout is installed, and the page and stave size of new scores
// are a new installation's (UseStartingPageWhenNoneSet).
void StartToolProgram();
// The page and stave size a new installation gives new scores, for those of
// the program's settings the tool has not set: scvtool reads no settings.
void UseStartingPageWhenNoneSet();
// The command of the table with that name; null when none has it.
const Command* FindCommand(const Command* first, const Command* last, const char* name);

int RunMetrics(const Args& args);
int RunSave(const Args& args);
int RunDecode(const Args& args);
int RunDump(const Args& args);
int RunLoad(const Args& args);
int RunMerge(const Args& args);
int RunNeaten(const Args& args);
int RunTidy(const Args& args);
int RunTemplates(const Args& args);
int RunReflow(const Args& args);
int RunMidi(const Args& args);
int RunWav(const Args& args);
int RunTranspose(const Args& args);
int RunHalve(const Args& args);
int RunDouble(const Args& args);
int RunCheck(const Args& args);
int RunAbcExport(const Args& args);
int RunMro(const Args& args);
int RunAbcImport(const Args& args);
int RunParts(const Args& args);

} // namespace scvtool
