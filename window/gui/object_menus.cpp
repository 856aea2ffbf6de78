#include "window/gui/object_menus.h"

#include "model/frame.h"
#include "model/object_access.h"
#include "model/score.h"
#include "render/gui/feedback.h"
#include "window/gui/note_editing.h"
#include "window/gui/pointer_focus.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"
#include "window/context_menus.h"
#include "window/object_menus.h"

#include <QAction>
#include <QWidget>
#include <QMenu>

namespace {

// After a change the focus stays selected for keys; after a deletion there
// is no focus any more.
void AfterChange(TMDIChild& window)
{
    const EditSession& session = window.Session();
    if (session.FocusObject < 1) {
        SetFocusSelected(session, false);
        Frame().ShowStaveInfo();
        window.ShowStaveCursor(true);
    }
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
    action->setStatusTip(QString::fromUtf8(item.hint));
    action->setToolTip(QString::fromUtf8(item.hint));
    ScoreCommands& commands = window.Commands();
    if (item.effect) {
        action->setEnabled(item.enabled);
        QObject::connect(action, &QAction::triggered, &window, [&window, item] {
            if (objmenu::ChooseItem(window.EditedScore(), window.Session(), item))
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

namespace {

// The popup of a computed menu, named after it and deleted when closed;
// null for a menu without a name.
QMenu* BuildPopup(TMDIChild& window, const objmenu::TObjectMenu& description)
{
    if (description.name.empty())
        return nullptr;
    auto* menu = new QMenu(&window);
    menu->setObjectName(QString::fromStdString(description.name));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const objmenu::TMenuItem& item : description.items)
        AddItem(window, *menu, item);
    return menu;
}

bool PopUp(QMenu* menu, const QPoint& point)
{
    if (!menu)
        return false;
    menu->popup(point);
    return true;
}

} // namespace

QMenu* ObjectPopupMenu(TMDIChild& window, int stave, int object)
{
    if (!objmenu::TakeObjectForMenu(window.EditedScore(), window.Session(), stave, object))
        return nullptr;
    SetFocusSelected(window.Session(), true);
    return BuildPopup(window, objmenu::FocusObjectMenu(window.EditedScore(), window.Session()));
}

bool ShowObjectPopup(TMDIChild& window, const QPoint& point, int stave, int object)
{
    return PopUp(ObjectPopupMenu(window, stave, object), point);
}

QMenu* StavePopupMenu(TMDIChild& window, int stave, int x)
{
    window.ShowStaveCursor(false);
    window.SetCurrentStave(stave, false);
    return BuildPopup(window, objmenu::StaveMenu(window.EditedScore(), window.PageImageWidth(), stave, x));
}

QMenu* PagePopupMenu(TMDIChild& window) { return BuildPopup(window, objmenu::PageMenu()); }

QMenu* SelectionPopupMenu(TMDIChild& window) { return BuildPopup(window, objmenu::SelectionMenu(window.EditedScore(), window.Session())); }

bool ShowPopupAt(QMenu* menu, const QPoint& point) { return PopUp(menu, point); }

void CycleFocusAccidental(TMDIChild& window)
{
    const Score& score = window.EditedScore();
    const EditSession& session = window.Session();
    const TScoreObject* o = ObjectPtr(score, session.FocusStave, session.FocusObject);
    if (o && o->typ == otAccidental)
        SetFocusAccidental(window, noteedit::NextAccidentalKind(o->accidental.atyp, score.ScoreSettings.quartertones));
}

void ToggleEditLock(TMDIChild& window)
{
    const Score& score = window.EditedScore();
    EditSession& session = window.Session();
    const bool unlocked = !window.IsEditable();
    window.SetEditUnlocked(unlocked);
    if (QAction* action = window.Commands().Action("acToggleEdit"))
        action->setToolTip(unlocked ? "Disable editing" : "Enable editing");
    if (!unlocked && ObjectPtr(score, session.FocusStave, session.FocusObject)) {
        DrawFocusHighlight(settings::InkColour, false);
        session.FocusStave = -1;
        session.FocusObject = -1;
    }
    SetFocusSelected(session, FindObjectAtPointer(window) && unlocked);
    window.UpdateActionStates();
    if (QWidget* image = window.MainImage())
        image->update();
}

void InstallObjectMenuCommands(ScoreCommands& commands)
{
    commands.Add(MakeScoreCommand("acDelFocusobject", "Delete", "", "", [](TMDIChild& window) {
        if (objmenu::DeleteFocusObject(window.EditedScore(), window.Session()))
            AfterChange(window);
    }));
}
