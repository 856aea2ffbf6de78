#pragma once

#include <string>

class QTimer;
class QWidget;
class ScorePageArea;
class TPageImage;

// The score window's timers of flashed messages and beginner's hints, as a
// part of the window: the flash timer ends a message in the frame's mode
// panel, the beginner's timer shows the hint for the editing state.
class ScoreStatus {
public:
    // The timers of `window`, whose page image `pages` and page area
    // `pageArea` the hints are shown over.
    ScoreStatus(QWidget& window, TPageImage& pages, ScorePageArea& pageArea)
        : window_(window), pages_(pages), pageArea_(pageArea)
    {
    }

    // The hint window and the timers of hints and flashed messages.
    void PrepareHints();
    // Shows the text in the frame's mode panel, emphasised, until the flash
    // timer's next tick (a further message while it runs ends at that same
    // tick).
    void FlashMessage(const std::string& text);
    // The flash timer's tick: the mode panel shows the mode again.
    void timerflashmsgTimer();
    // The beginner's tick (every 100 ms at level 1, in music mode and stave
    // edit): the hint for the editing state.
    void TimerNoviceTimer();
    QTimer* FlashTimer() const { return timerflashmsg_; }
    QTimer* NoviceTimer() const { return timerNovice_; }
    // The score was started here (File New or the wizard), not read from a
    // file: the beginner's hints walk through building it.
    bool StartedNew() const { return startedNew_; }
    void SetStartedNew(bool startedNew) { startedNew_ = startedNew; }

private:
    QWidget& window_;
    TPageImage& pages_;
    ScorePageArea& pageArea_;
    QTimer* timerNovice_ = nullptr;
    QTimer* timerflashmsg_ = nullptr;
    bool startedNew_ = false;
};
