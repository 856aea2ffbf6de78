#pragma once

// Text entry in the score window: the keys and the mouse of text mode, the
// commands that enter text mode and its lyric and chord-name sub-modes, and
// the provisional text shown over the page image. The rules of typing are
// window/text_entry.h; this maps the window's events onto them and shows
// what they hold.
//
// The provisional text, its frame (boxed text) and the attach line are laid
// over the page image by exclusive or, in PutativeColour, when the view is
// painted: the page image itself never holds them, so repainting the page
// under them can never leave a half-erased copy behind.

#include "model/geometry_utils.h"
#include "window/gui/command_context.h"
#include "window/text_entry.h"

#include <QImage>
#include <QPoint>
#include <QRect>

class QKeyEvent;
class ScoreCommands;
struct EditSession;
struct Score;

// Shows text entry in a score window: on the context's view, remembering
// in `shown` (the window's) the page area the typed text last covered.
class WindowTextView : public TextEntryView {
public:
    WindowTextView(const CommandContext& context, QRect& shown) : context_(context), shown_(shown) {}
    void TypedTextChanged() override;
    void FollowCaret(const Point& caret) override;
    void TypedFontChanged() override;
    // The page image: the page, or the header or footer strip.
    Rect TextArea() const override;
    TEditState& Edit() override { return context_.view.Edit(); }

private:
    CommandContext context_;
    QRect& shown_;
};

// The commands of text mode: "actextmode" (F9), "acLyric" (Ctrl+F9),
// "acChordmode" (Shift+F9), and those of the text tool bar: "tbcompletetxt"
// (store and leave), "tbAbortText" (abandon), "acTxtCentre" (centre).
void InstallTextCommands(ScoreCommands& commands);
// What a save stores first while text is being typed: the text so far, as
// at a word end (text mode goes on, with nothing typed).
void StoreTypedTextBeforeSave(const CommandContext& context);

// A key going down in text mode; true when text entry took it.
bool TextKeyDown(const CommandContext& context, const QKeyEvent& event);
// A key coming up in text mode: the space bar let go; Ctrl+[ and Ctrl+]
// make the font one size smaller or larger. True when it was one of these
// two.
bool TextKeyUp(const CommandContext& context, int key, unsigned shift);
// The left button pressed (or dragged) at a page point in text mode.
void TextMousePress(const CommandContext& context, const Point& point);
// The vertical arrows in text mode.
void TextArrow(const CommandContext& context, int dy);

// Text mode starts and ends (the window's mode switch calls these).
void TextModeEntered(const CommandContext& context, const Point& caret, TTextPlace place);
void TextModeLeft(const CommandContext& context);

