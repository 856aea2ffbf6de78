#pragma once

// The commands of scvtool that draw with Qt, one source file each. They run
// in scvtool-draw, a program of their own beside scvtool, so that the engine
// commands start without loading Qt; scvtool hands these over to it.

#include "tools/scvtool/commands.h"

namespace scvtool {

int RunGlyphs(FrameSettings& settings, const Args& args);
int RunRender(FrameSettings& settings, const Args& args);
int RunLayoutDump(FrameSettings& settings, const Args& args);
int RunPrint(FrameSettings& settings, const Args& args);

} // namespace scvtool
