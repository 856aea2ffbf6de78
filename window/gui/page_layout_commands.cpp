/*
 * Changes a score's page record or stave size and then brings the staves, the page image and the
 * pagination into line with it. PageLayoutExecute opens a whole-score edit, lets the dialog change
 * the geometry and passes that edit to FitStavesToWidth, while ApplyLayoutChange handles a new
 * stave size under an edit of its own. Each compares the usable width in pixels before and after,
 * asks what to do with the staves, then allocates the page image and paginates by its height, in
 * that order. A path that gives up puts the old geometry back itself before it returns.
 */
#include "window/gui/page_layout_commands.h"

#include "dialogs/cutoff_dialog.h"
#include "dialogs/layout_change_dialog.h"
#include "dialogs/page_layout_dialog.h"
#include "layout/pagination.h"
#include "layout/reflow.h"
#include "model/blocks.h"
#include "model/edit_transaction.h"
#include "model/measures.h"
#include "model/messages.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/stem_directions.h"
#include "model/tidy.h"
#include "model/undo_ring.h"
#include "playback/performance_timing.h"
#include "render/gui/page_image.h"
#include "window/gui/reflow_command.h"
#include "window/gui/score_commands.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// Music keeps this many pixels clear of the plate's right edge.
constexpr int RightClearance = 5;
// Usable widths that differ by no more than this are the same layout.
constexpr int SameWidthTolerance = 2;
// An object's x is a signed 16-bit number: a page wider than this cannot
// hold the music.
constexpr int WidestPageImage = INT16_MAX;

const char* const LayoutCaptionStart = "Layout setup  for ";
const char* const SameStaveSizeText = "The new stave size is the same as the old! - no change made.";
const char* const BitmapFailedText = "Failed to allocate new bitmap. Old values retained.";
const char* const MarginsNeedReflowText = "You cannot increase left/right margins to the required size without "
                                          "reflowing the music because objects would fall off the edge.";
const char* const StaveSizeNeedsReflowText = "You cannot increase the stave size to the required size without "
                                             "reflowing the music because objects would fall off the edge.";

void Warn(const std::string& text)
{
    // With no message boxes installed the warning is dropped and the caller carries on.
    if (MessageBoxes* boxes = GetMessageBoxes())
        boxes->Show(MessageKind::Warning, "Warning", text);
}

// The stave size is a parameter so that a width can be worked out for a size the score does not
// hold yet. Fractions of a pixel are cut off, so widths compare as whole numbers.
int UsableWidth(const Score& score, const TPageRecord& page, double staveSize)
{
    return int(UsableWidthPixels(score, page, staveSize));
}

// Puts back only the page record and the stave size. Staves that were already changed, and the
// undo records, are left to the caller's edit.
void RestoreGeometry(Score& score, const PageGeometry& old)
{
    score.PageLayout = old.page;
    score.StaveSize = old.staveSize;
}

// The cut-off dialog: 0 leave the staves, 1 cut near the edge, 2 cut at the
// rightmost object. Closing it leaves them.
int AskWhereToCut(const CommandContext& context, const DialogExec& exec)
{
    const Score& score = context.score;
    TCutoffWhere ask(context.view.DialogParent());
    // Without objects there is no rightmost object to cut at, so the dialog has to know whether
    // there are some.
    ask.SetHasObjects(RangeHasObjects(score, 1, score.NStaves));
    ask.SetChoice(coNoChange);
    if (exec(ask) != QDialog::Accepted)
        return coNoChange;
    return std::max(ask.GetChoice(), int(coNoChange));
}

// The layout change dialog; Cancel (or no choice) answers abandon.
int AskLayoutChange(const CommandContext& context, const DialogExec& exec, int oldWidth, int extent, int newWidth)
{
    TLayoutchange ask(context.settings.Terminology, context.view.DialogParent());
    ask.SetSituation(oldWidth, extent, newWidth);
    ask.SetChoice(lcAbandon);
    if (exec(ask) != QDialog::Accepted)
        return lcAbandon;
    return std::max(ask.GetChoice(), int(lcAbandon));
}

