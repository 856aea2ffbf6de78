/*
 * Moves option values between the options dialog, the frame's settings and the open score.
 * RunOptionsDialog fills the dialog, shows it and, on OK, hands it to ApplyOptionsDialog, which
 * compares each watched value with the old setting before overwriting it, so that redraws,
 * warnings and renumbering follow real changes. Program settings are stored first; without a view
 * the work ends there, and the score is not written. With one, staves, page numbering and page
 * layout follow in that order. The window commands at the end open the options through the view,
 * or apply the bagpipe format.
 */
#include "window/gui/options_command.h"

#include "dialogs/bagpipe_options_dialog.h"
#include "dialogs/options_dialog.h"
#include "files/load_score.h"
#include "layout/bar_numbers.h"
#include "layout/page_setup.h"
#include "model/blocks.h"
#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/measures.h"
#include "model/messages.h"
#include "model/score.h"
#include "model/stave_scans.h"
#include "playback/performance_timing.h"
#include "window/gui/file_commands.h"
#include "window/gui/page_layout_commands.h"
#include "window/gui/score_commands.h"

#include <QAction>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

namespace {
namespace options_command_detail {

const char* const GraphicsFormatText =
    "Important note:\n\nYou have changed an important Troubleshooting option.\n\nYOU MUST CLOSE DOWN Scorvane "
    "and restart it before printing again or this program may crash.";                                   // 760
constexpr std::size_t PrinterNameLength = 50;
// A stave size within this of the old one is no change.
constexpr double SameStaveSize = 0.002;

// The colours the dialog edits, in its type order.
constexpr std::array<Colour FrameSettings::*, ColourTypeCount> EditedColours = {
    &FrameSettings::PaperColour,     &FrameSettings::PutativeColour,  &FrameSettings::InvisibleColour, &FrameSettings::EditColour,
    &FrameSettings::SelectingColour, &FrameSettings::UniversalColour, &FrameSettings::ReplicateColour, &FrameSettings::TransposeColour,
    &FrameSettings::ImmobileColour,  &FrameSettings::ModnoteColour,   &FrameSettings::WarningColour,   &FrameSettings::CursorColour};

// A change of one of these shows on the page at once.
constexpr std::array<int, 7> RedrawnColours = {ctUniversal, ctPaper, ctTranspose, ctImmobile,
                                               ctInvisible, ctModnote, ctCursor};

// Sizes are compared with a tolerance, so that rounding in the dialog does not trigger a new
// layout: 7.000 against 7.001 counts as the same, 7.000 against 7.005 does not.
bool SameStaveGeometry(const TPageRecord& a, double aSize, const TPageRecord& b, double bSize)
{
    return !PageRecordChanged(a, b) && std::abs(aSize - bSize) <= SameStaveSize;
}

// The score's page layout as the dialog's Score page left it: the staves
// fitted to the new usable width, then the new stave size.
void ApplyScorePageLayout(TOptionForm2& dialog, const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    const PageLayoutServices services = WindowPageLayoutServices(context);
    // Layout, stave size and width are taken before anything is written, because the fitting and
    // the later size change both need the state they start from.
    const PageGeometry old{score.PageLayout, score.StaveSize};
    const double oldSize = score.StaveSize;
    if (PageRecordChanged(dialog.ScorePageRecord, score.PageLayout)) {
        const int oldWidth = int(UsableWidthPixels(score, score.PageLayout, score.StaveSize));
        // The undo scope is the whole score, and the transaction is opened before PageLayout is
        // overwritten. It closes with this block, ahead of the stave size change below.
        EditTransaction edit(score, session, UndoScope::WholeScore(score));
        score.PageLayout = dialog.ScorePageRecord;
        // A false result ends the whole operation, so a new stave size chosen in the same dialog
        // is not applied either.
        if (!FitStavesToWidth(context, edit, int(UsableWidthPixels(score, score.PageLayout, score.StaveSize)), oldWidth, true, old, services))
            return;
    }
    // A size of zero or less means there is none to apply. The comparison uses the size saved on
    // entry, not score.StaveSize, which the fitting above was free to work with.
    if (dialog.ScoreStaveSize > 0 && std::abs(dialog.ScoreStaveSize - oldSize) > SameStaveSize)
        ApplyLayoutChange(context, true, 0, dialog.ScoreStaveSize, oldSize, services);
}

// The window's options: the frame's dialog, on that page, with the rulers
// and the page following what changed.
void RunWindowOptions(const CommandContext& context, int page)
{
    // Kept because EditOptions may change the setting; the rulers are shown or hidden below when
    // the two differ, and left alone otherwise.
    const bool rulers = context.settings.RulersOn;
    if (!context.view.HasOptions())
        return;
    const bool redraw = context.view.EditOptions(page);
    // Puts the score's staves in step with its bagpipe flag once the dialog is done, whether or
    // not a repaint was asked for.
    ApplyGHBMusic(context.score, context.score.ScoreSettings.bagpipe);
    if (ViewRulers* shown = context.view.Rulers(); shown && rulers != context.settings.RulersOn)
        shown->ShowRulers(context.settings.RulersOn, true);
    if (redraw)
        context.view.Repaint(EditDamage::Page());
}

// The first bar number the dialog shows: a score begun from a template
// keeps none (0), which shows as 1.
int ShownFirstBarNumber(const Score& score)
{
    // A stored 0 shows as 1, a stored 17 as 17, and a score without staves as 1, so Stave(1) is
    // not read when it does not exist.
    return std::max<int>(1, score.NStaves > 0 ? score.Stave(1).sbarn : 1);
}

} // namespace options_command_detail
} // namespace

