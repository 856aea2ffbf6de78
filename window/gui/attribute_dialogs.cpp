/*
 * Opens attribute dialogs on score objects and writes the confirmed answers back. The runners for
 * the kinds share one signature, and RunKindDialog picks one from a table by the object's kind;
 * each runner here presets its form from the session, shows it through exec and applies the
 * answers only when they are accepted. Presets and appliers work from the session, so the callers
 * prepare it first: EditProperties selects the object in hand or builds a selection of one,
 * AlterSelectedAttributes narrows the selection to one kind, and PlaceWithDialog creates the
 * object before it opens the dialog.
 */
#include "window/gui/attribute_dialogs.h"
#include "window/gui/stave_commands.h"
#include "window/gui/status_messages.h"

#include "dialogs/accidental_attributes_dialog.h"
#include "dialogs/clef_attributes_dialog.h"
#include "dialogs/general_attributes_dialog.h"
#include "dialogs/key_signature_dialog.h"
#include "dialogs/note_attributes_dialog.h"
#include "dialogs/tempo_dialog.h"
#include "dialogs/text_attributes_dialog.h"
#include "dialogs/time_signature_dialog.h"
#include "dialogs/type_select_dialog.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/messages.h"
#include "model/object_access.h"
#include "model/object_kinds.h"
#include "model/program_settings.h"
#include "model/records.h"
#include "model/strings.h"
#include "model/score.h"
#include "model/selection.h"
#include "model/stave_scans.h"
#include "window/attribute_commands.h"
#include "window/edit_state.h"
#include "window/gui/drawn_attribute_dialogs.h"
#include "window/gui/keys_past_box.h"
#include "window/gui/mouse_editing.h"
#include "window/placing.h"
#include "window/gui/pending_object.h"
#include "window/gui/score_commands.h"
#include "window/text_commands.h"

#include <QKeyEvent>

#include <cstdio>
#include <iterator>

using namespace attrcmd;

namespace {

// Objects are numbered from 1, so a focus of 0 fails and nobj itself is still a valid number. The
// stave test stands first because the last test reads the stave.
bool PropertiesFocusExists(const Score& score, const EditSession& session)
{
    return StaveExists(score, session.FocusStave) && session.FocusObject >= 1 && session.FocusObject <= score.Stave(session.FocusStave).nobj;
}

} // namespace