// Deletes the page-level texts of the type (header or footer texts) as part
// of the edit; true when there were any.
bool DeletePageTexts(Score& score, EditTransaction& edit, std::uint8_t type)
{
    // Stave 0 holds the page-level texts and may be absent, so it is tested before Stave(0) is
    // used.
    if (!score.Staves[0])
        return false;
    bool any = false;
    // Looks before saving, so that a score without such texts gets no undo record and the caller
    // can still cancel its edit as unchanged.
    for (int i = 1; i <= score.Stave(0).nobj; ++i)
        any = any || score.Stave(0).objects[i].typ == type;
    if (!any)
        return false;
    edit.Save(UndoScope::Stave(0));
    for (int i = 1; i <= score.Stave(0).nobj; ++i)
        if (score.Stave(0).objects[i].typ == type)
            DeleteObject(score, 0, i);
    edit.Changed(0);
    return true;
}

// The reflow as one step with the edit's own whole-score save: the records
// the reflow wrote for itself are dropped once it succeeded.
int ReflowWithinEdit(const PageLayoutServices& services, const EditTransaction& edit, int targetWidth)
{
    // Calling an empty std::function throws, so a missing reflow is answered with -1, which the
    // callers handle as a refusal.
    if (!services.reflow)
        return -1;
    // The count taken beforehand tells the reflow's own records from the older ones: with 5 before
    // and 7 after, 2 are discarded and the edit's whole-score record remains the one undo step.
    const int before = UndoCount;
    const int row = services.reflow(targetWidth);
    if (row != -1 && UndoCount > before)
        UndoDiscard(UndoCount - before, &edit.Window());
    return row;
}

// A narrower plate that keeps the stave layouts: the staves that reach past
// the new right end are shortened, unless objects would fall off it (then
// the user is told which staves, and false).
bool ShortenStavesForNarrowerPlate(Score& score, int newRight, int oldRight)
{
    // Starts as false, so the narrowing counts as refused unless the check says otherwise.
    bool ok = false;
    ReducePaperWidthCheck(score, newRight, oldRight, ok);
    return ok;
}

} // namespace

// The score must already hold the new page record and stave size on entry; old is the way back.
// Equal widths skip only the stave questions: the page image and the pagination are still redone,
// since the page may have changed in other ways. After an abandoned choice the edit is still open,
// and the caller decides whether to cancel it.
bool FitStavesToWidth(const CommandContext& context, EditTransaction& edit, int newWidth, int oldWidth, bool redraw,
                      const PageGeometry& old, const PageLayoutServices& services)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (newWidth != oldWidth) {
        const int rightmost = MaxObjectRightEdge(score);
        const int cut = newWidth - RightClearance;
        const bool narrower = newWidth < oldWidth;
        // For a new width of 800, staves ending at 795 or less need nothing, while one ending at
        // 796 leads on to the questions below.
        if (narrower && newWidth >= MaxStaveRightEnd(score, 1, score.NStaves) + RightClearance) {
            // Every stave already ends inside the new plate.
        } else if (narrower && rightmost < cut) {
            // Only the empty ends of staves overhang.
            const int where = AskWhereToCut(context, services.exec);
            if (where != coNoChange) {
                // A cut near the edge ends the staves at the clearance, for example 795 on a plate
                // of 800. The other choice ends them at the rightmost object, which lies left of
                // that here, so no object loses its stave.
                SetStaveRightEnds(score, 1, score.NStaves, where == coNearEdge ? cut : rightmost);
                edit.Changed(1, score.NStaves);
            }
        } else {
            // A wider plate comes here too, as does a narrower one whose rightmost object lies
            // exactly on the cut. That object still fits, so the warning is kept for objects
            // beyond it.
            if (cut < rightmost)
                Warn(MarginsNeedReflowText);
            const int choice = AskLayoutChange(context, services.exec, oldWidth, rightmost, newWidth);
            if (choice == lcAbandon) {
                RestoreGeometry(score, old);
                return false;
            }
            // Keeping the layout on a narrower plate still means shortening staves that reach past
            // it. Both right ends are passed with the clearance taken off, and a refusal is
            // handled like an abandoned change.
            if (choice == lcNoChange && narrower && !ShortenStavesForNarrowerPlate(score, cut, oldWidth - RightClearance)) {
                RestoreGeometry(score, old);
                return false;
            }
            // The difference is signed: going from 700 to 760 lengthens by 60, and a narrower
            // plate gives a negative amount.
            if (choice == lcExtendStaves || choice == lcExtendStavesAndMusic)
                StretchStaves(score, newWidth - oldWidth, choice == lcExtendStavesAndMusic);
            // The target is the cut and not the full width, so that reflowed systems keep the
            // clearance at the right edge.
            if (choice == lcReflow && ReflowWithinEdit(services, edit, cut) == -1) {
                RestoreGeometry(score, old);
                return false;
            }
            edit.Changed(1, score.NStaves);
        }
    }

    context.view.GotoPage(1, false);
    if (!context.view.AllocatePageImage()) {
        ErrorBox(BitmapFailedText);
        // The undo records bring back the old page and whatever the staves
        // went through.
        edit.RollBack();
        RestoreGeometry(score, old);
        // The geometry has to be back before this call, so that the image is made for the old page
        // again.
        context.view.AllocatePageImage();
        context.view.UpdatePageExtent();
        return false;
    }
    context.view.UpdatePageExtent();
    // Needs the height of the new page image, so it cannot run before the allocation. The systems
    // may land on other pages, which is why page 1 is selected again afterwards.
    PaginateSystems(score, session, context.view.PageImageHeight());
    context.view.GotoPage(1, false);
    if (redraw)
        edit.ChangedPage();
    return true;
}

