/*
 * Two Tools menu commands share one shape here: a preset dialog asks for range and choices,
 * RangeStaves turns the range into first and last staves, and a text is produced for those staves
 * and shown. Both dialogs run through the exec passed in, and any answer but Accepted ends the
 * command before a report is made. The style check remembers its choices in the settings, while
 * the error check starts from the same presets each time.
 */
#include "window/gui/score_reports.h"

#include "dialogs/error_checks_dialog.h"
#include "dialogs/rtf_report.h"
#include "dialogs/style_advisor_dialog.h"
#include "model/frame.h"
#include "model/messages.h"
#include "model/report_window.h"
#include "model/score.h"
#include "model/time_text.h"
#include "model/utilities.h"
#include "playback/score_errors.h"
#include "playback/style_advisor.h"
#include "window/gui/print_commands.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_tools.h"

#include <string>

bool WriteStyleReport(const CommandContext& context, const DialogExec& exec)
{
    const EditSession& session = context.session;
    Score& score = context.score;
    Tstyleadvisor form(context.settings.Terminology, context.view.DialogParent());
    const FrameSettings& settings = context.settings;
    form.SetRange(settings.StyleAdvisorRange);
    form.SetTopics(settings.StyleAdvisorActions);
    form.SetOptions(settings.StyleAdvisorOptions);
    if (exec(form) != QDialog::Accepted)
        return false;
    // Stored before the topics are checked, so an OK with no topic still changes the settings. The
    // code below reads the choices back through `settings`, which needs ChangeSettings to give the
    // object that context.settings refers to.
    FrameSettings& changed = context.view.ChangeSettings();
    changed.StyleAdvisorRange = std::uint8_t(form.GetRange());
    changed.StyleAdvisorActions = form.GetTopics();
    changed.StyleAdvisorOptions = std::uint8_t(form.GetOptions());
    // Topics are bits of one number, so 0 means none is ticked and there is nothing to write
    // about.
    if (settings.StyleAdvisorActions == 0) {
        InformationBox("No options chosen!");
        return false;
    }
    // The adviser's ranges 1..3 are the tidy ranges of a system, a page and
    // the whole score.
    const TidyStaves range = RangeStaves(score, context.session, settings.StyleAdvisorRange);
    StyleReportRequest request;
    request.first = range.first;
    request.last = range.last;
    request.topics = settings.StyleAdvisorActions;
    request.options = settings.StyleAdvisorOptions;
    request.fileName = score.ScoreFileName;
    request.produced = DateTimeText();
    request.version = StringPrintf("%d.%d.%d.%d", settings.ProgramVersion[0], settings.ProgramVersion[1], settings.ProgramVersion[2],
                                   settings.ProgramVersion[3]);
    // The report has to have its printers and its text before exec shows it. How it is closed does
    // not matter: the result stays true.
    TRTFReport report(context.view.ChangeSettings(), context.view.DialogParent());
    report.SetPrinters(WindowPrinters(*context.view.DialogParent()));
    WriteStyleReportText(score, session, report, request);
    exec(report);
    return true;
}

bool ErrorReport(const CommandContext& context, const DialogExec& exec)
{
    Score& score = context.score;
    TformErrors form(context.settings.Terminology, context.view.DialogParent());
    form.SetRange(trWholeScore);
    // The checks are flags joined with |, and GetChecks hands the user's own combination on to
    // ScoreErrorLines below.
    form.SetChecks(ecWrongStave | ecTooClose);
    if (exec(form) != QDialog::Accepted)
        return false;
    const TidyStaves range = RangeStaves(score, context.session, form.GetRange());
    ReportWindow& report = Report();
    // Report() gives a window this function does not create, so old lines are cleared before new
    // ones are added. It is shown by its own ShowModal, so a caller's exec stands in for the
    // dialog only.
    report.Clear("Error report");
    report.SetFixedPitch(false);
    for (const std::string& line : ScoreErrorLines(score, form.GetChecks(), range.first, range.last, context.settings.Terminology))
        report.AddLine(line);
    report.ShowModal();
    return true;
}

void InstallScoreReportCommands(ScoreCommands& commands)
{
    // The menu runs both commands with ExecModal and drops their bool result, so a cancelled
    // dialog needs no further handling.
    commands.Add(MakeScoreCommand(
        "acErrorReport", "Error Report", "", "&Tools", [](CommandContext& context) { ErrorReport(context, ExecModal); },
        "Objects attached to the wrong staves, and staves too close together"));
    commands.Add(MakeScoreCommand(
        "acStyleCheck", "Style Check", "", "&Tools", [](CommandContext& context) { WriteStyleReport(context, ExecModal); },
        "Advice on the layout of the score, in a report you can print"));
}
