/*
 * Puts the page-turning, score-end, repagination and ruler commands into the command table and
 * carries most of them out. A command's function receives a CommandContext when it runs and works
 * through its score, session and view, so nothing is kept here between calls. Page turns end in
 * the view's GotoPage; moves to the top or bottom of a page instead step the current stave, with
 * the scroll speed changed for the length of the move. A typed page number is first brought into
 * the score's range. Repagination runs inside an edit transaction, with the bar numbers redone at
 * its commit.
 */
#include "window/gui/navigation.h"

#include "layout/bar_numbers.h"
#include "layout/pagination.h"
#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/horizontal_measures.h"
#include "model/measures.h"
#include "model/object_kinds.h"
#include "model/messages.h"
#include "model/object_access.h"
#include "model/score.h"
#include "model/strings.h"
#include "playback/performance_timing.h"
#include "render/gui/feedback.h"
#include "widgets/tiled_scroll_box.h"
#include "window/edit_state.h"
#include "window/gui/mouse_editing.h"
#include "window/gui/note_editing.h"
#include "window/gui/pointer_focus.h"
#include "window/gui/score_commands.h"
#include "window/placing.h"
#include "window/pointer_hits.h"
#include "window/placing.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
namespace navigation_detail {

// Text ids of the page-number prompt and of its correction.
constexpr int GotoPageCaptionId = 114;
constexpr int GotoPagePromptId = 115;
// A printf format, which MissingPageText fills with a word, the typed number, a second word and
// the page gone to.
constexpr int MissingTextId = 128;
constexpr int PageWordId = 104;
constexpr int PageWordLowerId = 105;

// Next page (direction 1) and Previous page (-1): a block in hand goes
// along to that page.
void NextpageClick(const CommandContext& context, int direction)
{
    // In the two block-placing modes the target has to change page too, so the turn is left to
    // MoveBlockToOtherPage and GotoPage isn't called from here.
    const EditSession& session = context.session;
    if (session.EditMode == emBlockCopy || session.EditMode == emBlockMove)
        MoveBlockToOtherPage(context, direction);
    else
        context.view.GotoPage(context.session.CurrentPage() + direction, true);
}

// Top and End: the score's first or last stave, its page drawn and the
// working area on it.
void GoToEndStave(const CommandContext& context, bool end)
{
    Score& score = context.score;
    EditSession& session = context.session;
    ScoreView& view = context.view;
    // Staves count from 1, so NStaves is itself the number of the last one.
    const int stave = end ? score.NStaves : 1;
    // Leaves before the view or the session has been touched.
    if (!StaveExists(score, stave))
        return;
    view.GotoStave(stave, true);
    session.InsertX = TypingStartX(score, stave);
    view.SetCurrentStave(stave);
    // The top is taken as page 1 without a lookup, while the end reads the page from the last
    // stave. This must come before drawall, which is given the session's current page.
    context.session.SetCurrentPage(end ? score.Stave(stave).pagen : 1);
    view.Pages()->drawall(context.session.CurrentPage());
    if (PointerArea* pointer = view.Pointer())
        pointer->SetWorkingAreaLimits(session.CurStave, session.CurStave);
}

// Commands that depend on pages or rulers are wrapped in Needing with their condition; those
// registered through the local add carry no such condition.
void InstallNavigation(ScoreCommands& commands)
{
    // The last argument is the hint and may be left out, which gives an empty one. The lambda
    // holds commands by reference and is used only during this call.
    auto add = [&commands](const char* name, const char* caption, const char* shortcut, const char* menu,
                           std::function<void(CommandContext&)> run, const char* hint = "") {
        ScoreCommand command;
        command.name = name;
        command.caption = QString::fromUtf8(caption);
        command.shortcut = QString::fromUtf8(shortcut);
        command.menu = QString::fromUtf8(menu);
        command.run = std::move(run);
        command.hint = QString::fromUtf8(hint);
        return commands.Add(command);
    };
    // The menu items; the actions of the same commands sit on the tool bar.
    add("Nextpage", "&Next page", "", "&Page", [](CommandContext& context) { NextpageClick(context, 1); });
    add("PreviousPage", "&Previous page", "", "&Page", [](CommandContext& context) { NextpageClick(context, -1); });
    add("Pagenumber1", "Page n&umber...", "", "&Page", [](CommandContext& context) { Pagenumber1Click(context); });
    commands.Add(Needing(HasPages, MakeScoreCommand("acTop", "Top", "Shift+Ctrl+PgUp", "&Page",
                                                    [](CommandContext& context) { GoToEndStave(context, false); },
                                                    "Go to the top of the score")));
    commands.Add(Needing(HasPages, MakeScoreCommand("acEnd", "End", "Shift+Ctrl+PgDown", "&Page",
                                                    [](CommandContext& context) { GoToEndStave(context, true); },
                                                    "Go to the end of the score")));
    add("acPageTop", "Top of Page", "", "&Page", [](CommandContext& context) { acPageTopExecute(context); });
    add("acPageBottom", "Page Bottom", "", "&Page", [](CommandContext& context) { acPageBottomExecute(context); });
    add("Repaginateitem", "Repa&ginate", "Ctrl+F5", "&Page", [](CommandContext& context) { RepaginateitemClick(context); });
    // An empty menu name, but a shortcut, the reverse of the Nextpage entry above. This one calls
    // GotoPage in every edit mode.
    add("acNextpage", "&Next page", "Alt+PgDown", "", [](CommandContext& context) { acNextpageExecute(context); },
        "Next page");
    add("acPrevPage", "&Previous page", "Alt+PgUp", "", [](CommandContext& context) { acPrevPageExecute(context); },
        "Previous page");

    ScoreCommand ruler;
    ruler.name = "miRuler";
    ruler.caption = "With Rulers";
    ruler.shortcut = "F4";
    ruler.menu = "&View";
    ruler.checkable = true;
    ruler.run = [](CommandContext& context) {
        FrameSettings& settings = context.view.ChangeSettings();
        // The setting is flipped first and then passed for both arguments of ShowRulers, so the
        // stored state and the display change together.
        settings.RulersOn = !settings.RulersOn;
        context.view.Rulers()->ShowRulers(settings.RulersOn, settings.RulersOn);
    };
    commands.Add(Needing(HasRulers, ruler));
    commands.Add(Needing(HasRulers, MakeScoreCommand("miHide", "Hide Rulers", "", "", [](CommandContext& context) {
                             context.view.ChangeSettings().RulersOn = false;
                             context.view.Rulers()->ShowRulers(false, false);
                         })));
    commands.Add(Needing(HasRulers, MakeScoreCommand("miChangeUnits", "Change Units", "", "", [](CommandContext& context) {
                             // The unit flag is changed before the rulers are turned off and on
                             // again, so that they come up with the new unit.
                             context.view.Edit().rulerInches = !context.view.Edit().rulerInches;
                             context.view.Rulers()->ShowRulers(false, false);
                             context.view.Rulers()->ShowRulers(true, true);
                         })));
}

} // namespace navigation_detail
} // namespace

