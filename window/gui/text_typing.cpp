/*
 * Connects text mode to the window: it registers the commands that enter, complete and abort
 * typing, turns key and mouse events into edits of the typed text, and gives text entry the view
 * calls it uses to repaint, scroll and report the font. The text in progress is held in the view's
 * edit state, and the session's EditMode decides whether most commands act at all. TextModeEntered
 * begins an entry and TextModeLeft ends it; key presses, clicks and arrows between the two work on
 * that same entry. Some actions wait for the key to come up, so TextKeyDown and TextKeyUp have to
 * be read together.
 */
#include "window/gui/text_typing.h"

#include "model/frame.h"
#include "model/object_access.h"
#include "model/primitives.h"
#include "model/records.h"
#include "model/score.h"
#include "model/services.h"
#include "model/text_objects.h"
#include "render/gui/canvas.h"
#include "render/gui/score_text.h"
#include "window/edit_state.h"
#include "window/file_commands.h"
#include "window/status_texts.h"
#include "window/gui/drawing_modes.h"
#include "window/gui/edit_modes.h"
#include "window/gui/mode_hooks.h"
#include "window/gui/mode_table.h"
#include "window/gui/score_commands.h"
#include "window/gui/typed_text_overlay.h"
#include "window/gui/virtual_keys.h"

#include <QAction>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace {
namespace text_typing_detail {

// The character codes Ctrl types in text mode: the copyright and degree
// signs and the in-text sharp, natural and flat.
struct CtrlCharacter {
    int key;
    // Unsigned because 169 and 176 do not fit a signed 8-bit char.
    unsigned char code;
};
// Searched only after the style and command letters in TextKeyDown, so an entry for B, I, U, T or
// M would never be reached.
constexpr CtrlCharacter CtrlCharacters[] = {
    {Qt::Key_C, 169}, {Qt::Key_D, 176}, {Qt::Key_S, 27}, {Qt::Key_N, 28}, {Qt::Key_F, 29},
};

// Starts a sub-mode: from music mode text mode comes first; other modes do
// nothing.
void StartSubMode(const CommandContext& context, void (*start)(const Score&, EditSession&, TextEntryView&))
{
    const EditSession& session = context.session;
    if (session.EditMode == emMusic)
        context.view.SetMode(emText);
    // The session is held by reference, so this second test sees the mode after SetMode. If the
    // switch did not end in text mode, the sub-mode is not started.
    if (session.EditMode != emText)
        return;
    start(context.score, context.session, context.view.TextEntry());
}

} // namespace text_typing_detail
} // namespace

// ---------------------------------------------------------------------------
// The view

void WindowTextView::TypedTextChanged()
{
    using namespace text_typing_detail;
    QWidget* image = PageWidget(context_.view);
    if (!image)
        return;
    // Where it was as well as where it is.
    const QRect now = TypedTextRect(context_.score, context_.session, context_.view.Edit());
    // Shrinking text needs its old area repainted too. If it covered x 100 to 180 and a backspace
    // leaves 100 to 172, the union still reaches 180 and the last letter disappears. The new
    // rectangle is remembered only after the union is taken, otherwise the old one would be lost.
    image->update(shown_.united(now));
    shown_ = now;
}

void WindowTextView::FollowCaret(const Point& caret)
{
    context_.view.Pointer()->ScrollToPoint(caret);
    context_.view.MovePointerTo(caret.x, caret.y);
}

Rect WindowTextView::TextArea() const
{
    const QImage& image = context_.view.Pages()->PageBitmap();
    // With the origin at 0, the far corner equals the size: a bitmap of 800 by 1100 gives 0, 0,
    // 800, 1100.
    return Rect{0, 0, image.width(), image.height()};
}

void WindowTextView::TypedFontChanged()
{
    // The hook may be unset, in which case the font change goes unreported.
    if (ModeHooks().showTextFont)
        ModeHooks().showTextFont(context_);
}

// ---------------------------------------------------------------------------
// Commands

