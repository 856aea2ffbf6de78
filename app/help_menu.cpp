// The frame's help: the router that every help request of the program goes
// through, the help window that shows the pages, and the Help menu.

#include "app/main_form.h"

#include "model/help.h"
#include "platform/paths.h"
#include "widgets/help_window.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

// The program's help among the resources: the pages of "scorvane6" in the
// help folder.
std::string ProgramHelpFile() { return (fs::path(platform::ResourceFolder()) / "help" / "scorvane6.hlp").string(); }

struct HelpMenuItem {
    const char* name;
    const char* caption;
    const char* shortcut;
    std::function<void()> run;
};

} // namespace

void TMainForm::CreateHelpRouter()
{
    helpRouter_ = std::make_unique<THelpRouter>();
    const std::string file = ProgramHelpFile();
    helpRouter_->HelpType =
        QFileInfo(QDir(QString::fromStdString(ChangeFileExt(file, ""))).filePath("index.html")).isFile() ? htHTMLhelp
                                                                                                           : htWinhelp;
    helpRouter_->Helpfile = file;
    helpRouter_->ApplicationHelpFile = file;
    // Tests install a recorder of their own first.
    if (!GetHelpViewer()) {
        helpViewer_ = std::make_unique<QtHelpViewer>();
        SetHelpViewer(helpViewer_.get());
    }
}

void TMainForm::BuildHelpMenu()
{
    // The help topics open the frame's Help menu, above the tutorial, the
    // tips and About.
    helpMenu_ = FrameMenu("&Help");
    QAction* first = helpMenu_->actions().isEmpty() ? nullptr : helpMenu_->actions().front();
    const HelpMenuItem items[] = {
        {"HelpContents1", "Help &Contents", "F1", [] { RequestHelp(HelpContents); }},
        {"HelpIndex", "&Search for help on...", "", [] { RequestHelp(HelpPartialKey, 0, ""); }},
        {"Keyboardshortcuts", "&Keyboard shortcuts", "", [] { ShowHelpContext(1000); }},
        {"Gettingstarted", "&Getting started", "", [] { ShowHelpContext(900); }},
        {"HowdoI1", "&How do I...?", "", [] { ShowHelpContext(2000); }},
        {"Additionstotheprintedmanual1", "Additions to the Printed &Manual", "", [] { ShowHelpContext(3); }},
        {"miUpgrading", "Upgrading from a previous &version", "", [] { ShowHelpContext(3000); }},
        {"miProblemswithplayback", "&Problems with playback", "", [] { ShowHelpContext(37180); }},
        {"miNotationhelp", "&Notation Guidelines", "", [] { ShowHelpTopic(0); }},
    };
    for (const HelpMenuItem& item : items) {
        auto* action = new QAction(item.caption, this);
        action->setObjectName(item.name);
        if (*item.shortcut)
            action->setShortcut(QKeySequence(item.shortcut));
        connect(action, &QAction::triggered, this, item.run);
        helpMenu_->insertAction(first, action);
    }
    if (first)
        helpMenu_->insertSeparator(first);
}