void ApplyGHBMusic(Score& score, bool on)
{
    ApplyBagpipeSwitch(score, on ? 1 : 0);
}

// Some values are turned round on the way in: templates are shown as "no templates", and the
// wording and the units as yes or no, with 0 meaning British and inches. ApplyOptionsDialog
// reverses each of these, so a change to one side needs the same change to the other.
void FillOptionsDialog(const Score& score, TOptionForm2& dialog, const FrameSettings& frame, ScoreView* view)
{
    using namespace options_command_detail;
    dialog.SetPrinterName(frame.ChosenPrinter);
    dialog.SetScorePageVisible(view != nullptr);

    dialog.SetUserLevel(frame.UserLevel);
    dialog.SetScrollbars(frame.ScrollBarsOn);
    if (view)
        ShowScoreScrollBars(frame, false);
    dialog.SetScrollSpeed(frame.ScrollSpeed);
    dialog.SetHardSpace(frame.HardSpaceOn);
    dialog.SetRulers(frame.RulersOn);
    dialog.SetAllowABC(frame.ABCOn);
    dialog.SetCursorType(frame.CursorShape);
    dialog.SetCursorThickness(frame.CursorThickness);
    dialog.SetNoTemplates(!frame.TemplatesOn);
    dialog.SetBackups(frame.BackupsOn);
    dialog.SetAllClefs(frame.AllClefs);
    dialog.SetAllDots(frame.ThreeDots);
    dialog.SetLineWidth(frame.DefaultLineWidth);
    dialog.SetCurveWidth(frame.DefaultCurveDepth);
    dialog.SetBritish(frame.Terminology == 0);
    dialog.SetPulse(score.ScoreSettings.pulse);
    dialog.SetFullBarRestSemibreve(score.ScoreSettings.fullbarrest);
    dialog.SetGraphicsFormat2(frame.DIBPrinting);
    dialog.SetPrinterResets(frame.PrinterResets != 0);
    dialog.SetPrintMethod2(frame.PrintAlgo2);
    dialog.SetSpacing(score.ScoreSettings.spacing);
    dialog.SetInches(frame.MeasureUnits == 0);
    dialog.SetAutoSave(frame.AutoBackupOn);
    dialog.SetBackupMinutes(frame.BackupInterval);
    dialog.SetWithNaturals(frame.NaturalsInKeyChange);
    dialog.SetObjectsUnlocked(frame.ObjectsUnlocked);
    dialog.SetAnnotation(frame.AnnotationFlags);
    dialog.SetBlockOutline(frame.OutlineBlock);

    // The dialog works on its own copies of the page record and stave size. They reach the score
    // through ApplyOptionsDialog, and the flag is cleared so that it reports changes made from
    // here on.
    dialog.ScorePageRecord = score.PageLayout;
    dialog.DialogDefaultStaveSize = frame.DefaultStaveSize;
    dialog.ScoreStaveSize = score.StaveSize;
    dialog.PageLayoutChanged = false;
    if (view) {
        dialog.SetFirstBarNumber(ShownFirstBarNumber(score));
        if (const FileActions* files = view->Files())
            dialog.ScoreFileName = files->FileName();
    }

    dialog.SetFirstPageNumber(score.ScoreSettings.startpage);
    dialog.SetStartPicture(frame.StartPictureChoice);
    dialog.SetBagpipeMusic(score.ScoreSettings.bagpipe ? 1 : 0);
    dialog.SetQuarterTones(score.ScoreSettings.quartertones);
    // WorkColours and EditedColours share one index, so the order of the member table decides
    // which setting each dialog colour stands for, here and when the colours are copied back.
    for (std::size_t i = 0; i < EditedColours.size(); ++i)
        dialog.WorkColours[i] = frame.*EditedColours[i];
    dialog.SetSchemeColour(frame.colour);
    dialog.SetRandomScheme(frame.randomColour);
}

