/*
 * Carries out the Tools menu commands on a score: tidying a range of staves, following braced
 * keyboard staves, deleting off-paper objects, splitting lyric hyphens, merging fonts, measuring
 * ink and marking reference points, and also writes random tunes. The commands that edit staves
 * open an EditTransaction over the staves they may touch before changing them, then mark the
 * change or cancel the transaction. Ranges travel as first and last stave numbers counted from 1,
 * and first greater than last means an empty range. Ink coverage and the diagnostic dots work on
 * the drawn page image and leave the score as it is. InstallScoreToolCommands registers the menu
 * entries that lead here.
 */
#include "window/gui/score_tools.h"

#include "dialogs/random_tune_dialog.h"
#include "dialogs/tidy_tools_dialog.h"
#include "files/font_compaction.h"
#include "layout/justify.h"
#include "layout/system_tidy.h"
#include "model/colours.h"
#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/measures.h"
#include "model/messages.h"
#include "model/note_columns.h"
#include "model/object_access.h"
#include "model/object_creation.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/selection_building.h"
#include "model/strings.h"
#include "model/utilities.h"
#include "playback/hunt_the_piano.h"
#include "playback/performance_timing.h"
#include "playback/stem_timing.h"
#include "render/gui/canvas.h"
#include "render/gui/page_image.h"
#include "render/gui/primitives.h"
#include "window/gui/score_commands.h"
#include "window/random_tune.h"

#include <QApplication>
#include <QCursor>

#include <algorithm>
#include <string>

namespace {
namespace score_tools_detail {

const char* const DeleteOffPaperQuestion = "This operation deletes the off-paper (ie invisible) objects on this "
                                           "page. Continue?\r(of course you can always undo anyway)";
const char* const SeparateHyphensQuestion =
    "This routine separates final hyphens from text words (eg \"in-\") so that the \"-\" is a word in its own "
    "right.\r\rSometimes older scores created can have this phenomenon.\r\rShall I continue?";
const char* const CoverageExplanation =
    "This procedure calculates the coverage of black ink of the current page if it were to be printed.\r\r"
    "As a comparison the normal coverage of a complete page of typescript is quoted as around 5%.";
constexpr int HuntQuestionId = 3100;
// Added to a hunt result only when that is not hrDone, so a result of 2 would load string 3102.
constexpr int HuntErrorIds = 3100;   // + the hunt's result
// The first of three consecutive strings: TellRests adds 0, 1 or 2 to it.
constexpr int NoRestsAddedId = 1100;
constexpr int TidyProximity = 5;
constexpr int DotRadius = 3;

// The notes of staves first..last.
bool RangeHasNotes(const Score& score, int first, int last)
{
    // An empty range (first > last) skips the loop and counts as having no notes.
    for (int s = first; s <= last; ++s) {
        if (!StaveExists(score, s))
            continue;
        const TStave& stave = score.Stave(s);
        // Objects are numbered from 1 to nobj inclusive, and the first note found settles the
        // answer.
        for (int i = 1; i <= stave.nobj; ++i)
            if (stave.objects[i].type() == otNote)
                return true;
    }
    return false;
}

// The staves of the page (the page shown); first > last when it has none.
TidyStaves PageStaves(Score& score, std::uint16_t page)
{
    // A first stave below 1 means the page has none. The pair then becomes {1, 0}, so that a loop
    // from first to last does nothing and a test of first > last recognises it.
    TidyStaves range{firststaveonpage(score, page), laststaveonpage(score, page)};
    if (range.first < 1)
        range = {1, 0};
    return range;
}

const char* Plural(int n, const char* one, const char* many) { return n == 1 ? one : many; }

// Tells how many full-bar rests were added and removed. The string depends on the number added: 0
// loads 1100, 1 loads 1101, 2 or more loads 1102. Only the last takes the added count as an
// argument, so the placeholders of the three strings must match these two argument lists. With 5
// added and 1 removed, string 1102 gets 5, 1, "rest" and the two stave numbers.
void TellRests(int added, int removed, int first, int last)
{
    const char* rests = Plural(removed, "rest", "rests");
    const int id = NoRestsAddedId + std::min(added, 2);
    const std::string format = LoadStr(id);
    InformationBox(added >= 2 ? StringPrintf(format.c_str(), added, removed, rests, first, last)
                              : StringPrintf(format.c_str(), removed, rests, first, last));
}

// Shows a cursor for the whole application while the object lives. Qt stacks override cursors, so
// each set needs exactly one restore. The destructor does that on every way out of the block, and
// copying is forbidden because a copy would restore a second time.
struct OverrideCursor {
    explicit OverrideCursor(Qt::CursorShape shape) { QApplication::setOverrideCursor(QCursor(shape)); }
    ~OverrideCursor() { QApplication::restoreOverrideCursor(); }
    OverrideCursor(const OverrideCursor&) = delete;
    OverrideCursor& operator=(const OverrideCursor&) = delete;
};

} // namespace score_tools_detail
} // namespace

