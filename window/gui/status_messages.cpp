// The score window's quiet ways of talking to the user: a message flashed in
// the frame's mode panel, the mode hints beside the pointer (for beginners
// refreshed ten times a second), and its dialogs centred on the frame.

#include "window/gui/status_messages.h"

#include "model/frame.h"
#include "model/messages.h"
#include "model/score.h"
#include "window/edit_state.h"
#include "window/gui/dialog_exec.h"
#include "widgets/popup_help.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"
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

constexpr int NoviceIntervalMs = 100;
constexpr int FlashIntervalMs = 1000;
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
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint);
    QWidget* frame = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    if (frame && frame->isVisible()) {
        dialog.adjustSize();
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

namespace {

// Whatever modal dialog, report or message box closes over the score
// window, the keys come back to the score (F2 plays at once after a
// report, without a click on the page first), unless another window of
// its own has taken them.
class KeysBackToScore : public QObject {
public:
    explicit KeysBackToScore(QWidget& window) : QObject(&window), window_(window) { qApp->installEventFilter(this); }
    ~KeysBackToScore() override { qApp->removeEventFilter(this); }

private:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType()) {
            const auto* closed = static_cast<QWidget*>(watched);
            if (closed->isWindow() && closed->isModal() && closed != window_.window())
                QTimer::singleShot(0, this, [this] { GiveKeysBack(); });
        }
        return false;
    }

    void GiveKeysBack()
    {
        if (QApplication::activeModalWidget() || !window_.isVisible())
            return;
        QWidget* active = QApplication::activeWindow();
        if (active && active != window_.window())
            return;
        QWidget* focus = QApplication::focusWidget();
        if (active && focus && (focus == &window_ || window_.isAncestorOf(focus)))
            return;
        QWidget* target = window_.focusWidget() ? window_.focusWidget() : &window_;
        target->activateWindow();
        target->setFocus(Qt::ActiveWindowFocusReason);
    }

    QWidget& window_;
};

} // namespace

// ---------------------------------------------------------------------------
// The window's timers and hint window

void ScoreStatus::PrepareHints()
{
    using namespace status_messages_detail;
    new KeysBackToScore(window_);
    timerNovice_ = new QTimer(&window_);
    timerNovice_->setObjectName("TimerNovice");
    timerNovice_->setInterval(NoviceIntervalMs);
    QObject::connect(timerNovice_, &QTimer::timeout, &window_, [this] { TimerNoviceTimer(); });
    timerNovice_->start();
    timerflashmsg_ = new QTimer(&window_);
    timerflashmsg_->setObjectName("timerflashmsg");
    timerflashmsg_->setInterval(FlashIntervalMs);
    QObject::connect(timerflashmsg_, &QTimer::timeout, &window_, [this] { timerflashmsgTimer(); });

    window_.Pointer()->BuildHintWindow();
    window_.Pointer()->ScrollBox()->installEventFilter(&window_);
}

// ---------------------------------------------------------------------------
// Flashed messages

void ScoreStatus::FlashMessage(const std::string& text)
{
    Frame().SetStatusFlash(text, true);
    // A message while one shows ends at the tick already due.
    if (!timerflashmsg_->isActive())
        timerflashmsg_->start();
}

void ScoreStatus::timerflashmsgTimer()
{
    Frame().SetStatusFlash(std::string(), false);
    Frame().ShowModeText();
    timerflashmsg_->stop();
}

// ---------------------------------------------------------------------------
// Beginner hints

void ScoreStatus::TimerNoviceTimer()
{
    const Score& score = window_.EditedScore();
    const EditSession& session = window_.Session();
    if (session.EditMode != emMusic && session.EditMode != emStaveEdit)
        return;
    if (settings::UserLevel == 1) {
        window_.Pointer()->ShowModeHint(ModeHelpId(score, session, startedNew_));
    } else {
        window_.Pointer()->SetHintsActive(false);
        timerNovice_->stop();
    }
}

// ---------------------------------------------------------------------------
// Explain

void InstallExplainCommand(ScoreCommands& commands)
{
    commands.Add(MakeScoreCommand("tbexplain0", "Explain", "", "", [](CommandContext& context) { StartHelpMode(context.view.DialogParent()); },
                                  "Press this button twice to see what it does."));
}
