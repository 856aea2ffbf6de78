/*
 * Turns the key events of the score window into editing actions. ScoreKeyDown notes the press,
 * lets FormKeyDown store the shift state, and then gives the key to text entry, to the table of
 * window keys or, as a character, to FormKeyPress. ScoreKeyUp matches the release with its press
 * and passes it to FormKeyUp, which picks a handler by shift state. The halves share keysDown,
 * pressedKey and keyShift in the view's edit state. In music mode many keys act on the selected
 * focus object if there is one, and otherwise on the object in hand or the defaults for the next
 * note.
 */
#include "window/gui/keyboard_entry.h"
#include "platform/ascii.h"
#include "window/gui/stave_commands.h"

#include "dialogs/programmer_info.h"
#include "files/score_reader.h"
#include "model/blocks.h"
#include "model/chord_layout.h"
#include "model/horizontal_measures.h"
#include "layout/justify.h"
#include "model/block_state.h"
#include "model/debug_options.h"
#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/lookups.h"
#include "model/messages.h"
#include "model/object_access.h"
#include "model/object_kinds.h"
#include "model/primitives.h"
#include "model/report_window.h"
#include "model/score.h"
#include "model/strings.h"
#include "model/symbols.h"
#include "model/tempo.h"
#include "model/text_objects.h"
#include "render/gui/draw_staves.h"
#include "render/gui/feedback.h"
#include "render/gui/primitives.h"
#include "window/edit_state.h"
#include "window/note_commands.h"
#include "window/text_commands.h"
#include "window/gui/bar_check_commands.h"
#include "window/gui/text_tool_bar.h"
#include "window/gui/curve_commands.h"
#include "window/gui/drawing_modes.h"
#include "window/gui/edit_modes.h"
#include "window/gui/keyboard_movement.h"
#include "window/status_texts.h"
#include "window/gui/mouse_editing.h"
#include "window/gui/note_editing.h"
#include "window/gui/object_menus.h"
#include "window/gui/pending_object.h"
#include "window/gui/pointer_focus.h"
#include "window/gui/print_preview.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_tools.h"
#include "window/gui/text_typing.h"
#include "window/pointer_hits.h"
#include "window/placing.h"
#include "window/typed_columns.h"
#include "window/gui/tool_bars.h"
#include "window/gui/virtual_keys.h"
#include "model/undo_ring.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <system_error>