// Turns the dialog's range choice into stave numbers. Without an existing current stave the result
// is empty for every choice, the page and the whole score included. A value outside the three
// named cases means the whole score.
TidyStaves RangeStaves(Score& score, const EditSession& session, int range)
{
    if (score.NStaves < 1 || !StaveExists(score, session.CurStave))
        return {1, 0};
    switch (range) {
    case trThisStave: return {session.CurStave, session.CurStave};
    case trThisSystem: {
        const StaveRange system = GetStaveGroup(score, session.CurStave);
        return {system.first, system.last};
    }
    case trThisPage: return score_tools_detail::PageStaves(score, session.CurrentPage());
    default: return {1, score.NStaves};
    }
}

// Runs the operations whose bits are set in `operations`, in a fixed order: rests, justification,
// note alignment, system starts, stems. They share one transaction, and `changed` gathers whether
// any of them did something. Returns false, with the transaction cancelled, when none did.
bool RunTidyOperations(Score& score, EditSession& session, int operations, int first, int last, int lineLength)
{
    using namespace score_tools_detail;
    // Also turns away the empty range {1, 0} from RangeStaves, before its numbers are used to look
    // up systems.
    if (first < 1 || last < first || last > score.NStaves)
        return false;
    // Justifying, aligning notes and tidying system starts move every stave
    // of a system, so the undo record holds the whole systems of the range.
    const int savedFirst = GetStaveGroup(score, first).first;
    const int savedLast = GetStaveGroup(score, last).last;
    // With systems of two staves, a range of 2 to 3 is saved as 1 to 4. The transaction has to be
    // open before the first operation alters a stave.
    EditTransaction edit(score, session, UndoScope::Staves(savedFirst, savedLast));
    bool changed = false;
    if (operations & toFullBarRests) {
        int removed = 0;
        // `removed` is filled by the call, and the user is told the result even when both counts
        // are 0.
        const int added = FillEmptyBarsWithRests(score, session, PerformanceTiming(), first, last, removed);
        changed = changed || added > 0 || removed > 0;
        TellRests(added, removed, first, last);
    }
    // The call stands to the left of ||, so it runs for every stave. With `changed` first, the
    // staves after the first success would be skipped. The system starts below follow the same
    // pattern.
    if (operations & toJustify)
        for (int s = first; s <= last; ++s)
            changed = Justify(score, edit, s, 0, false, false) || changed;
    // A range without notes skips the alignment and its message alike.
    const bool aligning = (operations & toNoteAlignment) && RangeHasNotes(score, first, last);
    int moved = 0;
    // Alignment works on a whole system at once, so it is called at a system's top stave and not
    // for each stave.
    if (aligning)
        for (int s = first; s <= last; ++s)
            if (IsSystemTop(score, s))
                moved += AlignNoteColumnsInSystem(score, session, s, TidyProximity, true, false, false);
    if (operations & toSystemStarts)
        changed = AlignSystemStarts(score, session, first, last, lineLength) > 0 || changed;
    // The count is reported only after the system starts are done, so the message box does not
    // come between the two steps.
    if (aligning) {
        changed = changed || moved > 0;
        InformationBox(moved > 0 ? StringPrintf("%d note%s moved slightly in Fixing Note Alignment.", moved,
                                                moved == 1 ? "" : "s")
                                 : std::string("All notes aligned, no change."));
    }
    if (operations & toStems) {
        const int stems = playback::AutoStemDirectionsRange(score, first, last);
        if (stems > 0) {
            changed = true;
            InformationBox(StringPrintf("%d stem%s changed when optimising directions.", stems, stems == 1 ? "" : "s"));
        }
    }
    if (!changed) {
        edit.Cancel();
        return false;
    }
    // Marks the whole systems saved above, not just first to last, since the other staves of a
    // system may have moved too.
    edit.Changed(savedFirst, savedLast);
    edit.ChangedPage();
    return true;
}

// Asks for range and operations, starting from the remembered choice, and runs them. Returns true
// once the dialog is accepted, even if the score needed no change; only a dismissed dialog gives
// false.
bool TidyTools(const CommandContext& context, const DialogExec& exec)
{
    Score& score = context.score;
    EditSession& session = context.session;
    TformTidy form(context.settings.Terminology, context.view.DialogParent());
    form.SetRange(context.settings.TidyRange);
    form.SetOperations(context.settings.TidyActions);
    if (exec(form) != QDialog::Accepted)
        return false;
    // The choice is stored before the run, so it is remembered for next time even if the run
    // changes nothing.
    FrameSettings& settings = context.view.ChangeSettings();
    settings.TidyRange = std::uint8_t(form.GetRange());
    settings.TidyActions = form.GetOperations();
    const TidyStaves range = RangeStaves(score, session, settings.TidyRange);
    RunTidyOperations(score, session, settings.TidyActions, range.first, range.last, settings.LineLengthSetting);
    return true;
}

