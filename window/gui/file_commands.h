#pragma once

// The score window's file commands on its menus and tool bar (Save, Save
// As, Save part of score, Save as template, the three merges, Close and
// Exit), their
// dialogs over Qt, and the backup timer that drives the automatic save.
// InstallFileCommands (window/gui/score_commands.h) registers them; the
// commands themselves are window/file_commands.h.

#include "window/file_commands.h"

#include <QTimer>

#include <functional>
#include <string>

class QWidget;
class TMDIChild;

// The commands' view of a score window: its caption, the "Save Part of
// Score" dialog and the open dialog of the merges.
class QtFileCommandWindow : public FileCommandWindow {
public:
    explicit QtFileCommandWindow(TMDIChild& window) : window_(window) {}
    void SetCaption(const std::string& caption) override;
    bool ChooseSystemRange(int& firstSystem, int& lastSystem) override;
    bool ChooseMergeFile(const std::string& folder, std::string& chosen) override;
    FrameSettings& Settings() override;

private:
    TMDIChild& window_;
};

// Tests answer the two dialogs in place of the user; empty functions put
// the real dialogs back.
using SystemRangeDialog = std::function<bool(QWidget* parent, int& firstSystem, int& lastSystem)>;
using MergeFileDialog = std::function<bool(QWidget* parent, const std::string& folder, std::string& chosen)>;
void SetFileCommandDialogs(SystemRangeDialog systemRange, MergeFileDialog mergeFile);

// The backup timer ("timerbackup", a child of the score window, so it stops
// when the window goes): each tick runs the automatic save unless the
// program's data folder cannot be written or automatic save is switched off.
class TBackupTimer : public QTimer, public BackupTimer {
    Q_OBJECT
public:
    explicit TBackupTimer(TMDIChild& window);
    void Rearm(int milliseconds) override;
    // A flashed message on the frame's status line.
    void ShowStatus(const std::string& text) override;
    // Runs with the backup interval while automatic save is on; stopped
    // otherwise. The options command calls it after a change.
    void ApplySettings();
    // One tick.
    void timerbackupTimer();

private:
    TMDIChild& window_;
};

// The backup timer of a score window, or nullptr.
TBackupTimer* BackupTimerOf(QWidget* window);
