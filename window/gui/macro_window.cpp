#include "window/gui/macro_window.h"

#include "model/messages.h"
#include "window/macro_commands.h"

#include <string>

namespace {

class WindowMacros : public ScoreMacroWindow {
public:
    using ScoreMacroWindow::ScoreMacroWindow;
    void ShowMacroLine(const std::string& line) override { InformationBox(line); }
};

} // namespace

void PlayQueuedMacros()
{
    WindowMacros macros(TheScore, TheSession);
    PlayMacroCommands(TheScore, TheSession, macros);
}
