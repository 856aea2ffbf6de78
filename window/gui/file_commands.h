#pragma once

// The score window's file commands on its menus and tool bar (Save, Save
// As, Save part of score, Save as template, the three merges, Close and
// Exit), their
// dialogs over Qt, and the backup timer that drives the automatic save.
// InstallFileCommands (window/gui/score_commands.h) registers them; the
// commands themselves are window/file_commands.h.

#include "window/file_commands.h"
#include "window/gui/command_context.h"

#include <QTimer>

#include <functional>
#include <string>
#include <utility>

class QWidget;

// The commands' view of a score window: its caption, the "Save Part of
// Score" dialog and the open dialog of the merges. The dialogs open over
// the context's view; rename gives the score its new name in the window.
class QtFileCommandWindow : public FileCommandWindow {
public:
    QtFileCommandWindow(const CommandContext& context, std::function<void(const std::string& name)> rename,
                        AutoSaveCopy& copy)
        : context_(context), rename_(std::move(rename)), copy_(copy)
    {
    }
    void SetCaption(const std::string& caption) override;
    bool ChooseSystemRange(int& firstSystem, int& lastSystem) override;
    bool ChooseMergeFile(const std::string& folder, std::string& chosen) override;
    FrameSettings& Settings() override;
    AutoSaveCopy& AutomaticCopy() override { return copy_; }

private:
    CommandContext context_;
    std::function<void(const std::string& name)> rename_;
    AutoSaveCopy& copy_;
};

// Tests answer the two dialogs in place of the user; empty functions put
// the real dialogs back.
using SystemRangeDialog = std::function<bool(QWidget* parent, int& firstSystem, int& lastSystem)>;
using MergeFileDialog = std::function<bool(QWidget* parent, const std::string& folder, std::string& chosen)>;
void SetFileCommandDialogs(SystemRangeDialog systemRange, MergeFileDialog mergeFile);

// The backup timer ("timerbackup", a child of the view's widget, so it
// stops when the window goes): each tick runs the automatic save of the
// context's score unless the program's data folder cannot be written or
// automatic save is switched off.
class TBackupTimer : public QTimer, public BackupTimer {
    Q_OBJECT
public:
    explicit TBackupTimer(const CommandContext& context);
    void Rearm(int milliseconds) override;
    // A flashed message on the frame's status line.
    void ShowStatus(const std::string& text) override;
    // Runs with the backup interval while automatic save is on; stopped
    // otherwise. The options command calls it after a change.
    void ApplySettings();
    // One tick.
    void timerbackupTimer();

private:
    CommandContext context_;
};

// The backup timer of a score window, or nullptr.
TBackupTimer* BackupTimerOf(QWidget* window);

// What the score window takes from the file commands: Save, which a close
// that asks to save runs, and the template chooser of a new score (the
// chosen line of the template list, or -1; its wizard button may have
// built the score instead; NewScoreCancelled when the user wants no new
// score after all).
constexpr int NewScoreCancelled = -2;
void SaveScore(CommandContext& context);
int ChooseTemplate(const CommandContext& context);
