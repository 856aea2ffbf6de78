#pragma once

// Keyboard entry: music is typed. The score window passes every key to
// these before any control sees it: a key going down reaches FormKeyDown
// and, when it types a character, FormKeyPress; a key coming up reaches
// FormKeyUp with the exact shift state. Digits, Space, Enter and the
// punctuation keys act on the character (FormKeyPress); the note letters,
// K, Q, Z, Tab, Esc, the page keys, Home and End act when the key comes up
// (FormKeyUp). In music mode a key changes the focus object when one is
// selected for key editing, else the pending object or the palette values
// for the next note (NoteDefaults), or starts a pending object.
//
// Key codes are the virtual keys of window/gui/virtual_keys.h, shift states
// the bits Shift 1, Alt 2, Ctrl 4, left button 8.

#include <QKeyCombination>

struct CommandContext;
class DrawSurface;
struct Score;
struct TEditState;
class QKeyEvent;

// A key went down (also auto-repeats); true when the window used it.
bool ScoreKeyDown(const CommandContext& context, QKeyEvent& event);
// A key came up; true when the window used it.
bool ScoreKeyUp(const CommandContext& context, QKeyEvent& event);
// A key about to be taken by a shortcut (Ctrl+Z): the window sees only its
// key-up, which must not act as the bare key, also when Ctrl is let go first.
void ScoreShortcutKeyDown(TEditState& edit, QKeyEvent& event);

// The window itself acts on this key with Shift, Alt or Ctrl, when no
// command's shortcut takes it first.
bool ScoreWindowKeyActs(QKeyCombination keys);

// The three handlers, by key code and character.
void FormKeyDown(const CommandContext& context, int key, unsigned shift);
void FormKeyPress(const CommandContext& context, char key);
void FormKeyUp(const CommandContext& context, int key, unsigned shift);

// Up and Down: the pending object, the focus object or the current stave
// (music mode), the text caret, the pointer; ctrl moves five times as far.
void ArrowUpDown(const CommandContext& context, bool up, bool ctrl);

// The window's dialog keys: Left, Right, Up and Down are handled here (true);
// every other key is left to the default handling (false).
bool CMDialogKey(const CommandContext& context, QKeyEvent& event);

// Debug option 8: the stave's vertical extent and its system's music start
// in red.
void showstavelimits(Score& score, const DrawSurface& surface, int stave);

// { and [: the brace, or the bracket, between the current stave and the
// next one joined to it.
void ToggleBrace(const CommandContext& context);
void ToggleBracket(const CommandContext& context);
