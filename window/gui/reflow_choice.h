#pragma once

// The reflow's row choice answered with the reflow dialog: the rows and the
// present system count shown, the row of the present layout preselected.

#include "layout/reflow.h"
#include "window/gui/dialog_exec.h"

class QWidget;

// 0 when the user aborted, else the row chosen, from 1.
int ChooseReflowRow(const ReflowChoiceRequest& request, QWidget* parent, const DialogExec& exec = ExecModal);