namespace {

// The unnamed parameters here and in the other runners are there to keep the signature equal to
// KindDialog, so that every runner fits the table below.
bool RunClefDialog(Score& score, EditSession& session, TEditState&, FrameSettings&, QWidget* parent, TTarget target, int count, const DialogExec& exec)
{
    Tclefattr form(count, parent);
    form.Preset(ClefPresets(score, session), count);
    if (exec(form) != QDialog::Accepted)
        return false;
    ApplyClefAnswers(score, session, form.Answers(), target);
    return true;
}

bool RunKeyDialog(Score& score, EditSession& session, TEditState&, FrameSettings&, QWidget* parent, TTarget target, int, const DialogExec& exec)
{
    TKeysigDialog form(parent);
    form.Preset(KeyPresets(score, session));
    // IsValid is asked after the dialog has closed. An accepted form with an invalid key counts as
    // cancelled, so the apply step sees only keys that the form itself accepts.
    if (exec(form) != QDialog::Accepted || !form.IsValid())
        return false;
    ApplyKeyAnswers(score, session, form.GetKey(), form.GetNaturals(), target);
    return true;
}

bool RunTimeDialog(Score& score, EditSession& session, TEditState&, FrameSettings&, QWidget* parent, TTarget target, int count, const DialogExec& exec)
{
    // The count is the session's SelectionCount for a pending object too, so a time signature in
    // hand gets its dialog only if the selection counts it by now.
    if (count == 0)
        return false;
    Ttimesigdialog form(parent);
    form.Preset(TimePresets(score, session));
    if (exec(form) != QDialog::Accepted)
        return false;
    ApplyTimeAnswers(score, session, form.Answers(), target);
    return true;
}

bool RunNoteDialog(Score& score, EditSession& session, TEditState& edit, FrameSettings& settings, QWidget* parent, TTarget target, int, const DialogExec& exec)
{
    TNoteAttForm form(settings.Terminology, parent);
    form.Preset(NotePresets(score, session));
    form.SetPage(edit.notePage);
    if (exec(form) != QDialog::Accepted)
        return false;
    // The page is remembered only after OK; a cancelled dialog opens next time on the page it had
    // before.
    edit.notePage = form.Page();
    ApplyNoteAnswers(score, session, form.Answers(), target, settings.TupletBracketLegLength);
    return true;
}

bool RunAccidentalDialog(Score& score, EditSession& session, TEditState&, FrameSettings&, QWidget* parent, TTarget target, int count, const DialogExec& exec)
{
    // Whether quarter tones are offered depends on the score's own settings, not on the program's.
    Taccidattform form(count, score.ScoreSettings.quartertones, parent);
    form.Preset(AccidentalPresets(score, session));
    if (exec(form) != QDialog::Accepted)
        return false;
    ApplyAccidentalAnswers(score, session, form.Answers(), target);
    return true;
}

bool RunTempoDialog(Score& score, EditSession& session, TEditState&, FrameSettings& settings, QWidget* parent, TTarget target, int, const DialogExec& exec)
{
    Ttempodialog form(settings, parent);
    const TTempoAnswers presets = TempoPresets(score, session);
    form.SetTempo(presets.tempo);
    form.SetInvisible(presets.invisible);
    if (exec(form) != QDialog::Accepted)
        return false;
    ApplyTempoAnswers(score, session, {form.GetTempo(), form.GetInvisible()}, target);
    return true;
}

bool RunTextDialog(Score& score, EditSession& session, TEditState&, FrameSettings& settings, QWidget* parent, TTarget target, int count, const DialogExec& exec)
{
    // ApplyTextAttributes takes no target and so cannot be told to write to the object in hand. A
    // pending text is therefore turned away before any dialog opens.
    if (target == TTarget::Pending)
        return false;
    TTextAttDialog form(count, settings.Terminology, parent);
    form.Preset(textcmd::TextAttributePresets(score, session));
    if (exec(form) != QDialog::Accepted)
        return false;
    textcmd::ApplyTextAttributes(score, session, form.Answers());
    return true;
}

// The dialog of each kind (TObjectKind::dialog), by TKindDialogId; null for
// kinds without one.
using KindDialog = bool (*)(Score& score, EditSession& session, TEditState& edit, FrameSettings& settings, QWidget* parent, TTarget target, int count, const DialogExec& exec);

// The index is the numeric value of TKindDialogId, so the rows must stand in the order of that
// enum. A new dialog needs its id and its row at the same position.
constexpr KindDialog KindDialogs[] = {
    nullptr,
    RunClefDialog,
    RunKeyDialog,
    RunTimeDialog,
    RunNoteDialog,
    RunAccidentalDialog,
    RunTempoDialog,
    RunLineDialog,
    RunCurveDialog,
    RunArpeggioDialog,
    RunHairpinDialog,
    RunTextDialog,
};
// Twelve rows require Text to be 11 and the last id. The check covers the length only: two rows in
// the wrong order would still compile and open each other's dialogs.
static_assert(std::size(KindDialogs) == std::size_t(TKindDialogId::Text) + 1);

} // namespace

bool RunKindDialog(Score& score, EditSession& session, TEditState& edit, FrameSettings& settings, QWidget* parent, int type, bool pending, const DialogExec& exec)
{
    const KindDialog run = KindDialogs[std::size_t(ObjectKind(type).dialog)];
    // The test of run keeps a null row from being called and makes a kind without a dialog answer
    // false. The target tells the appliers where to write, while the count comes from the
    // selection in both cases.
    return run && run(score, session, edit, settings, parent, pending ? TTarget::Pending : TTarget::Selection, session.SelectionCount, exec);
}

