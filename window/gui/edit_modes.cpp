#include "window/gui/edit_modes.h"

#include "layout/pagination.h"
#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/hit_tests.h"
#include "model/lookups.h"
#include "model/messages.h"
#include "model/object_access.h"
#include "model/primitives.h"
#include "model/object_queries.h"
#include "model/score.h"
#include "model/selection.h"
#include "model/strings.h"
#include "render/gui/draw_staves.h"
#include "render/gui/feedback.h"
#include "render/gui/surface.h"
#include "window/edit_state.h"
#include "window/mode_hints.h"
#include "window/gui/command_context.h"
#include "window/gui/drawing_modes.h"
#include "window/gui/object_menus.h"
#include "window/gui/score_commands.h"
#include "window/gui/pending_object.h"
#include "window/gui/page_commands.h"
#include "window/gui/play_form.h"
#include "window/placing.h"
#include "window/pointer_hits.h"
#include "model/undo_ring.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <system_error>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace edit_modes_detail {

constexpr int UndoQuestionId = 719;

ScoreCommand MakeCommand(const char* name, const char* caption, const char* shortcut, const char* menu,
                         std::function<void(CommandContext&)> run, bool checkable = false)
{
    ScoreCommand command = MakeScoreCommand(name, caption, shortcut, menu, std::move(run));
    command.checkable = checkable;
    return command;
}

// A mode command enters its mode from music mode only; the check marks then
// follow the mode that is current, whatever the click did to them.
std::function<void(CommandContext&)> FromMusic(std::uint8_t mode, bool caretOff = false)
{
    return [mode, caretOff](CommandContext& context) {
        if (context.session.EditMode == emMusic) {
            if (caretOff)
                context.view.ShowStaveCursor(false);
            context.view.SetMode(mode);
        }
        for (const ModeCheck& check : ModeChecks)
            context.view.Commands().SetChecked(check.name, context.session.EditMode == check.mode);
    };
}

void InstallModes(ScoreCommands& commands)
{
    // From the header or footer view (or a text typed into it) Music goes
    // back to the music the view was opened from.
    commands.Add(MakeCommand("EnterMusicClick", "&Music", "F7", "&Mode", [](CommandContext& context) {
        if (!LeaveHeaderFooterEditing(context))
            context.view.SetMode(emMusic);
    }));
    commands.Add(MakeCommand("acLinemode", "&Line", "F11", "&Mode", FromMusic(emLine), true));
    commands.Add(MakeCommand("acCurve", "&Curve", "F12", "&Mode", FromMusic(emCurve), true));
    commands.Add(MakeCommand("acHairpin", "&Hairpin", "Ctrl+F11", "&Mode", FromMusic(emHairpin), true));
    // Symbol mode is nothing without the symbol form.
    ScoreCommand symbol = MakeCommand("acSymbol", "&Symbol", "Ctrl+F12", "&Mode", FromMusic(emSymbol), true);
    symbol.enabled = [](const CommandContext&) { return bool(ModeHooks().startSymbolTool); };
    commands.Add(symbol);
    // Shape mode starts once the shapes window has chosen a shape.
    ScoreCommand shape = MakeCommand("acShape", "Sh&ape", "Ctrl+F10", "&Mode", [](CommandContext& context) {
        const bool chosen = context.session.EditMode == emMusic && context.view.ChooseShape();
        if (chosen)
            FromMusic(emShape, true)(context);
        for (const ModeCheck& check : ModeChecks)
            context.view.Commands().SetChecked(check.name, context.session.EditMode == check.mode);
    }, true);
    shape.enabled = [](const CommandContext&) { return bool(ModeHooks().chooseShape); };
    commands.Add(shape);
    commands.Add(MakeCommand("acBlockMode", "Block", "F3", "&Mode", FromMusic(emBlock, true), true));
    commands.Add(MakeCommand("acToggleEdit", "Lock/unlock for editing", "F10", "&Mode",
                             [](CommandContext& context) { ToggleEditLock(context); }, true));
    // The editing screen's extra marks (stave names, marker stems, the
    // dynamics of hairpins), switched all together.
    QAction* info = commands.Add(Needing(HasPages, MakeCommand("miScreeninfo", "Extra &Information", "", "&Mode", [](CommandContext& context) {
        if (context.session.EditMode == emMusic && !PlacingNow(context.session, context.view.Edit())) {
            FrameSettings& settings = context.view.ChangeSettings();
            settings.ScreenInfoFlags = settings.ScreenInfoFlags ? 0 : 255;
            context.view.Pages()->drawall(context.session.CurrentPage());
        }
        context.view.Commands().SetChecked("miScreeninfo", context.settings.ScreenInfoFlags != 0);
    }, true)));
    info->setChecked(commands.Settings().ScreenInfoFlags != 0);

    ScoreCommand undo = MakeCommand("acUndo", "Undo", "Alt+Backspace", "", [](CommandContext& context) { UserUndo(context); });
    undo.hint = "Undo last operation";
    commands.Add(undo);
    ScoreCommand undoItem = MakeCommand("Undo1", "&Undo", "Ctrl+Z", "&Edit", [](CommandContext& context) { UserUndo(context); });
    undoItem.hint = "Undo last operation";
    commands.Add(undoItem);
}


} // namespace edit_modes_detail
} // namespace


