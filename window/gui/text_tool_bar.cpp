/*
 * Builds the text tool bar and the text popup menu, and runs their commands on one of two targets:
 * the text being typed, or the texts in hand (the selection, or a lone focus text). Typed text is
 * reached through a table of hooks and existing texts through the textcmd functions, and Typing
 * decides between them. After a change RefreshTextToolBar reads the target back into the boxes and
 * buttons. Small event filters decide when a box keeps the keyboard and when the window gets it
 * back. InstallTextObjectCommands has to run before BuildTextToolBar, which leaves out actions it
 * cannot find.
 */
#include "window/gui/text_tool_bar.h"

#include "dialogs/favourite_fonts_dialog.h"
#include "dialogs/text_attributes_dialog.h"
#include "dialogs/text_info_dialog.h"
#include "model/fonts.h"
#include "model/frame.h"
#include "model/object_access.h"
#include "model/object_kinds.h"
#include "model/selection.h"
#include "model/text_objects.h"
#include "window/edit_state.h"
#include "window/gui/mode_hooks.h"
#include "window/gui/pointer_focus.h"
#include "window/gui/score_commands.h"
#include "window/gui/virtual_keys.h"
#include "window/text_commands.h"
#include "window/text_entry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <utility>

namespace {
namespace text_bar_detail {

// Hooks put in place by SetTypedTextHooks; as long as the font hook is empty, Typed() answers the
// window's own table instead.
TTypedTextHooks g_typed;

// The window's own text entry.
TTypedTextHooks WindowTypedText()
{
    TTypedTextHooks hooks;
    // The hooks capture nothing and reach the text entry through the context of each call, so a
    // single static table can serve every call.
    hooks.font = [](const CommandContext& context) { return TypedTextFont(context.view.Edit()); };
    hooks.setFont = [](const CommandContext& context, const TFont& font) {
        SetTypedTextFont(context.session, context.view.TextEntry(), font);
    };
    hooks.flags = [](const CommandContext& context) { return TypedTextFlags(context.view.Edit()); };
    hooks.setFlags = [](const CommandContext& context, std::uint8_t flags) {
        SetTypedTextFlags(context.view.TextEntry(), flags);
    };
    hooks.role = [](const CommandContext& context) { return TypedTextRole(context.view.Edit()); };
    hooks.setRole = [](const CommandContext& context, std::uint8_t role) { SetTypedTextRole(context.view.Edit(), role); };
    hooks.align = [](const CommandContext& context) { return TypedTextAlignment(context.view.Edit()); };
    hooks.setAlign = [](const CommandContext& context, std::uint8_t align) { SetTypedTextAlignment(context.view.Edit(), align); };
    hooks.typing = [](const CommandContext& context) { return !context.view.Edit().text.buffer.empty(); };
    return hooks;
}

// The font hook decides for the whole table. A replacement with a font hook is used as it stands,
// and hooks missing from it are not filled in from the window's own; callers therefore test the
// optional ones (flags, role, align, typing) before use.
const TTypedTextHooks& Typed()
{
    static const TTypedTextHooks window = WindowTypedText();
    return g_typed.font ? g_typed : window;
}
TTextDialogs g_dialogs;

// Shown when the size box holds text that is not a number and no earlier number is known.
constexpr int FontSizeOfNoNumber = 12;

// The size box's sizes: 6 to 18, 20 to 36 in steps of 2, 40 and 50.
QStringList FontSizeItems()
{
    QStringList sizes;
    for (int size = 6; size <= 18; ++size)
        sizes << QString::number(size);
    for (int size = 20; size <= 36; size += 2)
        sizes << QString::number(size);
    // The list is a selection, not a limit: the box is editable, and ApplyFontSize takes any
    // positive number.
    sizes << "40" << "50";
    return sizes;
}

// The entry flag each flag button sets.
struct FlagButton {
    const char* name;
    const char* caption;
    const char* hint;
    // A bit number, not a mask: SetEntryFlag shifts 1 by it.
    int bit;
};
constexpr FlagButton FlagButtons[] = {
    {"tbtranspose", "Transposable", "Make text transposable", tfTransposable},
    {"tbImmobile", "Immobile", "Make text immobile", tfImmobile},
    {"tbBoxed", "Boxed", "Make text boxed", tfBoxed},
    {"tbGlobal", "Global", "Global text", tfGlobal},
};

struct StyleButton {
    const char* toolName;
    const char* toolCaption;
    const char* hint;
    const char* menuName;
    const char* menuCaption;
    // The bit number within TFont::style, shared by the tool button and the menu item of the same
    // style.
    int bit;
};
constexpr StyleButton StyleButtons[] = {
    {"tbBold", "B", "Bold font", "miBold2", "Bold", 0},
    {"tbItalic", "I", "Italic Font", "miItalic2", "Italic", 1},
    {"tbUnderline", "U", "Underline font", "miUnderline2", "Underline", 2},
};

// The names must match those the commands are registered under, since RefreshTextToolBar looks
// them up by name.
constexpr const char* TextCommandNames[] = {
    "tbtranspose", "tbImmobile",   "tbBoxed",        "tbGlobal",
    "tbLyric",      "tbFavFonts",     "tbBold",         "tbItalic",      "tbUnderline",
    "miBold2",     "miItalic2",    "miUnderline2",   "tbFontchange",   "tbalterfavfont", "miChoosefromfavfont",
    "miChoosefromanyfont", "miCentertext", "miTextProperties", "miTextInformation",
};

// Text mode with text entry to act on.
bool Typing(const EditSession& session)
{
    // Both font hooks are required, so code that has tested Typing may call Typed().font and
    // Typed().setFont without a further check.
    return session.EditMode == emText && Typed().font && Typed().setFont;
}

bool TextsInHand(const Score& score, const EditSession& session)
{
    return !textcmd::TextsInHand(score, session).empty();
}

bool FontTarget(const Score& score, const EditSession& session)
{
    // Typed text counts first, in the same order as in TargetFont, so a command is enabled exactly
    // when there is a font to start from.
    return Typing(session) || TextsInHand(score, session);
}

void SetTypedFont(const CommandContext& context, const TFont& font)
{
    Typed().setFont(context, font);
    // Needed here because the boxes and style buttons show the font just replaced.
    RefreshTextToolBar(context);
}

// The font of what the commands act on; false when there is nothing.
bool TargetFont(const CommandContext& context, TFont& font)
{
    Score& score = context.score;
    const EditSession& session = context.session;
    if (Typing(session)) {
        font = Typed().font(context);
        return true;
    }
    const std::vector<textcmd::TTextRef> texts = textcmd::TextsInHand(score, session);
    if (texts.empty())
        return false;
    // With several texts the first one's font stands for all. A text stores a font number, which
    // is looked up in the score's FontTable.
    font = score.FontTable[*TextBytesOf(score.Stave(texts.front().stave).objects[texts.front().object]).font];
    return true;
}

// The parts of a font given to every text in hand: those the texts differ
// in and the user left as they were stay each text's own.
textcmd::TFontParts KeptParts(const Score& score, const EditSession& session, const TFont& start, const TFont& chosen)
{
    std::string name;
    int size = 0;
    std::uint8_t style = 0;
    textcmd::TFontParts keep;
    // A part is kept when the texts have more than one value for it and the dialog came back with
    // the value it started with. For texts of size 10 and 14 the dialog starts at 10: if 10 comes
    // back, both sizes stay; if 12 comes back, both texts take 12.
    keep.face = GetSelectionFontName(score, session, name) > 1 && chosen.name == start.name;
    keep.size = GetSelectionFontSize(score, session, size) > 1 && chosen.size == start.size;
    keep.style = GetSelectionFontStyle(score, session, style) > 1 && chosen.style == start.style;
    return keep;
}

bool AskFont(const CommandContext& context, TFont& font)
{
    // The font goes in as the starting choice and comes out as the chosen one; callers use it only
    // after a true answer.
    return g_dialogs.chooseFont ? g_dialogs.chooseFont(context, font) : AskFontDialog(context.view.DialogParent(), font);
}

bool AskFavourite(const CommandContext& context, TFont& font)
{
    return g_dialogs.chooseFavourite ? g_dialogs.chooseFavourite(context, font) : ChooseFavouriteFont(context.score, context.session, context.view.ChangeSettings(), context.view.DialogParent(), font);
}

// The Selection holds the texts in hand while a single focus text is
// edited, as the attribute getters read it.
void SelectFocusAlone(EditSession& session)
{
    // A selection of two or more objects is left alone, as is everything when no object has the
    // focus.
    if (session.SelectionCount >= 2 || session.FocusStave < 0 || session.FocusObject < 1)
        return;
    // Entries count from 1 and slot 0 is a filler, so one entry needs a vector of two. Focus on
    // object 7 of stave 3 gives Selection[1] = {3, 7} and a count of 1.
    session.Selection.assign(2, TSelectionEntry{});
    session.Selection[1] = {std::uint16_t(session.FocusStave), std::uint8_t(session.FocusObject)};
    session.SelectionCount = 1;
}

void FavouriteFont(const CommandContext& context)
{
    const EditSession& session = context.session;
    TFont font;
    if (!AskFavourite(context, font))
        return;
    // The chosen font is applied whole. Unlike ChangeFont, no parts are passed to be kept, as a
    // favourite is a complete font and not a change to the present one.
    if (Typing(session))
        SetTypedFont(context, font);
    else if (textcmd::SetTextsFont(context.score, context.session, font))
        RefreshTextToolBar(context);
}

// The font dialog on the typed text, or on the texts in hand.
void ChangeFont(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    TFont start;
    if (!TargetFont(context, start))
        return;
    // The dialog works on a copy, since KeptParts must still compare the answer with the font it
    // started from.
    TFont chosen = start;
    if (!AskFont(context, chosen))
        return;
    if (Typing(session)) {
        SetTypedFont(context, chosen);
        return;
    }
    // KeptParts reads the Selection, so a lone focus text has to be entered there before the call
    // below.
    SelectFocusAlone(session);
    if (textcmd::SetTextsFont(score, session, chosen, KeptParts(score, session, start, chosen)))
        RefreshTextToolBar(context);
}

void EditFavourites(const CommandContext& context)
{
    if (g_dialogs.editFavourites)
        g_dialogs.editFavourites(context);
    else
        EditFavouriteFonts(context.score, context.session, context.view.ChangeSettings(), context.view.DialogParent());
}

// The name or size box chose a font part.
void ApplyFontName(const CommandContext& context, const QString& name)
{
    EditSession& session = context.session;
    TFont font;
    if (name.isEmpty() || !TargetFont(context, font))
        return;
    font.name = name.toStdString();
    // Typed text takes the complete font, of which only the name differs. For texts in hand the
    // face alone is given out and each keeps its own size and style; otherwise the first text's
    // size and style would spread to all of them.
    if (Typing(session))
        SetTypedFont(context, font);
    else if (textcmd::SetTextsFont(context.score, context.session, font, {false, true, true}))
        RefreshTextToolBar(context);
}

void ApplyFontSize(const CommandContext& context, int size)
{
    EditSession& session = context.session;
    TFont font;
    // Zero and negative sizes are ignored, so the box may pass on whatever number was typed.
    if (size <= 0 || !TargetFont(context, font))
        return;
    // The counterpart of ApplyFontName: here the size is given out, and face and style stay each
    // text's own.
    font.size = size;
    if (Typing(session))
        SetTypedFont(context, font);
    else if (textcmd::SetTextsFont(context.score, context.session, font, {true, false, true}))
        RefreshTextToolBar(context);
}

void SetEntryFlag(const CommandContext& context, int bit, bool down)
{
    if (!Typed().flags || !Typed().setFlags)
        return;
    std::uint8_t flags = Typed().flags(context);
    // One bit is changed and the rest written back as read, so the other flags survive. With flags
    // 5, setting bit 1 gives 7 and clearing bit 0 gives 4.
    flags = down ? std::uint8_t(flags | (1u << bit)) : std::uint8_t(flags & ~(1u << bit));
    Typed().setFlags(context, flags);
}

// After a choice from a box's open list, which gives the keys back to the
// window at once, with nothing typed yet: the Enter a user presses next to
// confirm it, before any other key or a click, is taken whole (press and
// release), as Enter is after a choice typed into the box, so that text mode
// goes on rather than ending with nothing stored. (With text typed, Enter
// stores it, in what was chosen.) The application's events are watched only
// while that Enter may come.
class ListChoiceEnter : public QObject {
public:
    using QObject::QObject;