namespace keyboard_detail {

// Masks a shift state down to the three keys that the table of window keys compares; other bits,
// such as a held mouse button, drop out.
constexpr unsigned ModifierKeys = ssShift | ssAlt | ssCtrl;

// Tells only that a focus is selected, not that its record exists. Code here that reads the object
// goes through FocusRecord, which checks both stave and object number.
bool FocusSelected(const CommandContext& context)
{
    return context.view.Edit().focusSelected;
}

// The focus object, when one is selected and exists.
const TScoreObject* FocusRecord(const Score& score, const EditSession& session)
{
    // Objects count from 1 up to and including nobj, so 0 stands for no focus, and a number past
    // the end gives nullptr instead of a read beyond the objects.
    if (!StaveExists(score, session.FocusStave) || session.FocusObject < 1
        || session.FocusObject > score.Stave(session.FocusStave).nobj)
        return nullptr;
    return &score.Stave(session.FocusStave).objects[session.FocusObject];
}

bool FocusIs(const Score& score, const EditSession& session, TObjectType type)
{
    const TScoreObject* o = FocusRecord(score, session);
    return o && o->typ == type;
}

bool PendingIs(const EditSession& session, TObjectType type)
{
    // ObjectPending has to be tested first: PendingObject keeps its content after the object has
    // been placed, and TabStep counts on that.
    return session.ObjectPending && session.PendingObject.typ == type;
}

// No object under the pointer: the focus follows the pointer, so none is
// found there.
bool NothingUnderPointer(const EditSession& session)
{
    return session.FocusObject < 1;
}

bool Run(const CommandContext& context, const char* command)
{
    return context.view.Commands().Run(command);
}

void RefreshPalette()
{
    Frame().ShowModeText();
}

// The keys are one of the command's shortcuts.
bool IsShortcutOf(const ScoreCommand& command, const QKeySequence& pressed)
{
    // A shortcut may list several combinations parted by semicolons. With "Ctrl+S; F2", pressing
    // F2 fails on the first part and matches the second once its blank is trimmed.
    for (const QString& text : command.shortcut.split(';', Qt::SkipEmptyParts))
        if (QKeySequence(text.trimmed()) == pressed)
            return true;
    return false;
}

// A command of the window already took this key combination through its
// shortcut when the key went down; its key-up must not act again.
bool TakenByShortcut(const CommandContext& context, QKeyCombination keys)
{
    const QKeySequence pressed(keys);
    const ScoreCommands& commands = context.view.Commands();
    for (const std::string& name : commands.Names()) {
        const ScoreCommand* command = commands.Find(name);
        // A disabled command's shortcut does nothing: the key is the form's.
        if (command && !command->shortcut.isEmpty() && commands.IsEnabled(name) && IsShortcutOf(*command, pressed))
            return true;
    }
    return false;
}

// The greyed command whose shortcut the keys are, with why it is greyed:
// the key would go without a word otherwise (Ctrl+S with a note in hand).
// None where the window has a use of its own for the keys.
std::string GreyedShortcutSays(const CommandContext& context, QKeyCombination keys)
{
    // With a window key of its own the combination does something after all, so no excuse is
    // wanted.
    if (ScoreWindowKeyActs(keys))
        return {};
    const QKeySequence pressed(keys);
    const ScoreCommands& commands = context.view.Commands();
    for (const std::string& name : commands.Names()) {
        const ScoreCommand* command = commands.Find(name);
        if (!command || command->shortcut.isEmpty() || commands.IsEnabled(name) || !IsShortcutOf(*command, pressed))
            continue;
        // A greyed command that gives no reason is passed over, so a later one with the same
        // shortcut can still speak. The & of the caption is dropped: "&Save" becomes "Save: " and
        // the reason.
        if (const CommandState state = commands.State(name); !state.reason.empty())
            return QString(command->caption).remove('&').toStdString() + ": " + state.reason;
    }
    return {};
}

// "0" in music mode: the size of the focus object, of the pending object or
// of the next note.
void ToggleSizeKey(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    // The focus object comes first, but only if its kind can change size; if it cannot, the key
    // goes on to the object in hand or to the default.
    if (FocusSelected(context) && FocusRecord(score, session) && ObjectKind(FocusRecord(score, session)->typ).toggleSize) {
        ToggleFocusSize(context);
        return;
    }
    if (session.ObjectPending) {
        if (!ObjectKind(session.PendingObject.typ).toggleSize)
            return;
        // Refused before the ghost or the record is touched, so after the message the note in hand
        // is just as it was.
        if (PendingIs(session, otNote) && session.PendingObject.note.b_lf != 0) {
            ErrorBox(LoadStr(kMsgBeamedNoteType));
            return;
        }
        // The ghost is handled once with the old symbol and once with the new: DrawToolGhost with
        // false before the change, then CopyPendingToSlot and ShowToolGhost after it.
        // TogglePendingCrossHead keeps the same order.
        DrawToolGhost(score, session, false);
        if (PendingIs(session, otClef)) {
            session.PendingObject.clef.csize = session.PendingObject.clef.csize ? 0 : 1;
            // The symbol in sy depends on the size, so each branch works it out again after
            // switching; otherwise the ghost would keep the symbol of the old size.
            session.PendingObject.sy = ClefCode(session.PendingObject.clef);
        } else if (PendingIs(session, otAccidental)) {
            session.PendingObject.accidental.asz = session.PendingObject.accidental.asz ? 0 : 1;
            session.PendingObject.sy = AccidentalGlyph(session.PendingObject.accidental);
        } else {
            TNoteData& n = session.PendingObject.note;
            // Size 0 becomes 1 and any other size goes back to 0. The result is also kept as the
            // default, so the notes that follow have the same size.
            n.nsize = n.nsize == 0 ? 1 : 0;
            NoteDefaults.nsize = n.nsize;
            // In bagpipe music the automatic stem follows the size: up on
            // grace notes, down on the melody.
            if (score.ScoreSettings.bagpipe && NoteDefaults.s == stemAuto) {
                n.s = stemAuto;
                ResolveAutomaticStem(score, n);
            }
            // A rest keeps the symbol it has. For a note the stem value is capped at stemAuto
            // before the symbol is looked up.
            if (!n.rest)
                session.PendingObject.sy = NoteSymbol(n.d, std::min<int>(n.s, stemAuto), n.nsize);
        }
        CopyPendingToSlot(score, session);
        ShowToolGhost(score, session);
    } else {
        // With nothing in hand, only the size of later notes changes.
        NoteDefaults.nsize = NoteDefaults.nsize == 0 ? 1 : 0;
    }
    RefreshPalette();
}

// Ctrl+X: a pending note's head between cross and normal.
void TogglePendingCrossHead(Score& score, EditSession& session)
{
    // Acts on the note in hand alone; a rest has no head to change, and a focus note is not
    // touched here.
    if (!PendingIs(session, otNote) || session.PendingObject.note.rest)
        return;
    DrawToolGhost(score, session, false);
    session.PendingObject.note.head = session.PendingObject.note.head == nhCross ? nhNormal : nhCross;
    CopyPendingToSlot(score, session);
    ShowToolGhost(score, session);
}

// Tab and Shift+Tab in music mode: the pending object is completed, then the
// insertion point steps to the next clef or note x on that side. After a
// note or rest placed under the music of other staves, Tab stops short of
// that where the next note's time falls there. After a note with neither
// ahead of it (the music above ends, or its last bar is still open), Tab
// moves on by the note's own width, as Space does.
void TabStep(const CommandContext& context, int direction)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (session.EditMode != emMusic)
        return;
    if (session.ObjectPending) {
        // Taken before placing, so that the search below looks at the stave the note went to even
        // if placing changes the current stave.
        const int stave = session.CurStave;
        const bool note = PendingIs(session, otNote);
        PlacePendingObject(score, session, context.view.Edit(), false);
        // ObjectPending must have been cleared, which shows that the note left the hand.
        // Shift+Tab, and Tab after any other kind of object, go on to the ordinary step below.
        if (note && direction > 0 && !session.ObjectPending && StaveExists(score, stave)) {
            const std::optional<int> next = ColumnAfterNote(score, session, stave, session.PendingObject);
            const std::optional<int> stop = NextStopX(score, stave, 1, session.InsertX);
            // With a next column at 140 and a next stop at 180, the insertion point goes to 140.
            // With neither, a point at 200 and a note 24 wide give 224, cut back to 210 if the
            // stave ends there. A stop without a column is left to the ordinary step.
            if (next || !stop) {
                const int own = ObjectDrawWidth(session.PendingObject, score.ScoreSettings.pulse, score.ScoreSettings.spacing);
                const int to = next ? (stop ? std::min(*stop, *next) : *next)
                                    : std::min<int>(session.InsertX + own, score.Stave(stave).maxx);
                // MoveInsertionBy takes a distance, not a position, hence the difference.
                MoveInsertionBy(context, to - session.InsertX, 0);
                return;
            }
        }
    }
    // Starts as true so that a selected focus that is not a note neither steps nor brings up the
    // guidance text.
    bool stepped = true;
    if (FocusSelected(context)) {
        if (const TScoreObject* focus = FocusRecord(score, session); focus && focus->typ == otNote)
            stepped = StepToObjectX(context, direction, focus->x, true);
    } else {
        stepped = StepToObjectX(context, direction, session.InsertX, false);
    }
    // A key that does nothing says why; the next key takes the word back.
    if (!stepped)
        ShowGuidance(context.view.Edit(), direction > 0 ? TabFindsNothingAhead : ShiftTabFindsNothingBehind);
}

// Space in music mode without a focus object.
void SpaceKey(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (session.ObjectPending) {
        PlacePendingObject(score, session, context.view.Edit(), true);
        return;
    }
    if (!StaveExists(score, session.CurStave))
        return;
    try {
        UndoSaveStave(score, session, session.CurStave, ukMarker);
    } catch (const std::system_error&) {
        // A marker record carries nothing of the score.
    }
    // The step is cut to the room before the end of the stave: a step of 10 with 4 left moves 4.
    // If the insertion point is already 3 past the end, the room is -3 and the move goes back to
    // the end.
    const int room = score.Stave(session.CurStave).maxx - session.InsertX;
    MoveInsertionBy(context, std::min(SpacingStep(score.ScoreSettings.spacing), room), 0);
    context.view.UpdateActionStates();
}

