// The score window's quiet ways of talking to the user: a message flashed in
// the frame's mode panel, the mode hints beside the pointer (for beginners
// refreshed ten times a second), and its dialogs centred on the frame.

#include "window/gui/status_messages.h"

#include "model/frame.h"
#include "model/messages.h"
#include "model/score.h"
#include "window/edit_state.h"
#include "window/gui/dialog_exec.h"
#include "widgets/modal_windows.h"
#include "widgets/popup_help.h"
#include "window/gui/score_commands.h"
#include "window/gui/typed_text_overlay.h"
#include "window/mode_hints.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>

int LastModalResult = 0;

namespace {
namespace status_messages_detail {

constexpr int HintOffset = 50;
constexpr int BeginnerHintWidth = 400;
constexpr int HintWidth = 200;

} // namespace status_messages_detail
} // namespace

PageHintPlace PageHintPlaceFor(int pointerX, int pointerY, int userLevel)
{
    using namespace status_messages_detail;
    return PageHintPlace{pointerX - HintOffset, pointerY + HintOffset,
                         userLevel == 1 ? BeginnerHintWidth : HintWidth};
}

int ShowDialogCentred(QDialog& dialog)
{
    // A dialog given its size or its place (a palette the user sized and
    // moved last time) keeps them; a resizable one keeps its maximise box.
    const bool sized = dialog.testAttribute(Qt::WA_Resized);
    const bool placed = dialog.testAttribute(Qt::WA_Moved);
    const QRect given = dialog.geometry();
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | (dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
    if (sized)
        dialog.resize(given.size());
    else
        dialog.adjustSize();
    // Centred on the window it is asked from, in front of it.
    if (placed)
        dialog.setGeometry(QRect(given.topLeft(), dialog.size()));
    else if (QWidget* frame = DialogOwner(&dialog)) {
        const QRect bounds = frame->frameGeometry();
        dialog.move(bounds.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    }
    // The keys go back to where they were when the dialog closes, whatever
    // window the window manager activates then (F2 plays at once after a
    // report, without a click on the page first).
    const QPointer<QWidget> hadKeys = QApplication::focusWidget();
    const int result = dialog.exec();
    if (hadKeys && hadKeys->isVisible() && hadKeys->window() != &dialog) {
        hadKeys->activateWindow();
        hadKeys->setFocus(Qt::ActiveWindowFocusReason);
    }
    // A dialog closed with its close box was rejected: a cancel.
    LastModalResult = result == QDialog::Accepted ? mrOK : result == QDialog::Rejected ? mrCancel : result;
    return result;
}

int ExecModal(QDialog& dialog) { return ShowDialogCentred(dialog); }

// ---------------------------------------------------------------------------
// Explain

void InstallExplainCommand(ScoreCommands& commands)
{
    commands.Add(MakeScoreCommand("tbexplain0", "Explain", "", "", [](CommandContext& context) { StartHelpMode(context.view.DialogParent()); },
                                  "Press this button twice to see what it does."));
}