void HuntThePianoCommand(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    using namespace score_tools_detail;
    if (score.NStaves < 1)
        return;
    // Opened before the question, so declining has to cancel it.
    EditTransaction edit(score, session, UndoScope::AllStaves(score));
    if (AskQuestion("Confirm", LoadStr(HuntQuestionId), QuestionButtons::OKCancel, mrOK) != mrOK) {
        edit.Cancel();
        return;
    }
    const int result = HuntThePiano(score, 1, score.NStaves);
    if (result != hrDone) {
        ErrorBox(LoadStr(HuntErrorIds + result));
        // The hunt has already worked on the score when it reports failure, so its edits are
        // rolled back.
        edit.RollBack();
        return;
    }
    edit.ChangedPage();
}

void DeleteOffScreenObjects(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    using namespace score_tools_detail;
    if (AskQuestion("Confirm", DeleteOffPaperQuestion, QuestionButtons::YesNo, mrYes) != mrYes)
        return;
    const TidyStaves page = PageStaves(score, session.CurrentPage());
    // A page without staves gets the same message as one where nothing was removed, and no
    // transaction is opened.
    if (page.first > page.last) {
        InformationBox("No objects found off-screen");
        return;
    }
    EditTransaction edit(score, session, UndoScope::Staves(page.first, page.last));
    const int removed = FindOffPaperObjects(score, session, page.first, page.last, true);
    if (removed == 0)
        InformationBox("No objects found off-screen");
    else if (removed == 1)
        InformationBox("1 object removed.");
    else
        InformationBox(std::to_string(removed) + " objects removed.");
    if (removed == 0) {
        edit.Cancel();
        return;
    }
    edit.ChangedPage();
}

void SeparateHyphensInLyrics(const CommandContext& context)
{
    Score& score = context.score;
    EditSession& session = context.session;
    using namespace score_tools_detail;
    // The stave count is tested first, so an empty score raises no question.
    if (score.NStaves < 1 || AskQuestion("Confirm", SeparateHyphensQuestion, QuestionButtons::YesNo, mrYes) != mrYes)
        return;
    EditTransaction edit(score, session, UndoScope::Staves(1, score.NStaves));
    for (int s = 1; s <= score.NStaves; ++s)
        if (StaveExists(score, s))
            SeparateLyricHyphens(score, score.Stave(s));
    edit.Changed(1, score.NStaves);
    edit.ChangedPage();
}

void CompressFontList(const CommandContext& context)
{
    Score& score = context.score;
    int count = 0;
    MergeDuplicateFonts(score, count);
    ShowPlainMessage(std::to_string(count) + " fonts remain");
}

// The percentage of the paper covered by ink. The share of inked pixels in the usable area is
// scaled by that area in square inches, then divided by the paper's area, which must be in square
// inches too. For example, 800 by 1000 pixels at 100 per inch is 80 square inches; 40,000 inked
// pixels are 5% of it, or 4 square inches, which on paper of 100 square inches gives 4.
double PageInkCoverage(const CommandContext& context)
{
    const Score& score = context.score;
    const QImage& image = context.view.Pages()->PageBitmap();
    // Limited to the image's real size, so that the loops never read past a line or the last row.
    const int width = std::min<int>(UsableWidthPx, image.width());
    const int height = std::min<int>(UsableHeightPx, image.height());
    const double paper = score.PageLayout.width * score.PageLayout.height;
    // Keeps the divisions below from dividing by zero; such a page counts as having no coverage.
    if (width <= 0 || height <= 0 || paper <= 0 || ImagePixelsPerInchX <= 0 || ImagePixelsPerInchY <= 0)
        return 0;
    // The mask drops the alpha byte here and in the loop. Only pixels of exactly the ink colour
    // count, so blended edges and objects in other colours are left out.
    const QRgb ink = ToQRgb(context.settings.InkColour) & 0xFFFFFF;
    std::int64_t inked = 0;
    for (int y = 0; y < height; ++y) {
        // Reads four bytes per pixel, so the page bitmap must be in a 32-bit format.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            inked += (line[x] & 0xFFFFFF) == ink ? 1 : 0;
    }
    const double usableInches = (width / ImagePixelsPerInchX) * (height / ImagePixelsPerInchY);
    // The width is made a double before multiplying, so the pixel count cannot overflow an int.
    return double(inked) * usableInches / (double(width) * height) / paper * 100;
}