// Tries three things in order: the object in hand, then the focus object, and with neither of them
// the attributes of the stave. The answer is that of whichever dialog was shown.
bool EditProperties(const CommandContext& context, const DialogExec& exec)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (session.ObjectPending) {
        if (!SelectObjectInHand(score, session))
            return false;
        // The ghost goes while the dialog is up: it is erased as it was
        // drawn, and drawn again as the answer leaves the object.
        DrawToolGhost(score, session, false);
        const bool confirmed = RunKindDialog(score, session, context.view.Edit(), context.view.ChangeSettings(), context.view.DialogParent(), session.PendingObject.typ, true, exec);
        // Undoes SelectObjectInHand after OK and Cancel alike. Only a confirmed change is copied
        // on to the slot, and that happens before the ghost is drawn again so that both show the
        // same object.
        TakeBackObjectInHand(score, session);
        if (confirmed)
            CopyPendingToSlot(score, session);
        DrawToolGhost(score, session, true);
        return confirmed;
    }
    if (!PropertiesFocusExists(score, session))
        return StaveAttributesDialog(context, exec);
    // Selections are counted from 1, so one selected object needs two entries, of which entry 0 is
    // a filler. With the focus on object 7 of stave 3, the list has size 2, Selection[1] holds
    // stave 3 and object 7, and SelectionCount is 1. The presets and appliers then treat the focus
    // object like any selected block.
    session.Selection.assign(2, TSelectionEntry{});
    session.Selection[1].stave = std::uint16_t(session.FocusStave);
    session.Selection[1].object = std::uint8_t(session.FocusObject);
    session.SelectionCount = 1;
    const bool confirmed = RunKindDialog(score, session, context.view.Edit(), context.view.ChangeSettings(), context.view.DialogParent(), score.Stave(session.FocusStave).objects[session.FocusObject].typ, false, exec);
    // The selection was built only for the dialog, so it is emptied whatever the answer was. The
    // list goes back to its filler entry alone, which keeps the numbering from 1 intact.
    session.SelectionCount = 0;
    session.Selection.assign(1, TSelectionEntry{});
    return confirmed;
}

// Differs from EditProperties when nothing is in hand: the focus object is passed over and the
// stave's attributes open directly.
void EditAttributes(const CommandContext& context)
{
    const EditSession& session = context.session;
    if (session.ObjectPending) {
        EditProperties(context, ExecModal);
        return;
    }
    StaveAttributesDialog(context, ExecModal);
}

void ShowExtendedProperties(const CommandContext& context)
{
    const Score& score = context.score;
    const EditSession& session = context.session;
    // Entry 1 is the first selected object. The size is tested before the entry is read, as the
    // count and the list are separate fields, and NotePtr then lets only a note through to the
    // dump.
    if (session.SelectionCount >= 1 && session.Selection.size() > 1 && NotePtr(score, session.Selection[1].stave, session.Selection[1].object))
        ObjectDump(score, session);
    else
        InformationBox("Not yet implemented.");
}

bool AlterSelectedAttributes(const CommandContext& context, const DialogExec& exec)
{
    Score& score = context.score;
    EditSession& session = context.session;
    // A set of bits, bit t standing for object type t. Zero means that nothing is selected, and
    // the command ends before it touches the selection or the mode.
    const std::uint32_t kinds = SelectedKinds(score, session);
    int kind = otNothing;
    if (kinds == 0)
        return false;
    // Taking away the lowest set bit leaves something only when several kinds are selected. For
    // 0110 the result is 0110 & 0101 = 0100, so the user is asked; for 0100 it is 0100 & 0011 = 0,
    // so the one kind is taken without a question.
    if ((kinds & (kinds - 1)) != 0) {
        Ttypeselect ask(kinds, context.view.DialogParent());
        if (exec(ask) == QDialog::Accepted)
            kind = ask.ChosenType();
    } else {
        // Exactly one bit is set here, and the loop turns it into its type number: 0100 gives 2.
        for (int t = 0; t < ObjectTypeCount; ++t)
            if (kinds & (1u << t))
                kind = t;
    }
    // Narrows the selection before the dialog, because the presets, the count and the appliers all
    // use the selection as it stands. If the question was cancelled, kind is still otNothing and
    // the test below keeps any dialog from opening.
    KeepOnlyKind(score, session, kind);
    bool confirmed = false;
    if (kind != otNothing && session.SelectionCount > 0)
        confirmed = RunKindDialog(score, session, context.view.Edit(), context.view.ChangeSettings(), context.view.DialogParent(), kind, false, exec);
    // Multi-select mode ends after Cancel as well as after OK; only the early return for an empty
    // selection leaves it on.
    if (session.EditMode == emMultiSelect)
        context.view.SetMode(emMusic);
    return confirmed;
}

// Unlike AlterSelectedAttributes this asks for no kind and does not narrow the selection, since
// the general attributes are common to objects of different kinds.
bool SetGeneralAttributes(const CommandContext& context, const DialogExec& exec)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (session.SelectionCount < 1)
        return false;
    TGlobalAttForm form(context.view.DialogParent());
    form.Preset(GeneralPresets(score, session));
    const bool confirmed = exec(form) == QDialog::Accepted;
    if (confirmed)
        ApplyGeneralAnswers(score, session, form.Answers());
    if (session.EditMode == emMultiSelect)
        context.view.SetMode(emMusic);
    return confirmed;
}