    void Await()
    {
        // Either flag being set means the filter is already installed, so installing and removing
        // stay paired with the flags.
        if (!awaiting_ && !releasing_)
            QCoreApplication::instance()->installEventFilter(this);
        awaiting_ = true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            // The awaited Enter is swallowed and the filter moves on to waiting for its release.
            // Without that second stage the window would get a release whose press it never saw.
            if (awaiting_ && IsEnter(event)) {
                awaiting_ = false;
                releasing_ = true;
                return true;
            }
            // Any other key press ends the wait and is passed on untouched.
            Stop();
            break;
        case QEvent::KeyRelease:
            // A release that comes while Enter is still awaited, such as that of a key used in the
            // list, passes through and does not end the wait.
            if (releasing_ && IsEnter(event)) {
                Stop();
                return true;
            }
            break;
        case QEvent::MouseButtonPress:
        // A click means the user has gone on to something else, so an Enter after it belongs to
        // the window again.
        case QEvent::MouseButtonDblClick:
            Stop();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool IsEnter(QEvent* event)
    {
        const int key = static_cast<QKeyEvent*>(event)->key();
        return key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    void Stop()
    {
        // Both flags are cleared along with the removal, so that the next Await installs the
        // filter again.
        awaiting_ = false;
        releasing_ = false;
        QCoreApplication::instance()->removeEventFilter(this);
    }

    bool awaiting_ = false;
    bool releasing_ = false;
};

bool TextTyped(const CommandContext& context)
{
    // The typing hook is optional; without it the answer is that nothing has been typed.
    return context.session.EditMode == emText && Typed().typing && Typed().typing(context);
}

// The keyboard in a box of the bar. What is typed there stays there, a
// choice made with the keys (a letter finds an item, the arrows step) taking
// effect at once, until Enter or Esc gives the keys back to the window. Both
// are taken whole, press and release, so that the window sees neither:
// Enter would end text mode and Esc abandon the text being typed. Enter
// first takes what the box shows (`enter`). A choice from the box's open
// list gives the keys back to the window at once (ListChoiceEnter).
class BoxKeys : public QObject {
public:
    BoxKeys(QComboBox* box, QWidget* window, std::function<void()> enter = {})
        : QObject(box), window_(window), enter_(std::move(enter)), listEnter_(new ListChoiceEnter(this))
    {
        // In an editable box the keys go to its line edit and not to the box, so both have to be
        // watched.
        box->installEventFilter(this);
        if (QLineEdit* typed = box->lineEdit())
            typed->installEventFilter(this);
    }

    // The box made a choice: one from its open list gives the keys back to
    // the window; one typed into the box keeps them there. textTyped: the
    // window's next Enter would store a text.
    void Chosen(bool textTyped)
    {
        // Set between the press and the release of a key in the box, so a choice arriving then was
        // made with the keys and the focus stays where it is.
        if (typing_)
            return;
        window_->setFocus(Qt::OtherFocusReason);
        // With text already typed, the next Enter has to reach the window to store it, so it is
        // not intercepted in that case.
        if (!textTyped)
            listEnter_->Await();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool leaves = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
        if (event->type() == QEvent::KeyPress) {
            // A press records which kind of key is down: one that works in the box, or one that
            // leaves it.
            typing_ = !leaves;
            leaving_ = leaves;
            // Enter applies what the box shows while the box still has the focus; Esc skips this
            // and just leaves.
            if (leaves && key != Qt::Key_Escape && enter_)
                enter_();
            // The focus does not move yet. If it did, the release of this key would go to the
            // window.
            return leaves;
        }
        // The key is up again, so a later choice counts as one from the open list.
        typing_ = false;
        if (!leaves)
            return false;
        // The release of the Esc that closed the box's list stays here too:
        // the keys stay in the box.
        if (std::exchange(leaving_, false))
            window_->setFocus(Qt::OtherFocusReason);
        return true;
    }

private:
    QWidget* window_;
    // May be empty; of the four boxes only the size box supplies one.
    std::function<void()> enter_;
    // A child of this object and so deleted with it, as this object is deleted with its box.
    ListChoiceEnter* listEnter_;
    // True while a key other than Enter or Esc is held down in the box.
    bool typing_ = false;
    // True once Enter or Esc was pressed in the box, until the release hands the focus to the
    // window.
    bool leaving_ = false;
};

// Keeps the size box's number from when it took the focus, and puts it back
// when the box is left holding no number.
class SizeBoxWatcher : public QObject {
public:
    explicit SizeBoxWatcher(QComboBox* box) : QObject(box), box_(box)
    {
        // Here too the line edit is watched as well as the box, since in an editable box the
        // typing happens there.
        box->installEventFilter(this);
        if (QLineEdit* typed = box->lineEdit())
            typed->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The number on arrival is what FocusOut can go back to. Arriving at 14, typing "abc" and
        // leaving brings back 14; arriving at text that is no number falls back to 12.
        if (event->type() == QEvent::FocusIn) {
            bool ok = false;
            const int size = box_->currentText().toInt(&ok);
            sizeOnEnter_ = ok ? size : FontSizeOfNoNumber;
        } else if (event->type() == QEvent::FocusOut) {
            bool ok = false;
            box_->currentText().toInt(&ok);
            if (!ok)
                box_->setEditText(QString::number(sizeOnEnter_));
        }
        // This filter only looks on: each event goes on to the box.
        return QObject::eventFilter(watched, event);
    }

private:
    QComboBox* box_;
    int sizeOnEnter_ = FontSizeOfNoNumber;
};

// Registers a command without a menu or shortcut. An empty `enabled` means the command has no test
// of its own, which TextPopupMenu treats as enabled. The name must be unique among the commands,
// since handlers look their action up by it.
QAction* AddCommand(ScoreCommands& commands, const char* name, const char* caption, const char* hint,
                    std::function<void(CommandContext&)> run, std::function<bool(const CommandContext&)> enabled,
                    bool checkable = false)
{
    ScoreCommand command;
    command.name = name;
    command.caption = QString::fromUtf8(caption);
    command.run = std::move(run);
    command.enabled = std::move(enabled);
    command.checkable = checkable;
    command.hint = QString::fromUtf8(hint);
    return commands.Add(command);
}

} // namespace text_bar_detail
} // namespace

using namespace text_bar_detail;

// Passing a table without a font hook brings back the window's own text entry.
void SetTypedTextHooks(TTypedTextHooks hooks) { g_typed = std::move(hooks); }
// Answers the table in effect, which may be the window's own and not the one last set.
const TTypedTextHooks& TypedTextHooks() { return Typed(); }
void SetTextDialogs(TTextDialogs dialogs) { g_dialogs = std::move(dialogs); }

bool FocusIsText(const Score& score, const EditSession& session, const TEditState& edit)
{
    // The order matters: the stave must exist before its object count is read, and the object
    // number must lie in 1..nobj before the object itself is read below.
    if (!edit.focusSelected || !StaveExists(score, session.FocusStave) || session.FocusObject < 1 || session.FocusObject > score.Stave(session.FocusStave).nobj)
        return false;
    return IsTextPieceType(score.Stave(session.FocusStave).objects[session.FocusObject].typ);
}

void InstallTextObjectCommands(ScoreCommands& commands)
{
    // Holds while typing as well as for existing texts, so the font and style buttons work on
    // either.
    const auto fontTarget = [](const CommandContext& context) { return FontTarget(context.score, context.session); };
    const auto focusText = [](const CommandContext& context) { return FocusIsText(context.score, context.session, context.view.Edit()); };
    // The popup commands are for existing texts and stay off during typing, even if texts are
    // selected.
    const auto textsInHand = [](const CommandContext& context) { return !Typing(context.session) && TextsInHand(context.score, context.session); };

    for (const FlagButton& b : FlagButtons) {
        const int bit = b.bit;
        // Copied into a string of its own so the handler can look its action up later; the
        // action's checked state is the state the user wants.
        const std::string name = b.name;
        AddCommand(commands, b.name, b.caption, b.hint,
                   [bit, name](CommandContext& context) { SetEntryFlag(context, bit, context.view.Commands().Action(name)->isChecked()); },
                   [](const CommandContext& context) { return context.session.EditMode == emText && Typed().flags && Typed().setFlags; }, true);
    }
    // Hands over to the lyric command by name, so both ways into lyrics run the same code.
    AddCommand(commands, "tbLyric", "Lyrics", "Enter lyrics", [](CommandContext& context) { context.view.Commands().Run("acLyric"); },
               [](const CommandContext& context) { return context.session.EditMode == emText; });
    AddCommand(commands, "tbFavFonts", "Favourite", "Use Favourite Font", FavouriteFont, fontTarget);
    for (const StyleButton& b : StyleButtons) {
        const int bit = b.bit;
        const std::string tool = b.toolName;
        AddCommand(commands, b.toolName, b.toolCaption, b.hint,
                   [bit, tool](CommandContext& context) { ApplyTextStyle(context, bit, context.view.Commands().Action(tool)->isChecked()); },
                   fontTarget, true);
        // The fixed true is of no account: this item is enabled only outside typing, and there
        // ApplyTextStyle toggles the style whatever `down` says.
        AddCommand(commands, b.menuName, b.menuCaption, "", [bit](CommandContext& context) { ApplyTextStyle(context, bit, true); },
                   textsInHand, true);
    }
    AddCommand(commands, "tbFontchange", "Font...", "Change font", ChangeFont, fontTarget);
    AddCommand(commands, "tbalterfavfont", "Edit favourites", "Edit your favourite fonts", EditFavourites, {});
    // The frame's Fonts menu, which this window's stands in for.
    ScoreCommand editFonts;
    // Built by hand because AddCommand sets no menu. No `enabled` test is given, as favourites can
    // be edited without a text to act on.
    editFonts.name = "acEditFonts";
    editFonts.caption = "Edit Favourites";
    editFonts.menu = "F&onts";
    editFonts.run = EditFavourites;
    commands.Add(editFonts);
    AddCommand(commands, "miChoosefromfavfont", "Choose from favourite fonts", "", FavouriteFont, textsInHand);
    AddCommand(commands, "miChoosefromanyfont", "Choose from any font", "", ChangeFont, textsInHand);
    AddCommand(commands, "miCentertext", "Center text", "", CentreFocusText, focusText);
    AddCommand(commands, "miTextProperties", "Properties", "", EditTextAttributes, textsInHand);
    AddCommand(commands, "miTextInformation", "Information", "", ShowTextInformation, focusText);
}

void InstallTextToolBarHooks()
{
    // Text entry tells when the typed text's font changed.
    TModeHooks modeHooks = ModeHooks();
    // One hook is changed in a copy of the current table and the whole is set again, so hooks
    // installed by other code stay in force.
    modeHooks.showTextFont = [](const CommandContext& context) { RefreshTextToolBar(context); };
    SetModeHooks(modeHooks);
}

void BuildTextToolBar(const CommandContext& context)
{
    QToolBar* bar = ToolBarOf(context.view, "toolbartext");
    // A window without this bar gets no boxes either; the box finders below then answer null.
    if (!bar)
        return;
    ScoreCommands& commands = context.view.Commands();
    const auto add = [&](const char* name, const char* button = nullptr) {
        // A name without a listed action is skipped silently, so a missing button points to a
        // command not registered before this call.
        if (QAction* action = commands.Listed(name)) {
            bar->addAction(action);
            // The widget takes the command's name unless another is given, so that buttons can be
            // found by object name.
            if (QWidget* widget = bar->widgetForAction(action))
                widget->setObjectName(button ? button : name);
        }
    };
    for (const FlagButton& b : FlagButtons)
        add(b.name);
    bar->addSeparator();
    add("tbcompletetxt");
    add("tbAbortText");
    add("acTxtCentre");
    add("tbLyric");
    bar->addSeparator();
    add("tbFavFonts");
    for (const StyleButton& b : StyleButtons)
        add(b.toolName);
    add("tbFontchange");
    add("tbalterfavfont");
    bar->addSeparator();
    // The Explain command also has a button on other bars, so the one here gets a name of its own.
    add("tbexplain0", "tbExplain1");

    auto* names = new QComboBox(bar);
    names->setObjectName("comboFonts");
    names->setToolTip("Font name");
    names->setMaxVisibleItems(20);
    names->addItems(QFontDatabase::families());
    // Click focus keeps the Tab key from moving into the box, so the window keeps the keyboard
    // until the user clicks here. The other boxes do the same.
    names->setFocusPolicy(Qt::ClickFocus);
    bar->addWidget(names);
    auto* sizes = new QComboBox(bar);
    sizes->setObjectName("Combofontsizes");
    sizes->setToolTip("Font size");
    sizes->setEditable(true);
    sizes->addItems(FontSizeItems());
    sizes->setFocusPolicy(Qt::ClickFocus);
    bar->addWidget(sizes);
    // What the text being typed is for and how it is aligned.
    auto* roles = new QComboBox(bar);
    roles->setObjectName("comboTextRole");
    roles->setToolTip("Text function");
    // One role is left out, so an item's index need not equal its role. The role travels as item
    // data, which the handler and RefreshTextToolBar use in place of the index.
    for (int role = 0; role < TextRoleCount; ++role)
        if (role != trNoChange)
            roles->addItem(TextRoleNames[role], role);
    roles->setFocusPolicy(Qt::ClickFocus);
    bar->addWidget(roles);
    auto* aligns = new QComboBox(bar);
    aligns->setObjectName("comboTextAlign");
    aligns->setToolTip("Text alignment");
    for (int align : {int(taLeft), int(taCentre), int(taRight)})
        aligns->addItem(QString::fromStdString(textcmd::AlignmentName(align, context.settings.Terminology)), align);
    aligns->setFocusPolicy(Qt::ClickFocus);
    bar->addWidget(aligns);
    auto* mode = new QLabel(bar);
    mode->setObjectName("LabTexttype");
    QFont modeFont("Arial");
    modeFont.setPixelSize(16);
    modeFont.setBold(true);
    modeFont.setItalic(true);
    mode->setFont(modeFont);
    mode->setStyleSheet("color: blue");
    bar->addWidget(mode);

    // A choice in a box goes to what the commands act on. One from the
    // box's open list gives the keys back to the window; one typed into
    // the box keeps them there until Enter or Esc (BoxKeys).
    QWidget* window = context.view.DialogParent();
    // The key filters are children of their boxes, so no one has to delete them. The handlers hold
    // a copy of the context, and what it refers to must outlive the connections, which end with
    // the window.
    BoxKeys* nameKeys = new BoxKeys(names, window);
    QObject::connect(names, &QComboBox::textActivated, window, [context, nameKeys](const QString& name) {
        ApplyFontName(context, name);
        // Called after the font is applied, so the focus moves once the choice has taken effect.
        nameKeys->Chosen(TextTyped(context));
    });
    BoxKeys* roleKeys = new BoxKeys(roles, window);
    QObject::connect(roles, &QComboBox::activated, window, [context, roles, roleKeys](int index) {
        // Outside text mode the choice changes nothing, but the keys still go back to the window
        // below.
        if (context.session.EditMode == emText && Typed().setRole)
            Typed().setRole(context, std::uint8_t(roles->itemData(index).toInt()));
        roleKeys->Chosen(TextTyped(context));
    });
    BoxKeys* alignKeys = new BoxKeys(aligns, window);
    QObject::connect(aligns, &QComboBox::activated, window, [context, aligns, alignKeys](int index) {
        if (context.session.EditMode == emText && Typed().setAlign)
            Typed().setAlign(context, std::uint8_t(aligns->itemData(index).toInt()));
        alignKeys->Chosen(TextTyped(context));
    });
    // A size that is no number puts the box back to the size of no number.
    const auto applySize = [context, sizes](const QString& text) {
        bool ok = false;
        const int size = text.toInt(&ok);
        if (ok)
            ApplyFontSize(context, size);
        else
            sizes->setEditText(QString::number(FontSizeOfNoNumber));
        return ok;
    };
    // Owned by the box through its parent, so the pointer need not be kept.
    new SizeBoxWatcher(sizes);
    // BoxKeys swallows the Enter press before the combo box sees it, so the box would not announce
    // the typed size itself; this function applies it instead.
    BoxKeys* sizeKeys = new BoxKeys(sizes, window, [sizes, applySize] { applySize(sizes->currentText()); });
    QObject::connect(sizes, &QComboBox::textActivated, window, [context, applySize, sizeKeys](const QString& text) {
        if (applySize(text))
            sizeKeys->Chosen(TextTyped(context));
    });
}

// Like the three box finders and the label finder below, searches by the object name given in
// BuildTextToolBar and answers null when the bar or the widget is not there. Callers have to test
// the result.
QComboBox* TextFontNameBox(const CommandContext& context)
{
    QToolBar* bar = ToolBarOf(context.view, "toolbartext");
    return bar ? bar->findChild<QComboBox*>("comboFonts") : nullptr;
}

QComboBox* TextFontSizeBox(const CommandContext& context)
{
    QToolBar* bar = ToolBarOf(context.view, "toolbartext");
    return bar ? bar->findChild<QComboBox*>("Combofontsizes") : nullptr;
}

QComboBox* TextRoleBox(const CommandContext& context)
{
    QToolBar* bar = ToolBarOf(context.view, "toolbartext");
    return bar ? bar->findChild<QComboBox*>("comboTextRole") : nullptr;
}

QComboBox* TextAlignmentBox(const CommandContext& context)
{
    QToolBar* bar = ToolBarOf(context.view, "toolbartext");
    return bar ? bar->findChild<QComboBox*>("comboTextAlign") : nullptr;
}

QLabel* TextModeLabel(const CommandContext& context)
{
    QToolBar* bar = ToolBarOf(context.view, "toolbartext");
    return bar ? bar->findChild<QLabel*>("LabTexttype") : nullptr;
}

void RefreshTextToolBar(const CommandContext& context)
{
    EditSession& session = context.session;
    // Each command's own test decides whether it can act now.
    for (const char* name : TextCommandNames)
        context.view.Commands().SetEnabled(name, true);
    TFont font;
    // With no text to act on, the boxes and buttons keep showing the last font.
    if (!TargetFont(context, font))
        return;
    if (QComboBox* names = TextFontNameBox(context)) {
        // Keeps the box silent while its value is set, so showing a font is not heard as a choice.
        // The other boxes are treated likewise.
        const QSignalBlocker block(names);
        const QString name = QString::fromStdString(font.name);
        // A box that is not editable can show only what is in its list, so a font the score uses
        // but the system lacks is added first.
        if (names->findText(name) < 0)
            names->addItem(name);
        names->setCurrentText(name);
    }
    if (QComboBox* sizes = TextFontSizeBox(context)) {
        const QSignalBlocker block(sizes);
        sizes->setEditText(QString::number(font.size));
    }
    // The style is taken apart bit by bit: style 5 checks bold and underline and clears italic.
    for (const StyleButton& b : StyleButtons)
        context.view.Commands().SetChecked(b.toolName, (font.style >> b.bit) & 1);
    // The flag buttons describe text being typed; with existing texts they are left as they are.
    if (Typing(session) && Typed().flags) {
        const std::uint8_t flags = Typed().flags(context);
        for (const FlagButton& b : FlagButtons)
            context.view.Commands().SetChecked(b.name, (flags >> b.bit) & 1);
    }
    // Shows a hook's value in a box and does nothing if either is missing. A value not in the list
    // gives index -1, which leaves the box without a current item.
    const auto show = [&context](QComboBox* box, const std::function<std::uint8_t(const CommandContext&)>& value) {
        if (!box || !value)
            return;
        const QSignalBlocker block(box);
        box->setCurrentIndex(box->findData(int(value(context))));
    };
    if (Typing(session)) {
        show(TextRoleBox(context), Typed().role);
        show(TextAlignmentBox(context), Typed().align);
    }
}

// `down` counts for typed text only, where the style bit is set or cleared to match the button.
// For texts in hand the bit is toggled by ToggleTextStyle and `down` is ignored.
void ApplyTextStyle(const CommandContext& context, int bit, bool down)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (Typing(session)) {
        TFont font = Typed().font(context);
        const std::uint8_t mask = std::uint8_t(1u << bit);
        // Other styles survive: with style 1, setting bit 1 gives 3, and clearing it again gives
        // 1.
        font.style = down ? std::uint8_t(font.style | mask) : std::uint8_t(font.style & ~mask);
        SetTypedFont(context, font);
        return;
    }
    // Toggling works on the Selection, so a lone focus text is entered there first.
    SelectFocusAlone(session);
    if (textcmd::ToggleTextStyle(score, session, bit))
        RefreshTextToolBar(context);
}

void CentreFocusText(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (!FocusIsText(score, session, context.view.Edit()) || !textcmd::CentreFocusText(score, session, context.view.PageImageWidth()))
        return;
    // The text has moved, so the pointer is taken to its new place; the focus still names the same
    // object.
    context.view.PointAtObject(session.FocusStave, session.FocusObject);
}

void EditTextAttributes(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    // Done before the texts are collected, so that the presets and the answers concern the same
    // texts, including a lone focus text.
    SelectFocusAlone(session);
    const std::vector<textcmd::TTextRef> texts = textcmd::TextsInHand(score, session);
    if (texts.empty())
        return;
    TTextAttDialog dialog(int(texts.size()), context.settings.Terminology, context.view.DialogParent());
    // The presets are read from all texts in hand before the dialog shows, and nothing is written
    // until it is confirmed.
    dialog.Preset(textcmd::TextAttributePresets(context.score, context.session));
    const bool confirmed = g_dialogs.textAttributes ? g_dialogs.textAttributes(dialog)
                                                    : dialog.exec() == QDialog::Accepted;
    if (!confirmed)
        return;
    // When nothing was applied, the focus and selection still hold good and are kept.
    if (!textcmd::ApplyTextAttributes(context.score, context.session, dialog.Answers()))
        return;
    // Chains were rebuilt and packed: the object numbers held are stale.
    session.FocusStave = -1;
    session.FocusObject = -1;
    SetFocusSelected(session, context.view.Edit(), false);
    session.SelectionCount = 0;
    // Multi-select mode makes no sense with an empty selection, so the window returns to music
    // mode.
    if (session.EditMode == emMultiSelect)
        context.view.SetMode(emMusic);
}

void ShowTextInformation(const CommandContext& context)
{
    Score& score = context.score;
    const EditSession& session = context.session;
    if (!FocusIsText(score, session, context.view.Edit()))
        return;
    // The facts are gathered into one structure first; the dialog is filled from it and nothing is
    // read back, so the score stays unchanged.
    const textcmd::TTextFacts facts = textcmd::TextFacts(score, session.FocusStave, session.FocusObject, context.settings.Terminology);
    TTextinfo dialog(context.view.DialogParent());
    dialog.SetText(facts.text);
    dialog.SetAttributes(facts.attributes);
    dialog.SetFontName(facts.fontName);
    dialog.SetFontSize(facts.fontSize);
    dialog.SetFunction(facts.role);
    dialog.SetAlignment(facts.alignment);
    dialog.SetObjectCount(facts.objectCount);
    if (g_dialogs.textInformation)
        g_dialogs.textInformation(dialog);
    else
        dialog.exec();
}

// Swaps which of three mode buttons the main bar shows according to the modifier keys held. It
// acts in music mode with nothing being placed, and only when the bar shows exactly one of the
// three, so a bar set up with two or three of them is left alone.
void ShowTextModeButton(const CommandContext& context, unsigned shift)
{
    const EditSession& session = context.session;
    if (session.EditMode != emMusic || PlacingNow(session, context.view.Edit()))
        return;
    QToolBar* main = ToolBarOf(context.view, "ToolBar1");
    if (!main)
        return;
    // The bar's layout shows and hides the buttons themselves: their
    // actions say which are on the bar.
    const char* const names[] = {"tbText", "tbLyric0", "tbChordname"};
    QAction* actions[3] = {};
    for (QAction* action : main->actions()) {
        const QWidget* button = main->widgetForAction(action);
        for (int k = 0; k < 3; ++k)
            if (button && button->objectName() == names[k])
                actions[k] = action;
    }
    int shown = 0;
    for (QAction* action : actions) {
        // If one of the three is not on the bar at all, nothing changes; this also means the
        // pointers used below are set.
        if (!action)
            return;
        shown += action->isVisible() ? 1 : 0;
    }
    // Only a bar reduced to one of the three changes it.
    if (shown != 1)
        return;
    // Bits other than the three modifiers are dropped, so they cannot spoil the comparisons below.
    const unsigned keys = shift & (ssShift | ssAlt | ssCtrl);
    // Each comparison is exact: Ctrl alone picks the second button, Shift alone the third, and no
    // key, Alt or a combination such as Ctrl+Shift the first.
    const int chosen = keys == ssCtrl ? 1 : keys == ssShift ? 2 : 0;
    for (int k = 0; k < 3; ++k)
        actions[k]->setVisible(k == chosen);
}

// Builds the menu for the focus text, or answers null when the focus is not a text. The menu
// deletes itself when closed, so the caller shows it and must not delete it or use it after that.
QMenu* TextPopupMenu(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (!FocusIsText(score, session, context.view.Edit()))
        return nullptr;
    // Must precede the enabled tests at the end, which look for texts in hand.
    SelectFocusAlone(session);
    auto* menu = new QMenu(context.view.DialogParent());
    menu->setObjectName("pumtext");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    ScoreCommands& commands = context.view.Commands();
    const auto add = [&](const char* name) {
        if (QAction* action = commands.Listed(name))
            menu->addAction(action);
    };
    const TFont& font = score.FontTable[*TextBytesOf(score.Stave(session.FocusStave).objects[session.FocusObject]).font];
    for (const StyleButton& b : StyleButtons) {
        // The check marks show the focus text's own styles, even when several texts are selected.
        commands.SetChecked(b.menuName, (font.style >> b.bit) & 1);
        add(b.menuName);
    }
    menu->addSeparator();
    for (const char* name : {"miChoosefromfavfont", "miChoosefromanyfont", "miCentertext"})
        add(name);
    menu->addSeparator();
    for (const char* name : {"miTextProperties", "miTextInformation"})
        add(name);
    // The tests run once, when the menu is built. Separators match no command and are left as they
    // are.
    for (QAction* action : menu->actions())
        if (const ScoreCommand* command = commands.Find(action->objectName().toStdString()))
            action->setEnabled(!command->enabled || command->enabled(context));
    return menu;
}
