// Every command the score window registers is reached by the user: a menu
// item, a key or a tool button of the window runs it, or one of the menus
// of a right click lists it. A command that nothing reaches is one the user
// cannot give, whatever its own tests say.
#include "gui/score_frame_fixture.h"

#include "model/frame.h"
#include "model/records.h"
#include "window/context_menus.h"
#include "window/object_menus.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <set>
#include <string>

namespace {

using Names = std::set<std::string>;

// The visible actions of the menu and of its submenus.
void CollectMenu(const QMenu& menu, std::set<const QAction*>& out)
{
    for (const QAction* action : menu.actions()) {
        if (!action->isVisible())
            continue;
        out.insert(action);
        if (const QMenu* sub = action->menu())
            CollectMenu(*sub, out);
    }
}

// The commands of the menus of a right click: each object kind's menu (a
// note and a rest apart), the stave menu, the page menu and the menu of a
// selection. An item on offer that runs a command (not an effect of its
// own, not a label) and names no registered command goes to
// `unregistered`.
Names RightClickCommands(TMDIChild& window, Names& unregistered)
{
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    std::vector<objmenu::TObjectMenu> menus;
    for (int type = 0; type <= otHairpinend; ++type)
        for (std::uint8_t rest : {0, 1}) {
            ClearObject(session.PendingObject);
            session.PendingObject.typ = std::uint8_t(type);
            if (type == otNote)
                session.PendingObject.note.rest = rest;
            menus.push_back(objmenu::FocusObjectMenu(score, session));
        }
    ClearObject(session.PendingObject);
    menus.push_back(objmenu::StaveMenu(score, session.Window().PageImageWidth(), session.CurrentPage(), 1, score.Stave(1).minx + 100));
    menus.push_back(objmenu::PageMenu());
    menus.push_back(objmenu::SelectionMenu(score, session));
    // An item shows by the state of its object (a tie to convert, a
    // tempo mark to change), so every item counts.
    Names names;
    for (const objmenu::TObjectMenu& menu : menus)
        for (const objmenu::TMenuItem& item : menu.items) {
            if (item.separator)
                continue;
            names.insert(item.name);
            if (item.visible && !item.label && !item.effect && !window.Commands().Action(item.name))
                unregistered.insert(item.name);
        }
    return names;
}

// Commands reached another way than the window's menus, tool bars, keys
// of their own and the menus of a right click on the page.
const Names ReachedOtherwise = {
    // Keys the window's key handler reads itself: Delete deletes the focus
    // object.
    "acDelFocusobject",
    // The menu of a right click on a ruler.
    "miHide",
    "miChangeUnits",
    // The menu of a right click on a bar the bar check marked.
    "acCheckbarlen",
    // The programmer's items, shown with debug option "+" (Extended
    // properties with "?").
    "midiagnostic",
    "miCompressFontlist",
    "mibarInformation",
    "acExtProp",
    // Not offered: By Special Request has nothing to give; lyrics start
    // from the main bar's lyric button (tbLyric0), which this command's
    // own button stood for.
    "miRequestSpot",
    "tbLyric",
};

using CommandReach = ScoreFrameTest;

TEST_F(CommandReach, EveryRegisteredCommandIsReachedByAMenuAKeyOrAButton)
{
    // Export as ABC shows with the ABC option.
    settings_.ABCOn = true;
    OpenScore();
    std::set<const QAction*> reached;
    for (const QPointer<QMenu>& menu : window_->Menus().WindowMenus())
        if (menu)
            CollectMenu(*menu, reached);
    // The menus the window keeps for a right click on its tool bars.
    for (const QMenu* menu : window_->findChildren<QMenu*>())
        CollectMenu(*menu, reached);
    for (const char* bar : {"ToolBar1", "toolbartext", "ToolBarLine", "ToolBarCurve", "ToolBarHairpin",
                            "toolbarblockactions", "ToolBarempty"}) {
        QToolBar* toolBar = window_->ToolBars()->ToolBar(bar);
        ASSERT_NE(toolBar, nullptr) << bar;
        for (const QAction* action : toolBar->actions())
            if (action->isVisible())
                reached.insert(action);
        for (const QToolButton* button : toolBar->findChildren<QToolButton*>())
            if (button->defaultAction() && button->defaultAction()->isVisible())
                reached.insert(button->defaultAction());
    }
    Names unregisteredItems;
    const Names rightClick = RightClickCommands(*window_, unregisteredItems);
    // A button or menu item the window lists whose command nobody
    // registered is left out without a word: none may be.
    EXPECT_EQ(Commands().Unregistered(), Names{});
    EXPECT_EQ(unregisteredItems, Names{});

    Names unreached;
    for (const std::string& name : Commands().Names()) {
        const QAction* action = Commands().Action(name);
        ASSERT_NE(action, nullptr) << name;
        const bool key = action->isVisible() && !action->shortcuts().isEmpty();
        if (!reached.count(action) && !key && !rightClick.count(name) && !ReachedOtherwise.count(name))
            unreached.insert(name);
    }
    EXPECT_EQ(unreached, Names{});
    for (const std::string& name : ReachedOtherwise)
        EXPECT_NE(Commands().Action(name), nullptr) << name << " is listed but not registered";
}

} // namespace
