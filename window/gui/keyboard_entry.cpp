#include "window/gui/keyboard_entry.h"
#include "window/gui/stave_commands.h"

#include "dialogs/programmer_info.h"
#include "files/score_reader.h"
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
#include "window/gui/score_window.h"
#include "window/gui/text_tool_bar.h"
#include "window/gui/curve_commands.h"
#include "window/gui/drawing_modes.h"
#include "window/gui/edit_modes.h"
#include "window/gui/mouse_editing.h"
#include "window/gui/note_editing.h"
#include "window/gui/object_menus.h"
#include "window/gui/pending_object.h"
#include "window/gui/pointer_focus.h"
#include "window/gui/print_preview.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_tools.h"
#include "window/gui/text_typing.h"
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

// The shift state of the last key event (the Ctrl change test of
// FormKeyDown); reset at the end of every key-up.
unsigned LastShift = 0;

// The last key that went down other than Shift, Ctrl and Alt, with the
// modifiers held then: its key-up acts with those modifiers, also when the
// user let go of Shift or Ctrl first.
struct PressedKey {
    int key = 0;
    unsigned modifiers = 0;
    Qt::KeyboardModifiers qtModifiers;
};
PressedKey LastPressed;

constexpr unsigned ModifierKeys = ssShift | ssAlt | ssCtrl;

bool FocusSelected()
{
    return EditState.focusSelected;
}

// The focus object, when one is selected and exists.
const TScoreObject* FocusRecord()
{
    if (!StaveExists(TheScore, FocusStave) || FocusObject < 1 || FocusObject > Stave(FocusStave).nobj)
        return nullptr;
    return &Stave(FocusStave).objects[FocusObject];
}

bool FocusIs(TObjectType type)
{
    const TScoreObject* o = FocusRecord();
    return o && o->typ == type;
}

bool PendingIs(TObjectType type)
{
    return ObjectPending && PendingObject.typ == type;
}

// No object under the pointer: the focus follows the pointer, so none is
// found there.
bool NothingUnderPointer()
{
    return FocusObject < 1;
}

bool Run(TMDIChild& window, const char* command)
{
    return window.Commands().Run(command);
}

void RefreshPalette()
{
    Frame().ShowModeText();
}

// A command of the window already took this key combination through its
// shortcut when the key went down; its key-up must not act again.
bool TakenByShortcut(TMDIChild& window, QKeyCombination keys)
{
    const QKeySequence pressed(keys);
    const ScoreCommands& commands = window.Commands();
    for (const std::string& name : commands.Names()) {
        const ScoreCommand* command = commands.Find(name);
        // A disabled command's shortcut does nothing: the key is the form's.
        if (!command || command->shortcut.isEmpty() || !commands.IsEnabled(name))
            continue;
        for (const QString& text : command->shortcut.split(';', Qt::SkipEmptyParts))
            if (QKeySequence(text.trimmed()) == pressed)
                return true;
    }
    return false;
}

// "0" in music mode: the size of the focus object, of the pending object or
// of the next note.
void ToggleSizeKey(TMDIChild& window)
{
    if (FocusSelected() && FocusRecord() && ObjectKind(FocusRecord()->typ).toggleSize) {
        ToggleFocusSize(window);
        return;
    }
    if (ObjectPending) {
        if (!ObjectKind(PendingObject.typ).toggleSize)
            return;
        if (PendingIs(otNote) && PendingObject.note.b_lf != 0) {
            ErrorBox(LoadStr(kMsgBeamedNoteType));
            return;
        }
        DrawToolGhost(false);
        if (PendingIs(otClef)) {
            PendingObject.clef.csize = PendingObject.clef.csize ? 0 : 1;
            PendingObject.sy = ClefCode(PendingObject.clef);
        } else if (PendingIs(otAccidental)) {
            PendingObject.accidental.asz = PendingObject.accidental.asz ? 0 : 1;
            PendingObject.sy = AccidentalGlyph(PendingObject.accidental);
        } else {
            TNoteData& n = PendingObject.note;
            n.nsize = n.nsize == 0 ? 1 : 0;
            NoteDefaults.nsize = n.nsize;
            if (!n.rest)
                PendingObject.sy = NoteSymbol(n.d, std::min<int>(n.s, stemAuto), n.nsize);
        }
        CopyPendingToSlot(TheScore, TheSession);
        DrawToolGhost(true);
    } else {
        NoteDefaults.nsize = NoteDefaults.nsize == 0 ? 1 : 0;
    }
    RefreshPalette();
}

