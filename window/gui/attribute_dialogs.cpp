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
#include "model/groups.h"
#include "model/messages.h"
#include "model/object_access.h"
#include "model/object_kinds.h"
#include "model/records.h"
#include "model/strings.h"
#include "model/score.h"
#include "model/selection.h"
#include "model/stave_scans.h"
#include "window/attribute_commands.h"
#include "window/edit_state.h"
#include "window/gui/drawn_attribute_dialogs.h"
#include "window/gui/mouse_editing.h"
#include "window/placing.h"
#include "window/gui/pending_object.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"
#include "window/text_commands.h"

#include <QApplication>
#include <QKeyEvent>

#include <cstdio>
#include <iterator>

using namespace attrcmd;

namespace {

bool PropertiesFocusExists()
{
    return StaveExists(TheScore, FocusStave) && FocusObject >= 1 && FocusObject <= Stave(FocusStave).nobj;
}

// While a box that tells how to complete the object in hand is up, Space
// and Esc are meant for the object, not for the box: they close the box
// and go on to the score window once the command has ended.
class KeysForObjectInHand : public QObject {
public:
    explicit KeysForObjectInHand(QWidget& window) : window_(window) { qApp->installEventFilter(this); }
    ~KeysForObjectInHand() override
    {
        qApp->removeEventFilter(this);
        if (!key_)
            return;
        QWidget* target = &window_;
        const QString text = key_ == Qt::Key_Space ? QStringLiteral(" ") : QString(QChar(27));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key_, Qt::NoModifier, text));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key_, Qt::NoModifier, text));
    }

private:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || key_)
            return false;
        const auto* press = static_cast<QKeyEvent*>(event);
        const bool meant = press->key() == Qt::Key_Space || press->key() == Qt::Key_Escape;
        QWidget* box = QApplication::activeModalWidget();
        if (!meant || press->modifiers() != Qt::NoModifier || !box || box == &window_
            || !(watched == box || (watched->isWidgetType() && box->isAncestorOf(static_cast<QWidget*>(watched)))))
            return false;
        key_ = press->key();
        box->close();
        return true;
    }

    QWidget& window_;
    int key_ = 0;
};

} // namespace

int ExecModal(QDialog& dialog)
{
    return ShowDialogCentred(dialog);
}

namespace {

bool RunClefDialog(QWidget* parent, TTarget target, int count, const DialogExec& exec)
{
    Tclefattr form(count, parent);
    form.Preset(ClefPresets(TheScore, TheSession), count);
    if (exec(form) != QDialog::Accepted)
        return false;
    ApplyClefAnswers(TheScore, TheSession, form.Answers(), target);
    return true;
}

bool RunKeyDialog(QWidget* parent, TTarget target, int, const DialogExec& exec)
{
    TKeysigDialog form(parent);
    form.Preset(KeyPresets(TheScore, TheSession));
    if (exec(form) != QDialog::Accepted || !form.IsValid())
        return false;
    ApplyKeyAnswers(TheScore, TheSession, form.GetKey(), form.GetNaturals(), target);
    return true;
}

bool RunTimeDialog(QWidget* parent, TTarget target, int count, const DialogExec& exec)
{
    if (count == 0)
        return false;
    Ttimesigdialog form(parent);
    form.Preset(TimePresets(TheScore, TheSession));
    if (exec(form) != QDialog::Accepted)
        return false;
    ApplyTimeAnswers(TheScore, TheSession, form.Answers(), target);
    return true;
}

bool RunNoteDialog(QWidget* parent, TTarget target, int, const DialogExec& exec)
{
    TNoteAttForm form(parent);
    form.Preset(NotePresets(TheScore, TheSession));
    form.SetPage(EditState.notePage);
    if (exec(form) != QDialog::Accepted)
        return false;
    EditState.notePage = form.Page();
    ApplyNoteAnswers(TheScore, TheSession, form.Answers(), target);
    return true;
}

bool RunAccidentalDialog(QWidget* parent, TTarget target, int count, const DialogExec& exec)
{
    Taccidattform form(count, ScoreSettings.quartertones, parent);
    form.Preset(AccidentalPresets(TheScore, TheSession));
    if (exec(form) != QDialog::Accepted)
        return false;
    ApplyAccidentalAnswers(TheScore, TheSession, form.Answers(), target);
    return true;
}

bool RunTempoDialog(QWidget* parent, TTarget target, int, const DialogExec& exec)
{
    Ttempodialog form(parent);
    const TTempoAnswers presets = TempoPresets(TheScore, TheSession);
    form.SetTempo(presets.tempo);
    form.SetInvisible(presets.invisible);
    if (exec(form) != QDialog::Accepted)
        return false;
    ApplyTempoAnswers(TheScore, TheSession, {form.GetTempo(), form.GetInvisible()}, target);
    return true;
}

bool RunTextDialog(QWidget* parent, TTarget target, int count, const DialogExec& exec)
{
    if (target == TTarget::Pending)
        return false;
    TTextAttDialog form(count, parent);
    form.Preset(textcmd::TextAttributePresets(TheScore, TheSession));
    if (exec(form) != QDialog::Accepted)
        return false;
    textcmd::ApplyTextAttributes(TheScore, TheSession, form.Answers());
    return true;
}

// The dialog of each kind (TObjectKind::dialog), by TKindDialogId; null for
// kinds without one.
using KindDialog = bool (*)(QWidget* parent, TTarget target, int count, const DialogExec& exec);
constexpr KindDialog KindDialogs[] = {
    nullptr,             RunClefDialog,  RunKeyDialog,   RunTimeDialog,     RunNoteDialog,
    RunAccidentalDialog, RunTempoDialog, RunLineDialog,  RunCurveDialog,    RunArpeggioDialog,
    RunHairpinDialog,    RunTextDialog,
};
static_assert(std::size(KindDialogs) == std::size_t(TKindDialogId::Text) + 1);

} // namespace

