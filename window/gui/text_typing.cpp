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
#include "window/gui/mode_hooks.h"
#include "window/gui/mode_table.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"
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
    unsigned char code;
};
constexpr CtrlCharacter CtrlCharacters[] = {
    {Qt::Key_C, 169}, {Qt::Key_D, 176}, {Qt::Key_S, 27}, {Qt::Key_N, 28}, {Qt::Key_F, 29},
};

// What a save stores first while text is being typed: the text so far, as
// at a word end (text mode goes on, with nothing typed).
void StoreBeforeSave(EditSession& session)
{
    auto* window = dynamic_cast<TMDIChild*>(&session.Window());
    if (!window || window->Session().EditMode != emText)
        return;
    WindowTextView view(*window);
    TTextEntry& s = TextEntryState();
    if (!StoreTypedText(window->EditedScore(), window->Session(), view, false))
        return;
    s.buffer.clear();
    s.runWidth = 0;
    s.attach = s.caret;
    EditState.typedCount = 0;
    view.TypedTextChanged();
}

// Starts a sub-mode: from music mode text mode comes first; other modes do
// nothing.
void StartSubMode(TMDIChild& window, void (*start)(const Score&, EditSession&, TextEntryView&))
{
    const EditSession& session = window.Session();
    if (session.EditMode == emMusic)
        window.SetMode(emText);
    if (session.EditMode != emText)
        return;
    WindowTextView view(window);
    start(window.EditedScore(), window.Session(), view);
}

} // namespace text_typing_detail
} // namespace

// ---------------------------------------------------------------------------
// The view

void WindowTextView::TypedTextChanged()
{
    using namespace text_typing_detail;
    QWidget* image = window_.MainImage();
    if (!image)
        return;
    // Where it was as well as where it is.
    const QRect now = TypedTextRect(window_.EditedScore(), window_.Session());
    image->update(window_.TypedTextShown().united(now));
    window_.TypedTextShown() = now;
}

void WindowTextView::FollowCaret(const Point& caret)
{
    window_.ScrollToPoint(caret);
    window_.MovePointerTo(caret.x, caret.y);
}

Rect WindowTextView::TextArea() const
{
    const QImage& image = window_.PageBitmap();
    return Rect{0, 0, image.width(), image.height()};
}

void WindowTextView::TypedFontChanged()
{
    if (ModeHooks().showTextFont)
        ModeHooks().showTextFont(window_);
}

// ---------------------------------------------------------------------------
// Commands

void InstallTextCommands(ScoreCommands& commands)
{
    using namespace text_typing_detail;
    SetTypedTextStore(&StoreBeforeSave);
    ScoreCommand text = MakeScoreCommand("actextmode", "&Text", "F9", "&Mode", [](TMDIChild& w) {
        if (IsTextCapableMode(w.Session().EditMode))
            ChangeEditMode(w.Session(), emText);
        w.Commands().SetChecked("actextmode", w.Session().EditMode == emText);
    });
    text.checkable = true;
    commands.Add(text);
    const auto lyrics = [](TMDIChild& w) { StartSubMode(w, &StartLyrics); };
    const auto chords = [](TMDIChild& w) { StartSubMode(w, &StartChordNames); };
    commands.Add(MakeScoreCommand("acLyric", "L&yrics", "Ctrl+F9", "&Mode", lyrics, "Enter lyrics"));
    commands.Add(MakeScoreCommand("acChordmode", "Chord &names", "Shift+F9", "&Mode", chords, "Enter chord names"));
    commands.Add(MakeScoreCommand("tbLyric0", "Lyrics", "", "", lyrics, "Enter lyrics"));
    commands.Add(MakeScoreCommand("tbChordname", "Chord names", "", "", chords, "Enter chord names"));
    commands.Add(MakeScoreCommand("tbcompletetxt", "Complete", "", "", [](TMDIChild& w) {
        if (w.Session().EditMode != emText)
            return;
        WindowTextView view(w);
        StoreTypedText(w.EditedScore(), w.Session(), view, true);
    }, "Complete text and return"));
    commands.Add(MakeScoreCommand("tbAbortText", "Abort", "", "", [](TMDIChild& w) {
        if (w.Session().EditMode == emText)
            w.AbandonTextEntry();
    }, "Abort this text"));
    commands.Add(MakeScoreCommand("acTxtCentre", "Centre", "", "", [](TMDIChild& w) {
        if (w.Session().EditMode != emText)
            return;
        WindowTextView view(w);
        CentreTypedText(w.Session(), view);
    }, "Centralise the text across the page."));
}