// Works on characters, so keyboard layout and Shift are already accounted for and '#' is found
// wherever it sits. Letters without a case here, such as A, K, Q and Z, do nothing as characters
// and act when the key comes up, in KeyUpNoModifier or through the table of window keys.
void MusicKeyPress(const CommandContext& context, char key)
{
    Score& score = context.score;
    EditSession& session = context.session;
    const bool focus = FocusSelected(context);
    if (key >= '1' && key <= '8') {
        // The two calls count differently: the key '3' gives 3 to a focus note but 2 to
        // SetNoteValue, which starts from 0.
        if (focus)
            SetFocusNoteValue(context, key - '0');
        else
            SetNoteValue(context, key - '1');
        return;
    }
    switch (key) {
    case ' ':
        if (!focus)
            SpaceKey(context);
        return;
    case 13:
    case 10:
        // An object in hand is placed first; the focus is then dealt with in the same key press.
        if (session.ObjectPending)
            PlacePendingObject(score, session, context.view.Edit(), false);
        // Ctrl+Enter, and Ctrl+M (13 with Ctrl held), centre a focus text;
        // a plain Enter finishes the edit of the focus object.
        if ((key == 10 || (context.view.Edit().keyShift & ssCtrl)) && FocusIsText(score, session, context.view.Edit()))
            CentreFocusText(context);
        else if (focus)
            LetGoOfFocus(session, context.view.Edit());
        return;
    case 8:
        if (focus)
            StepFocusOrnament(context, -1);
        return;
    case '"':
        ChangeEditMode(session, emText);
        return;
    case '#':
        if (focus)
            CycleFocusAccidental(context);
        else
            StartSharp(score, session, context.view.Edit());
        return;
    case '%':
        focus ? ToggleFocusAcciaccatura(context) : ToggleAcciaccatura(context);
        return;
    case '\'':
        focus ? CycleFocusArticulation(context, '\'') : CyclePendingStaccato(context);
        return;
    case '(':
        focus ? FocusNoteFromLetter(context, '(') : TogglePendingParenthesis(score, session);
        return;
    case '+':
        Run(context, "acChangesize");
        return;
    case '-':
    case '=':
        // Both characters pass on '-', so '=' does just what '-' does.
        focus ? CycleFocusArticulation(context, '-') : CyclePendingEmphasis(context, '-');
        return;
    case '>':
        focus ? CycleFocusArticulation(context, '>') : CyclePendingEmphasis(context, '>');
        return;
    case '.':
        focus ? CycleFocusArticulation(context, '.') : CyclePendingDots(context);
        return;
    case '/':
    case '\\':
    case '|':
        focus ? CycleFocusBarline(context) : StartBarline(score, session, context.view.Edit());
        return;
    case '<':
        notecmd::NudgeFocusCurveAngle(score, session, false);
        return;
    case '?':
        Run(context, "acProperties");
        return;
    case '@':
        FocusNearestToInsertion(context);
        return;
    case '[':
        ToggleBracket(context);
        return;
    case '{':
        ToggleBrace(context);
        return;
    case '~':
        focus ? StepFocusOrnament(context, 1) : StartOrnament(score, session, context.view.Edit(), 1);
        return;
    case '_':
        focus ? ToggleFocusFlatTie(context) : TogglePendingFlatTie(context);
        return;
    default:
        break;
    }
    // From here on case does not matter, except for T and U, which look at the character as typed:
    // 'T' passes 1 and 't' passes 0.
    const char upper = AsciiUpper(key);
    switch (upper) {
    case 'G':
    case 'M':
    case 'R':
    case 'Y':
        if (focus)
            ToggleFocusAttribute(context, upper);
        return;
    case 'I':
        if (!focus)
            SetDefaultStem(context, stemAuto);
        return;
    case 'J':
        focus ? SetFocusStem(context, stemUp) : SetDefaultStem(context, stemUp);
        return;
    case 'O':
        focus ? SetFocusStem(context, stemNone) : SetDefaultStem(context, stemNone);
        return;
    case 'P':
        focus ? SetFocusStem(context, stemDown) : SetDefaultStem(context, stemDown);
        return;
    case 'N':
        focus ? SetFocusAccidental(context, 0) : StartAccidental(score, session, context.view.Edit(), 0);
        return;
    case 'S':
        focus ? SetFocusAccidental(context, 1) : StartAccidental(score, session, context.view.Edit(), 1);
        return;
    case 'X':
        focus ? SetFocusAccidental(context, 2) : StartAccidental(score, session, context.view.Edit(), 2);
        return;
    case 'V':
        focus ? SetFocusAccidental(context, -1) : StartAccidental(score, session, context.view.Edit(), -1);
        return;
    case 'W':
        focus ? SetFocusAccidental(context, -2) : StartAccidental(score, session, context.view.Edit(), -2);
        return;
    case 'T':
        // Three ways for T: without a focus it ties the note in hand, with a focus note it ties
        // that note, and with any other focus it switches whether a text is transposable.
        if (!focus) {
            TiePendingNote(context, key == 'T' ? 1 : 0);
        } else if (FocusIs(score, session, otNote)) {
            TieFocusNote(context, key == 'T' ? 1 : 0);
        } else {
            textcmd::ToggleFocusTextTransposable(score, session);
        }
        return;
    case 'U':
        focus ? TieFocusToPrevious(context, key == 'U' ? 1 : 0) : TiePendingToPrevious(context, key == 'U' ? 1 : 0);
        return;
    default:
        return;
    }
}

// Q (-1) and Shift+Q (+1) in music mode: the quarter-tone accidental of
// the focus or the pending object, when the score has quarter tones.
void QuarterToneKey(const CommandContext& context, int direction)
{
    Score& score = context.score;
    // A score without quarter tones gets only the warning; neither focus nor object in hand
    // changes.
    if (!score.ScoreSettings.quartertones)
        ShowWarningOnce(kMsgQuarterTonesOff, WarnAllButLevel4, false);
    else if (FocusSelected(context))
        CycleFocusQuarterTone(context, direction);
    else
        StartQuarterToneAccidental(score, context.session, context.view.Edit(), direction);
}

// Enter in the insertion-point pick (mode 14): the current stave is
// justified at InsertX.
void PickEnter(const CommandContext& context)
{
    EditSession& session = context.session;
    // Music mode comes back whether or not the stave could be justified; only the redrawing of the
    // stave cursor hangs on success.
    if (JustifyCurrent(context.score, session, session.InsertX, true))
        context.view.ShowStaveCursor(true);
    context.view.Edit().hintsActive = false;
    context.view.SetMode(emMusic);
}

