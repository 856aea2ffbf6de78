// The score window's side of the editing modes: switching between them,
// and the actions, menu items, shortcuts and pointer shape each brings.
// The commands that enter modes are edit_modes.cpp's.

#include "window/gui/edit_modes.h"
#include "window/gui/score_window.h"

#include "layout/pagination.h"
#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/hit_tests.h"
#include "model/lookups.h"
#include "model/messages.h"
#include "model/object_access.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/selection.h"
#include "model/strings.h"
#include "render/gui/draw_staves.h"
#include "render/gui/feedback.h"
#include "render/gui/surface.h"
#include "window/edit_state.h"
#include "window/mode_hints.h"
#include "window/gui/curve_commands.h"
#include "window/gui/drawing_modes.h"
#include "window/gui/line_tool_bars.h"
#include "window/gui/mouse_editing.h"
#include "window/gui/object_menus.h"
#include "window/gui/pointer_focus.h"
#include "window/gui/print_preview.h"
#include "window/gui/score_commands.h"
#include "window/gui/pending_object.h"
#include "window/gui/text_tool_bar.h"
#include "window/gui/page_commands.h"
#include "window/gui/text_typing.h"
#include "window/placing.h"
#include "window/pointer_hits.h"
#include "window/status_texts.h"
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
#include <initializer_list>
#include <optional>
#include <system_error>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace score_window_modes_detail {

constexpr int SmallStaveMessageId = 1015;
// The shape hints: rectangle, circle, ellipse and square in turn.
constexpr int ShapeHintBase = 564;
constexpr const char* BlockHelpText = "Drag a box around the objects to be selected.";
// Why an item is greyed: another mode than music, an object in hand, a
// user level below 2.
constexpr const char* MusicModeFirst = "Only in music mode: press Esc (or F7) to return to it";
constexpr int FinishObjectFirst = 924;
// Compress mode's hint, short enough for the status line.
constexpr const char* CompressGuidance = "Compress: press where the music needs room and drag right or left; the "
                                         "nearest object goes where you let go. Esc leaves compress mode.";
constexpr const char* LevelTwoFirst = "Offered from user level 2: choose it in the User menu";

// Actions enabled only in music mode, and those enabled while text can be
// typed (music, header, footer).
constexpr std::array MusicOnlyActions = {"acOptions",  "tbLyric0", "acLinemode",   "acSymbol", "acShape",
                                         "miScreeninfo", "acBlockMode", "acAttributes", "tbstrings", "tbnotepos",
                                         "acHairpin",  "acCurve",  "acRedraw",     "acClose",  "acSave",
                                         "acPrint",    "acNewsystem"};
constexpr std::array TextCapableActions = {"actextmode", "acHeadFoot", "acToggleEdit", "acUndo"};

// Menu items by the state that enables them.
constexpr std::array PrintAndSaveItems = {"FileSaveItem", "FileSaveAsItem", "FilePrintItem", "PrintOptions",
                                          "InformationItem"};
constexpr std::array AdvancedFileItems = {"SaveasTemplate", "Savepartofscore", "MergeFileAfter", "MergeFileBefore",
                                          "miPCXoutputitem"};
constexpr std::array FreeMusicItems = {"Repaginateitem", "PageLayoutitem", "Stavesizeitem", "DefineHeadersFooters",
                                       "Undo1"};
// Tools that rework the whole score: the object in hand, unfinished in its
// stave, would be reworked with it. They wait until it is placed or dropped.
constexpr std::array ScoreWideTools = {"acHuntthepiano", "miSeparateHyphensinLyrics", "acPartExtract"};
constexpr std::array MusicItems = {"AppendNewSystem", "pushleft",         "chopleft",         "Chopright",
                                   "PlaceAnotherSystem", "PlaceTimeSignature", "PlaceKeysignature", "PlaceClef",
                                   "Transpose",       "DeleteStaveitem",  "NewstaveAbove",    "NewstaveBelow",
                                   "Bindtonext"};