// Ctrl+X: a pending note's head between cross and normal.
void TogglePendingCrossHead()
{
    if (!PendingIs(otNote) || PendingObject.note.rest)
        return;
    DrawToolGhost(false);
    PendingObject.note.head = PendingObject.note.head == nhCross ? nhNormal : nhCross;
    CopyPendingToSlot(TheScore, TheSession);
    DrawToolGhost(true);
}

// Tab and Shift+Tab in music mode: the pending object is completed, then the
// insertion point steps to the next clef or note x on that side.
void TabStep(TMDIChild& window, int direction)
{
    if (EditMode != emMusic)
        return;
    if (ObjectPending)
        PlacePendingObject(false);
    if (FocusSelected()) {
        if (const TScoreObject* focus = FocusRecord(); focus && focus->typ == otNote)
            StepToObjectX(window, direction, focus->x, true);
    } else {
        StepToObjectX(window, direction, InsertX, false);
    }
}

// Space in music mode without a focus object.
void SpaceKey(TMDIChild& window)
{
    if (ObjectPending) {
        PlacePendingObject(true);
        return;
    }
    if (!StaveExists(TheScore, CurStave))
        return;
    try {
        UndoSaveStave(TheScore, TheSession, CurStave, ukMarker);
    } catch (const std::system_error&) {
        // A marker record carries nothing of the score.
    }
    const int room = Stave(CurStave).maxx - InsertX;
    MoveInsertionBy(window, std::min(SpacingStep(ScoreSettings.spacing), room), 0);
    window.UpdateActionStates();
}

