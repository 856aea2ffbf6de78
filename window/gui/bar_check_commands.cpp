/*
 * Checks bar lengths and shows what was found. The full check runs CheckPages over a range of
 * staves and lists the entries of the global BadBarList in a window, whose Show button leads
 * through ShowBar to DrawMarkedBars, which marks the bad bars of the current page. The commands
 * for a single bar run the same check on one stave and look up their bar in that same list. The
 * marks depend on the list and on SeparateParts, so the check must have run before they are drawn.
 */
#include "window/gui/bar_check_commands.h"

#include "dialogs/bad_bars_window.h"
#include "dialogs/check_bars_dialog.h"
#include "model/curve_chains.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/hit_tests.h"
#include "model/messages.h"
#include "model/object_access.h"
#include "model/score.h"
#include "model/strings.h"
#include "model/time_text.h"
#include "model/utilities.h"
#include "playback/bar_check.h"
#include "render/gui/canvas.h"
#include "render/gui/feedback.h"
#include "render/gui/text_printing.h"
#include "window/gui/bar_commands.h"
#include "window/gui/pointer_focus.h"
#include "window/gui/score_commands.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace {
namespace bar_check_detail {

// Each stave is a part of its own: the choice of the last check, which the
// marks on the page follow.
bool SeparateParts = true;

const char* const NoProblems = "No problems found.";

// Shows the wait cursor for as long as the object lives, so the old one returns even when the
// check throws. Qt stacks override cursors and each push needs one pop; copying is barred because
// a copy would pop a second time.
struct HourglassCursor {
    HourglassCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~HourglassCursor() { QApplication::restoreOverrideCursor(); }
    HourglassCursor(const HourglassCursor&) = delete;
    HourglassCursor& operator=(const HourglassCursor&) = delete;
};

// The print button of the list: after the print dialog, the lines in the
// list's font under the title of the problem bars (which names the
// program's version).
void PrintBadBarList(const Score& score, const std::string& versionText, Tbadbarform& list, const QStringList& lines)
{
    QPrinter printer;
    QPrintDialog dialog(&printer, &list);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The loaded string is the format and must take one integer and then three strings, in this
    // order. The temporary strings last until the call is done.
    const std::string title = StringPrintf(LoadStr(8000).c_str(), 6, versionText.c_str(), score.ScoreFileName.c_str(),
                                           DateTimeText().c_str());
    PrintTextLines(printer, title, list.barList()->font(), lines);
}

// The message of the first problem of the bar on the stave, else none.
std::string ProblemOfBar(int stave, int bar, std::uint8_t terminology)
{
    // Entries are numbered from 1 up to and including BadBarCount().
    for (int i = 1; i <= BadBarCount(); ++i) {
        const TBadBarEntry& entry = BadBarList[std::size_t(i)];
        if (entry.stave == stave && entry.bar == bar)
            return BadBarMessage(entry, terminology);
    }
    return NoProblems;
}

std::string OneBarCheck(Score& score, EditSession& session, int stave, int bar)
{
    // There is no bar to check below 1, for instance before the first, so the check is not run.
    if (bar < 1) {
        InformationBox(NoProblems);
        return NoProblems;
    }
    // The check covers the whole stave, as first and last are the same stave; only the message of
    // the asked bar is then picked out, and problems in other bars are not reported.
    CheckPages(score, session, stave, stave, false, false, AllNoteHeads, false);
    const std::string text = ProblemOfBar(stave, bar, session.Window().Options().Terminology);
    InformationBox(text);
    return text;
}

} // namespace bar_check_detail
} // namespace

// Keeps one list for each top-level window: a later call finds the earlier list by its object name
// among the direct children, so the form must carry that name. The window owns the list as its
// parent, and callers must not delete it.
Tbadbarform& BadBarWindow(const CommandContext& context)
{
    QWidget* owner = context.view.DialogParent()->window();
    if (auto* existing = owner->findChild<Tbadbarform*>("Tbadbarform", Qt::FindDirectChildrenOnly))
        return *existing;
    return *new Tbadbarform(owner);
}

