#include "window/gui/macro_window.h"

#include "model/frame.h"
#include "model/hit_tests.h"
#include "model/messages.h"
#include "model/score.h"
#include "playback/performance_timing.h"
#include "window/gui/score_window.h"
#include "window/macro_commands.h"
#include "window/neaten_commands.h"

#include <string>

namespace {

class WindowMacros : public MacroWindow {
public:
    explicit WindowMacros(TMDIChild& window) : window_(window) {}

    void ShowMacroLine(const std::string& line) override { InformationBox(line); }

    bool NeatenAt(int x, int y, int extent) override
    {
        // What a left click there does when it finds no object: the place
        // becomes current. (A click on an object would start a drag that no
        // release ever ends.)
        InsertX = x;
        window_.SetCurrentStave(NearestStaveToPoint(x, y), false);
        NeatenNotes(PerformanceTiming(), extent, true, NeatenFactor);
        return true;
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