void InstallModeCommands(ScoreCommands& commands) { edit_modes_detail::InstallModes(commands); }

bool ScoreHasSoundingNote(const Score& score)
{
    for (int s = 1; s <= score.NStaves; ++s) {
        if (!score.Staves[s])
            continue;
        const TStave& st = score.Stave(s);
        for (int i = 1; i <= st.nobj && i <= MaxObjects; ++i)
            if (st.objects[i].type() == otNote && !st.objects[i].note.rest)
                return true;
    }
    return false;
}

namespace {

// R steps a note's stem tremolo on: none, then each count of strokes beyond
// the note value's own beams, up to four (NextTremoloBars), every one of
// them a tremolo that packing keeps, so that what R leaves is what stays.
void StepTremolo(TNoteData& note)
{
    note.tbars = NextTremoloBars(note);
    note.strem = note.tbars > 0;
    DropInvalidTremolo(note);
}

} // namespace

void SetTremoloFromValue(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (context.view.Edit().focusSelected && FocusExists(score, session)) {
        TScoreObject& o = score.Stave(session.FocusStave).objects[session.FocusObject];
        if (o.type() != otNote || o.note.rest || o.note.btrem)
            return;
        TNoteData note = o.note;
        StepTremolo(note);
        if (std::memcmp(&note, &o.note, sizeof note) == 0)
            return;
        try {
            EditTransaction edit(score, session, UndoScope::Stave(session.FocusStave));
            o.note = note;
            // Packed within the edit: four strokes lengthen a stem.
            edit.Changed(session.FocusStave);
        } catch (const std::system_error& error) {
            // The record could not be written: nothing changed.
            ErrorBox(error.what());
            return;
        }
        context.view.PointAtObject(session.FocusStave, session.FocusObject);
        DrawFocusHighlight(context.settings.EditColour, false);
        return;
    }
    if (FocusExists(score, session) || !PlacingNow(context.session, context.view.Edit()))
        return;
    SetPendingTremoloFromValue(context);
}

void SetPendingTremoloFromValue(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    TScoreObject& pending = session.PendingObject;
    if (!PlacingNow(context.session, context.view.Edit()) || pending.type() != otNote || pending.note.rest || pending.note.btrem)
        return;
    DrawToolGhost(score, session, false);
    StepTremolo(pending.note);
    CopyPendingToSlot(context.score, context.session);
    ShowToolGhost(score, session);
}

