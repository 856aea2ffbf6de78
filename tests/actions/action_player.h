#pragma once

// Plays user actions on a score window open in a frame (offscreen, as the
// window tests open it) and checks the program's rules after each that
// leaves nothing in hand (an object in hand stands unfinished in its stave;
// the actions from one such moment to the next count as one):
//
//   undo        Ctrl+Z after an undoable action gives back the score exactly
//               as it stood before it (every record, as saved text);
//   undo-step   an action that changes the score leaves an undo step, unless
//               the program's rules make it one that cannot be undone
//               (NotUndoable in action_player.cpp, each with its reason);
//   round-trip  the score saved and loaded again is the same score;
//   links       every beam, tie, curve and text chain of a stave points at
//               an object of the kind it needs, which points back;
//   x-order     every stave's objects stand in the order the program walks
//               them in, as packing leaves them (by SortKey: x, a kind's
//               lead before it; at one key accidentals first);
//   bar-numbers the bar numbers of each system's top stave run in order and
//               are those the program's numbering gives the score as it
//               stands, and so is the number each stave starts with.
//
// A hang is the watchdog's (watchdog.h); a crash ends the process. Every
// question the action raises is answered as the action says (its
// `answer`), through the recording boxes and by clicking the buttons of the
// Qt dialogs that come up; file, print and page dialogs are cancelled, so
// nothing waits for a person.

#include "actions/user_action.h"

#include <QPoint>
#include <QSize>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Watchdog;

struct Fault {
    std::string kind;      // "undo", "links", ..., "open"
    std::string message;
};

// The start scores: "new" (an empty score), "template:NAME" (a new score
// from that template) and the score files under tests/data (paths relative
// to the source folder).
std::vector<std::string> StartScores();

// Menu items the fuzzer gives, as "Menu > Caption".
struct MenuItem {
    std::string menu;
    std::string caption;
};

class ActionPlayer {
public:
    // Opens the start score; Opened() says whether it did.
    ActionPlayer(const std::string& start, Watchdog* watchdog);
    ~ActionPlayer();
    ActionPlayer(const ActionPlayer&) = delete;
    ActionPlayer& operator=(const ActionPlayer&) = delete;

    std::optional<Fault> OpenFault() const { return openFault_; }

    // Plays the action and checks the rules; a right click's action gets
    // the caption of the item it took.
    std::optional<Fault> Play(UserAction& action);
    // The rules checked on the score as it stands.
    std::optional<Fault> Check();
    // Writes the score to the file as the program saves it: as it stood
    // when nothing was last in hand (Save waits for the object in hand to
    // be placed or dropped); false when it could not.
    bool SaveScore(const std::string& file);

    // What the generator draws from: the menu items of the command table,
    // the page view's size and the points of the objects of the page in
    // view.
    const std::vector<MenuItem>& MenuItems() const { return menuItems_; }
    QSize ViewSize() const;
    std::vector<QPoint> ObjectPoints() const;

private:
    struct Window;
    std::unique_ptr<Window> w_;
    Watchdog* watchdog_;
    std::optional<Fault> openFault_;
    std::vector<MenuItem> menuItems_;
};