bool RunKindDialog(QWidget* parent, int type, bool pending, const DialogExec& exec)
{
    const KindDialog run = KindDialogs[std::size_t(ObjectKind(type).dialog)];
    return run && run(parent, pending ? TTarget::Pending : TTarget::Selection, SelectionCount, exec);
}

bool EditProperties(TMDIChild& window, const DialogExec& exec)
{
    if (ObjectPending) {
        if (!SelectObjectInHand(window.EditedScore(), window.Session()))
            return false;
        const bool confirmed = RunKindDialog(&window, PendingObject.typ, true, exec);
        if (confirmed)
            DrawToolGhost(window.EditedScore(), window.Session(), false);
        TakeBackObjectInHand(window.EditedScore(), window.Session());
        if (confirmed) {
            CopyPendingToSlot(window.EditedScore(), window.Session());
            DrawToolGhost(window.EditedScore(), window.Session(), true);
        }
        return confirmed;
    }
    if (!PropertiesFocusExists())
        return StaveAttributesDialog(window, exec);
    Selection.assign(2, TSelectionEntry{});
    Selection[1].stave = std::uint16_t(FocusStave);
    Selection[1].object = std::uint8_t(FocusObject);
    SelectionCount = 1;
    const bool confirmed = RunKindDialog(&window, Stave(FocusStave).objects[FocusObject].typ, false, exec);
    SelectionCount = 0;
    Selection.assign(1, TSelectionEntry{});
    return confirmed;
}

void EditAttributes(TMDIChild& window)
{
    if (ObjectPending) {
        EditProperties(window, ExecModal);
        return;
    }
    StaveAttributesDialog(window, ExecModal);
}

void ShowExtendedProperties(TMDIChild&)
{
    if (SelectionCount >= 1 && Selection.size() > 1 && NotePtr(TheScore, Selection[1].stave, Selection[1].object))
        ObjectDump(TheScore, TheSession);
    else
        InformationBox("Not yet implemented.");
}

bool AlterSelectedAttributes(TMDIChild& window, const DialogExec& exec)
{
    const std::uint32_t kinds = SelectedKinds(window.EditedScore(), window.Session());
    int kind = otNothing;
    if (kinds == 0)
        return false;
    if ((kinds & (kinds - 1)) != 0) {
        Ttypeselect ask(kinds, &window);
        if (exec(ask) == QDialog::Accepted)
            kind = ask.ChosenType();
    } else {
        for (int t = 0; t < ObjectTypeCount; ++t)
            if (kinds & (1u << t))
                kind = t;
    }
    KeepOnlyKind(window.EditedScore(), window.Session(), kind);
    bool confirmed = false;
    if (kind != otNothing && SelectionCount > 0)
        confirmed = RunKindDialog(&window, kind, false, exec);
    if (EditMode == emMultiSelect)
        window.SetMode(emMusic);
    return confirmed;
}

bool SetGeneralAttributes(TMDIChild& window, const DialogExec& exec)
{
    if (SelectionCount < 1)
        return false;
    TGlobalAttForm form(&window);
    form.Preset(GeneralPresets(window.EditedScore(), window.Session()));
    const bool confirmed = exec(form) == QDialog::Accepted;
    if (confirmed)
        ApplyGeneralAnswers(window.EditedScore(), window.Session(), form.Answers());
    if (EditMode == emMultiSelect)
        window.SetMode(emMusic);
    return confirmed;
}

