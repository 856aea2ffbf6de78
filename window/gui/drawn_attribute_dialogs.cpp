/*
 * Opens the dialogs for drawn objects and passes their answers on to be written. The functions
 * share one path: starting values come from the score or the settings, a form is filled with them,
 * and the caller's exec runs it. Any result other than Accepted returns false before answers are
 * read from the form. After an accepted dialog, values worth remembering go into the settings or
 * the line tool's state, and separate functions change the score. The menu commands installed at
 * the end enter the same functions with ExecModal as the runner.
 */
#include "window/gui/drawn_attribute_dialogs.h"

#include "dialogs/arpeggio_dialog.h"
#include "dialogs/curve_attributes_dialog.h"
#include "dialogs/hairpin_attributes_dialog.h"
#include "dialogs/leg_dialog.h"
#include "dialogs/line_dialog.h"
#include "dialogs/tremolo_beams_dialog.h"
#include "dialogs/unify_hairpins_dialog.h"
#include "model/frame.h"
#include "model/messages.h"
#include "model/object_access.h"
#include "model/score.h"
#include "model/selection.h"
#include "window/edit_state.h"
#include "window/gui/score_commands.h"

#include <algorithm>
#include <string>

using namespace attrcmd;

bool RunLineDialog(Score& score, EditSession& session, TEditState&, FrameSettings& settings, QWidget* parent, TTarget target, int count, const DialogExec& exec)
{
    const TLinePresets presets = LinePresets(score, session);
    // A preset count of zero means there is no line to describe, so the function returns before a
    // form is built.
    if (presets.count == 0)
        return false;
    // The message only informs: the form opens afterwards whether or not the lines agree.
    if (presets.mixedArrows)
        InformationBox("There are mixed arrows and heads in the lines selected. The dialog will start in legs.");
    TLineDialog form(settings, count, parent);
    form.Preset(presets);
    if (exec(form) != QDialog::Accepted)
        return false;
    RememberLegLength(settings, form.LegKind(), form.GetLegLength());
    ApplyLineAnswers(score, session, form.Answers(), target);
    return true;
}

// Unlike RunLineDialog, this has no test for empty presets, so the form is shown on every call.
bool RunCurveDialog(Score& score, EditSession& session, TEditState&, FrameSettings&, QWidget* parent, TTarget target, int count, const DialogExec& exec)
{
    TCurvattDlg form(count, parent);
    form.Preset(CurvePresets(score, session));
    if (exec(form) != QDialog::Accepted)
        return false;
    ApplyCurveAnswers(score, session, form.Answers(), target);
    return true;
}

bool RunArpeggioDialog(Score& score, EditSession& session, TEditState&, FrameSettings&, QWidget* parent, TTarget target, int count, const DialogExec& exec)
{
    Twigdlg form(count, parent);
    form.Preset(ArpeggioPresets(score, session));
    if (exec(form) != QDialog::Accepted)
        return false;
    ApplyArpeggioAnswers(score, session, form.Answers(), target);
    return true;
}

bool RunHairpinDialog(Score& score, EditSession& session, TEditState&, FrameSettings&, QWidget* parent, TTarget target, int count, const DialogExec& exec)
{
    THairattrdlg form(count, parent);
    form.Preset(HairpinPresets(score, session));
    if (exec(form) != QDialog::Accepted)
        return false;
    ApplyHairpinAnswers(score, session, form.Answers(), target);
    return true;
}

// Works on the focus object alone and ignores the selection. Nothing is shown unless that object
// exists and is a line.
bool EditLineLegs(const CommandContext& context, const DialogExec& exec)
{
    Score& score = context.score;
    EditSession& session = context.session;
    const TScoreObject* line = ObjectPtr(score, session.FocusStave, session.FocusObject);
    if (!line || line->typ != otLine)
        return false;
    Tlegdialog form(context.settings, context.view.DialogParent());
    form.Preset(LegPresets(*line, context.settings.LineLegLength), line->line.ldep);
    if (exec(form) != QDialog::Accepted)
        return false;
    const TLegAnswers answers = form.Answers();
    // Changeable settings are asked for only after the dialog is accepted, so cancelling never
    // reaches this call.
    FrameSettings& settings = context.view.ChangeSettings();
    // An end code of 0 leaves the remembered line leg length alone. The time bar length below is
    // decided separately, so with a nonzero code and the time bar choice set, a length of 30 goes
    // into both.
    if (answers.endCode != 0)
        settings.LineLegLength = answers.length;
    if (form.TimeBar())
        settings.TimeBarLegLength = answers.length;
    ApplyLegAnswers(score, session, session.FocusStave, session.FocusObject, answers);
    return true;
}