void ApplyLayoutChange(const CommandContext& context, bool redraw, double minimum, double newSize, double oldSize,
                       const PageLayoutServices& services)
{
    Score& score = context.score;
    EditSession& session = context.session;
    // The limit is taken 0.001 below the fitting scale, so that it lies just inside the largest
    // size that still fits.
    if (minimum == 0)
        minimum = FitWidthScale(score) - 0.001;
    const int oldWidth = UsableWidth(score, score.PageLayout, oldSize);
    const int newWidth = UsableWidth(score, score.PageLayout, newSize);
    const int minWidth = UsableWidth(score, score.PageLayout, minimum);
    // Widths of 740 and 742 count as the same, 740 and 743 do not. The test comes before the edit
    // is opened, so there is nothing to cancel.
    if (std::abs(oldWidth - newWidth) <= SameWidthTolerance) {
        InformationBox(SameStaveSizeText);
        return;
    }

    EditTransaction edit(score, session, UndoScope::WholeScore(score));
    // On the same paper a larger stave size leaves fewer usable pixels. A new width below the one
    // at the limit therefore means that the widest object would fall off.
    if (newWidth < minWidth)
        Warn(StaveSizeNeedsReflowText);
    const int choice = AskLayoutChange(context, services.exec, oldWidth, minWidth, newWidth);
    if (choice == lcAbandon) {
        edit.Cancel();
        return;
    }
    if (choice == lcExtendStaves || choice == lcExtendStavesAndMusic)
        StretchStaves(score, newWidth - oldWidth, choice == lcExtendStavesAndMusic);
    edit.Changed(1, score.NStaves);
    // Has to be stored before the reflow, because the window's reflow service reads the stave size
    // from the score.
    score.StaveSize = newSize;
    if (choice == lcReflow && ReflowWithinEdit(services, edit, newWidth - RightClearance) == -1) {
        // The music stays as it was, so the stave size does too.
        score.StaveSize = oldSize;
        edit.Cancel();
        context.view.Repaint(EditDamage::Page());
        return;
    }

    const bool allocated = context.view.AllocatePageImage();
    if (allocated)
        context.view.UpdatePageExtent();
    // A width of 32767 is still accepted; 32768 is taken back just as a failed allocation is.
    if (!allocated || UsableWidthPx > WidestPageImage) {
        if (allocated)
            ErrorBoxResNext(910);
        // Everything the change did is taken back with its undo record.
        edit.RollBack();
        score.StaveSize = oldSize;
        context.view.AllocatePageImage();
        context.view.UpdatePageExtent();
        context.view.GotoPage(1, redraw);
        return;
    }
    PaginateSystems(score, session, context.view.PageImageHeight());
    context.view.GotoPage(1, false);
    if (redraw)
        edit.ChangedPage();
}

