/*
 * Turns a stream of seeded random numbers into user actions for ActionPlayer to play. Next draws
 * the kind of action, then its details, with PickPoint supplying pointer positions, and last the
 * answer for any dialog the action brings up. The player is only read, for its view size, object
 * positions and menu items. How many numbers are drawn depends on the branch taken and on that
 * state, so adding, removing or reordering a draw changes every later action of a seed.
 */
#include "actions/action_generator.h"

#include "actions/action_player.h"

#include <Qt>

#include <vector>

namespace {

// Plain ints, so that a modifier and a key combine into one number; ActionPlayer::Play separates
// them again with Qt::KeyboardModifierMask.
constexpr int Shift = int(Qt::ShiftModifier);
constexpr int Ctrl = int(Qt::ControlModifier);
constexpr int Alt = int(Qt::AltModifier);

// The keys of music entry and of the text modes, the more common ones
// more than once.
const std::vector<int> EntryKeys = {
    Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_D, Qt::Key_E, Qt::Key_F, Qt::Key_G, Qt::Key_H,
    Qt::Key_A, Qt::Key_C, Qt::Key_E, Qt::Key_G, Qt::Key_D, Qt::Key_F,
    Shift | Qt::Key_C, Shift | Qt::Key_E, Shift | Qt::Key_G, Shift | Qt::Key_A,
    Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_4, Qt::Key_5,
    Qt::Key_Z, Shift | Qt::Key_Z,
    Qt::Key_Space, Qt::Key_Space, Qt::Key_Space, Qt::Key_Space, Qt::Key_Space,
    Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Tab, Shift | Qt::Key_Backtab,
    Qt::Key_Home, Qt::Key_End, Ctrl | Qt::Key_Home, Ctrl | Qt::Key_End,
    Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Ctrl | Qt::Key_Right, Alt | Qt::Key_Left, Alt | Qt::Key_Right,
    Qt::Key_PageUp, Qt::Key_PageDown, Ctrl | Qt::Key_PageDown,
    Qt::Key_Slash, Qt::Key_Slash, Qt::Key_Escape, Qt::Key_Delete, Qt::Key_Period, Qt::Key_NumberSign,
    Qt::Key_N, Qt::Key_S, Qt::Key_V, Qt::Key_T, Shift | Qt::Key_T, Qt::Key_U, Shift | Qt::Key_U, Qt::Key_K,
    Shift | Qt::Key_K, Ctrl | Qt::Key_Q, Qt::Key_J, Qt::Key_P, Qt::Key_O, Qt::Key_I, Qt::Key_0, Qt::Key_Apostrophe,
    Qt::Key_Minus, Qt::Key_Percent, Qt::Key_AsciiTilde, Qt::Key_Question, Qt::Key_QuoteDbl, Qt::Key_R,
    Ctrl | Qt::Key_X, Ctrl | Qt::Key_F8, Ctrl | Qt::Key_F6, Ctrl | Qt::Key_Return, Ctrl | Qt::Key_B,
};

// The keys of the modes: music, text, lyrics, chord names, line, curve,
// hairpin, symbol, shape, block.
const std::vector<int> ModeKeys = {
    Qt::Key_F7, Qt::Key_F9, Ctrl | Qt::Key_F9, Shift | Qt::Key_F9, Qt::Key_F11, Qt::Key_F12,
    Ctrl | Qt::Key_F11, Ctrl | Qt::Key_F12, Ctrl | Qt::Key_F10, Qt::Key_F3,
};

} // namespace

void ActionGenerator::PickPoint(const ActionPlayer& player, int& x, int& y)
{
    const QSize size = player.ViewSize();
    // Below(n) draws from 0 to n - 1 and needs n of at least 1, which a view without width or
    // height would break.
    const int w = std::max(size.width(), 1), h = std::max(size.height(), 1);
    // The shares are 30% top strip, 15% other edges, 33% objects and 22% anywhere.
    const int where = Below(100);
    if (where < 30) {
        // The top of the view, where the page follows the pointer.
        x = Below(w);
        y = Below(std::min(h, 60));
        return;
    }
    if (where < 45) {
        // Near the other edges.
        switch (Below(3)) {
        // In a view 600 high this gives y from 550 to 599.
        case 0: x = Below(w); y = h - 1 - Below(std::min(h, 50)); break;
        case 1: x = Below(std::min(w, 30)); y = Below(h); break;
        default: x = w - 1 - Below(std::min(w, 30)); y = Below(h); break;
        }
        return;
    }
    if (where < 78) {
        const std::vector<QPoint> points = player.ObjectPoints();
        // With no object in view, the point is drawn from the whole view below.
        if (!points.empty()) {
            const QPoint p = points[std::size_t(Below(int(points.size())))];
            // Up to 3 pixels off either way, so near misses occur too; the point may fall just
            // outside the view.
            x = p.x() + Below(7) - 3;
            y = p.y() + Below(7) - 3;
            return;
        }
    }
    x = Below(w);
    y = Below(h);
}

UserAction ActionGenerator::Next(const ActionPlayer& player)
{
    UserAction action;
    // Out of 100: 10 undo, 40 entry keys, 10 mode keys, 28 pointer actions and 12 menu items.
    // Without menu items their share goes to the pointer, as there would be nothing to index.
    const int kind = Below(100);
    if (kind < 10) {
        action.kind = ActionKind::Key;
        action.key = Ctrl | Qt::Key_Z;
    } else if (kind < 50) {
        action.kind = ActionKind::Key;
        action.key = EntryKeys[std::size_t(Below(int(EntryKeys.size())))];
    } else if (kind < 60) {
        action.kind = ActionKind::Key;
        action.key = ModeKeys[std::size_t(Below(int(ModeKeys.size())))];
    } else if (kind < 88 || player.MenuItems().empty()) {
        const int pointer = Below(100);
        // Of the pointer actions, 40% are moves, 25% clicks, 15% Shift+clicks, 10% drags and 10%
        // right clicks.
        action.kind = pointer < 40   ? ActionKind::Move
                      : pointer < 65 ? ActionKind::Click
                      : pointer < 80 ? ActionKind::ShiftClick
                      : pointer < 90 ? ActionKind::Drag
                                     : ActionKind::RightClick;
        PickPoint(player, action.x, action.y);
        if (action.kind == ActionKind::Drag) {
            // The end lies within 60 pixels across and 40 down or up of the start, and is not held
            // inside the view.
            action.x2 = action.x + Below(121) - 60;
            action.y2 = action.y + Below(81) - 40;
        }
        // The context menu is not known yet, so Play takes this number modulo the count of usable
        // items: 10 with 4 items picks index 2. Play then records the caption chosen.
        if (action.kind == ActionKind::RightClick)
            action.pick = unsigned(Below(64));
    } else {
        const std::vector<MenuItem>& items = player.MenuItems();
        const MenuItem& item = items[std::size_t(Below(int(items.size())))];
        action.kind = ActionKind::Menu;
        // Play finds the command again by these two texts, and triggers nothing if the item is
        // greyed at that moment.
        action.menu = item.menu;
        action.caption = item.caption;
    }
    // Drawn for every kind of action, since a key or a click can raise a question as well as a
    // menu item can.
    const int answer = Below(100);
    action.answer = answer < 70   ? Answer::Default
                    : answer < 80 ? Answer::OK
                    : answer < 87 ? Answer::Yes
                    : answer < 93 ? Answer::No
                                  : Answer::Cancel;
    return action;
}