void PageCoverage(const CommandContext& context)
{
    using namespace score_tools_detail;
    InformationBox(CoverageExplanation);
    double coverage = 0;
    {
        // The block ends before the result is shown, so the normal cursor is back while the
        // message is up.
        OverrideCursor hourglass(Qt::WaitCursor);
        context.view.ShowStaveCursor(false);
        coverage = PageInkCoverage(context);
    }
    ShowPlainMessage(StringPrintf("Black usage %0.1f%% of page including margins.", coverage));
}

// Puts two dots on the page image for each object of the page: orange at its computed anchor
// point, blue at its stored x and y. An object whose dots lie apart is anchored away from its
// stored position. Blue is drawn second and covers orange where they meet.
void DiagnosticDots(const CommandContext& context)
{
    Score& score = context.score;
    using namespace score_tools_detail;
    const TidyStaves page = PageStaves(score, context.session.CurrentPage());
    const Colour anchorColour = RGBOf(255, 128, 20);
    const Colour storedColour = RGBOf(0, 128, 255);
    for (int s = page.first; s <= page.last; ++s) {
        if (!StaveExists(score, s))
            continue;
        for (int i = 1; i <= score.Stave(s).nobj; ++i) {
            Point anchor;
            ObjectAnchorPoint(score, s, i, anchor);
            DrawDotAt(context.view.Pages()->PageSurface(), QPoint(anchor.x, anchor.y), DotRadius, anchorColour);
            const TScoreObject& object = score.Stave(s).objects[i];
            DrawDot(context.view.Pages()->PageSurface(), object.x, object.y, DotRadius, storedColour);
        }
    }
    // The dots went into the image, not the widget, so a repaint must be requested for them to
    // appear.
    if (QWidget* image = PageWidget(context.view))
        image->update();
}

// Writes a random tune on the current stave, which must exist and hold no objects; otherwise it
// returns false before any dialog opens. A dismissed dialog or a tune that could not be written
// also gives false.
bool GenerateRandomTune(const CommandContext& context, const DialogExec& exec)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if (!StaveExists(score, session.CurStave) || score.Stave(session.CurStave).nobj != 0)
        return false;
    TRandmusic form(context.view.DialogParent());
    if (exec(form) != QDialog::Accepted)
        return false;
    const RandomTuneChoice choice{form.GetLength(), form.GetComplexity(), form.GetClef()};
    // Seeded afresh on each run, so the same choices can give another tune.
    std::mt19937 random{std::random_device{}()};
    {
        // The block closes the transaction before the cursor and the action states are refreshed,
        // so they are updated after the edit has ended.
        EditTransaction edit(score, session, UndoScope::Stave(session.CurStave));
        if (!WriteRandomTune(score, session.CurStave, choice, random)) {
            edit.Cancel();
            return false;
        }
        edit.Changed(session.CurStave);
    }
    context.view.ShowStaveCursor(true);
    context.view.UpdateActionStates();
    return true;
}

void InstallScoreToolCommands(ScoreCommands& commands)
{
    // Shared by the commands that need no condition and no dialog runner; it puts them all in the
    // Tools menu.
    const auto add = [&commands](const char* name, const char* caption, const char* shortcut,
                                 void (*run)(const CommandContext&), const char* hint) {
        commands.Add(MakeScoreCommand(name, caption, shortcut, "&Tools", run, hint));
    };
    // Added directly because TidyTools needs a second argument, the way to run its dialog, which
    // the lambda supplies. The main tool bar looks this command up by the name "acTidyTools", so
    // renaming it here alone would leave its button off the bar.
    commands.Add(MakeScoreCommand(
        "acTidyTools", "Tidy Tools", "Alt+F6", "&Tools", [](CommandContext& context) { TidyTools(context, ExecModal); },
        "Full-bar rests, system starts, justification, note alignment and stems over a range"));
    add("acHuntthepiano", "Hunt the Piano", "", HuntThePianoCommand,
        "Follow the braced keyboard staves from system to system");
    add("miDeleteoffscreenobjects2", "Delete off-screen objects", "", DeleteOffScreenObjects,
        "Delete the objects of this page that lie off the paper");
    add("miSeparateHyphensinLyrics", "Separate Hyphens in Lyrics", "", SeparateHyphensInLyrics,
        "Make the final hyphen of each lyric syllable a word of its own");
    add("miCompressFontlist", "Compress Font list", "", CompressFontList, "Merge equal fonts of the score");
    // These two look at and draw on the page image.
    commands.Add(Needing(HasPages, MakeScoreCommand("miPagecoverage", "Page coverage information", "", "&Tools", PageCoverage,
                                                    "How much of this page would be inked when printed")));
    commands.Add(Needing(HasPages, MakeScoreCommand("midiagnostic", "Diagnostic", "", "&Tools", DiagnosticDots,
                                                    "Mark the reference points of the objects of this page")));
}