bool ChooseNewLineDefaults(EditSession& session, FrameSettings& settings, QWidget* parent, const DialogExec& exec, TLineAnswers& defaults)
{
    // The count is cleared before the dialog runs and is not put back, so it is zero after a
    // cancel too.
    session.SelectionCount = 0;
    TLineDialog form(settings, 0, parent);
    // With no lines to take presets from, the form starts from end code 0 and the leg length in
    // the settings.
    form.SetEnds(0);
    form.SetLegLength(settings.LineLegLength);
    if (exec(form) != QDialog::Accepted)
        return false;
    RememberLegLength(settings, form.LegKind(), form.GetLegLength());
    defaults = form.Answers();
    return true;
}

// Each answer is copied only if it lies in its own range; otherwise the tool keeps its old value.
// Zero is a real choice for thickness and type, but means no change for segment and gap.
bool EditLineToolAttributes(EditSession& session, TEditState& edit, FrameSettings& settings, QWidget* parent, const DialogExec& exec)
{
    TLineAnswers chosen;
    if (!ChooseNewLineDefaults(session, settings, parent, exec, chosen))
        return false;
    if (chosen.thickness >= 0 && chosen.thickness <= 5)
        edit.lineThickness = chosen.thickness;
    if (chosen.lineType >= 0 && chosen.lineType <= 3)
        edit.lineStyle = std::uint8_t(chosen.lineType);
    // The cap keeps the value within eight bits: 300 is stored as 255, where a bare cast would
    // wrap it to 44.
    if (chosen.segment > 0)
        edit.lineSegment = std::uint8_t(std::min(chosen.segment, 255));
    if (chosen.gap > 0)
        edit.lineGap = std::uint8_t(std::min(chosen.gap, 255));
    return true;
}

bool BeamTremoloCommand(const CommandContext& context, const DialogExec& exec)
{
    Score& score = context.score;
    EditSession& session = context.session;
    const int preset = BeamTremoloPreset(score, session);
    // A negative preset means no dialog is offered, and the score and the mode stay as they are.
    if (preset < 0)
        return false;
    TTremulobeams form(context.settings.Terminology, context.view.DialogParent());
    form.SetBeamCount(preset);
    if (exec(form) != QDialog::Accepted)
        return false;
    ApplyBeamTremolo(score, session, form.GetBeamCount());
    // Multi-select mode ends only once the beams have been applied; a cancelled dialog leaves it
    // running, and other modes are not changed.
    if (session.EditMode == emMultiSelect)
        context.view.SetMode(emMusic);
    return true;
}

bool UnifyHairpinsCommand(const CommandContext& context, const DialogExec& exec)
{
    THairpinform form(context.settings, context.view.DialogParent());
    form.SetMouthSize(context.settings.HairpinMouth);
    form.SetSameVertical(context.settings.HairpinVert);
    if (exec(form) != QDialog::Accepted)
        return false;
    FrameSettings& settings = context.view.ChangeSettings();
    // The accepted shape is stored first and then read back for the call below, so it also
    // prefills the next dialog, even when no hairpin was adjusted.
    settings.HairpinMouth = form.GetMouthSize();
    settings.HairpinVert = form.GetSameVertical();
    const int count = UnifyHairpins(context.score, context.session, THairpinScope(form.GetScope()), settings.HairpinMouth, settings.HairpinVert);
    InformationBox(std::to_string(count) + " hairpins adjusted.");
    return true;
}

void InstallDrawnAttributeCommands(ScoreCommands& commands)
{
    commands.Add(MakeScoreCommand("acLineLegs", "Legs and Arrows", "", "",
                                  [](CommandContext& context) { EditLineLegs(context, ExecModal); },
                                  "The legs or arrow heads at the ends of the line"));
    // ChangeSettings is evaluated as an argument here, so it runs before the dialog opens, unlike
    // in EditLineLegs.
    commands.Add(MakeScoreCommand("tblinechgattr", "Alter attributes of selected objects(s)", "", "",
                                  [](CommandContext& context) { EditLineToolAttributes(context.session, context.view.Edit(), context.view.ChangeSettings(), context.view.DialogParent(), ExecModal); },
                                  "The thickness, type, dashes and gaps of the next lines"));
    commands.Add(MakeScoreCommand("acbeamtremulo", "Tremulo beaming", "", "Bloc&k",
                                  [](CommandContext& context) { BeamTremoloCommand(context, ExecModal); },
                                  "Join the two selected notes with tremolo beams"));
    commands.Add(MakeScoreCommand("acUniformHairpins", "Uniform Hairpins", "", "Bloc&k",
                                  [](CommandContext& context) { UnifyHairpinsCommand(context, ExecModal); },
                                  "Give the hairpins of this stave, this system or the score one shape"));
}
