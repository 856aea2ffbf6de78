#include "window/gui/macro_window.h"

#include "model/messages.h"
#include "window/gui/score_window.h"
#include "window/macro_commands.h"

#include <string>

namespace {

class WindowMacros : public MacroWindow {
public:
    explicit WindowMacros(TMDIChild& window) : window_(window) {}

    void ShowMacroLine(const std::string& line) override { InformationBox(line); }

    bool NeatenAt(int /*x*/, int /*y*/, int /*extent*/) override
    {
        // NEEDS: the neatening of the bar commands (neatennotes with right
        // justification), after a left click at (x, y) through MouseDownAt.
        (void)window_;
        return false;
    }

private:
    TMDIChild& window_;
};

} // namespace

void PlayQueuedMacros(TMDIChild& window)
{
    WindowMacros macros(window);
    PlayMacroCommands(macros);
}