namespace {

// A new tempo mark in hand at the insertion point, above the stave: a
// crotchet at 120. Tempo marks are played from the top stave of a system
// only: elsewhere the user is warned and nothing is added.
bool PendInHandTempoMark(Score& score, EditSession& session, TEditState& edit)
{
    if (!StaveExists(score, session.CurStave))
        return false;
    if (!IsSystemTop(score, session.CurStave)) {
        ShowWarningOnce(TermId(1092, 1093, session.Window().Options().Terminology), 4, false);
        return false;
    }
    // With an object already in hand, its ghost is erased before the new mark replaces it, and
    // neither the room on the stave nor the placing is looked at again. With an empty hand the
    // stave must hold fewer than AddLimit objects and SetPlacing must succeed; the limit is tested
    // first, so a full stave is reported before placing begins.
    if (session.ObjectPending) {
        DrawToolGhost(score, session, false);
    } else if (score.Stave(session.CurStave).nobj >= AddLimit) {
        ErrorBox(LoadStr(kMsgStaveTooComplex));
        return false;
    } else if (!SetPlacing(score, session, edit, true)) {
        return false;
    }
    TScoreObject mark;
    // Clears the whole record first, so that the fields not set below do not hold leftovers.
    ClearObject(mark);
    mark.typ = otTempo;
    mark.sy = NoSymbol;
    mark.x = std::int16_t(session.InsertX);
    // A smaller y is higher on the page. With the stave at 400 and a gap of 80 the mark is put at
    // 400 - 80 - 30 = 290.
    mark.y = score.Stave(session.CurStave).sy - DoubleStaveGap(score, session.CurStave) - 30;
    mark.tempo.tdur = durCrotchet;
    mark.tempo.tbpm = 120;
    session.PendingObject = mark;
    CopyPendingToSlot(score, session);
    return true;
}

} // namespace

// Works in two stages: a default object is put in hand, then the dialog runs on it as a pending
// object. False covers both a refusal before the dialog and a Cancel in it.
bool PlaceWithDialog(const CommandContext& context, int type, const DialogExec& exec)
{
    Score& score = context.score;
    EditSession& session = context.session;
    // An object of another kind in hand would be replaced.
    if (session.PendingObject.typ != type && RefusedWhilePending(session))
        return false;
    // Each branch has to leave an object of the asked type in hand. The clef and key branches get
    // no result to test here, so their success is judged after the chain, from ObjectPending and
    // the pending type.
    if (type == otClef) {
        StartClef(score, session, context.view.Edit(), context.settings);
    } else if (type == otKeysig) {
        StartKeySignature(score, session, context.view.Edit(), context.settings, 1);
    } else if (type == otTimesig) {
        if (!StaveExists(score, session.CurStave))
            return false;
        // A time signature is placed only on a stave whose size is 0; on any other the user is
        // warned and whatever is in hand stays as it was.
        if (score.Stave(session.CurStave).size != 0) {
            ShowWarningOnce(1019, WarnBeginnerAndStandard, false);
            return false;
        }
        // Placing is set up only for an empty hand; an object already in hand keeps the placing it
        // has.
        if (!session.ObjectPending && !SetPlacing(score, session, context.view.Edit(), true))
            return false;
        // The ghost is erased while PendingObject still holds what it was drawn from; after the
        // assignment below, the old picture could no longer be matched.
        DrawToolGhost(score, session, false);
        TScoreObject time;
        ClearObject(time);
        time.typ = otTimesig;
        time.x = std::int16_t(session.InsertX);
        time.y = score.Stave(session.CurStave).sy;
        // The first proposal is 4/4, which the dialog then takes as its preset.
        time.timesig = {4, 4, 0, 0};
        session.PendingObject = time;
        CopyPendingToSlot(score, session);
    } else if (type == otTempo) {
        if (!PendInHandTempoMark(score, session, context.view.Edit()))
            return false;
    } else {
        return false;
    }
    // Catches a start that put nothing, or something else, in hand. SelectObjectInHand comes last
    // because it should run only for an object of the right type, and once it succeeds
    // TakeBackObjectInHand must follow.
    if (!session.ObjectPending || session.PendingObject.typ != type || !SelectObjectInHand(score, session))
        return false;
    // The ghost of the first proposal goes before the dialog can change
    // the object it was drawn from.
    DrawToolGhost(score, session, false);
    const bool confirmed = RunKindDialog(score, session, context.view.Edit(), context.view.ChangeSettings(), context.view.DialogParent(), type, true, exec);
    TakeBackObjectInHand(score, session);
    // After Cancel the blank object is copied to the slot as well, so the rejected proposal does
    // not remain there. The clearing has to follow TakeBackObjectInHand, which would otherwise
    // come after the blank was made.
    if (!confirmed)
        ClearObject(session.PendingObject);
    CopyPendingToSlot(score, session);
    if (confirmed) {
        DrawToolGhost(score, session, true);
        // Only users at level 1 are told how to go on, and only after OK, when there is an object
        // to place.
        if (context.settings.UserLevel == 1) {
            const char* what = type == otClef     ? "clef"
                               : type == otKeysig ? "key signature"
                               : type == otTempo  ? "tempo mark"
                                                  : "time signature";
            char text[300];
            // The loaded string serves as a format and must hold exactly one place for a string,
            // the name of the object. A longer text is cut at 299 characters by the size of the
            // buffer.
            std::snprintf(text, sizeof text, LoadStr(1105).c_str(), what);
            // Space and Esc typed while the box is up are meant for the
            // object, not for the box, and so is a note letter or any other
            // key that types music: it places the object and goes on.
            KeysPastBox keys(*context.view.DialogParent(), [](const QKeyEvent& key) {
                return KeysPastBox::CompletesOrDrops(key) || KeysPastBox::TypesText(key);
            });
            // The key filter above lives to the end of this block, so it is in force for as long
            // as the box is up.
            InformationBox(text);
        }
    }
    return confirmed;
}