void StoreTypedTextBeforeSave(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (session.EditMode != emText)
        return;
    TextEntryView& view = context.view.TextEntry();
    TTextEntry& s = context.view.Edit().text;
    // The false here, against the true passed by Enter and the Complete command, goes with staying
    // in text mode so that typing can continue after the save. When nothing is stored, the typed
    // text is left as it is.
    if (!StoreTypedText(score, session, view, false))
        return;
    // The stored text is now part of the score, so the entry is emptied; otherwise a later Enter
    // would store it again. The next text attaches where the caret stands. The repaint comes last
    // because it measures the entry as it then is.
    s.buffer.clear();
    s.runWidth = 0;
    s.attach = s.caret;
    context.view.Edit().typedCount = 0;
    view.TypedTextChanged();
}

void InstallTextCommands(ScoreCommands& commands)
{
    using namespace text_typing_detail;
    ScoreCommand text = MakeScoreCommand("actextmode", "&Text", "F9", "&Mode", [](CommandContext& context) {
        if (IsTextCapableMode(context.session.EditMode))
            ChangeEditMode(context.session, emText);
        // A checkable QAction flips its own tick when triggered, so F9 pressed while already in
        // text mode would clear it. Setting the tick from the actual mode corrects that, also when
        // the mode could not change.
        context.view.Commands().SetChecked("actextmode", context.session.EditMode == emText);
    });
    text.checkable = true;
    commands.Add(text);
    // One handler serves both the menu command and the tool bar button, so the two entries cannot
    // drift apart.
    const auto lyrics = [](CommandContext& context) { StartSubMode(context, &StartLyrics); };
    const auto chords = [](CommandContext& context) { StartSubMode(context, &StartChordNames); };
    commands.Add(MakeScoreCommand("acLyric", "L&yrics", "Ctrl+F9", "&Mode", lyrics, "Enter lyrics"));
    commands.Add(MakeScoreCommand("acChordmode", "Chord &names", "Shift+F9", "&Mode", chords, "Enter chord names"));
    commands.Add(MakeScoreCommand("tbLyric0", "Lyrics", "", "", lyrics, "Enter lyrics"));
    commands.Add(MakeScoreCommand("tbChordname", "Chord names", "", "", chords, "Enter chord names"));
    commands.Add(MakeScoreCommand("tbcompletetxt", "Complete", "", "", [](CommandContext& context) {
        if (context.session.EditMode != emText)
            return;
        TextEntryView& view = context.view.TextEntry();
        StoreTypedText(context.score, context.session, view, true);
    }, "Complete text and return"));
    commands.Add(MakeScoreCommand("tbAbortText", "Abort", "", "", [](CommandContext& context) {
        if (context.session.EditMode == emText)
            AbandonTextEntry(context);
    }, "Abort this text"));
    commands.Add(MakeScoreCommand("acTxtCentre", "Centre", "", "", [](CommandContext& context) {
        if (context.session.EditMode != emText)
            return;
        TextEntryView& view = context.view.TextEntry();
        CentreTypedText(context.session, view);
    }, "Centralise the text across the page."));
}

// ---------------------------------------------------------------------------
// Keys and the mouse

