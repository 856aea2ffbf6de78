#pragma once

// The score window's main tool bar: it turns to any side of the window
// (Alt+F12), and the user takes its buttons off one by one (right-click a
// button) and puts them all back (right-click the bar). The side and the
// buttons taken off are remembered in the settings (Musicform:
// Toolbarposition and Invisible) and every new window takes them over.

#include <string>

class TMDIChild;

// Turns the main bar to the next side, top, right, bottom, left, and top
// again, taking the other bars along (TMDIChild::ToolBarSide); remembers
// the side.
void RotateMainToolBar(TMDIChild& window);
// A new window's main bar: the remembered side and hidden buttons.
void ApplyStoredMainToolBar(TMDIChild& window);

// The names of the hidden buttons of the main bar in bar order, joined by
// ",", at most 255 characters.
std::string HiddenButtonList(const TMDIChild& window);
// Hides the first main-bar button named exactly so; false when there is
// none.
bool HideButtonByName(TMDIChild& window, const std::string& name);
// Hides the buttons a stored list names; the list is cut at 255 characters
// and empty or unknown names hide nothing.
void HideButtonsFromList(TMDIChild& window, const std::string& list);

// "Remove button from toolbar": hides the button last right-clicked.
void HideRightClickedButton(TMDIChild& window);
// "Reduce to text single button": after the user agrees, only the text
// button stays of the three text-mode buttons.
void ReduceTextButtons(TMDIChild& window);
// "Restore all buttons": every button of the main bar shows again.
void RestoreAllButtons(TMDIChild& window);

// The menus of the main bar's buttons and of the bar itself, with their
// commands.
void InstallMainToolBarMenus(TMDIChild& window);
