#pragma once

// The score window's main tool bar: it turns to any side of the window
// (Alt+F12), and the user takes its buttons off one by one (right-click a
// button) and puts them all back (right-click the bar). The side and the
// buttons taken off are remembered in the settings (Musicform:
// Toolbarposition and Invisible) and every new window takes them over.

#include <string>

struct CommandContext;

// Turns the main bar to the next side, top, right, bottom, left, and top
// again, taking the other bars along (ScoreToolBars::ToolBarSide); remembers
// the side.
void RotateMainToolBar(const CommandContext& context);
// A new window's main bar: the remembered side and hidden buttons.
void ApplyStoredMainToolBar(const CommandContext& context);

// The names of the hidden buttons of the main bar in bar order, joined by
// ",", at most 255 characters.
std::string HiddenButtonList(const CommandContext& context);
// Hides the first main-bar button named exactly so; false when there is
// none.
bool HideButtonByName(const CommandContext& context, const std::string& name);
// Hides the buttons a stored list names; the list is cut at 255 characters
// and empty or unknown names hide nothing.
void HideButtonsFromList(const CommandContext& context, const std::string& list);

// "Remove button from toolbar": hides the button last right-clicked.
void HideRightClickedButton(const CommandContext& context);
// "Reduce to text single button": after the user agrees, only the text
// button stays of the three text-mode buttons.
void ReduceTextButtons(const CommandContext& context);
// "Restore all buttons": every button of the main bar shows again.
void RestoreAllButtons(const CommandContext& context);

// The menus of the main bar's buttons and of the bar itself, with their
// commands.
void InstallMainToolBarMenus(const CommandContext& context);
