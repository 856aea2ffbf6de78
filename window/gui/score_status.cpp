/*
 * Runs the score window's timed messages and beginner's hints, and returns the keyboard to the
 * score after a modal window closes. PrepareHints sets up the focus watcher and both timers, which
 * belong to the window. One timer keeps refreshing the mode hint while the user level is 1; the
 * other is started by FlashMessage and stops itself at its first tick.
 */
#include "window/gui/score_status.h"

#include "model/frame.h"
#include "model/settings.h"
#include "render/gui/page_image.h"
#include "window/gui/score_page_area.h"
#include "window/mode_hints.h"

#include <QApplication>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>

namespace {
namespace score_status_detail {

constexpr int NoviceIntervalMs = 100;
constexpr int FlashIntervalMs = 1000;

} // namespace score_status_detail

// Whatever modal dialog, report or message box closes over the score
// window, the keys come back to the score (F2 plays at once after a
// report, without a click on the page first), unless another window of
// its own has taken them.
class KeysBackToScore : public QObject {
public:
    // Filtering on the application lets one object see the closing of windows it knows nothing
    // about; as a child of the window it is deleted with it.
    explicit KeysBackToScore(QWidget& window) : QObject(&window), window_(window) { qApp->installEventFilter(this); }
    ~KeysBackToScore() override { qApp->removeEventFilter(this); }

private:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType()) {
            const auto* closed = static_cast<QWidget*>(watched);
            // The hide event arrives while the closing is still under way, so the focus is looked
            // at only once control is back in the event loop. Passing `this` drops the call if the
            // watcher is gone by then.
            if (closed->isWindow() && closed->isModal() && closed != window_.window())
                QTimer::singleShot(0, this, [this] { GiveKeysBack(); });
        }
        return false;
    }

    void GiveKeysBack()
    {
        // With dialogs stacked, closing the upper one changes nothing here; the hiding of the last
        // one brings the keys back.
        if (QApplication::activeModalWidget() || !window_.isVisible())
            return;
        QWidget* active = QApplication::activeWindow();
        // No active window at all does not stop the return of the keys; only another active window
        // of this program does.
        if (active && active != window_.window())
            return;
        QWidget* focus = QApplication::focusWidget();
        if (active && focus && (focus == &window_ || window_.isAncestorOf(focus)))
            return;
        // The child that last had the focus in the window gets it back, with the window itself as
        // the fallback.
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
    using namespace score_status_detail;
    // Each call would add another watcher and another pair of timers, so call this once, after the
    // page area has built its scroll box, which is used below.
    new KeysBackToScore(window_);
    timerNovice_ = new QTimer(&window_);
    timerNovice_->setObjectName("TimerNovice");
    timerNovice_->setInterval(NoviceIntervalMs);
    // The window is the connection's context, but the lambda uses this object, so it must live as
    // long as the timers can tick.
    QObject::connect(timerNovice_, &QTimer::timeout, &window_, [this] { TimerNoviceTimer(); });
    timerNovice_->start();
    timerflashmsg_ = new QTimer(&window_);
    timerflashmsg_->setObjectName("timerflashmsg");
    timerflashmsg_->setInterval(FlashIntervalMs);
    QObject::connect(timerflashmsg_, &QTimer::timeout, &window_, [this] { timerflashmsgTimer(); });

    pageArea_.BuildHintWindow();
    pageArea_.ScrollBox()->installEventFilter(&window_);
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
    // The flash is taken off before the mode text is put back, and stopping the timer makes each
    // start good for one tick.
    Frame().SetStatusFlash(std::string(), false);
    Frame().ShowModeText();
    timerflashmsg_->stop();
}

// ---------------------------------------------------------------------------
// Beginner hints

void ScoreStatus::TimerNoviceTimer()
{
    const Score& score = pages_.EditedScore();
    const EditSession& session = pages_.Session();
    // In other modes the tick leaves the hint as it is and the timer running, so hints resume when
    // one of these modes returns.
    if (session.EditMode != emMusic && session.EditMode != emStaveEdit)
        return;
    if (pages_.Settings().UserLevel == 1) {
        pageArea_.ShowModeHint(ModeHelpId(score, session, startedNew_));
    } else {
        // Above or below level 1 the hints are switched off once and the polling ends; nothing in
        // these functions starts it again.
        pageArea_.SetHintsActive(false);
        timerNovice_->stop();
    }
}