void MusicKeyPress(TMDIChild& window, char key)
{
    const bool focus = FocusSelected();
    if (key >= '1' && key <= '8') {
        if (focus)
            SetFocusNoteValue(window, key - '0');
        else
            SetNoteValue(window, key - '1');
        return;
    }
    switch (key) {
    case ' ':
        if (!focus)
            SpaceKey(window);
        return;
    case 13:
    case 10:
        if (ObjectPending)
            PlacePendingObject(false);
        // Ctrl+Enter, and Ctrl+M (13 with Ctrl held), centre a focus text.
        if ((key == 10 || (LastShift & ssCtrl)) && FocusIsText())
            CentreFocusText(window);
        return;
    case 8:
        if (focus)
            StepFocusOrnament(window, -1);
        return;
    case '"':
        ChangeEditMode(TheSession, emText);
        return;
    case '#':
        if (focus)
            CycleFocusAccidental(window);
        else
            StartSharp();
        return;
    case '%':
        focus ? ToggleFocusAcciaccatura(window) : ToggleAcciaccatura(window);
        return;
    case '\'':
        focus ? CycleFocusArticulation(window, '\'') : CyclePendingStaccato(window);
        return;
    case '(':
        focus ? FocusNoteFromLetter(window, '(') : TogglePendingParenthesis();
        return;
    case '+':
        Run(window, "acChangesize");
        return;
    case '-':
    case '=':
        focus ? CycleFocusArticulation(window, '-') : CyclePendingEmphasis(window, '-');
        return;
    case '>':
        focus ? CycleFocusArticulation(window, '>') : CyclePendingEmphasis(window, '>');
        return;
    case '.':
        focus ? CycleFocusArticulation(window, '.') : CyclePendingDots(window);
        return;
    case '/':
    case '\\':
    case '|':
        focus ? CycleFocusBarline(window) : StartBarline();
        return;
    case '<':
        notecmd::NudgeFocusCurveAngle(window.EditedScore(), window.Session(), false);
        return;
    case '?':
        Run(window, "acProperties");
        return;
    case '@':
        FocusNearestToInsertion(window);
        return;
    case '[':
        ToggleBracket(window);
        return;
    case '{':
        ToggleBrace(window);
        return;
    case '~':
        focus ? StepFocusOrnament(window, 1) : StartOrnament(1);
        return;
    case '_':
        focus ? ToggleFocusFlatTie(window) : TogglePendingFlatTie(window);
        return;
    default:
        break;
    }
    const char upper = char(std::toupper(static_cast<unsigned char>(key)));
    switch (upper) {
    case 'G':
    case 'M':
    case 'R':
    case 'Y':
        if (focus)
            ToggleFocusAttribute(window, upper);
        return;
    case 'I':
        if (!focus)
            SetDefaultStem(window, stemAuto);
        return;
    case 'J':
        focus ? SetFocusStem(window, stemUp) : SetDefaultStem(window, stemUp);
        return;
    case 'O':
        focus ? SetFocusStem(window, stemNone) : SetDefaultStem(window, stemNone);
        return;
    case 'P':
        focus ? SetFocusStem(window, stemDown) : SetDefaultStem(window, stemDown);
        return;
    case 'N':
        focus ? SetFocusAccidental(window, 0) : StartAccidental(0);
        return;
    case 'S':
        focus ? SetFocusAccidental(window, 1) : StartAccidental(1);
        return;
    case 'X':
        focus ? SetFocusAccidental(window, 2) : StartAccidental(2);
        return;
    case 'V':
        focus ? SetFocusAccidental(window, -1) : StartAccidental(-1);
        return;
    case 'W':
        focus ? SetFocusAccidental(window, -2) : StartAccidental(-2);
        return;
    case 'T':
        if (!focus) {
            TiePendingNote(window, key == 'T' ? 1 : 0);
        } else if (FocusIs(otNote)) {
            TieFocusNote(window, key == 'T' ? 1 : 0);
        } else {
            textcmd::ToggleFocusTextTransposable(window.EditedScore(), window.Session());
        }
        return;
    case 'U':
        focus ? TieFocusToPrevious(window, key == 'U' ? 1 : 0) : TiePendingToPrevious(window, key == 'U' ? 1 : 0);
        return;
    default:
        return;
    }
}

// Q (-1) and Shift+Q (+1) in music mode: the quarter-tone accidental of
// the focus or the pending object, when the score has quarter tones.
void QuarterToneKey(TMDIChild& window, int direction)
{
    if (!ScoreSettings.quartertones)
        ShowWarningOnce(kMsgQuarterTonesOff, WarnAllButLevel4, false);
    else if (FocusSelected())
        CycleFocusQuarterTone(window, direction);
    else
        StartQuarterToneAccidental(direction);
}

// Enter in the insertion-point pick (mode 14): the current stave is
// justified at InsertX.
void PickEnter(TMDIChild& window)
{
    if (JustifyCurrent(TheScore, TheSession, InsertX, true))
        window.ShowStaveCursor(true);
    EditState.hintsActive = false;
    window.SetMode(emMusic);
}

