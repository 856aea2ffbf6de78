// The printed form of an action is the form a sequence is kept and replayed
// in: every kind reads back as the action it was printed from.
#include "actions/user_action.h"

#include <gtest/gtest.h>

#include <Qt>

namespace {

TEST(UserActionText, EveryKindReadsBackAsPrinted)
{
    // Leaves kind alone, relying on Key being the default of UserAction.
    auto key = [](int combined, Answer answer = Answer::Default) {
        UserAction a;
        a.key = combined;
        a.answer = answer;
        return a;
    };
    auto pointed = [](ActionKind kind, int x, int y) {
        UserAction a;
        a.kind = kind;
        a.x = x;
        a.y = y;
        return a;
    };
    UserAction drag = pointed(ActionKind::Drag, 5, 6);
    // A negative coordinate, as a drag may end outside the page view, left of its corner.
    drag.x2 = -3;
    drag.y2 = 70;
    UserAction right = pointed(ActionKind::RightClick, 12, 0);
    // Contains the separator itself, so the caption must be read to the end of the line and not
    // cut at the second " > ".
    right.caption = "Stave > Attributes...";
    UserAction rightByIndex = pointed(ActionKind::RightClick, 12, 0);
    // With no caption set, the item number is what gets printed.
    rightByIndex.pick = 7;
    UserAction menu;
    menu.kind = ActionKind::Menu;
    menu.menu = "Bar";
    menu.caption = "Renumber barlines";
    // Puts an answer behind a caption with spaces, which checks that the suffix is taken off
    // first.
    menu.answer = Answer::Cancel;

    const struct {
        UserAction action;
        const char* text;
    } cases[] = {
        {key(Qt::Key_C), "key C"},
        {key(int(Qt::ShiftModifier) | Qt::Key_F9), "key Shift+F9"},
        {key(int(Qt::ControlModifier) | Qt::Key_Z, Answer::No), "key Ctrl+Z [answer No]"},
        {key(Qt::Key_Slash), "key /"},
        {key(Qt::Key_NumberSign), "key #"},
        {key(int(Qt::ShiftModifier) | Qt::Key_Backtab), "key Shift+Backtab"},
        {pointed(ActionKind::Move, 312, 14), "move 312,14"},
        {pointed(ActionKind::ShiftClick, 1, 2), "shift-click 1,2"},
        {drag, "drag 5,6 -3,70"},
        {right, "right-click 12,0 > Stave > Attributes..."},
        {rightByIndex, "right-click 12,0 item 7"},
        {menu, "menu Bar > Renumber barlines [answer Cancel]"},
    };
    // Each row is checked both ways, and the whole struct is compared, so a field that should have
    // kept its default also counts. The ASSERT stops the test before an empty optional is
    // dereferenced.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ActionText(c.action), c.text);
        const std::optional<UserAction> read = ParseAction(c.text);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, c.action);
    }
    // Each line fails at a different check: no key, no comma in the point, no second point, no
    // menu separator, an unknown verb, an unknown answer.
    for (const char* bad : {"key", "click 3", "drag 1,2", "menu Bar", "wave 1,2", "key C [answer Maybe]"})
        EXPECT_FALSE(ParseAction(bad).has_value()) << bad;
}

} // namespace
