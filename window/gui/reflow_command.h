#pragma once

// The score window's "Reflow Music" command: the whole score's bars dealt
// out afresh into systems (layout/reflow.h). The reflow takes its own undo
// step; a refused or abandoned reflow leaves the page as it was drawn.

#include "layout/reflow.h"
#include "window/gui/dialog_exec.h"

#include <functional>

class QWidget;
class ScoreCommands;
struct CommandContext;

// The reflow's questions asked with the program's message boxes; the rows
// are offered by `choose` (0 for Abort, else the row from 1), by default the
// reflow dialog. The title texts to mark immobile are chosen in the title
// report, shown through `exec`.
class WindowReflowQuestions : public ReflowQuestions {
public:
    using RowChooser = std::function<int(const ReflowChoiceRequest&)>;
    explicit WindowReflowQuestions(QWidget* parent, RowChooser choose = {}, DialogExec exec = ExecModal);

    void Refuse(const std::string& text) override;
    bool Ask(ReflowQuestion question, const std::string& text) override;
    int ChooseRow(const ReflowChoiceRequest& request) override;
    void Inform(const std::string& text) override;
    std::vector<int> ChooseTitlesToFix(const std::vector<std::string>& lines) override;

private:
    QWidget* parent_;
    RowChooser choose_;
    DialogExec exec_;
};

// Reflows the score in music mode; on success the first page is shown.
// False when nothing was done.
bool ReflowMusic(const CommandContext& context, ReflowQuestions& questions);

void InstallReflowCommands(ScoreCommands& commands);
