#pragma once

// The menus of a right click where no single object lies: the stave menu
// (a click on a stave), the page menu (a click on the paper) and the menu
// of several selected objects. As the object menus, they are computed
// without any window: their items run the window's commands by name, with
// the enabled and visible states the stave, the page or the selection
// gives them.

#include "window/object_menus.h"

struct EditSession;
struct Score;

namespace objmenu {

// The menu of stave `stave` (the current stave) on page `page` (the page
// shown), for a click at x.
TObjectMenu StaveMenu(Score& score, int pageWidth, std::uint16_t page, int stave, int x);
// The menu of the paper.
TObjectMenu PageMenu();
// The menu of the block selection.
TObjectMenu SelectionMenu(const Score& score, EditSession& session);

// "System density 37%": the share of the stave's length that the notes,
// rests, clefs, key and time signatures of its system occupy; empty when
// the stave has no length.
std::string SystemDensityCaption(Score& score, int pageWidth, int stave);

} // namespace objmenu
