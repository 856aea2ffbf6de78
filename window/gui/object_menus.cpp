/*
 * Turns the menu descriptions computed by objmenu into Qt popups and carries out what is picked
 * from them. A popup for an object or a stave first moves the session there, then builds the menu,
 * since description and item states are read from the session at that moment. A picked item either
 * edits the score through objmenu::ChooseItem, followed by AfterChange, or runs a window command
 * by name. The accidental cycle, the edit lock and the delete command work on the same focus, held
 * in the session as FocusStave and FocusObject.
 */
#include "window/gui/object_menus.h"

#include "model/frame.h"
#include "model/object_access.h"
#include "model/score.h"
#include "render/gui/feedback.h"
#include "window/gui/note_editing.h"
#include "window/gui/pointer_focus.h"
#include "window/gui/score_commands.h"
#include "window/context_menus.h"
#include "window/object_menus.h"

#include <QAction>
#include <QWidget>
#include <QMenu>

namespace {

// After a change the focus stays selected for keys; after a deletion there
// is no focus any more.
void AfterChange(const CommandContext& context)
{
    const EditSession& session = context.session;
    // Object numbers start at 1, so a focus below that is how a deletion is recognised here; the
    // key selection is then dropped and the stave cursor takes over again.
    if (session.FocusObject < 1) {
        SetFocusSelected(session, context.view.Edit(), false);
        Frame().ShowStaveInfo();
        context.view.ShowStaveCursor(true);
    }
    context.view.UpdateActionStates();
}

// Makes one action from a description. An item with an effect brings its own enabled state and
// edit; any other takes its state from the command of the same name, so it is greyed if either the
// item or the command says so.
QAction* AddItem(const CommandContext& context, QMenu& menu, const objmenu::TMenuItem& item)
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
    ScoreCommands& commands = context.view.Commands();
    if (item.effect) {
        action->setEnabled(item.enabled);
        // The item is captured by value because the popup returns at once and the description it
        // came from is gone by the time of the click. AfterChange is skipped when ChooseItem
        // returns false.
        QObject::connect(action, &QAction::triggered, context.view.DialogParent(), [context, item] {
            if (objmenu::ChooseItem(context.score, context.session, item))
                AfterChange(context);
        });
        return action;
    }
    // The command's state with the reason it gives when greyed, which the
    // item's tip shows.
    const CommandState state = commands.State(item.name);
    action->setEnabled(item.enabled && state.enabled);
    if (!state.enabled && !state.reason.empty()) {
        action->setToolTip(QString::fromStdString(state.reason));
        action->setStatusTip(QString::fromStdString(state.reason));
    }
    const std::string name = item.name;
    QObject::connect(action, &QAction::triggered, context.view.DialogParent(), [context, name] { context.view.Commands().Run(name); });
    return action;
}

} // namespace

namespace {

// The popup of a computed menu, named after it and deleted when closed;
// null for a menu without a name.
QMenu* BuildPopup(const CommandContext& context, const objmenu::TObjectMenu& description)
{
    if (description.name.empty())
        return nullptr;
    auto* menu = new QMenu(context.view.DialogParent());
    menu->setObjectName(QString::fromStdString(description.name));
    // popup() does not wait for a choice, so the menu has to outlive this call; it deletes itself
    // on closing, and callers must not keep the pointer beyond that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setToolTipsVisible(true);
    for (const objmenu::TMenuItem& item : description.items)
        AddItem(context, *menu, item);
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

QMenu* ObjectPopupMenu(const CommandContext& context, int stave, int object)
{
    // Taking the object comes first because FocusObjectMenu is given no stave or object and works
    // from the session's focus. A refusal returns before the key selection is touched.
    if (!objmenu::TakeObjectForMenu(context.score, context.session, stave, object))
        return nullptr;
    SetFocusSelected(context.session, context.view.Edit(), true);
    return BuildPopup(context, objmenu::FocusObjectMenu(context.score, context.session));
}

bool ShowObjectPopup(const CommandContext& context, const QPoint& point, int stave, int object)
{
    return PopUp(ObjectPopupMenu(context, stave, object), point);
}

QMenu* StavePopupMenu(const CommandContext& context, int stave, int x)
{
    context.view.ShowStaveCursor(false);
    context.view.SetCurrentStave(stave, false);
    // Set after SetCurrentStave so that the click's x is the value that stands when the action
    // states and the menu are worked out below.
    context.session.InsertX = x;
    context.view.UpdateActionStates();
    return BuildPopup(context, objmenu::StaveMenu(context.score, context.view.PageImageWidth(), context.session.CurrentPage(), stave, x));
}

QMenu* PagePopupMenu(const CommandContext& context) { return BuildPopup(context, objmenu::PageMenu()); }

QMenu* SelectionPopupMenu(const CommandContext& context) { return BuildPopup(context, objmenu::SelectionMenu(context.score, context.session)); }

bool ShowPopupAt(QMenu* menu, const QPoint& point) { return PopUp(menu, point); }

void CycleFocusAccidental(const CommandContext& context)
{
    const Score& score = context.score;
    const EditSession& session = context.session;
    // ObjectPtr may yield null when there is no focus, and a focus of another type is ignored; the
    // change itself is left to SetFocusAccidental.
    const TScoreObject* o = ObjectPtr(score, session.FocusStave, session.FocusObject);
    if (o && o->typ == otAccidental)
        SetFocusAccidental(context, noteedit::NextAccidentalKind(o->accidental.atyp, score.ScoreSettings.quartertones));
}

void ToggleEditLock(const CommandContext& context)
{
    const Score& score = context.score;
    EditSession& session = context.session;
    // This is the state being switched to, not the present one: a view that is not editable gives
    // true, and the branches below read it that way.
    const bool unlocked = !context.view.IsEditable();
    context.view.SetEditUnlocked(unlocked);
    if (QAction* action = context.view.Commands().Action("acToggleEdit"))
        action->setToolTip(unlocked ? "Disable editing" : "Enable editing");
    // Runs when locking with a focus present. The highlight is redrawn in ink before the two
    // indexes are cleared, as the drawing call is not told which object it concerns.
    if (!unlocked && ObjectPtr(score, session.FocusStave, session.FocusObject)) {
        DrawFocusHighlight(context.settings.InkColour, false);
        session.FocusStave = -1;
        session.FocusObject = -1;
    }
    // Unlocking selects whatever lies under the pointer at once, without waiting for a mouse move;
    // locking yields false here whatever is found.
    SetFocusSelected(session, context.view.Edit(), FindObjectAtPointer(context) && unlocked);
    context.view.UpdateActionStates();
    if (QWidget* image = PageWidget(context.view))
        image->update();
}

void InstallObjectMenuCommands(ScoreCommands& commands)
{
    commands.Add(MakeScoreCommand("acDelFocusobject", "Delete", "", "", [](CommandContext& context) {
        if (objmenu::DeleteFocusObject(context.score, context.session))
            AfterChange(context);
    }));
}
