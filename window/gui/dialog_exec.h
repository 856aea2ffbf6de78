#pragma once

// How a command shows its dialog: it answers the dialog's result
// (QDialog::Accepted on OK). The program shows the dialog modally, centred
// on the frame (ExecModal); tests answer through one of their own without
// showing anything.

#include <functional>

class QDialog;

using DialogExec = std::function<int(QDialog& dialog)>;

// The program's own: ShowDialogCentred.
int ExecModal(QDialog& dialog);
