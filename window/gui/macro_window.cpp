/*
 * Plays the typed commands queued in the settings' MacroCommandList through a WindowMacros object,
 * whose override shows a macro line to the user in an information box.
 */
#include "window/gui/macro_window.h"

#include "model/frame.h"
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

void PlayQueuedMacros(Score& score, EditSession& session, FrameSettings& settings)
{
    WindowMacros macros(score, session, settings);
    PlayMacroCommands(score, session, settings.MacroCommandList, macros);
}
