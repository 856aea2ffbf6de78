// The frame's side of the options: the Options menu, the options dialog it
// keeps from its first opening to the end of the run, and what the frame
// itself follows after OK.

#include "app/main_form.h"

#include "dialogs/options_dialog.h"
#include "model/score.h"
#include "render/gui/printer_metrics.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>

// Made on first use rather than with the frame: its pages (the folder tree
// reads the disks) were a third of the program's start.
TOptionForm2& TMainForm::OptionForm()
{
    if (!optionForm_) {
        optionForm_ = new TOptionForm2(this);
        optionForm_->SetPrinters(printers_.get(), pageMetrics_.get());
    }
    return *optionForm_;
}

void TMainForm::CreateOptionsMenu()
{

    // The frame's User and Help menus stay last.
    auto* options = new QMenu("&Options", menuBar());
    options->setObjectName("FrameOptionsMenu");
    if (auto* user = menuBar()->findChild<QMenu*>("User1"))
        menuBar()->insertMenu(user->menuAction(), options);
    else
        menuBar()->addMenu(options);
    QAction* configure = AddFrameAction("acOptions", "&Configure", "Ctrl+O", &TMainForm::acOptionsExecute);
    options->addAction(configure);

    ScoreWindowHooks hooks = GetScoreWindowHooks();
    hooks.options = [this](TMDIChild& window) {
        return RunOptionsDialog(OptionForm(), *this, &window).redraw;
    };
    SetScoreWindowHooks(hooks);
}

void TMainForm::acOptionsExecute()
{
    if (scoreWindow_) {
        scoreWindow_->Commands().Run("acOptions");
        return;
    }
    RunOptionsDialog(OptionForm(), *this, nullptr);
}

void TMainForm::RecaptionPageTabs()
{
    for (int i = 0; i < pgControl_->count(); ++i)
        pgControl_->setTabText(i, QString::number(ScoreSettings.startpage + i));
}