// Shortcuts that text entry takes over while it runs.
struct TakenShortcut {
    const char* name;
    const char* shortcut;
};
constexpr std::array TextModeShortcuts = {TakenShortcut{"FileSaveItem", "Ctrl+S"},
                                          TakenShortcut{"PlaceAnotherSystem", "Ctrl+N"},
                                          TakenShortcut{"AppendNewSystem", "Ctrl+N"},
                                          TakenShortcut{"PlaceClef", "Ctrl+C"}};

void SetShortcut(ScoreCommands& commands, const char* name, const QString& shortcut)
{
    if (QAction* action = commands.Action(name))
        action->setShortcut(QKeySequence(shortcut));
}

// An undo save that cannot be written leaves the score as it is; the user
// is told and the operation goes on without it.
template <typename Save> void SaveForUndo(Save save)
{
    try {
        save();
    } catch (const std::system_error& error) {
        ErrorBox(error.what());
    }
}

// The current stave's lines in a colour (the line-like modes show them in
// the strings colour).
void ColourCurrentStaveLines(const Score& score, const EditSession& session, const DrawSurface& surface,
                             Colour colour)
{
    if (StaveExists(score, session.CurStave))
        DrawStaveLines(surface, score.Stave(session.CurStave), colour);
}

bool SelectionIsTwoNotesOneStave(const Score& score, const EditSession& session)
{
    const auto& selection = session.Selection;
    if (session.SelectionCount != 2 || selection.size() < 3 || selection[1].stave != selection[2].stave)
        return false;
    for (int k = 1; k <= 2; ++k) {
        const TScoreObject o = GetSelectedObject(score, session, k);
        if (o.type() != otNote || o.note.rest)
            return false;
    }
    return true;
}

} // namespace score_window_modes_detail
} // namespace

// ---------------------------------------------------------------------------
// SetMode

void TMDIChild::SetMode(std::uint8_t mode)
{
    using namespace score_window_modes_detail;
    Score& score = EditedScore();
    EditSession& session = Session();
    if (mode == session.EditMode)
        return;
    // The object in hand holds the reserved slot of the current stave, which
    // only music mode finishes or abandons: another mode would edit the
    // stave around it and store it with the first change.
    if (session.ObjectPending && session.EditMode == emMusic && mode != emTransient) {
        ShowWarningOnce(kMsgFinishProvisionalObject, WarnBeginnerAndStandard, false);
        return;
    }
    if (mode == emMusic && session.EditMode == emTransient && IsHeaderFooterMode(session.PrevEditMode))
        mode = session.PrevEditMode;
    if (mode == emStaveEdit && StaveExists(score, session.CurStave) && score.Stave(session.CurStave).size != 0) {
        if (settings_.UserLevel < 3) {
            if (MessageBoxes* boxes = GetMessageBoxes())
                boxes->Show(MessageKind::Warning, "Warning", LoadStr(SmallStaveMessageId));
        }
        ShowStaveCursor(true);
        return;
    }
    // With the page stave current (the header or footer view), music mode
    // is the view's own mode: a mode left there goes back to it.
    if (session.CurStave == 0 && mode == emMusic) {
        if (IsHeaderFooterMode(session.PrevEditMode))
            mode = session.PrevEditMode;
        else if (!IsHeaderFooterMode(session.EditMode))
            mode = session.PrevEditMode;
        else
            return;
    }
    SetModeActionStates(mode);
    session.PrevEditMode = session.EditMode;
    session.EditMode = mode;
    // Whatever typed text is still provisional goes with text mode, and the
    // keys it took are given back, whichever mode follows.
    if (session.PrevEditMode == emText) {
        TextModeLeft(Context());
        for (const TakenShortcut& taken : TextModeShortcuts)
            SetShortcut(*commands_, taken.name, taken.shortcut);
    }

    const int cursor = ModeCursorNumber(mode);
    if (mode != emDragObject)
        SetImageCursor(cursor);
    if (IsHeaderFooterMode(mode)) {
        pageArea_.SetCursorShape(0);
        pageArea_.SpareView()->setCursor(Qt::ForbiddenCursor);
    }
    if (mode == emMusic || mode == emTransient || mode == emPreview)
        pageArea_.SetCursorShape(cursor);

    if (!EnterMode(mode, PointerPoint(edit_)))
        return;
    if (session.EditMode != mode) {
        // The mode fell back to music (a cancelled symbol form).
        mode = session.EditMode;
        SetModeActionStates(mode);
    }

    edit_.dragLimits = mode == emDragObject && FocusExists(score, session)
                               ? ObjectBandRect(score, session, session.FocusStave, session.FocusObject, edit_.dragStart)
                               : UnboundedRect;
    const bool rulers = Settings().RulersOn;
    if (rulers)
        rulers_.ShowRulers(false, false);
    toolBars_.ShowToolBarsForMode(mode);
    if (rulers)
        rulers_.ShowRulers(true, true);
    UpdateMenus();
    CanAutoSave(session, edit_);
    Frame().ShowModeText();
}