bool PageLayoutExecute(const CommandContext& context, const PageLayoutServices& services)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (!services.editPageLayout)
        return false;
    // The old geometry and width are taken before the dialog runs, because it can change the
    // score's stave size directly.
    const PageGeometry old{score.PageLayout, score.StaveSize};
    const int oldWidth = UsableWidth(score, score.PageLayout, score.StaveSize);

    EditTransaction edit(score, session, UndoScope::WholeScore(score));
    // The dialog works on a copy of the record, which is stored in the score before the fitting so
    // that the new width is computed from it.
    TPageRecord page = score.PageLayout;
    const bool changed = services.editPageLayout(LayoutCaptionStart + (context.view.Files() ? context.view.Files()->FileName() : std::string()), page);
    score.PageLayout = page;
    bool kept = false;
    if (changed)
        kept = FitStavesToWidth(context, edit, UsableWidth(score, score.PageLayout, score.StaveSize), oldWidth, true, old, services);
    // A failed allocation in FitStavesToWidth rolls the edit back. Text deletions after that would
    // belong to no undo step, so the command ends here.
    if (!edit.Open())
        return false;
    bool deleted = false;
    // Reads the margin after the fitting, so an abandoned layout is judged by its old margins. The
    // test also runs when the dialog changed nothing.
    if (score.PageLayout.headerMargin == 0)
        deleted = DeletePageTexts(score, edit, otHeadertext) || deleted;
    // The call stands to the left of || so that footer texts are deleted even when header texts
    // already were.
    if (score.PageLayout.footerMargin == 0)
        deleted = DeletePageTexts(score, edit, otFootertext) || deleted;
    // Deleted texts alone are enough to keep the edit, even if the new layout was given up.
    if (!kept && !deleted) {
        edit.Cancel();
        return false;
    }
    return true;
}

// The lambdas hold a copy of the context, so they may outlive the caller's own. Its score is a
// reference, however, and must live as long as the services are used.
PageLayoutServices WindowPageLayoutServices(const CommandContext& context)
{
    PageLayoutServices services;
    services.editPageLayout = [context](const std::string& caption, TPageRecord& page) {
        return EditPageLayout(context.score, context.view.ChangeSettings(), caption, page, context.view.Pages()->PageBitmap(),
                              context.view.DialogParent());
    };
    services.reflow = [context](int targetWidth) {
        Score& score = context.score;
        WindowReflowQuestions questions(context.view.DialogParent());
        ReflowRequest request;
        request.first = 1;
        request.last = score.NStaves;
        // Old and new size are equal because the callers store the new size in the score before
        // they ask for a reflow.
        request.oldStaveSize = request.newStaveSize = score.StaveSize;
        request.targetWidth = targetWidth;
        request.lineLength = context.settings.LineLengthSetting;
        return ReflowScore(score, context.session, request, questions, PerformanceTiming());
    };
    return services;
}

void InstallPageLayoutCommands(ScoreCommands& commands)
{
    // Both menu items run this one command, and the services are built afresh on each call from
    // the context of that moment.
    auto pageLayout = [](CommandContext& context) { PageLayoutExecute(context, WindowPageLayoutServices(context)); };
    commands.Add(Needing(HasPages, MakeScoreCommand("PageLayoutitem", "Page Layout", "", "&Page", pageLayout,
                                                    "Paper size, margins and stave size")));
    commands.Add(Needing(HasPages, MakeScoreCommand("Stavesizeitem", "Stave Size", "", "&Page", pageLayout,
                                                    "Paper size, margins and stave size")));
}
