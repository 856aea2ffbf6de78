// The frame's information commands: the tip of the day (also at start-up),
// the explanation of the user levels, the About box, the hidden programmer
// information, and the report of an error nothing else caught.

#include "app/main_form.h"

#include "dialogs/information_windows.h"
#include "dialogs/programmer_info.h"
#include "dialogs/tip_of_the_day.h"
#include "model/colours.h"
#include "model/frame.h"
#include "widgets/dialog_look.h"
#include "widgets/program_values.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

const char* const OutOfResourcesPrefix = "The parameter is incorrect";

// Shows a window of the frame modally, centred on it.
void ShowModalForm(QWidget* frame, QDialog& form)
{
    form.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    form.adjustSize();
    form.move(frame->geometry().center() - form.rect().center());
    form.exec();
}

} // namespace

QMenu* TMainForm::FrameMenu(const QString& title)
{
    QAction* help = nullptr;
    for (QAction* entry : menuBar()->actions()) {
        if (entry->menu() && entry->text() == title)
            return entry->menu();
        if (entry->menu() && entry->text() == "&Help")
            help = entry;
    }
    // Help stays the last.
    auto* menu = new QMenu(title, menuBar());
    menuBar()->insertMenu(help, menu);
    QString name = title;
    menu->setObjectName("Frame" + name.remove('&') + "Menu");
    return menu;
}

void TMainForm::BuildInformationMenus()
{
    QMenu* user = FrameMenu("&User");
    user->addAction(AddFrameAction("Pleaseexplainthis", "&Please explain this!", {},
                                   &TMainForm::PleaseexplainthisClick));
    QMenu* help = FrameMenu("&Help");
    help->addAction(AddFrameAction("Showtipoftheday1", "&Tip of the day", {}, &TMainForm::Showtipoftheday1Click));
    help->addAction(AddFrameAction("miShowreinstatetipsonstartup", "Show/re-instate tips on startup", {},
                                   &TMainForm::miShowreinstatetipsonstartupClick));
    help->addSeparator();
    help->addAction(AddFrameAction("HelpAboutItem", "&About", {}, &TMainForm::HelpAboutItemClick));
    // Kept out of the menu (a hidden action takes no keys): its key works
    // wherever the frame's keys do.
    addAction(AddFrameAction("miProgrammerInformation", "Programmer Information", "Ctrl+Shift+I",
                             &TMainForm::miProgrammerInformationClick));
    exceptionForm_ = new TExceptionForm(settings_, this);
}

void TMainForm::ShowTipOfTheDay()
{
    TTipOfTheDay tips;
    tips.ShowTipsOnStartup = settings_.TipsOn;
    tips.Execute(this);
    settings_.TipsOn = tips.ShowTipsOnStartup;
}

void TMainForm::Showtipoftheday1Click()
{
    ShowTipOfTheDay();
}

void TMainForm::miShowreinstatetipsonstartupClick()
{
    ShowTipOfTheDay();
}

void TMainForm::ShowStartupTip()
{
    const bool fileNamed = !commandLine_.empty() && !commandLine_.front().empty();
    if (settings_.TipsOn && !fileNamed)
        ShowTipOfTheDay();
}

void TMainForm::PleaseexplainthisClick()
{
    TUserExplainform form(this);
    SetWidgetColour(&form, DialogColour(FrameColour));
    ShowModalForm(this, form);
}

void TMainForm::HelpAboutItemClick()
{
    TAboutBox box(settings_, editionCaption_, enginePresent_, this);
    ShowModalForm(this, box);
}

void TMainForm::miProgrammerInformationClick()
{
    Tprogrammerinfoform form(GatherProgrammerInfo(this, settings_), this);
    ShowModalForm(this, form);
}

void TMainForm::AppException(const std::string& message)
{
    if (!exceptionForm_)
        return;
    const std::string prefix = OutOfResourcesPrefix;
    exceptionForm_->SetMessage(message.compare(0, prefix.size(), prefix) == 0 ? "Out of resources..." : message);
    exceptionForm_->show();
    exceptionForm_->raise();
}