void TMDIChild::SetModeActionStates(std::uint8_t mode)
{
    using namespace score_window_modes_detail;
    ScoreCommands& commands = *commands_;
    const bool music = mode == emMusic;
    for (const char* name : MusicOnlyActions)
        commands.SetEnabled(name, music, MusicModeFirst);
    commands.SetEnabled("acSave", music || mode == emText || IsHeaderFooterMode(mode));
    for (const char* name : TextCapableActions)
        commands.SetEnabled(name, IsTextCapableMode(mode));
    commands.SetEnabled("acPreview", music || mode == emPreview);
    commands.SetEnabled("tbexplain0", mode != emDragObject);
    if (QAction* preview = commands.Action("acPreview")) {
        if (music)
            preview->setText("Pre&view");
        else if (mode == emPreview)
            preview->setText("Close pre&view");
        preview->setCheckable(true);
        preview->setChecked(mode == emPreview);
        preview->setToolTip(mode == emPreview ? "Return to normal view" : "Preview this page");
    }
    for (const ModeCheck& check : ModeChecks)
        commands.SetChecked(check.name, mode == check.mode);
}

bool TMDIChild::EnterMode(std::uint8_t mode, const Point& pointer)
{
    using namespace score_window_modes_detail;
    Score& score = EditedScore();
    EditSession& session = Session();
    const QPoint pointerPoint(pointer.x, pointer.y);
    switch (mode) {
    case emMusic:
        pageArea_.SetHintsActive(false);
        ColourCurrentStaveLines(score, session, pageImage_.PageSurface(), Settings().InkColour);
        edit_.blockEnd = edit_.blockStart;
        // Only a scroll of the view leaves music mode with something in
        // hand (SetMode refuses every other mode meanwhile): back from it,
        // what is in hand goes in, as an edit of its own.
        if (PlacingNow(Session(), edit_))
            PlaceInHandFirst(score, session, edit_, "Scrolling the view");
        ClearObject(session.PendingObject);
        LeaveMode(session.PrevEditMode);
        if (StaveExists(score, session.CurStave))
            StaveRefresh(score, session, session.CurStave);
        edit_.chordMode = false;
        break;
    case emBlock:
        toolBars_.ShowEmptyToolBar(true, BlockHelpText);
        break;
    case emBlockDrag:
        edit_.blockStart = pointer;
        edit_.blockEnd = pointer;
        edit_.blockAnchor = pointer;
        pageArea_.SetHintsActive(false);
        break;
    case emMultiSelect: {
        session.SelectionCount = 0;
        edit_.firstSelectedStave = std::uint16_t(session.FocusStave < 0 ? 0 : session.FocusStave);
        edit_.firstSelectedObject = std::uint8_t(session.FocusObject < 0 ? 0 : session.FocusObject);
        if (FocusExists(score, session)) {
            SelectionAdd(score, session, session.FocusStave, session.FocusObject);
            DrawFocusHighlight(Settings().SelectingColour, false);
        }
        for (const char* name : {"acCrossStaveBeam", "acbeamtremulo", "tbtuplet", "tbtriplets"})
            commands_->SetEnabled(name, false);
        commands_->SetEnabled("tbslur", SelectionIsTwoNotesOneStave(score, session), SlurNeedsTwoNotesOfOneStave);
        const bool shift = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
        if (QAction* slur = commands_->Action("tbslur"))
            slur->setVisible(!shift);
        if (QAction* over = commands_->Action("tbslurover"))
            over->setVisible(shift);
        break;
    }
    case emDragObject:
        ShowStaveCursor(false);
        // The drag changes the score only when it is dropped, in one edit
        // (DropFocusObject).
        if (FocusExists(score, session)) {
            const TScoreObject& focus = score.Stave(session.FocusStave).objects[session.FocusObject];
            edit_.draggedOrigin = Point{focus.x, focus.y};
        }
        edit_.dragStart = pointer;
        break;
    case emStaveEdit:
        if (StaveExists(score, session.CurStave)) {
            // Only a change marks the score: the mode's first change saves
            // this copy for undo (StaveEditChanging), and leaving the mode
            // packs the stave when it changed.
            edit_.staveEditBefore = StaveCopies(score, session.CurStave, session.CurStave);
            edit_.staveEditSaved = false;
            score.Stave(session.CurStave).staveEdit = 1;
            RedrawCurveAnchors(session.CurStave);
            SaveCurrentStaveToTemp(score, session);
        }
        HighlightAtInsertion();
        SetShortcut(*commands_, "DeleteStaveitem", QString());
        break;
    case emText: {
        Point at;
        if (IsHeaderFooterMode(session.PrevEditMode))   // the foot of the strip shown
            at = PointerOverPageImage(Context()) ? pointer : Point{0, pageImage_.PageBitmap().height()};
        else if (StaveExists(score, session.CurStave))
            at = Point{session.InsertX, score.Stave(session.CurStave).sy - 2 * StaveGapTable[0]};
        edit_.typedCount = 0;
        ShowStaveCursor(false);
        ColourCurrentStaveLines(score, session, pageImage_.PageSurface(), Settings().StringsColour);
        edit_.caretPoint = at;
        // The provisional text and its attach line lie over the page image
        // while text mode lasts.
        TextModeEntered(Context(), at,
                        session.PrevEditMode == emHeader   ? TTextPlace::Header
                        : session.PrevEditMode == emFooter ? TTextPlace::Footer
                                                   : TTextPlace::Stave);
        for (const TakenShortcut& taken : TextModeShortcuts)
            SetShortcut(*commands_, taken.name, QString());
        MovePointerTo(at.x, at.y);
        edit_.lastPoint = at;
        // The text tool bar shows the font of the text being typed.
        RefreshTextToolBar(Context());
        pageArea_.ShowModeHint(TextModeHint);
        break;
    }
    case emSymbol:
        edit_.lastPoint = pointer;
        ColourCurrentStaveLines(score, session, pageImage_.PageSurface(), Settings().StringsColour);
        if (!ModeHooks().startSymbolTool || !ModeHooks().startSymbolTool(Context())) {
            // Cancelled: the rest runs as for music mode.
            session.EditMode = emMusic;
            return EnterMode(emMusic, pointer);
        }
        break;
    case emLine:
        edit_.lastPoint = pointer;
        edit_.attachFlag = false;
        edit_.drawing = false;
        edit_.lineBandTop = INT_MAX;
        edit_.lineBandBottom = INT_MIN;
        ColourCurrentStaveLines(score, session, pageImage_.PageSurface(), Settings().StringsColour);
        ShowStaveCursor(false);
        DrawAttachLineToPoint(session.CurStave, pointerPoint);
        edit_.lineStyle = 0;
        edit_.lineThickness = Settings().DefaultLineWidth;
        RefreshLineToolBars(Context());
        pageArea_.ShowModeHint(LineModeHint);
        break;
    case emCurve:
        edit_.lastPoint = pointer;
        ShowStaveCursor(false);
        ColourCurrentStaveLines(score, session, pageImage_.PageSurface(), Settings().StringsColour);
        edit_.curveStyle = 0;
        edit_.curveThickness = Settings().DefaultCurveDepth;
        edit_.curveStarted = false;
        edit_.curve.Clear();
        DrawAttachLineToPoint(session.CurStave, pointerPoint);
        RefreshLineToolBars(Context());
        pageArea_.ShowModeHint(CurveModeHint);
        break;
    case emHairpin:
        edit_.lastPoint = pointer;
        ColourCurrentStaveLines(score, session, pageImage_.PageSurface(), Settings().StringsColour);
        edit_.attachFlag = false;
        edit_.drawing = false;
        edit_.lineStyle = 0;
        edit_.lineThickness = Settings().DefaultLineWidth;
        ShowStaveCursor(false);
        DrawAttachLineToPoint(session.CurStave, pointerPoint);
        RefreshLineToolBars(Context());
        pageArea_.ShowModeHint(HairpinModeHint);
        break;
    case emShape:
        edit_.lastPoint = pointer;
        edit_.attachFlag = false;
        edit_.drawing = false;
        DrawAttachLineToPoint(session.CurStave, pointerPoint);
        ShowStaveCursor(false);
        // The shape's hint shows at every level that has hints.
        pageArea_.SetModeHint(ShapeHintBase + 2 * (edit_.shapeCode / 2));
        break;
    case emPickStave:
        ShowStaveCursor(false);
        break;
    case emCompress:
        // Worked with the mouse alone: the hint and the status line say how,
        // and how to leave, at every level.
        pageArea_.ShowModeHint(CompressModeHint);
        ShowGuidance(edit_, CompressGuidance);
        break;
    case emBlockCopy:
        // The target of a block move, and (below) of a block copy.
        pageArea_.ShowModeHint(BlockMoveTargetHint);
        break;
    case emBlockMove:
        pageArea_.ShowModeHint(BlockCopyTargetHint);
        break;
    case emPreview:
        ShowPreview(Context(), Session().CurrentPage());
        break;
    case emHeader:
    case emFooter:
        if (session.PrevEditMode != emMusic)
            break;
        ShowStaveCursor(false);
        if (!pageImage_.AllocateHeaderFooterImage(mode == emHeader)) {
            SetMode(emMusic);
            ShowStaveCursor(true);
            return false;
        }
        pageArea_.SetHintsActive(false);
        break;
    case emSaving:
        Frame().SetStatusDefaults("Saving");
        break;
    default:
        break;
    }
    pageArea_.MainImage()->update();
    return true;
}

