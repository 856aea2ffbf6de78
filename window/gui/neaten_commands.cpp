#include "window/gui/neaten_commands.h"

#include "dialogs/neaten_dialog.h"
#include "dialogs/note_alignment_dialog.h"
#include "layout/neaten.h"
#include "model/frame.h"
#include "model/messages.h"
#include "model/object_access.h"
#include "model/score.h"
#include "playback/performance_timing.h"
#include "render/gui/score_text.h"
#include "render/gui/surface.h"
#include "window/gui/mouse_editing.h"
#include "window/gui/score_commands.h"
#include "window/neaten_commands.h"

#include <QApplication>
#include <QCursor>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// The hourglass while the work runs.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

constexpr int NeatenPageWarning = 1077;
constexpr int NeatenScoreWarning = 1076;

constexpr Colour StepNumberColour = 0xFF0000;   // blue
constexpr Colour StepTimeColour = 0x0000FF;     // red

// The step display of debug option "L" on the page shown: the page as the
// step left it, every column as a box from 32 above the first stave to 32
// below the last (a gap column outlined, the others filled), its number
// above it and its time above that, the staves drawn again over the boxes,
// and the step's label in a box that waits for the user.
class NeatenStepsOnPage : public NeatenStepDisplay {
public:
    explicit NeatenStepsOnPage(const CommandContext& context) : context_(context) {}

    void ShowStep(int first, int last, const std::vector<NeatenColumnView>& columns, const char* label) override
    {
        const Score& score = context_.score;
        if (!StaveExists(score, first) || !StaveExists(score, last))
            return;
        context_.view.Pages()->drawall(context_.session.CurrentPage());
        const int top = score.Stave(first).sy;
        const int bottom = score.Stave(last).sy;
        const DrawSurface surface = context_.view.Pages()->PageSurface();
        TFont font = score.FontTable[0];
        font.size = 8;
        for (std::size_t n = 0; n < columns.size(); ++n) {
            const NeatenColumnView& c = columns[n];
            DrawRubberBand(surface, {c.left, top - 32}, {c.right + 1, bottom + 32}, c.kind == ckGap ? 0 : 1);
            char number[16];
            std::snprintf(number, sizeof number, "%d", int(n + 1));
            DrawScoreText(surface, number, font, c.left, top - 40, StepNumberColour, false, false);
            char time[32];
            std::snprintf(time, sizeof time, "%g", c.time);
            DrawScoreText(surface, time, font, c.left, top - 50, StepTimeColour, false, false);
        }
        if (QWidget* image = PageWidget(context_.view))
            image->update();
        for (int s = first; s <= last; ++s)
            context_.view.Pages()->RedrawStave(s);
        ShowPlainMessage(label);
    }

private:
    const CommandContext& context_;
};

void Neaten(const CommandContext& context, int extent, bool justify)
{
    bool done = false;
    {
        BusyCursor busy;
        NeatenStepsOnPage steps(context);
        done = NeatenNotes(context.score, context.session, PerformanceTiming(), extent, justify, context.settings.NeatenFactor, &steps);
    }
    // The step display wrote above the staves, beyond what the edit repaints.
    if (context.settings.DebugOption('L'))
        context.view.Pages()->drawall(context.session.CurrentPage());
    if (done)
        context.view.ShowStaveCursor(true);
}

} // namespace

bool NeatenWithDialog(const CommandContext& context, const DialogExec& exec)
{
    Score& score = context.score;
    TNeatendlg2 form(context.view.DialogParent());
    form.SetExtent(context.settings.NeatenExtent);
    form.SetRightJustify(context.settings.NeatenJustify);
    form.SetProximity(score.ScoreSettings.proximity);
    form.SetLeftSpacing(score.ScoreSettings.neaten1);
    form.SetSpacingRatio(context.settings.NeatenFactor);
    if (exec(form) != QDialog::Accepted)
        return false;
    FrameSettings& settings = context.view.ChangeSettings();
    settings.NeatenExtent = std::clamp(form.GetExtent(), 0, 3);
    settings.NeatenJustify = form.GetRightJustify();
    score.ScoreSettings.proximity = std::uint8_t(form.GetProximity());
    score.ScoreSettings.neaten1 = std::uint8_t(form.GetLeftSpacing());
    settings.NeatenFactor = form.GetSpacingRatio();
    Neaten(context, settings.NeatenExtent, settings.NeatenJustify);
    return true;
}

void NeatenByMenu(const CommandContext& context, int extent)
{
    // The warning promises systems to neaten: with none, only the refusal
    // is shown.
    const bool something = NeatenRangeHasNotes(context.score, context.session, extent);
    if (something && extent == neThisPage)
        ShowWarningOnce(NeatenPageWarning, WarnEveryone, false);
    else if (something && (extent == neAllButLast || extent == neWholeScore))
        ShowWarningOnce(NeatenScoreWarning, WarnEveryone, false);
    // The whole score lays out every system but the last as a printed page
    // has it: stretched to the right end of its staves, then spaced. The
    // last, often a short closing line, keeps its length (in a score of one
    // system too).
    Neaten(context, extent, extent == neAllButLast);
}

bool AlignNotesWithDialog(const CommandContext& context, const DialogExec& exec)
{
    TNotealigdlg form(context.settings.Terminology, context.view.DialogParent());
    form.SetExtent(context.settings.NoteAlignExtent);
    if (exec(form) != QDialog::Accepted)
        return false;
    context.view.ChangeSettings().NoteAlignExtent = std::uint8_t(form.GetExtent());
    BusyCursor busy;
    AlignNotes(context.score, context.session, form.GetExtent(), form.GetProximity(), form.GetGrace(), form.GetAverage());
    return true;
}

void InstallNeatenCommands(ScoreCommands& commands)
{
    commands.Add(MakeScoreCommand("acBarNeaten", "Neaten Bars", "", "&Bar",
                                  [](CommandContext& context) { NeatenWithDialog(context, ExecModal); },
                                  "Re-space the notes of systems in proportion to their lengths"));
    auto system = [](CommandContext& context) { NeatenByMenu(context, neThisSystem); };
    commands.Add(MakeScoreCommand("miNeatenstave", "Neaten notes in this system", "", "S&ystem", system,
                                  "Re-space the notes of this system"));
    commands.Add(MakeScoreCommand("NeatenBars", "&Neaten this system", "", "&Bar", system,
                                  "Re-space the notes of this system"));
    commands.Add(MakeScoreCommand("miNeatenthispage", "Neaten this &page", "", "&Bar",
                                  [](CommandContext& context) { NeatenByMenu(context, neThisPage); },
                                  "Re-space the notes of every system on this page"));
    commands.Add(MakeScoreCommand("Neatenwholescore1", "Neaten &whole score", "Ctrl+F6", "&Bar",
                                  [](CommandContext& context) { NeatenByMenu(context, WholeScoreNeatenExtent(context.score)); },
                                  "Stretch every system but the last to the right end of its staves and re-space its notes (a score of one system has that system neatened)"));
    commands.Add(MakeScoreCommand("AlignNotes1", "Fi&xup note Alignment", "", "&Tools",
                                  [](CommandContext& context) { AlignNotesWithDialog(context, ExecModal); },
                                  "Line up notes of different staves that sound together"));
}
