#pragma once

// One thing a user does in the score window, as a small value that prints
// as the keys or the click a person would replay:
//
//     key C                      a key, with its modifiers (Shift+C, Ctrl+Z, Shift+F9)
//     move 312,140               the pointer moved there
//     click 312,140              a left click there (Shift+click with Shift)
//     drag 312,140 400,160       pressed at the first point, released at the second
//     right-click 312,140 > Delete   the item of the menu the right click opens
//     menu Bar > Renumber barlines   an item of the window's menus
//
// Points are pixels of the page view (the scroll box's viewport), its top
// left corner 0,0. A question or dialog the action raises is answered as
// its `answer` says: printed after the action as "[answer No]" when it is
// not the default.

#include <optional>
#include <string>
#include <vector>

enum class ActionKind { Key, Move, Click, ShiftClick, Drag, RightClick, Menu };

enum class Answer { Default, OK, Yes, No, Cancel };

struct UserAction {
    ActionKind kind = ActionKind::Key;
    // Key: the Qt key and its modifiers, as QKeySequence combines them.
    int key = 0;
    int x = 0, y = 0;     // the point, in page view pixels
    int x2 = 0, y2 = 0;   // where a drag is let go
    // Menu: the menu's title and the item's caption, without their "&".
    // RightClick: the caption of the item chosen, once known.
    std::string menu;
    std::string caption;
    // RightClick: which of the menu's enabled items is taken when no
    // caption is given (counted modulo their number).
    unsigned pick = 0;
    Answer answer = Answer::Default;

    bool operator==(const UserAction&) const = default;
};

std::string ActionText(const UserAction& action);
// The action of a line ActionText printed; nothing for a line it cannot
// read.
std::optional<UserAction> ParseAction(const std::string& line);

// One action a line, as a person would read them out.
std::string SequenceText(const std::vector<UserAction>& actions);
// The actions of a text of such lines; blank lines and lines starting with
// '#' are passed over. A line it cannot read goes to `bad`.
std::vector<UserAction> ParseSequence(const std::string& text, std::string* bad = nullptr);