// Receives key codes, not characters: 'A' means the A key without Shift, Alt or Ctrl, whatever
// case was typed. The same key with one of these is looked up in WindowKeys instead.
void KeyUpNoModifier(const CommandContext& context, int key)
{
    Score& score = context.score;
    EditSession& session = context.session;
    const bool music = session.EditMode == emMusic;
    const bool focus = FocusSelected(context);
    if (key >= 'A' && key <= 'H') {
        if (!music)
            return;
        // The final false asks for the plain note; LongerNoteKey passes true for the same letters
        // with Shift.
        if (focus)
            FocusNoteFromLetter(context, char(key));
        else
            NoteFromLetter(score, session, context.view.Edit(), char(key), false);
        return;
    }
    switch (key) {
    case VK_BACK:
        if (!music)
            return;
        // Backspace tries three things in turn: an ornament in hand steps back, anything else in
        // hand or in focus switches its beam, and with neither the insertion point goes to the
        // object behind it, or a guidance text says that there is none.
        if (PendingIs(session, otOther))
            StartOrnament(score, session, context.view.Edit(), -1);
        else if (session.ObjectPending || focus) {
            // A focus ornament already lost its wave with the typed
            // Backspace character.
            if (!(focus && FocusIs(score, session, otOther)))
                ToggleBeamKey(context);
        } else if (!StepToObjectX(context, -1, session.InsertX, false)) {
            ShowGuidance(context.view.Edit(), BackspaceFindsNothingBehind);
        }
        return;
    case VK_TAB:
        TabStep(context, 1);
        return;
    case VK_ESCAPE:
        AbandonCurrentAction(context);
        return;
    case VK_PRIOR:
    case VK_NEXT: {
        // Page Up counts as -1 and Page Down as 1, and the mode decides what is stepped: the stave
        // in music and drawing modes, the target of a block copy or move, or the pages of the
        // preview.
        const int d = key == VK_PRIOR ? -1 : 1;
        if (music) {
            MoveToStaveBy(context, d);
        } else if (session.EditMode >= emText && session.EditMode <= emShape) {
            MoveCurrentStaveBy(context, d);
        } else if (session.EditMode == emBlockCopy || session.EditMode == emBlockMove) {
            // The target steps while it is not yet at the first or last
            // stave, wherever the block itself lies.
            if ((d < 0 && session.TargetFirstStave > 1) || (d > 0 && session.TargetLastStave < score.NStaves))
                MoveBlockToOtherPage(context, d);
        } else if (session.EditMode == emPreview) {
            // The preview turns two pages at a time, so Page Down passes 2 and Page Up -2.
            ShowPreviewPages(context.view, 2 * d);
        }
        return;
    }
    case VK_END:
        // Aims one short of the stave's end: with maxx at 700 and the insertion point at 250 the
        // distance is 449, which leads to 699. A focus object blocks the move.
        if (music && NothingUnderPointer(session) && StaveExists(score, session.CurStave))
            MoveInsertionBy(context, score.Stave(session.CurStave).maxx - session.InsertX - 1, 0);
        return;
    case VK_HOME:
        // Home aims at HomeX, while Ctrl+Home in WindowKeys goes to the very start of the stave,
        // minx.
        if (music && NothingUnderPointer(session) && StaveExists(score, session.CurStave))
            MoveInsertionBy(context, HomeX(score, session.CurStave) - session.InsertX, 0);
        return;
    case VK_DELETE:
        if (!NothingUnderPointer(session))
            Run(context, "acDelFocusobject");
        return;
    case '0':
        if (music)
            ToggleSizeKey(context);
        return;
    case 'K':
        if (!music)
            return;
        focus ? StepFocusKeySignature(context, -1) : StartKeySignature(score, session, context.view.Edit(), context.settings, -1);
        return;
    case 'Q':
        if (music)
            QuarterToneKey(context, -1);
        return;
    case 'R':
        if (!music)
            return;
        if (focus)
            SetTremoloFromValue(context);
        else if (session.ObjectPending)
            SetPendingTremoloFromValue(context);
        return;
    case 'Z':
        if (music)
            StartRest(score, session, context.view.Edit(), true);
        return;
    default:
        return;
    }
}

// The keys with Shift, Alt or Ctrl that the window takes itself, when no
// command's shortcut took them first (TakenByShortcut). They act when the
// key comes up, but for the clef key, which acts as it goes down.
enum class KeyTime { Down, Up };
// One key of the window: it runs when shift state, key code and time all match exactly. The
// function gets the key code as well, so that one function can serve several rows, as PageKeyCtrl
// does for Page Up and Page Down. Whether the edit mode suits is left to the function.
struct WindowKey {
    unsigned shift;
    int key;
    KeyTime time;
    void (*run)(const CommandContext& context, int key);
};

bool Music(const EditSession& session) { return session.EditMode == emMusic; }

void PageKeyCtrl(const CommandContext& context, int key)
{
    Score& score = context.score;
    EditSession& session = context.session;
    const int d = key == VK_PRIOR ? -1 : 1;
    if (session.EditMode == emBlockCopy || session.EditMode == emBlockMove) {
        // While a block is being copied or moved, the key fits it in a system in that direction
        // instead of travelling through the score.
        FitBlockInSystem(context, d);
        return;
    }
    if (!Music(session) || !StaveExists(score, session.CurStave))
        return;
    const StaveRange system = GetStaveGroup(score, session.CurStave);
    const std::uint16_t page = score.Stave(session.CurStave).pagen;
    // Inside a page the step is one system; from the outermost system it is a page. If the current
    // system starts with stave 12 and so does page 3, Ctrl+Page Up goes to page 2, while Ctrl+Page
    // Down steps a system unless that system is also the page's last.
    const bool atPageEdge = d < 0 ? system.first <= firststaveonpage(score, page)
                                  : system.last >= laststaveonpage(score, page);
    if (atPageEdge) {
        const int target = page + d;
        // On the first page going up, or the last going down, the target falls outside 1 to
        // PageCount and nothing happens.
        if (target >= 1 && target <= score.PageCount)
            context.view.GotoPage(target, true);
    } else {
        StepSystem(context, d);
    }
}

void StaveAttributesKey(const CommandContext& context, int key)
{
    const EditSession& session = context.session;
    // One key with two uses: with nothing in hand or in focus in music mode it opens the stave
    // dialog; in all other cases it is passed on as a text key with Ctrl.
    if (session.EditMode == emMusic && !session.ObjectPending && !FocusSelected(context)) {
        StaveAttributesDialog(context, ExecModal);
        return;
    }
    TextKeyUp(context, key, ssCtrl);
}

constexpr unsigned Shift = ssShift;
constexpr unsigned Alt = ssAlt;
constexpr unsigned Ctrl = ssCtrl;
constexpr unsigned ShiftCtrl = ssShift | ssCtrl;
using enum KeyTime;

