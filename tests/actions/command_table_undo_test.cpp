// Every menu command of the command table, run on a few start scores with
// nothing in hand, with a note in hand and with a selection, and followed
// by Esc: whatever changes the score (its saved text) leaves an undo step,
// unless the program's rules make it one that cannot be undone (NotUndoable
// in action_player.cpp, each with its reason).
#include "actions/action_player.h"

#include <gtest/gtest.h>

#include <Qt>

#include <functional>
#include <string>
#include <vector>

namespace {

UserAction Key(int key)
{
    UserAction a;
    a.key = key;
    return a;
}

UserAction MenuItemAction(const MenuItem& item, Answer answer)
{
    UserAction a;
    a.kind = ActionKind::Menu;
    a.menu = item.menu;
    a.caption = item.caption;
    a.answer = answer;
    return a;
}

// What stands ready when the command is given, as the keys and clicks that
// make it.
struct Prelude {
    const char* what;
    std::function<std::vector<UserAction>(ActionPlayer&)> actions;
};

const Prelude Preludes[] = {
    {"nothing in hand", [](ActionPlayer&) { return std::vector<UserAction>{}; }},
    {"a note in hand", [](ActionPlayer&) { return std::vector<UserAction>{Key(Qt::Key_C)}; }},
    {"two objects selected", [](ActionPlayer& player) {
         std::vector<UserAction> actions;
         const std::vector<QPoint> points = player.ObjectPoints();
         for (std::size_t i = 0; i < points.size() && actions.size() < 2; i += std::max<std::size_t>(1, points.size() / 2)) {
             UserAction click;
             click.kind = ActionKind::ShiftClick;
             click.x = points[i].x();
             click.y = points[i].y();
             actions.push_back(click);
         }
         return actions;
     }},
};

TEST(CommandTable, EveryChangeLeavesAnUndoStep)
{
    for (const char* start : {"new", "tests/data/notation.scv"}) {
        for (const Prelude& prelude : Preludes) {
            ActionPlayer player(start, nullptr);
            ASSERT_FALSE(player.OpenFault()) << start;
            const std::vector<MenuItem> items = player.MenuItems();
            for (const MenuItem& item : items) {
                std::vector<UserAction> actions = prelude.actions(player);
                actions.push_back(MenuItemAction(item, Answer::Default));
                actions.push_back(Key(Qt::Key_Escape));
                for (UserAction& action : actions) {
                    const std::optional<Fault> fault = player.Play(action);
                    if (fault && fault->kind == "undo-step")
                        ADD_FAILURE() << start << ", " << prelude.what << ": " << item.menu << " > " << item.caption
                                      << " then " << ActionText(action) << ": " << fault->message;
                }
            }
        }
    }
}

} // namespace