void KeyUpNoModifier(TMDIChild& window, int key)
{
    const bool music = EditMode == emMusic;
    const bool focus = FocusSelected();
    if (key >= 'A' && key <= 'H') {
        if (!music)
            return;
        if (focus)
            FocusNoteFromLetter(window, char(key));
        else
            NoteFromLetter(char(key), false);
        return;
    }
    switch (key) {
    case VK_BACK:
        if (!music)
            return;
        if (PendingIs(otOther))
            StartOrnament(-1);
        else if (ObjectPending || focus) {
            // A focus ornament already lost its wave with the typed
            // Backspace character.
            if (!(focus && FocusIs(otOther)))
                ToggleBeamKey(window);
        } else {
            StepToObjectX(window, -1, InsertX, false);
        }
        return;
    case VK_TAB:
        TabStep(window, 1);
        return;
    case VK_ESCAPE:
        AbandonCurrentAction();
        return;
    case VK_PRIOR:
    case VK_NEXT: {
        const int d = key == VK_PRIOR ? -1 : 1;
        if (music) {
            MoveToStaveBy(window, d);
        } else if (EditMode >= emText && EditMode <= emShape) {
            MoveCurrentStaveBy(window, d);
        } else if (EditMode == emBlockCopy || EditMode == emBlockMove) {
            if ((d < 0 && BlockFirstStave > 1) || (d > 0 && BlockLastStave < NStaves))
                MoveBlockToOtherPage(window, d);
        } else if (EditMode == emPreview) {
            ShowPreviewPages(window, 2 * d);
        }
        return;
    }
    case VK_END:
        if (music && NothingUnderPointer() && StaveExists(TheScore, CurStave))
            MoveInsertionBy(window, Stave(CurStave).maxx - InsertX - 1, 0);
        return;
    case VK_HOME:
        if (music && NothingUnderPointer() && StaveExists(TheScore, CurStave))
            MoveInsertionBy(window, TypingStartX(TheScore, CurStave) - InsertX, 0);
        return;
    case VK_DELETE:
        if (!NothingUnderPointer())
            Run(window, "acDelFocusobject");
        return;
    case '0':
        if (music)
            ToggleSizeKey(window);
        return;
    case 'K':
        if (!music)
            return;
        focus ? StepFocusKeySignature(window, -1) : StartKeySignature(-1);
        return;
    case 'Q':
        if (music)
            QuarterToneKey(window, -1);
        return;
    case 'R':
        if (!music)
            return;
        if (focus)
            SetTremoloFromValue(window);
        else if (ObjectPending)
            SetPendingTremoloFromValue(window);
        return;
    case 'Z':
        if (music)
            StartRest(true);
        return;
    default:
        return;
    }
}

// The keys with Shift, Alt or Ctrl that the window takes itself, when no
// command's shortcut took them first (TakenByShortcut). They act when the
// key comes up, but for the clef key, which acts as it goes down.
enum class KeyTime { Down, Up };
struct WindowKey {
    unsigned shift;
    int key;
    KeyTime time;
    void (*run)(TMDIChild& window, int key);
};

bool Music() { return EditMode == emMusic; }

void PageKeyCtrl(TMDIChild& window, int key)
{
    const int d = key == VK_PRIOR ? -1 : 1;
    if (EditMode == emBlockCopy || EditMode == emBlockMove) {
        FitBlockInSystem(window, d);
        return;
    }
    if (!Music() || !StaveExists(TheScore, CurStave))
        return;
    const StaveRange system = GetStaveGroup(TheScore, CurStave);
    const std::uint16_t page = Stave(CurStave).pagen;
    const bool atPageEdge = d < 0 ? system.first <= firststaveonpage(TheScore, page) : system.last >= laststaveonpage(TheScore, page);
    if (atPageEdge) {
        const int target = page + d;
        if (target >= 1 && target <= PageCount)
            window.GotoPage(target, true);
    } else {
        StepSystem(window, d);
    }
}

void StaveAttributesKey(TMDIChild& window, int key)
{
    if (EditMode == emMusic && !ObjectPending && !FocusSelected()) {
        StaveAttributesDialog(window, ExecModal);
        return;
    }
    TextKeyUp(window, key, ssCtrl);
}

constexpr unsigned Shift = ssShift;
constexpr unsigned Alt = ssAlt;
constexpr unsigned Ctrl = ssCtrl;
constexpr unsigned ShiftCtrl = ssShift | ssCtrl;
using enum KeyTime;

void LongerNoteKey(TMDIChild&, int key)
{
    if (Music())
        NoteFromLetter(char(key), true);
}