// Takes over the dialog's values after OK. The order matters: each comparison with an old setting
// comes before the line that stores the new one, and the steps that need a score come after the
// return for a missing view. terminologyBefore is passed in so that the wording is compared with
// what it was before the dialog was shown.
OptionsOutcome ApplyOptionsDialog(Score& score, EditSession& session, TOptionForm2& dialog, OptionsFrame& frame, ScoreView* view,
                                  std::uint8_t terminologyBefore)
{
    using namespace options_command_detail;
    OptionsOutcome outcome;
    outcome.confirmed = true;
    outcome.terminologyBefore = terminologyBefore;

    FrameSettings& settings = frame.Settings();
    // Must run before the copy below, after which old and new colours would be equal and no redraw
    // would be asked for. Colours outside RedrawnColours, such as the warning colour, are stored
    // without setting the flag here.
    for (int type : RedrawnColours)
        outcome.redraw = outcome.redraw || dialog.WorkColours[std::size_t(type)] != settings.*EditedColours[std::size_t(type)];
    outcome.redraw = outcome.redraw || dialog.GetCursorThickness() != settings.CursorThickness;
    for (std::size_t i = 0; i < EditedColours.size(); ++i)
        settings.*EditedColours[i] = dialog.WorkColours[i];
    settings.CursorThickness = dialog.GetCursorThickness();
    settings.colour = dialog.GetSchemeColour();
    settings.randomColour = dialog.GetRandomScheme();

    settings.UserLevel = std::uint8_t(dialog.GetUserLevel());
    // Called once the new user level is stored, so that the menus can be worked out from it.
    frame.UpdateMenuItems();

    settings.ScrollBarsOn = dialog.GetScrollbars();
    settings.ScrollSpeed = dialog.GetScrollSpeed();
    settings.RulersOn = dialog.GetRulers();
    if (view) {
        ShowScoreScrollBars(settings, false);
        // The cursor is taken off the page while the old shape is still set and put back once the
        // new one is; changing the shape while it shows could leave the old drawing behind.
        view->ShowStaveCursor(false);
        settings.CursorShape = dialog.GetCursorType();
        view->ShowStaveCursor(true);
    } else {
        settings.CursorShape = dialog.GetCursorType();
    }

    settings.BackupsOn = dialog.GetBackups();
    settings.AllClefs = dialog.GetAllClefs();
    settings.ThreeDots = dialog.GetAllDots();
    settings.DefaultLineWidth = dialog.GetLineWidth();
    settings.DefaultCurveDepth = dialog.GetCurveWidth();
    settings.Terminology = dialog.GetBritish() ? 0 : 1;

    // The score's own options exist only while a score is open; the score
    // counts as changed only when one of them changed.
    const TScoreSettings scoreOptionsBefore = score.ScoreSettings;
    if (view) {
        score.ScoreSettings.pulse = std::uint8_t(dialog.GetPulse());
        score.ScoreSettings.spacing = std::uint8_t(dialog.GetSpacing());
        score.ScoreSettings.fullbarrest = std::uint8_t(dialog.GetFullBarRestSemibreve());
        score.ScoreSettings.quartertones = dialog.GetQuarterTones();
    }
    settings.ABCOn = dialog.GetAllowABC();

    // The warning depends on the old value, so it comes before DIBPrinting is stored. Without
    // message boxes installed the option changes silently.
    if (dialog.GetGraphicsFormat2() != settings.DIBPrinting)
        if (MessageBoxes* boxes = GetMessageBoxes())
            boxes->Show(MessageKind::Warning, "Warning", GraphicsFormatText);
    settings.DIBPrinting = dialog.GetGraphicsFormat2();
    settings.PrinterResets = dialog.GetPrinterResets() ? 1 : 0;
    settings.PrintAlgo2 = dialog.GetPrintMethod2();
    settings.HardSpaceOn = dialog.GetHardSpace();
    settings.AutoBackupOn = dialog.GetAutoSave();
    settings.BackupInterval = dialog.GetBackupMinutes();
    settings.NaturalsInKeyChange = dialog.GetWithNaturals();
    settings.TemplatesOn = !dialog.GetNoTemplates();
    settings.ObjectsUnlocked = dialog.GetObjectsUnlocked();
    settings.AnnotationFlags = dialog.GetAnnotation() ? 255 : 0;
    settings.OutlineBlock = dialog.GetBlockOutline();
    settings.MeasureUnits = dialog.GetInches() ? 0 : 1;
    settings.DefaultStaveSize = dialog.DialogDefaultStaveSize;

    // Longer names are cut, so one of 60 characters keeps its first 50; shorter ones are kept
    // whole.
    settings.ChosenPrinter = dialog.GetPrinterName().substr(0, PrinterNameLength);
    settings.StartPictureChoice = dialog.GetStartPicture();
    frame.ShowABCItems(settings.ABCOn);
    // From here on the view is known to exist, which the code below relies on when it uses it
    // without a check. The tutorial is handled on this path too, as the return skips the same test
    // at the end.
    if (!view) {
        if (settings.Terminology != terminologyBefore)
            frame.LoadTutorialText();
        return outcome;
    }

    // The bagpipe switch and the first bar number change the staves: one
    // undoable step, renumbered as it commits.
    const bool bagpipe = dialog.GetBagpipeMusic() == 1;
    // The bars are renumbered when the number was changed in the dialog,
    // not where it shows a score without a first bar number as 1.
    const bool renumber = score.NStaves > 0 && dialog.GetFirstBarNumber() != ShownFirstBarNumber(score);
    // A stored first bar number of 0 is shown as 1: leaving the 1 alone compares 1 with 1 and
    // renumbers nothing, while entering 5 compares 5 with 1 and does.
    if (bagpipe != score.ScoreSettings.bagpipe || renumber) {
        // Opened before the bagpipe switch and the bar number touch the staves, so that undo gets
        // them as they were.
        EditTransaction edit(score, session, UndoScope::AllStaves(score));
        ApplyGHBMusic(score, bagpipe);
        if (renumber) {
            score.Stave(1).sbarn = std::uint16_t(dialog.GetFirstBarNumber());
            // The renumbering waits for the commit and reads the first bar number from stave 1 at
            // that point, so the assignment above has to come first. The references captured stay
            // valid because score and session outlive the transaction.
            edit.AtCommit([&score, &session] {
                RenumberBars(score, session, PerformanceTiming(), 1, score.NStaves, score.Stave(1).sbarn, "", false, 0, 0, false,
                             score.ScoreSettings.barnumtype, score.ScoreSettings.barnumfreq);
            });
        }
        edit.Changed(1, score.NStaves);
        edit.ChangedPage();
        outcome.redraw = outcome.redraw || renumber;
    } else {
        // Neither value changed, so the flag already in force is applied again, with no undo step.
        ApplyGHBMusic(score, bagpipe);
    }

    if (dialog.GetFirstPageNumber() != score.ScoreSettings.startpage) {
        score.ScoreSettings.startpage = std::uint16_t(dialog.GetFirstPageNumber());
        frame.RecaptionPageTabs();
    }
    // The interval and the on/off setting were stored further up, so the timer picks up the new
    // values. A window need not have a timer.
    if (TBackupTimer* timer = BackupTimerOf(view->DialogParent()))
        timer->ApplySettings();

    // The snapshot was taken before the first page number was written, so a new start page marks
    // the score as modified just as a new spacing does.
    if (score.ScoreSettings != scoreOptionsBefore)
        view->SetModified(true);
    // Both tests are needed: the flag tells that the page was edited in the dialog, the comparison
    // drops edits that ended where they began. The layout comes after the other score options and
    // opens its own transaction.
    if (dialog.PageLayoutChanged
        && !SameStaveGeometry(dialog.ScorePageRecord, dialog.ScoreStaveSize, score.PageLayout, score.StaveSize))
        ApplyScorePageLayout(dialog, CommandContext{score, session, *view, view->Settings()});
    if (settings.Terminology != terminologyBefore)
        frame.LoadTutorialText();
    outcome.redraw = outcome.redraw || dialog.OptionsChanged;
    return outcome;
}

