/*
 * Reflows a whole score and puts the questions that come up to the user. ReflowMusic builds a
 * request covering every stave and hands it to ReflowScore with a ReflowQuestions object; the
 * installed command supplies a WindowReflowQuestions, which answers through message boxes and
 * dialogs.
 */
#include "window/gui/reflow_command.h"

#include "dialogs/title_words_dialog.h"
#include "model/frame.h"
#include "model/messages.h"
#include "model/score.h"
#include "playback/performance_timing.h"
#include "window/gui/reflow_choice.h"
#include "window/gui/score_commands.h"

WindowReflowQuestions::WindowReflowQuestions(QWidget* parent, RowChooser choose, DialogExec exec)
    : parent_(parent), choose_(std::move(choose)), exec_(std::move(exec))
{
}

void WindowReflowQuestions::Refuse(const std::string& text) { ErrorBox(text); }

bool WindowReflowQuestions::Ask(ReflowQuestion question, const std::string& text)
{
    // The warnings caution; the others ask whether to go on past what was
    // found, a question rather than an error.
    const char* caption = "Confirm";
    if (question == ReflowQuestion::StaveNames || question == ReflowQuestion::ImmobileText)
        caption = "Warning";
    // Only Yes lets the reflow go on; any other result counts as No.
    return AskQuestion(caption, text, QuestionButtons::YesNo, mrYes) == mrYes;
}

int WindowReflowQuestions::ChooseRow(const ReflowChoiceRequest& request)
{
    // The default dialog runs with its own default exec, not with exec_, which serves the title
    // report alone. Replacing the row dialog takes a RowChooser.
    return choose_ ? choose_(request) : ChooseReflowRow(request, parent_);
}

void WindowReflowQuestions::Inform(const std::string& text) { InformationBox(text); }

std::vector<int> WindowReflowQuestions::ChooseTitlesToFix(const std::vector<std::string>& lines)
{
    Ttitleerror form(parent_);
    form.SetLines(lines);
    std::vector<int> chosen;
    // Cancel gives an empty list, the same answer as selecting no line.
    if (exec_(form) != QDialog::Accepted)
        return chosen;
    for (int k = 0; k < form.GetLineCount(); ++k)
        if (form.IsLineSelected(k))
            chosen.push_back(k);
    return chosen;
}

bool ReflowMusic(const CommandContext& context, ReflowQuestions& questions)
{
    Score& score = context.score;
    EditSession& session = context.session;
    // The stave count is tested first because stave 1 is read below for the target width.
    if (session.EditMode != emMusic || score.NStaves < 1)
        return false;
    ReflowRequest request;
    request.first = 1;
    request.last = score.NStaves;
    // Old and new size are equal, so this command asks for no change of stave size.
    request.oldStaveSize = request.newStaveSize = score.StaveSize;
    request.targetWidth = score.Stave(1).maxx;
    request.lineLength = context.settings.LineLengthSetting;
    // A negative result means nothing was done, so the view keeps its stave and page.
    if (ReflowScore(score, session, request, questions, PerformanceTiming()) < 0)
        return false;
    context.view.SetCurrentStave(1, false);
    context.view.GotoPage(1, true);
    return true;
}

void InstallReflowCommands(ScoreCommands& commands)
{
    commands.Add(MakeScoreCommand(
        "acReflow", "Reflow Music", "Ctrl+F7", "&Tools",
        [](CommandContext& context) {
            WindowReflowQuestions questions(context.view.DialogParent());
            ReflowMusic(context, questions);
        },
        "Deal the bars out afresh into systems at a chosen spacing"));
}
