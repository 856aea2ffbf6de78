/*
 * Opens the information and search windows of a score. The information window and the search in
 * files run through a passed-in exec function and are gone afterwards, while the text search
 * window is shown without waiting and kept as a named child of the view's dialog parent. The tab
 * last used in the information window lives in a variable of this file, so all score windows share
 * it.
 */
#include "window/gui/find_and_information.h"

#include "dialogs/find_in_files_dialog.h"
#include "dialogs/find_text_dialog.h"
#include "dialogs/score_information_dialog.h"
#include "model/frame.h"
#include "model/services.h"
#include "render/gui/printer_metrics.h"
#include "window/gui/print_commands.h"
#include "window/gui/score_commands.h"

#include <QTabWidget>

namespace {

// The information window's tab when it was last closed, for the whole run.
int g_informationTab = TInfoForm::tabDocument;

} // namespace

bool ShowScoreInformation(const CommandContext& context, const DialogExec& exec)
{
    TInfoForm info(context.score, context.session, context.settings.MeasureUnits, context.view.DialogParent());
    Tpagedata* metrics = PrinterMetrics;
    std::string printer = context.settings.ChosenPrinter;
    // Only a top window that is a PrintingHost supplies its own page metrics; otherwise
    // PrinterMetrics and the name in the settings stand.
    if (auto* host = dynamic_cast<PrintingHost*>(context.view.DialogParent()->window())) {
        metrics = &host->PageMetrics();
        // A printer chosen in the settings wins. The host's current printer fills in only when
        // none was chosen and one is installed.
        if (printer.empty() && host->Printers().PrinterInstalled())
            printer = host->Printers().CurrentPrinter().toStdString();
    }
    info.SetPrinter(metrics, printer);
    info.pages()->setCurrentIndex(g_informationTab);
    exec(info);
    // Read after the dialog has run, since the user may have changed the tab meanwhile.
    g_informationTab = info.pages()->currentIndex();
    // A redefined font repainted the page shown as it changed the score.
    return info.FontsChanged();
}

Tformfind1& FindHere(const CommandContext& context)
{
    // The search goes by object name, so a later call finds the window made earlier instead of
    // making a second one.
    auto* find = context.view.DialogParent()->findChild<Tformfind1*>("Tformfind1", Qt::FindDirectChildrenOnly);
    if (!find)
        find = new Tformfind1(context.score, context.session, context.view.DialogParent());
    find->SetSearchText("");
    find->SetFirstSearch(true);
    find->show();
    find->raise();
    return *find;
}

void FindInFiles(const CommandContext& context, const DialogExec& exec)
{
    TFormfind2 find(context.settings.FileDirectory, context.view.DialogParent());
    exec(find);
}

void InstallFindAndInformationCommands(ScoreCommands& commands)
{
    commands.Add(MakeScoreCommand("acInfoScore", "Infor&mation", "", "&Page",
                                  [](CommandContext& context) { ShowScoreInformation(context, ExecModal); },
                                  "What the score is made of: its file, sizes, fonts, page and printer"));
    commands.Add(MakeScoreCommand("acFindhere", "&Find Text...", "", "&Tools", [](CommandContext& context) { FindHere(context); },
                                  "Find a text among the texts of the score"));
    commands.Add(MakeScoreCommand("acFindAll", "Find Text in F&iles...", "", "&Tools",
                                  [](CommandContext& context) { FindInFiles(context, ExecModal); },
                                  "Find the score files on disk that hold a text"));
}