OptionsOutcome RunOptionsDialog(Score& score, EditSession& session, TOptionForm2& dialog, OptionsFrame& frame, ScoreView* view,
                                int page)
{
    // Read before the dialog is shown, as ApplyOptionsDialog stores the new wording in these same
    // settings and would otherwise have nothing to compare it with.
    const std::uint8_t terminology = frame.Settings().Terminology;
    FillOptionsDialog(score, dialog, frame.Settings(), view);
    if (page >= 0)
        dialog.pages()->setCurrentIndex(page);
    // Any other way of closing gives a default outcome, with confirmed and redraw both false, and
    // skips the copying back.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return ApplyOptionsDialog(score, session, dialog, frame, view, terminology);
}

// ---------------------------------------------------------------------------
// Bagpipe music

bool FormatForBagpipeMusic(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    TGHBopts dialog(context.view.DialogParent());
    // Cancel returns before SetGhbStyle is reached. After OK the result is true for every choice,
    // including none.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // NothingChosen goes along with the single choices, so that SetGhbStyle can tell an empty
    // selection, which takes the conventions off, from a partial one.
    SetGhbStyle(score, session, dialog.GetGraceStemsUp(), dialog.GetGraceThreeBeams(), dialog.GetLargeStemsDown(),
                dialog.GetImpliedKeySig(), dialog.GetTransposeUp(), dialog.GetBagpipeSound(),
                dialog.GetGHBTemperament(), dialog.NothingChosen());
    return true;
}

// Both options commands share RunWindowOptions and differ in the page passed: -1 asks for no
// particular page, while "Global Options" names the document page.
void InstallOptionsCommands(ScoreCommands& commands)
{
    commands.Add(MakeScoreCommand("acOptions", "Options", "Ctrl+O", "Opt&ions",
                                  [](CommandContext& context) { options_command_detail::RunWindowOptions(context, -1); }));
    commands.Add(MakeScoreCommand("Properties9", "Global Options", "", "Opt&ions", [](CommandContext& context) {
        options_command_detail::RunWindowOptions(context, TOptionForm2::tsDocument);
    }));
    commands.Add(MakeScoreCommand("FormatforGHB1", "Format for bagpipe music", "", "&Tools",
                                  [](CommandContext& context) { FormatForBagpipeMusic(context); }));
}