void InstallAttributeCommands(ScoreCommands& commands)
{
    InstallDrawnAttributeCommands(commands);
    struct Placer {
        const char* name;
        const char* caption;
        const char* shortcut;
        int type;
    };
    for (const Placer& p : {Placer{"PlaceClef", "&Clef", "Ctrl+C", otClef},
                            Placer{"PlaceKeysignature", "&Key signature", "", otKeysig},
                            Placer{"PlaceTimeSignature", "&Time signature", "", otTimesig},
                            Placer{"miAddTempo", "T&empo", "Ctrl+E", otTempo}}) {
        // The command keeps its lambda long after the loop, while p refers to a list that ends
        // with it. The type is therefore copied and captured by value.
        const int type = p.type;
        commands.Add(MakeScoreCommand(p.name, p.caption, p.shortcut, "&Add", [type](CommandContext& context) {
            PlaceWithDialog(context, type, ExecModal);
        }));
    }

    commands.Add(MakeScoreCommand("acProperties", "&Properties", "", "&Edit",
                                  [](CommandContext& context) { EditProperties(context, ExecModal); },
                                  "Change the attributes of the object being placed or of the focus object"));
    commands.Add(MakeScoreCommand("acAttributes", "Attributes", "", "", EditAttributes,
                                  "Change the attributes of the object being placed or of the stave"));
    commands.Add(MakeScoreCommand("acVisible", "Make invisible", "", "",
                                  [](CommandContext& context) { ToggleFocusVisibility(context.score, context.session); },
                                  "Select this to make the object invisible"));
    ScoreCommand flatBeam = MakeScoreCommand("miFlatbeam", "Flat beam", "", "",
                                             [](CommandContext& context) { ToggleFocusFlatBeam(context.score, context.session); });
    // Set before the command is handed to Add, which is why this one is built in a variable of its
    // own.
    flatBeam.checkable = true;
    commands.Add(flatBeam);
    // The programmer's command: shown only with the debug option '?'.
    if (QAction* dump =
            commands.Add(MakeScoreCommand("acExtProp", "Extended properties", "", "", ShowExtendedProperties)))
        dump->setVisible(commands.Settings().DebugOption('?'));
    commands.Add(MakeScoreCommand("acChgAttr", "Alter attributes of selected objects(s)", "", "Bloc&k",
                                  [](CommandContext& context) { AlterSelectedAttributes(context, ExecModal); },
                                  "Change the attributes of every selected object of one kind"));
    commands.Add(MakeScoreCommand(
        "acsetGA", "Set &General Attributes", "", "Bloc&k",
        [](CommandContext& context) { SetGeneralAttributes(context, ExecModal); },
        "Global, invisible, replicatable, immobile and indelible for every selected object"));
}