const WindowKey WindowKeys[] = {
    {Shift, 'A', Up, LongerNoteKey},
    {Shift, 'B', Up, LongerNoteKey},
    {Shift, 'C', Up, LongerNoteKey},
    {Shift, 'D', Up, LongerNoteKey},
    {Shift, 'E', Up, LongerNoteKey},
    {Shift, 'F', Up, LongerNoteKey},
    {Shift, 'G', Up, LongerNoteKey},
    {Shift, 'H', Up, LongerNoteKey},
    {Shift, VK_TAB, Up, [](TMDIChild& w, int) { TabStep(w, -1); }},
    {Shift, VK_UP, Up, [](TMDIChild& w, int) { ArrowUpDown(w, true, true); }},
    {Shift, VK_DOWN, Up, [](TMDIChild& w, int) { ArrowUpDown(w, false, true); }},
    {Shift, 'K', Up, [](TMDIChild& w, int) {
         if (Music())
             FocusSelected() ? StepFocusKeySignature(w, 1) : StartKeySignature(1);
     }},
    {Shift, 'Q', Up, [](TMDIChild& w, int) {
         if (Music())
             QuarterToneKey(w, 1);
     }},
    {Shift, 'Z', Up, [](TMDIChild&, int) {
         if (Music())
             StartRest(false);
     }},
    {Shift, VK_F2, Up, [](TMDIChild& w, int) {
         if (Music())
             DrawMarkedBars(w);
     }},
    {Shift, VK_F10, Up, [](TMDIChild& w, int) { Run(w, "acBlockMode"); }},
    {Alt, VK_LEFT, Up, [](TMDIChild& w, int) {
         if (Music() && FocusSelected())
             StepFocusObject(w, -1);
     }},
    {Alt, VK_RIGHT, Up, [](TMDIChild& w, int) {
         if (Music() && FocusSelected())
             StepFocusObject(w, 1);
     }},
    {Alt, VK_PRIOR, Up, [](TMDIChild& w, int) {
         if (EditMode == emBlockCopy || EditMode == emBlockMove)
             MoveTargetByPages(w, -1);
     }},
    {Alt, VK_NEXT, Up, [](TMDIChild& w, int) {
         if (EditMode == emBlockCopy || EditMode == emBlockMove)
             MoveTargetByPages(w, 1);
     }},
    {Alt, VK_F12, Up, [](TMDIChild& w, int) { RotateMainToolBar(w); }},
    {Ctrl, 'Q', Down, [](TMDIChild&, int) {
         if (Music())
             StartClef();
     }},
    {Ctrl, VK_BACK, Up, [](TMDIChild& w, int) {
         if (Music())
             StepToObjectX(w, -1, InsertX, false);
     }},
    {Ctrl, VK_PRIOR, Up, PageKeyCtrl},
    {Ctrl, VK_NEXT, Up, PageKeyCtrl},
    {Ctrl, VK_END, Up, [](TMDIChild& w, int) {
         if (Music() && NothingUnderPointer())
             MoveInsertionBy(w, w.PageImageWidth() - InsertX - 5, 0);
     }},
    {Ctrl, VK_HOME, Up, [](TMDIChild& w, int) {
         if (Music() && NothingUnderPointer() && StaveExists(TheScore, CurStave))
             MoveInsertionBy(w, Stave(CurStave).minx - InsertX, 0);
     }},
    {Ctrl, 'X', Up, [](TMDIChild&, int) {
         if (Music())
             TogglePendingCrossHead();
     }},
    {Ctrl, 'Z', Up, [](TMDIChild& w, int) { w.acUndoExecute(); }},
    {Ctrl, VK_F6, Up, [](TMDIChild& w, int) { Run(w, "Neatenwholescore1"); }},
    {Ctrl, VK_F8, Up, [](TMDIChild& w, int) { PointerToNearestObject(w); }},
    {Ctrl, VK_F12, Up, [](TMDIChild&, int) { ChangeEditMode(TheSession, emSymbol); }},
    {Ctrl, VK_OEM_4, Up, StaveAttributesKey},
    {Ctrl, VK_OEM_6, Up, [](TMDIChild& w, int key) { TextKeyUp(w, key, ssCtrl); }},
    {ShiftCtrl, VK_F6, Up, [](TMDIChild& w, int) { Run(w, "acSysWiz"); }},
    {ShiftCtrl, VK_F12, Up, [](TMDIChild& w, int) { Run(w, "acPrint"); }},
    {ShiftCtrl, 'M', Up, [](TMDIChild& w, int) { GenerateRandomTune(w, ExecModal); }},
};

