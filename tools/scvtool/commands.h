#pragma once

// The commands of scvtool, one source file each; main.cpp dispatches.

#include <string>
#include <vector>

namespace scvtool {

using Args = std::vector<std::string>;

struct Command {
    const char* name;
    const char* usage;     // arguments after the command name
    const char* summary;
    int (*run)(const Args& args);   // the arguments after the command name
};

int RunGlyphs(const Args& args);
int RunMetrics(const Args& args);
int RunSave(const Args& args);
int RunDecode(const Args& args);
int RunDump(const Args& args);
int RunLoad(const Args& args);
int RunRender(const Args& args);
int RunLayoutDump(const Args& args);
int RunMerge(const Args& args);
int RunPrint(const Args& args);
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
int RunAbcImport(const Args& args);

} // namespace scvtool