bool BarCheckCommand(const CommandContext& context, const DialogExec& exec)
{
    const EditSession& session = context.session;
    using namespace bar_check_detail;
    Score& score = context.score;
    if (score.NStaves < 1)
        return false;
    Tformcheckbars form(score, context.session.CurrentPage(), context.settings.Terminology, context.view.DialogParent());
    if (exec(form) != QDialog::Accepted)
        return false;
    // Stored only after OK, so a cancelled dialog leaves the marks as the last check set them.
    SeparateParts = form.GetSeparateParts();
    int first = 1;
    int last = score.NStaves;
    // Extent 0 limits the check to the staves of the current page; any other choice keeps the
    // range from 1 to NStaves.
    if (form.GetExtent() == 0) {
        const std::uint16_t page = context.session.CurrentPage();
        first = firststaveonpage(score, page);
        last = laststaveonpage(score, page);
    }
    // A list from an earlier check is hidden before the new one starts, and it stays hidden when
    // no problems are found.
    Tbadbarform& list = BadBarWindow(context);
    if (list.isVisible())
        list.hide();
    CheckPagesResult result;
    {
        HourglassCursor hourglass;
        // Blocks input to the score window during the check. It is enabled again on both ways out,
        // and an exception is passed on only after that, since the window would otherwise stay
        // dead.
        context.view.DialogParent()->setEnabled(false);
        try {
            result = CheckPages(score, session, first, last, !SeparateParts, true, AllNoteHeads, !SeparateParts);
        } catch (...) {
            context.view.DialogParent()->setEnabled(true);
            throw;
        }
        context.view.DialogParent()->setEnabled(true);
    }
    // True means that the check was run, not that it found anything.
    if (result.count == 0) {
        InformationBox(NoBadBarsMessage(result.aborted, context.settings.Terminology));
        return true;
    }
    list.setWindowTitle(QString::fromStdString(StringPrintf("Possible problem %ss", BarWordLower(context.settings.Terminology).c_str())));
    list.ShowAborted(result.aborted);
    list.SetShowHint("To see a bar, click it and select 'Show'");
    list.SetEraseHint("To erase the ?s press F5 (Page>Redraw)");
    // The list stays open after this command returns, so the callback holds its own copy of the
    // context. The QPointer turns null when the score's widget is destroyed, and Show then does
    // nothing.
    QPointer<QWidget> shown(context.view.DialogParent());
    list.onShow = [shown, context](int stave, int bar) {
        if (shown)
            ShowBar(context, stave, bar);
    };
    // The list may be held by reference because it owns this callback. The score and the settings
    // are references too and must still exist when the print button is pressed.
    list.onPrint = [&list, &score, &settings = context.settings](const QStringList& lines) { PrintBadBarList(score, settings.VersionText, list, lines); };
    list.FillFromList(score, context.settings.Terminology);
    list.show();
    list.raise();
    if (auto* close = list.findChild<QPushButton*>("bbcancel"))
        close->setFocus();
    return true;
}

void ShowBar(const CommandContext& context, int stave, int bar)
{
    const Score& score = context.score;
    // The list can be older than the score, so the stave is tested again before it is used.
    if (stave < 1 || stave > score.NStaves || !StaveExists(score, stave))
        return;
    // The cursor is hidden before the page, the stave and InsertX change, and shown again only
    // when all three are set.
    context.view.ShowStaveCursor(false);
    context.view.GotoPage(score.Stave(stave).pagen, true);
    context.view.SetCurrentStave(stave, false);
    // The bar opens at bar line bar - 1 of the system's top stave.
    const TStave& top = score.Stave(GetStaveGroup(score, stave).first);
    // For bar 3 the loop stops at the second bar line and puts the insertion point 10 to its
    // right. For bar 1 it does not run at all, and then, as when there are too few bar lines,
    // InsertX is not changed here.
    int seen = 0;
    for (int i = 1; i <= top.nobj && bar > 1; ++i)
        if (top.objects[i].typ == otBarline && ++seen == bar - 1) {
            context.session.InsertX = top.objects[i].x + 10;
            break;
        }
    context.view.ShowStaveCursor(true);
    DrawMarkedBars(context);
}

void DrawMarkedBars(const CommandContext& context)
{
    const Score& score = context.score;
    const std::uint16_t page = context.session.CurrentPage();
    for (int i = 1; i <= BadBarCount(); ++i) {
        const TBadBarEntry& entry = BadBarList[std::size_t(i)];
        if (entry.stave >= 1 && entry.stave <= score.NStaves && StaveExists(score, entry.stave) && score.Stave(entry.stave).pagen == page)
            DrawBadBarMark(entry.stave, entry.bar - 1, entry.bar, !bar_check_detail::SeparateParts, i);
    }
    if (QWidget* image = PageWidget(context.view))
        image->update();
}

