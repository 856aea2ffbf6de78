/*
 * Fills the reflow dialog from the request, runs it through exec and turns the accepted row,
 * counted from 0, into an answer from 1, leaving 0 for abort.
 */
#include "window/gui/reflow_choice.h"

#include "dialogs/reflow_dialog.h"

int ChooseReflowRow(const ReflowChoiceRequest& request, QWidget* parent, const DialogExec& exec)
{
    TReflow dialog(parent);
    dialog.ShowSizes(request.showSizes);
    dialog.SetInfo(request.info);
    dialog.SetChoices(request.rows);
    dialog.SetChoice(request.selected);
    dialog.SetStaveSizes(request.oldStaveSize, request.newStaveSize);
    dialog.SetSystemAverages(request.systemHeight, request.systemGap);
    if (exec(dialog) != QDialog::Accepted)
        return 0;
    return dialog.GetChoice() + 1;
}