namespace {

// A new tempo mark in hand at the insertion point, above the stave: a
// crotchet at 120. Tempo marks are played from the top stave of a system
// only: elsewhere the user is warned and nothing is added.
bool PendInHandTempoMark()
{
    if (!StaveExists(TheScore, CurStave))
        return false;
    if (!IsSystemTop(TheScore, CurStave)) {
        ShowWarningOnce(TermId(1092, 1093), 4, false);
        return false;
    }
    if (ObjectPending) {
        DrawToolGhost(TheScore, TheSession, false);
    } else if (Stave(CurStave).nobj >= AddLimit) {
        ErrorBox(LoadStr(kMsgStaveTooComplex));
        return false;
    } else if (!SetPlacing(TheScore, TheSession, true)) {
        return false;
    }
    TScoreObject mark;
    ClearObject(mark);
    mark.typ = otTempo;
    mark.sy = NoSymbol;
    mark.x = std::int16_t(InsertX);
    mark.y = Stave(CurStave).sy - DoubleStaveGap(TheScore, CurStave) - 30;
    mark.tempo.tdur = durCrotchet;
    mark.tempo.tbpm = 120;
    PendingObject = mark;
    CopyPendingToSlot(TheScore, TheSession);
    return true;
}

} // namespace

bool PlaceWithDialog(TMDIChild& window, int type, const DialogExec& exec)
{
    // An object of another kind in hand would be replaced.
    if (PendingObject.typ != type && RefusedWhilePending(window.Session()))
        return false;
    if (type == otClef) {
        StartClef(window.EditedScore(), window.Session());
    } else if (type == otKeysig) {
        StartKeySignature(window.EditedScore(), window.Session(), 1);
    } else if (type == otTimesig) {
        if (!StaveExists(TheScore, CurStave))
            return false;
        if (Stave(CurStave).size != 0) {
            InfoBoxRes(1019);
            return false;
        }
        if (!ObjectPending && !SetPlacing(window.EditedScore(), window.Session(), true))
            return false;
        DrawToolGhost(window.EditedScore(), window.Session(), false);
        TScoreObject time;
        ClearObject(time);
        time.typ = otTimesig;
        time.x = std::int16_t(InsertX);
        time.y = Stave(CurStave).sy;
        time.timesig = {4, 4, 0, 0};
        PendingObject = time;
        CopyPendingToSlot(window.EditedScore(), window.Session());
    } else if (type == otTempo) {
        if (!PendInHandTempoMark())
            return false;
    } else {
        return false;
    }
    if (!ObjectPending || PendingObject.typ != type || !SelectObjectInHand(window.EditedScore(), window.Session()))
        return false;
    const bool confirmed = RunKindDialog(&window, type, true, exec);
    DrawToolGhost(window.EditedScore(), window.Session(), false);
    TakeBackObjectInHand(window.EditedScore(), window.Session());
    if (!confirmed)
        ClearObject(PendingObject);
    CopyPendingToSlot(window.EditedScore(), window.Session());
    if (confirmed) {
        DrawToolGhost(window.EditedScore(), window.Session(), true);
        if (settings::UserLevel == 1) {
            const char* what = type == otClef     ? "clef"
                               : type == otKeysig ? "key signature"
                               : type == otTempo  ? "tempo mark"
                                                  : "time signature";
            char text[300];
            std::snprintf(text, sizeof text, LoadStr(1105).c_str(), what);
            KeysForObjectInHand keys(window);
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
        const int type = p.type;
        commands.Add(MakeScoreCommand(p.name, p.caption, p.shortcut, "&Add", [type](TMDIChild& window) {
            PlaceWithDialog(window, type, ExecModal);
        }));
    }

    commands.Add(MakeScoreCommand("acProperties", "&Properties", "", "&Edit",
                                  [](TMDIChild& window) { EditProperties(window, ExecModal); },
                                  "Change the attributes of the object being placed or of the focus object"));
    commands.Add(MakeScoreCommand("acAttributes", "Attributes", "", "", EditAttributes,
                                  "Change the attributes of the object being placed or of the stave"));
    commands.Add(MakeScoreCommand("acVisible", "Make invisible", "", "",
                                  [](TMDIChild&) { ToggleFocusVisibility(TheScore, TheSession); },
                                  "Select this to make the object invisible"));
    ScoreCommand flatBeam = MakeScoreCommand("miFlatbeam", "Flat beam", "", "",
                                             [](TMDIChild&) { ToggleFocusFlatBeam(TheScore, TheSession); });
    flatBeam.checkable = true;
    commands.Add(flatBeam);
    // The programmer's command: shown only with the debug option '?'.
    if (QAction* dump =
            commands.Add(MakeScoreCommand("acExtProp", "Extended properties", "", "", ShowExtendedProperties)))
        dump->setVisible(DebugOption('?'));
    commands.Add(MakeScoreCommand("acChgAttr", "Alter attributes of selected objects(s)", "", "Bloc&k",
                                  [](TMDIChild& window) { AlterSelectedAttributes(window, ExecModal); },
                                  "Change the attributes of every selected object of one kind"));
    commands.Add(MakeScoreCommand(
        "acsetGA", "Set &General Attributes", "", "Bloc&k",
        [](TMDIChild& window) { SetGeneralAttributes(window, ExecModal); },
        "Global, invisible, replicatable, immobile and indelible for every selected object"));
}