// Shift and a note letter: a longer note in hand, or, with a red note under
// the pointer, that note at the letter's pitch, as the letter alone gives.
void LongerNoteKey(const CommandContext& context, int key)
{
    if (!Music(context.session))
        return;
    if (FocusSelected(context))
        FocusNoteFromLetter(context, char(key));
    else
        NoteFromLetter(context.score, context.session, context.view.Edit(), char(key), true);
}

// ScoreWindowKeyActs looks at these rows without regard to mode or time. A row added here
// therefore also silences the message about a greyed command with the same keys, even in modes
// where the row's function does nothing.
const WindowKey WindowKeys[] = {
    {Shift, 'A', Up, LongerNoteKey},
    {Shift, 'B', Up, LongerNoteKey},
    {Shift, 'C', Up, LongerNoteKey},
    {Shift, 'D', Up, LongerNoteKey},
    {Shift, 'E', Up, LongerNoteKey},
    {Shift, 'F', Up, LongerNoteKey},
    {Shift, 'G', Up, LongerNoteKey},
    {Shift, 'H', Up, LongerNoteKey},
    {Shift, VK_TAB, Up, [](const CommandContext& c, int) { TabStep(c, -1); }},
    {Shift, VK_UP, Up, [](const CommandContext& c, int) { ArrowUpDown(c, true, true); }},
    {Shift, VK_DOWN, Up, [](const CommandContext& c, int) { ArrowUpDown(c, false, true); }},
    {Shift, 'K', Up, [](const CommandContext& c, int) {
         if (Music(c.session))
             FocusSelected(c) ? StepFocusKeySignature(c, 1) : StartKeySignature(c.score, c.session, c.view.Edit(), c.settings, 1);
     }},
    {Shift, 'Q', Up, [](const CommandContext& c, int) {
         if (Music(c.session))
             QuarterToneKey(c, 1);
     }},
    {Shift, 'Z', Up, [](const CommandContext& c, int) {
         if (Music(c.session))
             StartRest(c.score, c.session, c.view.Edit(), false);
     }},
    {Shift, VK_F2, Up, [](const CommandContext& c, int) {
         if (Music(c.session))
             DrawMarkedBars(c);
     }},
    {Shift, VK_F10, Up, [](const CommandContext& c, int) { Run(c, "acBlockMode"); }},
    {Alt, VK_LEFT, Up, [](const CommandContext& c, int) {
         if (Music(c.session) && FocusSelected(c))
             StepFocusObject(c, -1);
     }},
    {Alt, VK_RIGHT, Up, [](const CommandContext& c, int) {
         if (Music(c.session) && FocusSelected(c))
             StepFocusObject(c, 1);
     }},
    {Alt, VK_PRIOR, Up, [](const CommandContext& c, int) {
         if (const std::uint8_t mode = c.session.EditMode; mode == emBlockCopy || mode == emBlockMove)
             MoveTargetByPages(c, -1);
     }},
    {Alt, VK_NEXT, Up, [](const CommandContext& c, int) {
         if (const std::uint8_t mode = c.session.EditMode; mode == emBlockCopy || mode == emBlockMove)
             MoveTargetByPages(c, 1);
     }},
    {Alt, VK_F12, Up, [](const CommandContext& c, int) { RotateMainToolBar(c); }},
    {Ctrl, 'Q', Down, [](const CommandContext& c, int) {
         if (Music(c.session))
             StartClef(c.score, c.session, c.view.Edit(), c.settings);
     }},
    {Ctrl, VK_BACK, Up, [](const CommandContext& c, int) {
         if (Music(c.session))
             StepToObjectX(c, -1, c.session.InsertX, false);
     }},
    {Ctrl, VK_PRIOR, Up, PageKeyCtrl},
    {Ctrl, VK_NEXT, Up, PageKeyCtrl},
    {Ctrl, VK_END, Up, [](const CommandContext& c, int) {
         // Goes by the width of the page image, not the end of the stave: a width of 800 aims at
         // 795. No stave is read, so none has to exist.
         if (const EditSession& session = c.session; Music(session) && NothingUnderPointer(session))
             MoveInsertionBy(c, c.view.PageImageWidth() - session.InsertX - 5, 0);
     }},
    {Ctrl, VK_HOME, Up, [](const CommandContext& c, int) {
         const Score& score = c.score;
         const EditSession& session = c.session;
         if (Music(session) && NothingUnderPointer(session) && StaveExists(score, session.CurStave))
             MoveInsertionBy(c, score.Stave(session.CurStave).minx - session.InsertX, 0);
     }},
    {Ctrl, 'X', Up, [](const CommandContext& c, int) {
         if (Music(c.session))
             TogglePendingCrossHead(c.score, c.session);
     }},
    {Ctrl, 'Z', Up, [](const CommandContext& c, int) { UserUndo(c); }},
    {Ctrl, VK_F6, Up, [](const CommandContext& c, int) { Run(c, "Neatenwholescore1"); }},
    {Ctrl, VK_F8, Up, [](const CommandContext& c, int) { PointerToNearestObject(c); }},
    {Ctrl, VK_F12, Up, [](const CommandContext& c, int) { ChangeEditMode(c.session, emSymbol); }},
    {Ctrl, VK_OEM_4, Up, [](const CommandContext& c, int key) { StaveAttributesKey(c, key); }},
    {Ctrl, VK_OEM_6, Up, [](const CommandContext& c, int key) { TextKeyUp(c, key, ssCtrl); }},
    {ShiftCtrl, VK_F6, Up, [](const CommandContext& c, int) { Run(c, "acSysWiz"); }},
    {ShiftCtrl, VK_F12, Up, [](const CommandContext& c, int) { Run(c, "acPrint"); }},
    {ShiftCtrl, 'M', Up, [](const CommandContext& c, int) { GenerateRandomTune(c, ExecModal); }},
};

// Runs the window's own key of that shift state and time; false when it
// has none.
bool RunWindowKey(const CommandContext& context, unsigned shift, int key, KeyTime time)
{
    // True means that a row was found, not that it did anything, since its function may turn back
    // in the wrong mode. On false, ScoreKeyDown goes on to treat the key as a character.
    for (const WindowKey& k : WindowKeys)
        if (k.shift == shift && k.key == key && k.time == time) {
            k.run(context, key);
            return true;
        }
    return false;
}

