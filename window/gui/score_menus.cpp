#include "window/gui/score_menus.h"

#include "window/gui/command_context.h"
#include "window/gui/score_commands.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <map>
#include <string>

namespace {
namespace score_menus_detail {

// The menus in the order the menu bar shows them; menus of other titles
// follow in the order their first command was registered.
constexpr const char* MenuOrder[] = {"&File", "&Edit", "&View", "&Mode",  "&Notes", "&Add",
                                     "&Stave", "S&ystem", "&Bar", "&Page", "&Tools", "P&lay", "&Help"};

} // namespace score_menus_detail
} // namespace

void ScoreMenus::BuildMenus()
{
    QWidget* window = view_.DialogParent();
    auto* frame = qobject_cast<QMainWindow*>(window->window());
    if (!frame || frame == window)
        return;
    menuBar_ = frame->menuBar();
    std::vector<QString> titles;
    for (const char* title : score_menus_detail::MenuOrder)
        titles.push_back(QString::fromUtf8(title));
    std::map<QString, std::vector<QAction*>> items;
    for (const std::string& name : view_.Commands().Names()) {
        const ScoreCommand* command = view_.Commands().Find(name);
        if (!command || command->menu.isEmpty())
            continue;
        if (std::find(titles.begin(), titles.end(), command->menu) == titles.end())
            titles.push_back(command->menu);
        items[command->menu].push_back(view_.Commands().Action(name));
    }
    // The window's menus stand in for the frame's own of the same titles
    // while the window lives. They come off the bar rather than being
    // hidden: the bar keeps a mnemonic for every entry it holds, shown or
    // not, and two entries of one title would share their Alt key, which
    // then opens neither on its first press.
    const QList<QAction*> frameEntries = menuBar_->actions();
    std::map<QString, QMenu*> keptFrameItems;
    for (int i = 0; i < frameEntries.size(); ++i) {
        QAction* existing = frameEntries[i];
        if (existing->menu() && existing->isVisible() && items.count(existing->text())) {
            takenFrameMenus_.push_back({existing->menu(), i});
            if (existing->menu()->property(FrameItemsKeptProperty).toBool())
                keptFrameItems[existing->text()] = existing->menu();
            menuBar_->removeAction(existing);
        }
    }
    // They go where the first of those stood: the frame's menus after it
    // (the user level and help) stay last.
    QAction* before = nullptr;
    if (!takenFrameMenus_.empty())
        for (int i = takenFrameMenus_.front().index + 1; i < frameEntries.size() && !before; ++i)
            if (menuBar_->actions().contains(frameEntries[i]))
                before = frameEntries[i];
    for (const QString& title : titles) {
        auto found = items.find(title);
        if (found == items.end())
            continue;
        auto* menu = new QMenu(title, menuBar_);
        QString objectName = title;
        menu->setObjectName(objectName.remove('&') + "Menu");
        // A greyed item's tip says what to do to make it available.
        menu->setToolTipsVisible(true);
        QAction* exit = nullptr;
        for (QAction* action : found->second) {
            if (action->objectName() == "FileExitItem")
                exit = action;
            else
                menu->addAction(action);
        }
        // The frame's own items follow, the same actions: what the frame
        // shows or hides of them shows here too.
        if (const auto kept = keptFrameItems.find(title); kept != keptFrameItems.end()) {
            menu->addSeparator();
            for (QAction* action : kept->second->actions())
                if (!view_.Commands().Find(action->objectName().toStdString()))
                    menu->addAction(action);
        }
        // Exit ends the menu that holds it, as desktop programs have it.
        if (exit) {
            menu->addSeparator();
            menu->addAction(exit);
        }
        // What a command offers can change without a change of mode (an
        // object taken in hand): a menu is brought up to date as it opens.
        QObject::connect(menu, &QMenu::aboutToShow, window, [this] { view_.UpdateMenus(); });
        if (before)
            menuBar_->insertMenu(before, menu);
        else
            menuBar_->addMenu(menu);
        menus_.push_back(menu);
    }
    // The frame's menus that stay (User, Help) follow the window's.
    for (QAction* entry : frameEntries)
        if (menuBar_->actions().contains(entry)) {
            menuBar_->removeAction(entry);
            menuBar_->addAction(entry);
        }
}

void ScoreMenus::RemoveMenus()
{
    // Off the bar at once, deleted once control is back in the event loop:
    // Exit and Close run from one of these menus, which is still busy with
    // the click when the window goes.
    for (const QPointer<QMenu>& menu : menus_) {
        if (!menu)
            continue;
        if (menuBar_)
            menuBar_->removeAction(menu->menuAction());
        menu->deleteLater();
    }
    menus_.clear();
    // Back in their places, first to last.
    for (const TakenFrameMenu& taken : takenFrameMenus_) {
        if (!taken.menu || !menuBar_)
            continue;
        const QList<QAction*> entries = menuBar_->actions();
        menuBar_->insertAction(taken.index < entries.size() ? entries[taken.index] : nullptr,
                               taken.menu->menuAction());
    }
    takenFrameMenus_.clear();
}
