#include "window/gui/object_menus.h"

#include "model/score.h"
#include "window/gui/pointer_focus.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"
#include "window/object_menus.h"

#include <QAction>
#include <QMenu>

namespace {

// After a change the focus stays selected for keys; after a deletion there
// is no focus any more.
void AfterChange(TMDIChild& window)
{
    if (FocusObject < 1)
        SetFocusSelected(false);
    window.UpdateActionStates();
}

QAction* AddItem(TMDIChild& window, QMenu& menu, const objmenu::TMenuItem& item)
{
    if (item.separator) {
        QAction* separator = menu.addSeparator();
        separator->setVisible(item.visible);
        return separator;
    }
    QAction* action = menu.addAction(QString::fromUtf8(item.caption));
    action->setObjectName(QString::fromStdString(item.name));
    action->setCheckable(item.checkable);
    action->setChecked(item.checked);
    action->setVisible(item.visible);
    ScoreCommands& commands = window.Commands();
    if (item.effect) {
        action->setEnabled(item.enabled);
        QObject::connect(action, &QAction::triggered, &window, [&window, item] {
            if (objmenu::ChooseItem(item))
                AfterChange(window);
        });
        return action;
    }
    const ScoreCommand* command = commands.Find(item.name);
    action->setEnabled(item.enabled && command && commands.IsEnabled(item.name)
                       && (!command->enabled || command->enabled(window)));
    const std::string name = item.name;
    QObject::connect(action, &QAction::triggered, &window, [&window, name] { window.Commands().Run(name); });
    return action;
}

} // namespace

QMenu* ObjectPopupMenu(TMDIChild& window, int stave, int object)
{
    if (!objmenu::TakeObjectForMenu(stave, object))
        return nullptr;
    SetFocusSelected(true);
    const objmenu::TObjectMenu description = objmenu::FocusObjectMenu();
    if (description.name.empty())
        return nullptr;
    auto* menu = new QMenu(&window);
    menu->setObjectName(QString::fromStdString(description.name));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const objmenu::TMenuItem& item : description.items)
        AddItem(window, *menu, item);
    return menu;
}

bool ShowObjectPopup(TMDIChild& window, const QPoint& point, int stave, int object)
{
    QMenu* menu = ObjectPopupMenu(window, stave, object);
    if (!menu)
        return false;
    menu->popup(point);
    return true;
}

void InstallObjectMenuCommands(ScoreCommands& commands)
{
    commands.Add(MakeScoreCommand("acDelFocusobject", "Delete", "", "", [](TMDIChild& window) {
        if (objmenu::DeleteFocusObject())
            AfterChange(window);
    }));
}