// Reached with Shift, Alt and Ctrl held together. C changes the texts of the current stave as an
// edit; the other keys open diagnostic prompts, reports and tests.
void KeyUpMaintenance(const CommandContext& context, int key)
{
    Score& score = context.score;
    EditSession& session = context.session;
    switch (key) {
    case 'C':
        if (!StaveExists(score, session.CurStave))
            return;
        {
            // The transaction has to exist before the texts are converted, so that it starts from
            // the stave as it was.
            EditTransaction edit(score, session, UndoScope::Stave(session.CurStave));
            ConvertTextUnderscores(score, session.CurStave, AllTextRoles);
            edit.Repaint(session.CurStave);
        }
        return;
    case 'D':
        DebugOptionsPrompt(context.view.ChangeSettings());
        return;
    case 'I':
        ShowProgrammerInfo(context.score, context.view.DialogParent()->window(), context.settings);
        return;
    case 'J':
        TestTempoWord();
        return;
    case 'R':
        Report().ShowModal();
        return;
    case 'V':
        ShowRecentFileLines();
        return;
    default:
        return;
    }
}

} // namespace keyboard_detail


// ---------------------------------------------------------------------------
// The window's key events

namespace keyboard_detail {

void NotePressed(TEditState& edit, const QKeyEvent& event)
{
    const int key = VirtualKeyOf(event);
    // A repeated press is left out, so a held key is listed once and the modifiers of its first
    // press stand.
    if (event.isAutoRepeat())
        return;
    // Shift, Ctrl and Alt do not replace the noted key: pressing Shift while another key is down
    // must not lose what was held when that key was struck.
    if (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU)
        edit.pressedKey = {key, ShiftStateOf(event) & ModifierKeys, std::uint32_t(event.modifiers().toInt())};
    // Each key is listed at most once, so the single erase in PressCameHere is enough to forget
    // it.
    if (std::find(edit.keysDown.begin(), edit.keysDown.end(), event.key()) == edit.keysDown.end())
        edit.keysDown.push_back(event.key());
}

// The key comes up with its press seen by the window (taken off the keys
// held), or is a modifier, whose coming up always counts.
bool PressCameHere(TEditState& edit, const QKeyEvent& event)
{
    const auto at = std::find(edit.keysDown.begin(), edit.keysDown.end(), event.key());
    if (at != edit.keysDown.end()) {
        edit.keysDown.erase(at);
        return true;
    }
    const int key = event.key();
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
           || key == Qt::Key_AltGr;
}

} // namespace keyboard_detail

bool ScoreWindowKeyActs(QKeyCombination keys)
{
    // An event is built from the combination so that VirtualKeyOf and ShiftStateOf give the same
    // codes as for a real key press.
    const QKeyEvent event(QEvent::KeyPress, keys.key(), keys.keyboardModifiers());
    const unsigned shift = ShiftStateOf(event) & keyboard_detail::ModifierKeys;
    const int key = VirtualKeyOf(event);
    return std::any_of(std::begin(keyboard_detail::WindowKeys), std::end(keyboard_detail::WindowKeys),
                       [&](const keyboard_detail::WindowKey& k) { return k.shift == shift && k.key == key; });
}

namespace keyboard_detail {

// Tells whether a press in the header or footer strip begins a text there; an object in hand rules
// it out. Shift is left out of the modifiers tested, so Shift+A counts as plain typing while Alt+A
// does not.
bool StartsStripText(const EditSession& session, const QKeyEvent& event)
{
    if (!IsHeaderFooterMode(session.EditMode) || session.ObjectPending)
        return false;
    const Qt::KeyboardModifiers mods = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    // Ctrl+C and Ctrl+D type the copyright and degree signs.
    if (mods == Qt::ControlModifier)
        return event.key() == Qt::Key_C || event.key() == Qt::Key_D;
    if (mods != Qt::NoModifier)
        return false;
    // The double quote starts a text without typing itself.
    const QString text = event.text();
    // The lower limit of 32 keeps out control characters such as Enter (13) and Esc (27), and the
    // test for 127 keeps out the delete character.
    return !text.isEmpty() && text[0].unicode() >= 32 && text[0] != QChar('"') && text[0].unicode() != 127;
}

} // namespace keyboard_detail

// Notes a press without acting on it, so that its release is recognised by PressCameHere and
// judged by the modifiers held at the press.
void ScoreShortcutKeyDown(TEditState& edit, QKeyEvent& event)
{
    keyboard_detail::NotePressed(edit, event);
}

