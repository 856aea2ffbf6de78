#pragma once

// The commands of scvtool that draw with Qt, one source file each. They run
// in scvtool-draw, a program of their own beside scvtool, so that the engine
// commands start without loading Qt; scvtool hands these over to it.

#include "tools/scvtool/commands.h"

namespace scvtool {

int RunGlyphs(const Args& args);
int RunRender(const Args& args);
int RunLayoutDump(const Args& args);
int RunPrint(const Args& args);

} // namespace scvtool
