#pragma once

// The score window's page layout commands: the paper, margins and stave
// size of the score changed through the page layout dialog, and the staves
// then fitted to the new usable width of the plate, by shortening or
// lengthening them or by reflowing the music. The dialogs are shown through
// PageLayoutServices so that tests can answer them without showing
// anything.

#include "model/score.h"
#include "window/gui/dialog_exec.h"

#include <functional>
#include <string>

class EditTransaction;
class ScoreCommands;
struct CommandContext;

// What the page layout commands reach beyond the window. The window
// installs the page layout dialog and the reflow with its dialog; tests
// answer them from a script.
struct PageLayoutServices {
    // The page layout dialog with the caption on the page record and
    // StaveSize; on OK the record and StaveSize take its values. True when
    // the layout changed.
    std::function<bool(const std::string& caption, TPageRecord& page)> editPageLayout;
    // Reflows the whole score so that its systems reach the target width;
    // -1 when it was refused or abandoned (the score is then as it was).
    // Empty: no reflow is possible, as if it were refused.
    std::function<int(int targetWidth)> reflow;
    // Shows the layout change and cut-off dialogs.
    DialogExec exec = ExecModal;
};

// The page record and the stave size a layout change may have to go back to.
struct PageGeometry {
    TPageRecord page;
    double staveSize = 0;
};

// "Page Layout" (and "Stave Size"): the page layout dialog on the score's
// page record and stave size, then the staves fitted to the new usable
// width. One undo step takes the whole change back; a layout confirmed
// without a change, or a change abandoned, leaves the undo ring and the
// modified flag as they were. A header (footer) margin of 0 deletes the
// header (footer) texts. True when the score changed.
bool PageLayoutExecute(const CommandContext& context, const PageLayoutServices& services);

// Fits the staves to a changed usable width (page-image pixels), as part of
// the edit: shortens them through the cut-off dialog when only their empty
// ends overhang a narrower plate, or lets the user choose in the layout
// change dialog to abandon (the old page geometry comes back), keep the
// stave widths, extend the staves (with or without the music) or reflow.
// Then the page image is made for the new page and the systems are put on
// pages again; with redraw page 1 is drawn. False when the old page
// geometry was put back.
bool FitStavesToWidth(const CommandContext& context, EditTransaction& edit, int newWidth, int oldWidth, bool redraw,
                      const PageGeometry& old, const PageLayoutServices& services);

// Applies a new stave size (inches) through the layout change dialog; a
// minimum of 0 stands for the largest size at which the widest object still
// fits. A size that moves the usable width by 2 pixels or less is no change
// (608). The change is one undo step of its own.
void ApplyLayoutChange(const CommandContext& context, bool redraw, double minimum, double newSize, double oldSize,
                       const PageLayoutServices& services);

// The page layout services of the running program: the page layout
// dialog, the reflow and modal dialogs over the window.
PageLayoutServices WindowPageLayoutServices(const CommandContext& context);

void InstallPageLayoutCommands(ScoreCommands& commands);