// The order of the steps counts. FormKeyDown comes first because it stores the shift state that
// the character handlers read. The strip test may then switch to text mode, so that the very key
// that starts a text is also typed into it. Outside text mode the table of window keys goes before
// the character, and a key found there is not treated as a character too.
bool ScoreKeyDown(const CommandContext& context, QKeyEvent& event)
{
    const int key = VirtualKeyOf(event);
    const unsigned shift = ShiftStateOf(event);
    keyboard_detail::NotePressed(context.view.Edit(), event);
    // An earlier key's refusal is withdrawn before this key is handled; done afterwards, it could
    // wipe out a refusal that this key has just caused.
    for (const char* refused : KeyRefusals)
        TakeBackGuidance(context.view.Edit(), refused);
    RunAtCommandBoundary(context.score, context.session, [&] {
        FormKeyDown(context, key, shift);
        // What is typed into the header or footer strip starts a text there.
        if (keyboard_detail::StartsStripText(context.session, event))
            ChangeEditMode(context.session, emText);
        if (context.session.EditMode == emText) {
            TextKeyDown(context, event);
        } else if (!keyboard_detail::RunWindowKey(context, shift & keyboard_detail::ModifierKeys, key,
                                                  keyboard_detail::KeyTime::Down)) {
            // A negative value marks a key without a character, which then never reaches
            // FormKeyPress.
            const int typed = KeyCharOf(event);
            if (typed >= 0)
                FormKeyPress(context, char(typed));
        }
        // The arrows act on the press, in text mode too, and a held arrow repeats its movement
        // because repeated presses also come through here.
        switch (key) {
        case VK_LEFT:
        case VK_RIGHT:
            CMDialogKey(context, event);
            break;
        case VK_UP:
        case VK_DOWN:
            // Shift+Up and Shift+Down act when the key comes up.
            if ((shift & (ssShift | ssAlt | ssCtrl)) != ssShift)
                ArrowUpDown(context, key == VK_UP, (shift & ssCtrl) != 0);
            break;
        default:
            break;
        }
    });
    // Only combinations with Ctrl or Alt, and the function keys, get an explanation; plain typing
    // stays silent. The edit mode is asked after the key has acted, so a key that has just opened
    // a text is not commented on.
    const bool commandKey = (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
                            || (event.key() >= Qt::Key_F1 && event.key() <= Qt::Key_F35);
    if (context.session.EditMode != emText && commandKey)
        if (const std::string says = keyboard_detail::GreyedShortcutSays(context, event.keyCombination());
            !says.empty())
            ShowGuidance(context.view.Edit(), says);
    if (QWidget* image = PageWidget(context.view))
        image->update();
    return true;
}

bool ScoreKeyUp(const CommandContext& context, QKeyEvent& event)
{
    // A held key repeats its press, but comes up once.
    if (event.isAutoRepeat())
        return true;
    // The Esc that closed a menu, or the key that closed a box over the
    // window, comes up here after acting there: it drops nothing here.
    if (!keyboard_detail::PressCameHere(context.view.Edit(), event))
        return true;
    const int key = VirtualKeyOf(event);
    unsigned shift = ShiftStateOf(event);
    QKeyCombination keys = event.keyCombination();
    // The release is judged by what was held at the press. If Ctrl is let go before Z, the key
    // comes up as a bare Z, which would start a rest instead of undoing. Bits other than the three
    // modifiers stay as they are at the release, and the noted press is emptied so that it serves
    // only once.
    if (key == context.view.Edit().pressedKey.key) {
        shift = (shift & ~keyboard_detail::ModifierKeys) | context.view.Edit().pressedKey.shift;
        keys = QKeyCombination(Qt::KeyboardModifiers::fromInt(int(context.view.Edit().pressedKey.modifiers)), Qt::Key(event.key()));
        context.view.Edit().pressedKey = {};
    }
    if (keyboard_detail::TakenByShortcut(context, keys)) {
        // FormKeyUp, which otherwise clears this, is not run for a key that a shortcut took.
        context.view.Edit().keyShift = 0;
        return true;
    }
    RunAtCommandBoundary(context.score, context.session, [&] { FormKeyUp(context, key, shift); });
    if (QWidget* image = PageWidget(context.view))
        image->update();
    return true;
}

void FormKeyDown(const CommandContext& context, int key, unsigned shift)
{
    // After a menu click the first press only clears the flag here, and keyShift stays as it was.
    // ScoreKeyDown still goes on with the key.
    if (context.settings.MenuClickedFlag) {
        context.view.ChangeSettings().MenuClickedFlag = false;
        return;
    }
    const EditSession& session = context.session;
    if (key == VK_SHIFT || key == VK_CONTROL)
        ShowTextModeButton(context, shift);
    if (key == VK_SHIFT) {
        // While Shift is held in selection mode, the tool button tbslurover stands in for tbslur;
        // FormKeyUp changes them back when Shift comes up. Either action may be missing, hence the
        // tests.
        if (session.EditMode == emMultiSelect) {
            if (QAction* slur = context.view.Commands().Action("tbslur"))
                slur->setVisible(false);
            if (QAction* over = context.view.Commands().Action("tbslurover"))
                over->setVisible(true);
        }
    } else if (key == VK_CONTROL && !session.ObjectPending && session.EditMode == emMusic) {
        // Compared with the state of the previous event, so the search at the pointer runs as Ctrl
        // goes down and not again for each repeat of the held key.
        if ((shift & ssCtrl) != (context.view.Edit().keyShift & ssCtrl)) {
            int cursor = 16;
            // A selected focus object stays the focus: Ctrl+M and
            // Ctrl+Enter act on it.
            if (!keyboard_detail::FocusSelected(context) && FindStaveAtPointer(context))
                cursor = 19;
            // Asked only after FindStaveAtPointer has run. A barline in focus decides the pointer
            // shape whether or not a stave was found.
            if (const TScoreObject* focus = keyboard_detail::FocusRecord(context.score, session))
                cursor = focus->typ == otBarline ? 17 : cursor;
            if (PointerArea* pointer = context.view.Pointer())
                pointer->SetCursorShape(cursor);
        }
    }
    // Stored last, because the Ctrl test above needs the earlier state.
    context.view.Edit().keyShift = shift;
}

// Hands a typed character to the handler of the current edit mode. A mode without a case ignores
// it, and most modes listed take just a few characters, such as Enter to accept and Esc to leave.
void FormKeyPress(const CommandContext& context, char key)
{
    EditSession& session = context.session;
    // Unsigned, so that characters above 127 do not turn negative where char is signed. In the
    // cases below 13 is Enter and 27 is Esc.
    const unsigned char c = static_cast<unsigned char>(key);
    switch (session.EditMode) {
    case emMusic:
        keyboard_detail::MusicKeyPress(context, key);
        return;
    case emMultiSelect:
        if (c == 'U' || c == 'u')
            SlurSelectedNotes(context, c == 'U');
        return;
    case emText:
        // Text mode takes its keys whole before they become characters
        // (TextKeyDown).
        return;
    case emSymbol:
    case emCurve:
        DrawingKeyPress(context, c, context.view.Edit().keyShift);
        return;
    case emShape:
        DrawingKeyPress(context, c, context.view.Edit().keyShift);
        return;
    case emDragObject:
    case emDragStaves:
        // Esc comes while the button is held: the drag ends unmade.
        if (c == 27)
            CancelDrag(context);
        return;
    case emPickStave:
        if (c == 13)
            keyboard_detail::PickEnter(context);
        else if (c == 27)
            context.view.SetMode(emMusic);
        return;
    case emBlockCopy:
    case emBlockMove:
        // The edit mode is passed along so that the called function can tell a copy from a move.
        if (c == 13)
            blockaccept(context, session.EditMode, false);
        else if (c == 27)
            blockreject(context, session.EditMode);
        return;
    case emPreview:
        if (c == 27)
            context.view.SetMode(emMusic);
        return;
    case emCompress:
        // Also while the button is held: the compress is not made.
        if (c == 27)
            AbandonCompress(context.score, session);
        return;
    case emHeader:
    case emFooter:
        if (key == '"' && !session.ObjectPending)
            ChangeEditMode(session, emText);
        return;
    default:
        return;
    }
}

void FormKeyUp(const CommandContext& context, int key, unsigned shift)
{
    if (context.settings.MenuClickedFlag) {
        // The first release after a menu click is dropped, unless Alt alone was held; then the
        // flag is cleared and the key handled as usual.
        const bool altOnly = (shift & (ssShift | ssAlt | ssCtrl)) == ssAlt;
        context.view.ChangeSettings().MenuClickedFlag = false;
        if (!altOnly)
            return;
    }
    context.view.Edit().keyShift = shift;
    UpdatePointerCursor(context, shift);
    if (key == VK_SHIFT && context.session.EditMode == emMultiSelect) {
        if (QAction* slur = context.view.Commands().Action("tbslur"))
            slur->setVisible(true);
        if (QAction* over = context.view.Commands().Action("tbslurover"))
            over->setVisible(false);
    }
    if (key == VK_SHIFT || key == VK_CONTROL)
        ShowTextModeButton(context, shift);
    // Space is handed on whatever the shift state; the handlers chosen below have no use of their
    // own for it.
    if (key == VK_SPACE)
        TextKeyUp(context, key, shift);
    // The whole value is compared, not only the modifier bits, so a combination such as Shift+Alt
    // matches no case and does nothing.
    switch (shift) {
    case 0:
        keyboard_detail::KeyUpNoModifier(context, key);
        break;
    case ssShift:
    case ssAlt:
    case ssCtrl:
    case ssShift | ssCtrl:
        keyboard_detail::RunWindowKey(context, shift, key, keyboard_detail::KeyTime::Up);
        break;
    case ssShift | ssAlt | ssCtrl:
        keyboard_detail::KeyUpMaintenance(context, key);
        break;
    default:
        break;   // a mouse button is held, or another combination
    }
    // Cleared even if a modifier is still held; the next press stores the state again.
    context.view.Edit().keyShift = 0;
}

// ---------------------------------------------------------------------------
// Arrows, stave limits, braces and brackets

void ArrowUpDown(const CommandContext& context, bool up, bool ctrl)
{
    const EditSession& session = context.session;
    // Up is negative because y grows downwards; ctrl makes the step five times as long, so Ctrl+Up
    // gives -5 and a plain Down 1. Shift+Up and Shift+Down come in with ctrl set as well. Music
    // mode does not use this value: it passes on the direction instead, and only a focus object
    // also gets the ctrl flag.
    const int dy = (up ? -1 : 1) * (ctrl ? 5 : 1);
    switch (session.EditMode) {
    case emMusic:
        if (session.ObjectPending)
            MovePendingVertically(context, up);
        else if (keyboard_detail::FocusSelected(context))
            MoveFocusVertically(context, up, ctrl);
        else
            MoveToStaveBy(context, up ? -1 : 1);
        return;
    case emSymbol: {
        const Point p = PointerPoint(context.view.Edit());
        MovePointerTo(context, p.x, p.y + dy);
        return;
    }
    case emText:
        TextArrow(context, dy);
        return;
    default:
        MoveInsertionVertically(context, up, dy);
        return;
    }
}

// Takes the four arrow keys and returns false for any other key. The shift state is rebuilt from
// the event in the window's own bits, because MoveInsertionBy expects them in that form.
bool CMDialogKey(const CommandContext& context, QKeyEvent& event)
{
    const bool ctrl = (event.modifiers() & Qt::ControlModifier) != 0;
    unsigned shift = 0;
    if (event.modifiers() & Qt::ShiftModifier)
        shift |= ssShift;
    if (event.modifiers() & Qt::AltModifier)
        shift |= ssAlt;
    if (ctrl)
        shift |= ssCtrl;
    switch (event.key()) {
    case Qt::Key_Left:
        // One unit to the left, ten with Ctrl; the right arrow does the same with positive
        // numbers.
        MoveInsertionBy(context, ctrl ? -10 : -1, shift);
        return true;
    case Qt::Key_Right:
        MoveInsertionBy(context, ctrl ? 10 : 1, shift);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        ArrowUpDown(context, event.key() == Qt::Key_Up, ctrl);
        return true;
    default:
        return false;
    }
}

void showstavelimits(Score& score, const DrawSurface& surface, int stave)
{
    // Draws only while debug option 8 is on, and only for a stave that exists.
    if (!surface.Settings().DebugOption('8') || !StaveExists(score, stave))
        return;
    const TStave& s = score.Stave(stave);
    constexpr Colour red = 255;
    DrawLine(surface, s.minx, s.maxy, s.maxx, s.maxy, 1, red, false);
    DrawLine(surface, s.minx, s.miny, s.maxx, s.miny, 1, red, false);
    const StaveRange system = GetStaveGroup(score, stave);
    // The music start is worked out for the whole system, so the upright line runs from the top of
    // its first stave to the bottom of its last, while the two level lines belong to the given
    // stave alone.
    const int x = StavesMusicStart(score, system.first, system.last);
    DrawLine(surface, x, score.Stave(system.first).miny, x, score.Stave(system.last).maxy, 1, red, false);
}

namespace keyboard_detail {

// One edit of the system of the current stave: saved, changed, marked
// modified and repainted; false (warning) when the stave is not joined to
// the next.
bool ChangeJoinedPair(const CommandContext& context, int warning, void (*change)(Score& score, int stave))
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (!StaveExists(score, session.CurStave))
        return false;
    // Checked before the transaction is opened, so a refused key starts no edit.
    if (!score.Stave(session.CurStave).join) {
        ShowWarningOnce(warning, WarnBeginnerAndStandard, false);
        return false;
    }
    const StaveRange system = GetStaveGroup(score, session.CurStave);
    {
        // The edit covers the whole system, not just the current stave, because the change may
        // also write to the stave after it, as ToggleBracket does.
        EditTransaction edit(score, session, UndoScope::System(score, session.CurStave));
        change(score, session.CurStave);
        // The staves' own marks changed, not their objects.
        edit.Repaint(system.first, system.last);
    }
    // Comes after the inner block, when the transaction has ended, so the cursor is shown over the
    // finished edit.
    context.view.ShowStaveCursor(true);
    return true;
}

} // namespace keyboard_detail

void ToggleBrace(const CommandContext& context)
{
    // The mark is kept on the current stave, which ChangeJoinedPair has found joined to the next;
    // the number is the warning shown when it is not.
    keyboard_detail::ChangeJoinedPair(context, 1063,
                                      [](Score& score, int stave) { ToggleByte(score.Stave(stave).brace); });
}

void ToggleBracket(const CommandContext& context)
{
    keyboard_detail::ChangeJoinedPair(context, 1064, [](Score& score, int stave) {
        TStave& s = score.Stave(stave);
        ToggleByte(s.brackdown);
        // Switching on also marks the staves at both ends of the join: in a system of staves 3 to
        // 5 with stave 4 current, staves 4 and 5 get bracket 1. The next stave is written only if
        // it exists and belongs to the same system. Switching off changes brackdown alone.
        if (s.brackdown) {
            s.bracket = 1;
            if (stave < score.NStaves && score.Staves[stave + 1] && GetStaveGroup(score, stave).last > stave)
                score.Stave(stave + 1).bracket = 1;
        }
    });
}