// Brings a page into 1..pageCount and reports whether it had to. With 8 pages, 12 gives 8, 0 gives
// 1, and 5 stays 5 with corrected false.
int CorrectedPageNumber(int page, int pageCount, bool& corrected)
{
    corrected = page < 1 || page > pageCount;
    if (!corrected)
        return page;
    // A score with no pages still yields page 1: typing 3 with pageCount 0 gives max(0, 1).
    return page > pageCount ? std::max(pageCount, 1) : 1;
}

std::string MissingPageText(int typed, int page)
{
    const std::string format = LoadStr(navigation_detail::MissingTextId);
    char text[300];
    // The arguments must keep the order string, int, string, int that the loaded format expects.
    // snprintf cuts the text at 299 characters and still ends it with a null.
    std::snprintf(text, sizeof text, format.c_str(), LoadStr(navigation_detail::PageWordId).c_str(), typed,
                  LoadStr(navigation_detail::PageWordLowerId).c_str(), page);
    return text;
}

void InstallNavigationCommands(ScoreCommands& commands) { navigation_detail::InstallNavigation(commands); }

// Cancelling is a false return from InputNumber, after which the view stays where it is.
void Pagenumber1Click(const CommandContext& context)
{
    const Score& score = context.score;
    int typed = 0;
    if (!InputNumber(LoadStr(navigation_detail::GotoPageCaptionId), LoadStr(navigation_detail::GotoPagePromptId), "",
                     typed))
        return;
    bool corrected = false;
    const int page = CorrectedPageNumber(typed, score.PageCount, corrected);
    // Only the warning depends on the user level; the corrected page is used at any level, and
    // also when there are no message boxes to show it.
    if (corrected && context.settings.UserLevel < 3) {
        if (MessageBoxes* boxes = GetMessageBoxes())
            boxes->Show(MessageKind::Warning, "Warning", MissingPageText(typed, page));
    }
    context.view.GotoPage(page, true);
}

void acNextpageExecute(const CommandContext& context) { context.view.GotoPage(context.session.CurrentPage() + 1, true); }

void acPrevPageExecute(const CommandContext& context) { context.view.GotoPage(context.session.CurrentPage() - 1, true); }

void acPageTopExecute(const CommandContext& context)
{
    Score& score = context.score;
    const EditSession& session = context.session;
    const int first = firststaveonpage(score, context.session.CurrentPage());
    // Nothing to do when the current stave is already the page's first or lies above it.
    if (session.CurStave <= first)
        return;
    FrameSettings& settings = context.view.ChangeSettings();
    // ScrollSpeed is borrowed for this one move: half the page image's height while MoveToStaveBy
    // runs, then the user's value again. A return added between the two assignments would leave
    // the setting changed.
    const int savedSpeed = settings.ScrollSpeed;
    settings.ScrollSpeed = context.view.PageImageHeight() / 2;
    // The step is relative and negative going up: from stave 9 to a first stave 5 it is -4.
    MoveToStaveBy(context, std::int8_t(first - session.CurStave));
    settings.ScrollSpeed = savedSpeed;
}

void acPageBottomExecute(const CommandContext& context)
{
    const Score& score = context.score;
    const EditSession& session = context.session;
    const int last = laststaveonpage(score, context.session.CurrentPage());
    // The mirror of the page-top test: a stave at or below the page's last one stays put.
    if (session.CurStave >= last)
        return;
    FrameSettings& settings = context.view.ChangeSettings();
    const int savedSpeed = settings.ScrollSpeed;
    settings.ScrollSpeed = context.view.PageImageHeight() / 2;
    // Here the step is positive: from stave 5 to a last stave 9 it is 4. The speed is borrowed and
    // put back as in acPageTopExecute.
    MoveToStaveBy(context, std::int8_t(last - session.CurStave));
    settings.ScrollSpeed = savedSpeed;
}

void RepaginateitemClick(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    // Pagination names the whole score to the edit before it moves a stave.
    EditTransaction edit(score, session, UndoScope::None());
    PaginateSystems(score, session, edit, context.view.PageImageHeight());
    // Renumbering is queued for the commit instead of being called here, so it works on the staves
    // as pagination left them. The lambda refers to score and session, which outlive the local
    // edit.
    edit.AtCommit([&score, &session] { RenumberAllBars(score, session, PerformanceTiming()); });
    edit.ChangedPage();
}