bool FocusExists(const Score& score, const EditSession& session)
{
    return StaveExists(score, session.FocusStave) && session.FocusObject >= 1
           && session.FocusObject <= score.Stave(session.FocusStave).nobj;
}

void AbandonTextEntry(const CommandContext& context)
{
    if (context.settings.UserLevel <= 2 && context.view.Edit().typedCount >= 7
        && ShowWarningOnce(kMsgAbortTextMode, WarnAllButLevel4, true) != mrOK)
        return;
    const std::uint8_t previous = context.session.PrevEditMode;
    context.view.SetMode(IsHeaderFooterMode(previous) ? previous : std::uint8_t(emMusic));
}

void AbandonCurrentAction(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    // While the score plays, Esc only stops the playing.
    if (TPlayForm* form = FindPlayForm(context); form && form->IsPlaying()) {
        form->StopPlaying();
        return;
    }
    switch (session.EditMode) {
    case emMusic:
        // Esc drops what is in hand, or ends the edit of the focus object.
        AbandonPendingObject(score, session, context.view.Edit());
        LetGoOfFocus(session, context.view.Edit());
        break;
    case emBlock:
        session.Window().SetMode(emMusic);
        break;
    case emMultiSelect:
        // "Abandon selecting" of the block commands, when it is there;
        // leaving the mode draws the selection back in ink, and the focus
        // goes as in music mode.
        if (!context.view.Commands().Run("tbAbort2")) {
            LetGoOfFocus(session, context.view.Edit());
            session.Window().SetMode(emMusic);
        }
        break;
    case emText:
        AbandonTextEntry(context);
        break;
    case emLine:
        endlinemode(context);
        break;
    case emHairpin:
        AbandonHairpin(context);
        break;
    case emHeader:
    case emFooter:
        // Back to the music the header or footer was defined from.
        LeaveHeaderFooterEditing(context);
        break;
    default:
        break;
    }
}


void UserUndo(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    ScoreView& view = context.view;
    if (session.EditMode != emMusic)
        return;
    if (ShowWarningOnce(edit_modes_detail::UndoQuestionId, WarnBeginnerAndStandard, true) != mrOK)
        return;
    AbandonPendingObject(score, session, context.view.Edit());
    // Stays negative for a whole-score step.
    int stave = -1;
    bool restored = false;
    const int current = session.CurStave;
    // The caret goes while the step may move the current stave under it.
    view.ShowStaveCursor(false);
    try {
        // A step that takes back a strong repagination paginates again, as
        // part of the same edit.
        EditTransaction edit(score, session, UndoScope::None());
        const int stavesBefore = score.NStaves;
        const bool paginated = LiesAsPaginated(score, view.PageImageHeight());
        UndoStep(score, session, stave, restored, true,
                 [&view, &score, &session, &edit] { PaginateSystems(score, session, edit, view.PageImageHeight()); });
        // A stave put back or taken away again: the staves below it came
        // back with it, and the pages are cut as they were before, where
        // the step's command cut them. Pages left uncut (New System on
        // pages whose cut the user took back) stay as the step gives them,
        // and so does every stave of a whole-score step.
        if (score.NStaves != stavesBefore && paginated && stave >= 0)
            PaginateSystems(score, session, view.PageImageHeight());
        if (session.CurStave >= score.NStaves)
            view.SetCurrentStave(score.NStaves);
        // A header or footer edit was made with the page-level stave
        // current; music goes on with the stave it was left at.
        if (session.CurStave < 1 && score.NStaves >= 1)
            view.SetCurrentStave(std::clamp(current, 1, int(score.NStaves)));
        if (restored) {
            // The score differs again from what was last saved.
            edit.ChangedPage();
        } else {
            edit.Cancel();
            view.ShowStaveCursor(true);
        }
    } catch (const std::system_error& error) {
        view.ShowStaveCursor(true);
        ErrorBox(error.what());
    }
}
