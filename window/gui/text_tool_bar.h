#pragma once

// The text tool bar ("toolbartext", shown in text mode) and the commands on
// text objects: font name and size boxes, bold, italic and underline, the
// font dialog and the favourite fonts, the entry flags (transposable,
// immobile, boxed, global), complete, abort, centre and lyrics; the text
// menu of a finished text (style, favourite or any font, centring, its
// attributes dialog and its information window); the choice of which text
// button the main tool bar shows.
//
// The font commands act on the text being typed while text mode is on, and
// otherwise on the focus text or on every selected text (the engine's
// textcmd commands, window/text_commands.h).

#include "model/score.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QMenu;
class QPoint;
class ScoreCommands;
struct CommandContext;
struct TEditState;
class TTextAttDialog;
class TTextinfo;

// What the tool bar asks of text entry about the text being typed. Left
// empty, the window's own text entry answers (window/text_entry.h); tests
// put a recorder in its place.
struct TTypedTextHooks {
    // The font of the text being typed, and its change: the provisional
    // text is erased, takes the font (its left edge stays where it was) and
    // is drawn again.
    std::function<TFont(const CommandContext& context)> font;
    std::function<void(const CommandContext& context, const TFont& font)> setFont;
    // The entry flags (TTextFlag bits), and their change (a change of Boxed
    // redraws the text with or without its frame).
    std::function<std::uint8_t(const CommandContext& context)> flags;
    std::function<void(const CommandContext& context, std::uint8_t flags)> setFlags;
    // The role and alignment the stored texts take.
    std::function<std::uint8_t(const CommandContext& context)> role;
    std::function<void(const CommandContext& context, std::uint8_t role)> setRole;
    std::function<std::uint8_t(const CommandContext& context)> align;
    std::function<void(const CommandContext& context, std::uint8_t align)> setAlign;
    // Something is typed that Enter would store.
    std::function<bool(const CommandContext& context)> typing;
};
void SetTypedTextHooks(TTypedTextHooks hooks);
const TTypedTextHooks& TypedTextHooks();

// Who answers the dialogs of these commands: empty shows them modally;
// tests answer themselves. A font question starts from the font given and
// is true with the chosen font; the attributes dialog comes preset and is
// true when confirmed; the information window comes filled.
struct TTextDialogs {
    std::function<bool(const CommandContext& context, TFont& font)> chooseFont;
    std::function<bool(const CommandContext& context, TFont& font)> chooseFavourite;
    std::function<void(const CommandContext& context)> editFavourites;
    std::function<bool(TTextAttDialog& dialog)> textAttributes;
    std::function<void(TTextinfo& dialog)> textInformation;
};
void SetTextDialogs(TTextDialogs dialogs);

// The commands of this part (InstallTextObjectCommands in
// score_commands.h) and the controls of the text tool bar, added the first
// time the bar is shown or asked for; the bar's word from text entry, set
// when the window is created.
void BuildTextToolBar(const CommandContext& context);
void InstallTextToolBarHooks();

// The tool bar shows the font and flags of what the commands act on.
void RefreshTextToolBar(const CommandContext& context);
QComboBox* TextFontNameBox(const CommandContext& context);
QComboBox* TextFontSizeBox(const CommandContext& context);
QComboBox* TextRoleBox(const CommandContext& context);
QComboBox* TextAlignmentBox(const CommandContext& context);
QLabel* TextModeLabel(const CommandContext& context);

// Style bit 0 bold, 1 italic, 2 underline set or cleared on what the
// commands act on (the buttons' Down state); for finished texts it flips.
void ApplyTextStyle(const CommandContext& context, int bit, bool down);
// The focus text centred across the page (the text menu's "Center text",
// Ctrl+Enter and Ctrl+M on a focus text).
void CentreFocusText(const CommandContext& context);
// The focus text is a text object, selected for key editing.
bool FocusIsText(const Score& score, const EditSession& session, const TEditState& edit);
// The attributes dialog of the texts in hand, then their change.
void EditTextAttributes(const CommandContext& context);
// The information window of the focus text.
void ShowTextInformation(const CommandContext& context);

// Shift or Ctrl went down or up in music mode: when the main tool bar shows
// a single text button, Ctrl alone shows the lyrics button, Shift alone the
// chord-name button, anything else the text button.
void ShowTextModeButton(const CommandContext& context, unsigned shift);

// The menu of a finished text (right click on it), prepared for the
// focus text; null when the focus is no text.
QMenu* TextPopupMenu(const CommandContext& context);