// ---------------------------------------------------------------------------
// Keys and the mouse

bool TextKeyDown(TMDIChild& window, const QKeyEvent& event)
{
    using namespace text_typing_detail;
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool ctrl = (mods & Qt::ControlModifier) != 0;
    const bool alt = (mods & Qt::AltModifier) != 0;
    WindowTextView view(window);
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (ctrl)
            NewTypedLine(window.EditedScore(), window.Session(), view);
        else
            StoreTypedText(window.EditedScore(), window.Session(), view, true);
        return true;
    case Qt::Key_Backspace:
        TypedBackspace(window.Session(), view);
        return true;
    case Qt::Key_Space:
        TextEntryState().spaceHeld = true;
        TypeTextCharacter(window.EditedScore(), window.Session(), view, static_cast<unsigned char>(SpaceCharacter(ctrl)));
        return true;
    case Qt::Key_Tab:
        if (TextEntryState().spaceHeld)
            TypeTextCharacter(window.EditedScore(), window.Session(), view, static_cast<unsigned char>(TextSpace));
        else
            ToggleTypedTextStyle(window.Session(), view, fsItalic);
        return true;
    case Qt::Key_Escape:
        return true;   // abandoned when the key comes up
    default:
        break;
    }
    if (ctrl && !alt) {
        switch (event.key()) {
        case Qt::Key_B: ToggleTypedTextStyle(window.Session(), view, fsBold); return true;
        case Qt::Key_I: ToggleTypedTextStyle(window.Session(), view, fsItalic); return true;
        case Qt::Key_U: ToggleTypedTextStyle(window.Session(), view, fsUnderline); return true;
        case Qt::Key_T: ToggleTypedTextFlag(view, std::uint8_t(1u << tfTransposable)); return true;
        case Qt::Key_M: CentreTypedText(window.Session(), view); return true;
        default: break;
        }
        for (const CtrlCharacter& c : CtrlCharacters)
            if (event.key() == c.key) {
                TypeTextCharacter(window.EditedScore(), window.Session(), view, c.code);
                return true;
            }
        return true;
    }
    // Alt alone is the menus' key.
    if (alt && !ctrl)
        return false;
    const QString text = event.text();
    for (char32_t c : text.toUcs4()) {
        if (c < 32 || c == 127)
            continue;
        TypeUnicodeCharacter(window.EditedScore(), window.Session(), view, c);
    }
    return true;
}

bool TextKeyUp(TMDIChild& window, int key, unsigned shift)
{
    const EditSession& session = window.Session();
    if (key == VK_SPACE)
        TextEntryState().spaceHeld = false;
    if (session.EditMode != emText || shift != ssCtrl || (key != VK_OEM_4 && key != VK_OEM_6))
        return false;
    WindowTextView view(window);
    StepTypedTextSize(window.Session(), view, key == VK_OEM_4 ? -1 : 1);
    return true;
}

void TextMousePress(TMDIChild& window, const Point& point)
{
    WindowTextView view(window);
    MoveTypedTextTo(window.Session(), view, point);
}

void TextArrow(TMDIChild& window, int dy)
{
    WindowTextView view(window);
    MoveTypedTextBy(window.EditedScore(), window.Session(), view, dy);
}

void TextModeEntered(TMDIChild& window, const Point& caret, TTextPlace place)
{
    BeginTextEntry(caret, place);
    WindowTextView(window).TypedTextChanged();
}

void TextModeLeft(TMDIChild& window)
{
    EndTextEntry();
    WindowTextView view(window);
    view.TypedTextChanged();
    view.TypedFontChanged();
}

