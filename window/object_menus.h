#pragma once

// The context menus of objects: a right click on an object of the page
// makes it the focus object, copies it into PendingObject and opens the
// menu of its kind. What each kind's menu holds, with every item's caption
// and its checked, enabled and visible state read from the copy, is
// computed here without any window, so the window only builds the popup
// from it.
//
// An item either changes the focus object itself (its effect, run here in
// one edit transaction: undo record first, modified mark, one repaint) or
// runs a window command by its name (a dialog, a move, the notation guide).
// A command the window has not registered shows disabled.

#include <cstdint>
#include <string>
#include <vector>

struct EditSession;
struct Score;

namespace objmenu {

// Changes the focus object as the item says (tag: the item's value); false
// when nothing changed.
using TItemEffect = bool (*)(Score& score, EditSession& session, int tag);

struct TMenuItem {
    std::string name;      // the item's name; the command run when no effect
    std::string caption;
    std::string hint;
    int tag = 0;
    TItemEffect effect = nullptr;
    bool separator = false;
    bool checkable = false;
    bool checked = false;
    bool enabled = true;
    bool visible = true;
    bool label = false;    // shows a fact (greyed); runs nothing
};

struct TObjectMenu {
    std::string name;      // "pumClef", ...; empty: the kind has no menu
    std::vector<TMenuItem> items;

    // The item of that name; null when the menu has none.
    const TMenuItem* Find(const std::string& itemName) const;
};

// The start of a right click on object `object` of stave `stave`: the
// object becomes the focus and the selection's one entry, and its copy goes
// into PendingObject. False for no object there.
bool TakeObjectForMenu(const Score& score, EditSession& session, int stave, int object);

// The menu of the focus object, prepared from PendingObject.
TObjectMenu FocusObjectMenu(const Score& score, const EditSession& session);

// The item chosen: its effect runs; false for a command item or when the
// effect changed nothing.
bool ChooseItem(Score& score, EditSession& session, const TMenuItem& item);

// ---------------------------------------------------------------------------
// Commands of the focus object, shared with the keys and the window

// The focus object is deleted: a note is unbeamed and untied first, a
// deleted bar line or multi-bar rest renumbers the bars. The focus is
// cleared afterwards.
// Opens the guide to good notation at the focus object's topic.
bool ShowFocusGuide(Score& score, EditSession& session, int = 0);
bool DeleteFocusObject(Score& score, EditSession& session, int = 0);
// The focus text's chord name respelled (a Text or a Fulltext).
bool RespellFocusChordName(Score& score, EditSession& session, int = 0);
// "Change beats per minute": asks for the new value starting from the first
// selected tempo mark's; every selected tempo mark takes it. A value that is
// not a number or lies outside 1..255 is refused with its error box.
bool ChangeSelectedTempoBpm(Score& score, EditSession& session, int = 0);

} // namespace objmenu