void TMDIChild::LeaveMode(std::uint8_t mode)
{
    using namespace score_window_modes_detail;
    Score& score = EditedScore();
    EditSession& session = Session();
    const bool staveShown = StaveExists(score, session.CurStave);
    switch (mode) {
    case emBlockDrag:
        ShowStaveCursor(false);
        break;
    case emMultiSelect:
        DrawSelection(Settings().InkColour, false);
        session.SelectionCount = 0;
        TakeBackGuidance(edit_, SlurNeedsTwoNotesOfOneStave);
        break;
    case emStaveEdit: {
        ShowStaveCursor(true);
        EndStaveEdit(Context());
        StaveCopies before = std::exchange(edit_.staveEditBefore, StaveCopies());
        const bool saved = std::exchange(edit_.staveEditSaved, false);
        if (!before.Empty()) {
            const int stave = before.First();
            score.Stave(stave).staveEdit = 0;
            if (saved || before.DifferFromScore()) {
                // The edit of the mode: the stave as it was saved for undo
                // (at its first change, else now), then packed and repainted.
                std::optional<EditTransaction> edit;
                if (!saved)
                    SaveForUndo([&] { before.OpenEditAsBefore(session, edit, UndoScope::Stave(stave)); });
                if (!edit)
                    edit.emplace(score, session, UndoScope::None());
                edit->Changed(stave);
                if (Settings().FastCPU)
                    edit->ChangedPage();
            } else {
                // Nothing changed: the mode's marks go.
                Repaint(Settings().FastCPU ? EditDamage::Page() : EditDamage::Staves(stave, stave));
            }
        }
        // The shortcut comes back with the mode that took it away.
        if (const ScoreCommand* command = commands_->Find("DeleteStaveitem"))
            SetShortcut(*commands_, "DeleteStaveitem", command->shortcut);
        break;
    }
    case emText:
        if (Settings().FastCPU) {
            pageImage_.drawall(Session().CurrentPage());
        } else {
            ShowStaveCursor(true);
            ColourCurrentStaveLines(score, session, pageImage_.PageSurface(), Settings().InkColour);
        }
        break;
    case emSymbol:
        ShowStaveCursor(true);
        ColourCurrentStaveLines(score, session, pageImage_.PageSurface(), Settings().InkColour);
        pageArea_.SetHintsActive(false);
        break;
    case emLine:
        // The attach line may run outside the band of the lines drawn.
        ClearDrawingGhosts(Session(), pageImage_.PageSurface(), edit_);
        RedrawPageBand(Session().CurrentPage(), edit_.lineBandTop, edit_.lineBandBottom);
        break;
    case emCurve:
        if (!edit_.curveStarted)
            DrawAttachLineToPoint(session.CurStave, QPoint(edit_.lastPoint.x, edit_.lastPoint.y));
        edit_.curveStarted = false;
        ShowStaveCursor(true);
        break;
    case emHairpin:
        if (Settings().FastCPU) {
            pageImage_.drawall(Session().CurrentPage());
        } else {
            if (staveShown)
                pageImage_.DrawStaveAndGroup(session.CurStave, Settings().InkColour);
            if (!edit_.attachFlag)
                DrawAttachLineToPoint(session.CurStave, QPoint(edit_.lastPoint.x, edit_.lastPoint.y));
            ShowStaveCursor(true);
        }
        edit_.attachFlag = false;
        break;
    case emShape:
        ClearDrawingGhosts(Session(), pageImage_.PageSurface(), edit_);
        pageArea_.SetHintsActive(false);
        ShowStaveCursor(true);
        break;
    case emPickStave:
        ShowStaveCursor(true);
        break;
    case emCompress:
        pageArea_.SetHintsActive(false);
        TakeBackGuidance(edit_);
        ShowStaveCursor(true);
        break;
    case emBlockCopy:
    case emBlockMove:
        pageArea_.SetHintsActive(false);
        break;
    case emPreview:
        LeavePreview(*this, Session().CurrentPage());
        break;
    case emHeader:
    case emFooter:
        // Back from the header or footer strip to the page as it was.
        if (AllocatePageImage()) {
            UpdatePageExtent();
            pageImage_.drawall(Session().CurrentPage());
        }
        break;
    case emSaving:
        Frame().SetStatusDefaults("");
        Frame().ShowModeText();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Action states and menus

void TMDIChild::UpdateActionStates()
{
    const Score& score = EditedScore();
    const EditSession& session = Session();
    if (session.EditMode == emPreview)
        return;
    using namespace score_window_modes_detail;
    ScoreCommands& commands = *commands_;
    const bool music = session.EditMode == emMusic;
    const int cur = session.CurStave;
    const int staves = score.NStaves;
    const bool current = StaveExists(score, cur);
    const int page = current ? score.Stave(cur).pagen : 0;
    const int lastPage = StaveExists(score, staves) ? score.Stave(staves).pagen : 0;
    commands.SetEnabled("acNextpage", music && current && page < lastPage);
    commands.SetEnabled("acPrevPage", music && current && page > 1);
    commands.SetEnabled("acTop", music && cur > 1);
    commands.SetEnabled("acEnd", music && staves > 1 && cur < staves);
    if (commands.Action("acsound"))
        commands.SetEnabled("acsound", music && ScoreHasSoundingNote(score));
    commands.SetEnabled("acUndo", music && UndoAvailable());
    commands.SetEnabled("acDelstave", music && staves > 1);
    const StaveRange system = current ? GetStaveGroup(score, cur) : StaveRange{};
    commands.SetEnabled("acDelsystem", music && current && (system.first != 1 || system.last != staves));
    commands.SetEnabled("acMoveLastDown", music && current && system.last < staves);
    commands.SetEnabled("acMoveFirstUp", music && current && system.first > 1);
    commands.SetChecked("miPageBreakAfter", current && score.Stave(system.last).pagebreak != 0);
    // Its own test asks for the two rests, selected in multi-select mode.
    commands.SetEnabled("acmultbarcompress", music || session.EditMode == emMultiSelect, MusicModeFirst);
    // Their own tests read the bar lines around the insertion point.
    commands.SetEnabled("miMake1sttimebar", music && current, MusicModeFirst);
    commands.SetEnabled("miMake2ndtimebar", music && current, MusicModeFirst);
}

void TMDIChild::UpdateMenus()
{
    using namespace score_window_modes_detail;
    UpdateActionStates();
    ScoreCommands& commands = *commands_;
    const std::uint8_t mode = Session().EditMode;
    const bool free = !PlacingNow(Session(), edit_);
    const bool level = settings_.UserLevel > 1;
    const bool music = mode == emMusic;
    // What stands in the way, first things first.
    auto why = [&](bool modeAllows) -> std::string {
        if (!modeAllows)
            return MusicModeFirst;
        return free ? std::string() : LoadStr(FinishObjectFirst);
    };
    for (const char* name : PrintAndSaveItems)
        commands.SetEnabled(name, (music || mode == emPreview) && free, why(music || mode == emPreview));
    // Save also stores a text being typed, and the header and footer
    // texts defined (in text mode Ctrl+S is the sharp: the menu saves).
    const bool saves = music || mode == emPreview || mode == emText || IsHeaderFooterMode(mode);
    commands.SetEnabled("FileSaveItem", saves && free, why(saves));
    for (const char* name : AdvancedFileItems)
        commands.SetEnabled(name, music && free && level, level ? why(music) : LevelTwoFirst);
    commands.SetEnabled("FileExitItem", true);
    commands.SetEnabled("pageRedraw", IsTextCapableMode(mode) && free, why(IsTextCapableMode(mode)));
    for (const char* name : FreeMusicItems)
        commands.SetEnabled(name, music && free, why(music));
    for (const char* name : MusicItems)
        commands.SetEnabled(name, music, MusicModeFirst);
    for (const char* name : ScoreWideTools)
        commands.SetEnabled(name, free, why(true));
    commands.SetEnabled("Sortstaveitem", music && level, level ? MusicModeFirst : LevelTwoFirst);
    // Its own test asks for an object in hand that offers a choice.
    commands.SetEnabled("miTimesigProp", music);
    if (QAction* exportAbc = commands.Action("acExportABC"))
        exportAbc->setVisible(Settings().ABCOn);
}

void TMDIChild::DropObjectInHand() { AbandonPendingObject(EditedScore(), Session(), edit_); }

void TMDIChild::SetUndoEnabled(bool enabled)
{
    // The command does nothing outside music mode, so it is not offered
    // there.
    commands_->SetEnabled("acUndo", enabled && Session().EditMode == emMusic);
}

void TMDIChild::SetImageCursor(int cursor) { pageArea_.MainImage()->setCursor(CursorShapeFor(cursor)); }

void TMDIChild::HighlightAtInsertion()
{
    const Score& score = EditedScore();
    EditSession& session = Session();
    if (StaveExists(score, session.CurStave))
        HighlightObjectAt(score, session, Settings(), session.InsertX, score.Stave(session.CurStave).sy, false);
    UpdateActionStates();
}

void TMDIChild::acUndoExecute() { UserUndo(Context()); }