// Runs the window's own key of that shift state and time; false when it
// has none.
bool RunWindowKey(TMDIChild& window, unsigned shift, int key, KeyTime time)
{
    for (const WindowKey& k : WindowKeys)
        if (k.shift == shift && k.key == key && k.time == time) {
            k.run(window, key);
            return true;
        }
    return false;
}

void KeyUpMaintenance(TMDIChild& window, int key)
{
    switch (key) {
    case 'C':
        if (!StaveExists(TheScore, CurStave))
            return;
        {
            EditTransaction edit(TheScore, TheSession, UndoScope::Stave(CurStave));
            ConvertTextUnderscores(TheScore, CurStave, AllTextRoles);
            edit.Repaint(CurStave);
        }
        return;
    case 'D':
        DebugOptionsPrompt();
        return;
    case 'I':
        ShowProgrammerInfo(window.window(), settings::BackupInterval * 60000);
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

void NotePressed(const QKeyEvent& event)
{
    const int key = VirtualKeyOf(event);
    if (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU && !event.isAutoRepeat())
        LastPressed = {key, ShiftStateOf(event) & ModifierKeys, event.modifiers()};
}

} // namespace keyboard_detail

bool ScoreWindowKeyActs(QKeyCombination keys)
{
    const QKeyEvent event(QEvent::KeyPress, keys.key(), keys.keyboardModifiers());
    const unsigned shift = ShiftStateOf(event) & keyboard_detail::ModifierKeys;
    const int key = VirtualKeyOf(event);
    return std::any_of(std::begin(keyboard_detail::WindowKeys), std::end(keyboard_detail::WindowKeys),
                       [&](const keyboard_detail::WindowKey& k) { return k.shift == shift && k.key == key; });
}

void ScoreShortcutKeyDown(QKeyEvent& event)
{
    keyboard_detail::NotePressed(event);
}

bool ScoreKeyDown(TMDIChild& window, QKeyEvent& event)
{
    const int key = VirtualKeyOf(event);
    const unsigned shift = ShiftStateOf(event);
    keyboard_detail::NotePressed(event);
    RunAtCommandBoundary(TheScore, TheSession, [&] {
        FormKeyDown(window, key, shift);
        if (EditMode == emText) {
            TextKeyDown(window, event);
        } else if (!keyboard_detail::RunWindowKey(window, shift & keyboard_detail::ModifierKeys, key,
                                                  keyboard_detail::KeyTime::Down)) {
            const int typed = KeyCharOf(event);
            if (typed >= 0)
                FormKeyPress(window, char(typed));
        }
        switch (key) {
        case VK_LEFT:
        case VK_RIGHT:
            CMDialogKey(window, event);
            break;
        case VK_UP:
        case VK_DOWN:
            // Shift+Up and Shift+Down act when the key comes up.
            if ((shift & (ssShift | ssAlt | ssCtrl)) != ssShift)
                ArrowUpDown(window, key == VK_UP, (shift & ssCtrl) != 0);
            break;
        default:
            break;
        }
    });
    if (QWidget* image = window.MainImage())
        image->update();
    return true;
}

bool ScoreKeyUp(TMDIChild& window, QKeyEvent& event)
{
    // A held key repeats its press, but comes up once.
    if (event.isAutoRepeat())
        return true;
    const int key = VirtualKeyOf(event);
    unsigned shift = ShiftStateOf(event);
    QKeyCombination keys = event.keyCombination();
    if (key == keyboard_detail::LastPressed.key) {
        shift = (shift & ~keyboard_detail::ModifierKeys) | keyboard_detail::LastPressed.modifiers;
        keys = QKeyCombination(keyboard_detail::LastPressed.qtModifiers, Qt::Key(event.key()));
        keyboard_detail::LastPressed = {};
    }
    if (keyboard_detail::TakenByShortcut(window, keys)) {
        keyboard_detail::LastShift = 0;
        return true;
    }
    RunAtCommandBoundary(TheScore, TheSession, [&] { FormKeyUp(window, key, shift); });
    if (QWidget* image = window.MainImage())
        image->update();
    return true;
}

void FormKeyDown(TMDIChild& window, int key, unsigned shift)
{
    if (settings::MenuClickedFlag) {
        settings::MenuClickedFlag = false;
        return;
    }
    if (key == VK_SHIFT || key == VK_CONTROL)
        ShowTextModeButton(window, shift);
    if (key == VK_SHIFT) {
        if (EditMode == emMultiSelect) {
            if (QAction* slur = window.Commands().Action("tbslur"))
                slur->setVisible(false);
            if (QAction* over = window.Commands().Action("tbslurover"))
                over->setVisible(true);
        }
    } else if (key == VK_CONTROL && !ObjectPending && EditMode == emMusic) {
        if ((shift & ssCtrl) != (keyboard_detail::LastShift & ssCtrl)) {
            int cursor = 16;
            // A selected focus object stays the focus: Ctrl+M and
            // Ctrl+Enter act on it.
            if (!keyboard_detail::FocusSelected() && FindStaveAtPointer(window))
                cursor = 19;
            if (const TScoreObject* focus = keyboard_detail::FocusRecord())
                cursor = focus->typ == otBarline ? 17 : cursor;
            window.SetCursorShape(cursor);
        }
    }
    keyboard_detail::LastShift = shift;
}

void FormKeyPress(TMDIChild& window, char key)
{
    const unsigned char c = static_cast<unsigned char>(key);
    switch (EditMode) {
    case emMusic:
        keyboard_detail::MusicKeyPress(window, key);
        return;
    case emMultiSelect:
        if (c == 'U' || c == 'u')
            SlurSelectedNotes(window, c == 'U');
        return;
    case emText:
        // Text mode takes its keys whole before they become characters
        // (TextKeyDown).
        return;
    case emSymbol:
    case emCurve:
        DrawingKeyPress(window, c, keyboard_detail::LastShift);
        return;
    case emShape:
        DrawingKeyPress(window, c, keyboard_detail::LastShift);
        return;
    case emDragObject:
    case emDragStaves:
        // Esc comes while the button is held: the drag ends unmade.
        if (c == 27)
            CancelDrag(window);
        return;
    case emPickStave:
        if (c == 13)
            keyboard_detail::PickEnter(window);
        else if (c == 27)
            window.SetMode(emMusic);
        return;
    case emBlockCopy:
    case emBlockMove:
        if (c == 13)
            blockaccept(window, EditMode, false);
        else if (c == 27)
            blockreject(window, EditMode);
        return;
    case emPreview:
        if (c == 27)
            window.SetMode(emMusic);
        return;
    case emHeader:
    case emFooter:
        if (key == '"' && !ObjectPending)
            ChangeEditMode(TheSession, emText);
        return;
    default:
        return;
    }
}

void FormKeyUp(TMDIChild& window, int key, unsigned shift)
{
    if (settings::MenuClickedFlag) {
        const bool altOnly = (shift & (ssShift | ssAlt | ssCtrl)) == ssAlt;
        settings::MenuClickedFlag = false;
        if (!altOnly)
            return;
    }
    keyboard_detail::LastShift = shift;
    UpdatePointerCursor(window, shift);
    if (key == VK_SHIFT && EditMode == emMultiSelect) {
        if (QAction* slur = window.Commands().Action("tbslur"))
            slur->setVisible(true);
        if (QAction* over = window.Commands().Action("tbslurover"))
            over->setVisible(false);
    }
    if (key == VK_SHIFT || key == VK_CONTROL)
        ShowTextModeButton(window, shift);
    if (key == VK_SPACE)
        TextKeyUp(window, key, shift);
    switch (shift) {
    case 0:
        keyboard_detail::KeyUpNoModifier(window, key);
        break;
    case ssShift:
    case ssAlt:
    case ssCtrl:
    case ssShift | ssCtrl:
        keyboard_detail::RunWindowKey(window, shift, key, keyboard_detail::KeyTime::Up);
        break;
    case ssShift | ssAlt | ssCtrl:
        keyboard_detail::KeyUpMaintenance(window, key);
        break;
    default:
        break;   // a mouse button is held, or another combination
    }
    keyboard_detail::LastShift = 0;
}

// ---------------------------------------------------------------------------
// Arrows, stave limits, braces and brackets

void ArrowUpDown(TMDIChild& window, bool up, bool ctrl)
{
    const int dy = (up ? -1 : 1) * (ctrl ? 5 : 1);
    switch (EditMode) {
    case emMusic:
        if (ObjectPending)
            MovePendingVertically(window, up);
        else if (keyboard_detail::FocusSelected())
            MoveFocusVertically(window, up, ctrl);
        else
            MoveToStaveBy(window, up ? -1 : 1);
        return;
    case emSymbol: {
        const Point p = PointerPoint();
        MovePointerTo(window, p.x, p.y + dy);
        return;
    }
    case emText:
        TextArrow(window, dy);
        return;
    default:
        MoveInsertionVertically(window, up, dy);
        return;
    }
}

void showstavelimits(const DrawSurface& surface, int stave)
{
    if (!DebugOption('8') || !StaveExists(TheScore, stave))
        return;
    const TStave& s = Stave(stave);
    constexpr Colour red = 255;
    DrawLine(surface, s.minx, s.maxy, s.maxx, s.maxy, 1, red, false);
    DrawLine(surface, s.minx, s.miny, s.maxx, s.miny, 1, red, false);
    const StaveRange system = GetStaveGroup(TheScore, stave);
    const int x = StavesMusicStart(TheScore, system.first, system.last);
    DrawLine(surface, x, Stave(system.first).miny, x, Stave(system.last).maxy, 1, red, false);
}

namespace keyboard_detail {

// One edit of the system of the current stave: saved, changed, marked
// modified and repainted; false (warning) when the stave is not joined to
// the next.
bool ChangeJoinedPair(TMDIChild& window, int warning, void (*change)(int stave))
{
    if (!StaveExists(TheScore, CurStave))
        return false;
    if (!Stave(CurStave).join) {
        ShowWarningOnce(warning, WarnBeginnerAndStandard, false);
        return false;
    }
    const StaveRange system = GetStaveGroup(TheScore, CurStave);
    {
        EditTransaction edit(TheScore, TheSession, UndoScope::System(TheScore, CurStave));
        change(CurStave);
        // The staves' own marks changed, not their objects.
        edit.Repaint(system.first, system.last);
    }
    window.ShowStaveCursor(true);
    return true;
}

} // namespace keyboard_detail

void ToggleBrace(TMDIChild& window)
{
    keyboard_detail::ChangeJoinedPair(window, 1063, [](int stave) { ToggleByte(Stave(stave).brace); });
}

void ToggleBracket(TMDIChild& window)
{
    keyboard_detail::ChangeJoinedPair(window, 1064, [](int stave) {
        TStave& s = Stave(stave);
        ToggleByte(s.brackdown);
        if (s.brackdown) {
            s.bracket = 1;
            if (stave < NStaves && Staves[stave + 1] && GetStaveGroup(TheScore, stave).last > stave)
                Stave(stave + 1).bracket = 1;
        }
    });
}