bool TextKeyDown(const CommandContext& context, const QKeyEvent& event)
{
    using namespace text_typing_detail;
    // Returns true when the key is used up here, and false only for Alt without Ctrl.
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool ctrl = (mods & Qt::ControlModifier) != 0;
    const bool alt = (mods & Qt::AltModifier) != 0;
    TextEntryView& view = context.view.TextEntry();
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (ctrl)
            NewTypedLine(context.score, context.session, view);
        else
            StoreTypedText(context.score, context.session, view, true);
        return true;
    case Qt::Key_Backspace:
        TypedBackspace(context.session, view);
        return true;
    case Qt::Key_Space:
        // Remembered until TextKeyUp sees the space bar released; meanwhile Tab types a TextSpace
        // instead of switching italic.
        context.view.Edit().text.spaceHeld = true;
        TypeTextCharacter(context.score, context.session, view, static_cast<unsigned char>(SpaceCharacter(context.view.Edit(), ctrl, context.settings.HardSpaceOn)));
        return true;
    case Qt::Key_Tab:
        if (context.view.Edit().text.spaceHeld)
            TypeTextCharacter(context.score, context.session, view, static_cast<unsigned char>(TextSpace));
        else
            ToggleTypedTextStyle(context.session, view, fsItalic);
        return true;
    case Qt::Key_Escape:
        return true;   // abandoned when the key comes up
    default:
        break;
    }
    // Ctrl with Alt is excluded because Windows reports AltGr that way, and on many layouts AltGr
    // types ordinary characters. Those fall through to the text below.
    if (ctrl && !alt) {
        switch (event.key()) {
        case Qt::Key_B: ToggleTypedTextStyle(context.session, view, fsBold); return true;
        case Qt::Key_I: ToggleTypedTextStyle(context.session, view, fsItalic); return true;
        case Qt::Key_U: ToggleTypedTextStyle(context.session, view, fsUnderline); return true;
        case Qt::Key_T: ToggleTypedTextFlag(view, std::uint8_t(1u << tfTransposable)); return true;
        case Qt::Key_M: CentreTypedText(context.session, view); return true;
        default: break;
        }
        for (const CtrlCharacter& c : CtrlCharacters)
            if (event.key() == c.key) {
                TypeTextCharacter(context.score, context.session, view, c.code);
                return true;
            }
        // Other Ctrl combinations are swallowed, so they type nothing.
        return true;
    }
    // Alt alone is the menus' key.
    if (alt && !ctrl)
        return false;
    const QString text = event.text();
    // One event may carry several characters or none. Converting to UCS-4 joins surrogate pairs,
    // so a character above U+FFFF arrives as one code, not two halves.
    for (char32_t c : text.toUcs4()) {
        if (c < 32 || c == 127)
            continue;
        TypeUnicodeCharacter(context.score, context.session, view, c);
    }
    // True even if nothing was typed, as with Shift alone, whose text is empty.
    return true;
}

bool TextKeyUp(const CommandContext& context, int key, unsigned shift)
{
    const EditSession& session = context.session;
    // Comes before the mode test, so that releasing the bar after text mode has ended still clears
    // the flag.
    if (key == VK_SPACE)
        context.view.Edit().text.spaceHeld = false;
    // Ctrl must be the only modifier. On a US keyboard these two keys are the square brackets: the
    // opening one steps the size down, the closing one up. The key press itself was already
    // swallowed by TextKeyDown.
    if (session.EditMode != emText || shift != ssCtrl || (key != VK_OEM_4 && key != VK_OEM_6))
        return false;
    TextEntryView& view = context.view.TextEntry();
    StepTypedTextSize(context.session, view, key == VK_OEM_4 ? -1 : 1);
    return true;
}

void TextMousePress(const CommandContext& context, const Point& point)
{
    TextEntryView& view = context.view.TextEntry();
    MoveTypedTextTo(context.session, view, point);
    // Text typed against another stave is that stave's: a lyric line
    // hangs from the stave above it, chord names stand on the stave below.
    const TTextEntry& typed = context.view.Edit().text;
    // Read after the move, so the place is the one the text has now. Text placed otherwise leaves
    // the stave alone.
    if (typed.place == TTextPlace::Stave)
        TakeStaveAtPoint(context, point, typed.lyrics ? -1 : typed.chords ? 1 : 0);
}

void TextArrow(const CommandContext& context, int dy)
{
    TextEntryView& view = context.view.TextEntry();
    MoveTypedTextBy(context.score, context.session, view, dy);
}

void TextModeEntered(const CommandContext& context, const Point& caret, TTextPlace place)
{
    // The entry must be set up before the repaint, which measures it.
    BeginTextEntry(context.view.Edit(), caret, place, context.settings);
    context.view.TextEntry().TypedTextChanged();
}

void TextModeLeft(const CommandContext& context)
{
    // What the status line said of the keys of lyrics or chord names is over.
    TakeBackGuidance(context.view.Edit());
    // The entry ends before the repaint; the view still remembers the rectangle last shown, so
    // whatever was drawn there is cleared.
    EndTextEntry(context.view.Edit());
    TextEntryView& view = context.view.TextEntry();
    view.TypedTextChanged();
    view.TypedFontChanged();
}