std::string CheckLastBarCommand(const CommandContext& context)
{
    Score& score = context.score;
    int stave = 0, index = 0;
    // An empty result means that no bar line was chosen and no check was run, in contrast to the
    // text for no problems.
    if (!ChosenBarline(score, context.session, stave, index))
        return {};
    return bar_check_detail::OneBarCheck(score, context.session, stave, CheckedBarClosedBy(score, stave, index));
}

std::string CheckBarAtPointerCommand(const CommandContext& context)
{
    Score& score = context.score;
    // The position is read from the view's edit state, so the menu of a bad bar can start this
    // command by name without passing a place.
    const Point p = PointerPoint(context.view.Edit());
    const int stave = NearestStaveToPoint(score, context.session.CurrentPage(), p.x, p.y);
    if (stave < 1 || stave > score.NStaves)
        return {};
    return bar_check_detail::OneBarCheck(score, context.session, stave, BarNumberAtX(score, stave, p.x));
}

std::string BarInformationCommand(const CommandContext& context)
{
    const EditSession& session = context.session;
    Score& score = context.score;
    int stave = 0, index = 0;
    if (!ChosenBarline(score, context.session, stave, index))
        return {};
    const TBarlineData& bar = score.Stave(stave).objects[index].barline;
    const double time = ExpectedBarlineTime(score, session, stave, index);
    // A negative time stands for an unknown one and is shown as a question mark; 1.5 is shown as
    // 1.5 and 4.0 as 4.
    const std::string text = StringPrintf("Stave number      = %d\nObject number     = %d\nBar number        = %d\n"
                                          "Forced bar number = %d\nBartime           = %s",
                                          stave, index, int(bar.bn), int(bar.fbn),
                                          time < 0 ? "?" : StringPrintf("%g", time).c_str());
    InformationBox(text);
    return text;
}

bool ShowBadBarMenu(const CommandContext& context, int x, int y, const QPoint& screen)
{
    const QImage& page = context.view.Pages()->PageBitmap();
    // A mark is recognised by its colour on the page bitmap. The mask drops the alpha byte, so
    // 0xFFCC0000 and 0x00CC0000 count as equal. The point is tested first, as a pixel outside the
    // image must not be read.
    if (!page.valid(x, y) || (page.pixel(x, y) & 0xFFFFFF) != (ToQRgb(context.settings.WarningColour) & 0xFFFFFF))
        return false;
    // The popup call returns while the menu is still open, so the menu lives on the heap and
    // deletes itself when it closes.
    auto* menu = new QMenu(context.view.DialogParent());
    menu->setObjectName("pumbadbar");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* check = menu->addAction(QString::fromStdString("Check this one " + BarWordLower(context.settings.Terminology) + " length"));
    check->setObjectName("miCheckbarlength");
    QObject::connect(check, &QAction::triggered, context.view.DialogParent(), [context] { context.view.Commands().Run("acCheckbarlen"); });
    menu->popup(screen);
    return true;
}

void InstallBarCheckCommands(ScoreCommands& commands)
{
    // The wording is chosen once, when the commands are installed; the messages above read the
    // terminology afresh each time.
    const bool american = commands.Settings().Terminology == 1;
    commands.Add(MakeScoreCommand("acBarcheck", american ? "Check measure lengths" : "Check bar lengths", "",
                                  "&Tools", [](CommandContext& context) { BarCheckCommand(context, ExecModal); },
                                  "Find the bars whose notes do not add up to their time signature"));
    commands.Add(MakeScoreCommand("acchecklastbar", american ? "Check last measure" : "Check last bar", "", "",
                                  [](CommandContext& context) { CheckLastBarCommand(context); }));
    commands.Add(MakeScoreCommand("acCheckbarlen", american ? "Check measure length" : "Check bar length", "", "",
                                  [](CommandContext& context) { CheckBarAtPointerCommand(context); }));
    commands.Add(MakeScoreCommand("mibarInformation", "Advanced Information", "", "",
                                  [](CommandContext& context) { BarInformationCommand(context); }));
}
