#pragma once

// The score window's small dialogs: each is shown modally, centred on the
// frame, with the system menu as its only border icon.

#include <string>

class QDialog;
class ScoreCommands;

// The Explain button of the main bar and of the mode bars (tbexplain0): the
// program's help mode, in which the next click on a control explains it.
void InstallExplainCommand(ScoreCommands& commands);

// The modal result of the last dialog shown by ShowDialogCentred (or by the
// template chooser): mrOK, mrCancel (also for the close box) or the
// dialog's own result. Callers read it after the call.
extern int LastModalResult;

// Shows the dialog modally, centred on the frame it belongs to, and answers
// its result as QDialog::exec does; LastModalResult takes it too.
int ShowDialogCentred(QDialog& dialog);


// Where a page hint goes and how wide it may be: 50 pixels left of and 50
// below the pointer, at most 400 pixels wide for beginners, else 200.
struct PageHintPlace {
    int x = 0;
    int y = 0;
    int maxWidth = 0;
};
PageHintPlace PageHintPlaceFor(int pointerX, int pointerY, int userLevel);

class QTimer;
class TMDIChild;

// The score window's timers of flashed messages and beginner's hints, as a
// part of the window: the flash timer ends a message in the frame's mode
// panel, the beginner's timer shows the hint for the editing state.
class ScoreStatus {
public:
    explicit ScoreStatus(TMDIChild& window) : window_(window) {}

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
    TMDIChild& window_;
    QTimer* timerNovice_ = nullptr;
    QTimer* timerflashmsg_ = nullptr;
    bool startedNew_ = false;
};
