#pragma once

// The context menus of objects: a right click on an object opens the menu
// of its kind (window/object_menus.h computes what it holds), built here as
// a popup of the score window. Items that change the object run their
// change at once; the others run the window's command of their name, and
// show disabled while the window has no such command.

class QMenu;
class QPoint;
class ScoreCommands;
struct CommandContext;

// The object becomes the focus, selected for key editing, and the menu of
// its kind is built (named after the menu, deleted when closed); null for
// a kind without a menu. ShowObjectPopup pops it up at the screen point.
QMenu* ObjectPopupMenu(const CommandContext& context, int stave, int object);
bool ShowObjectPopup(const CommandContext& context, const QPoint& point, int stave, int object);

// A right click where no single object lies (window/context_menus.h): on
// a stave, which becomes the current stave with the insertion point at the
// click's x (so that the items that act on a bar, from this menu or the Bar
// menu, take the bar clicked), its menu for that x; on
// the paper, the page menu; in several-selected mode, the selection's menu.
QMenu* StavePopupMenu(const CommandContext& context, int stave, int x);
QMenu* PagePopupMenu(const CommandContext& context);
QMenu* SelectionPopupMenu(const CommandContext& context);
// Pops a menu up at the screen point; false for none.
bool ShowPopupAt(QMenu* menu, const QPoint& point);

// The # key with a focus accidental: its kind becomes the next of the #
// cycle (quarter tones included while the score uses them).
void CycleFocusAccidental(const CommandContext& context);

// F10 and the tool button "Lock/unlock objects for editing": locking
// takes the highlight off the focus object and clears the focus; the
// button's hint says what pressing it again does.
void ToggleEditLock(const CommandContext& context);

// "acDelFocusobject" (the Delete key and the menus' delete items).
void InstallObjectMenuCommands(ScoreCommands& commands);
