#pragma once

// The score window's small dialogs: each is shown modally, centred on the
// frame, with the system menu as its only border icon.

class QDialog;
class ScoreCommands;

// The Explain button of the main bar and of the mode bars (tbexplain0): the
// program's help mode, in which the next click on a control explains it.
void InstallExplainCommand(ScoreCommands& commands);

// The modal result of the last dialog shown by ShowDialogCentred (or by the
// template chooser): mrOK, mrCancel (also for the close box) or the
// dialog's own result. Callers read it after the call.
extern int LastModalResult;

// Shows the dialog modally, centred on the window it belongs to
// (DialogOwner) at the size its contents take, and answers its result as
// QDialog::exec does; LastModalResult takes it too. A dialog given its size
// or its place before keeps it.
int ShowDialogCentred(QDialog& dialog);


// Where a page hint goes and how wide it may be: 50 pixels left of and 50
// below the pointer, at most 400 pixels wide for beginners, else 200.
struct PageHintPlace {
    int x = 0;
    int y = 0;
    int maxWidth = 0;
};
PageHintPlace PageHintPlaceFor(int pointerX, int pointerY, int userLevel);
