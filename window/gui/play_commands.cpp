/*
 * Registers the play commands, whose handlers fetch the play form from their context when they
 * run. F2 chooses between stopping, opening the form and playing; the extent commands set a range
 * on the form, then start it.
 */
#include "window/gui/play_commands.h"

#include "widgets/window_frame.h"
#include "window/gui/edit_modes.h"
#include "window/gui/pending_object.h"
#include "window/gui/play_form.h"
#include "window/gui/score_commands.h"

#include <QVariant>

void InstallPlayCommands(ScoreCommands& commands)
{
    commands.Add(MakeScoreCommand(
        "acsound", "Play", "F2", "P&lay",
        [](CommandContext& context) {
            // Stopping comes first, so it is not refused for an object in hand and abandons
            // nothing.
            if (TPlayForm* playing = FindPlayForm(context); playing && playing->IsPlaying()) {
                playing->StopPlaying();
                return;
            }
            // Must precede AbandonCurrentAction, which would drop the object the warning asks the
            // user to finish.
            if (context.session.EditMode == emMusic && RefusedWhilePending(context.session))
                return;
            AbandonCurrentAction(context);
            TPlayForm& form = PlayFormOf(context);
            // With the form hidden, F2 just opens it; pressed again, it finds the form visible and
            // plays.
            if (!form.isVisible()) {
                // The first time at the top right of the screen; after that
                // where the user left it.
                const bool first = !form.property("shownBefore").toBool();
                form.show();
                if (first) {
                    form.setProperty("shownBefore", true);
                    PlaceFrameWhenShown(form, ScreenTopRight);
                }
            }
            else
                form.PlayScore();
        },
        "Play the score, or stop playing"));
    const struct {
        const char* name;
        const char* caption;
        int range;
    } plays[] = {
        {"acPlaystave", "Play this stave", 0},
        {"acPlaysystem", "Play System", 2},
        {"acPageplay", "Play this page", 3},
        {"acPlayAll", "Play whole score", 4},
    };
    // Each handler copies its range, because the local table is gone when the command runs.
    for (const auto& p : plays)
        commands.Add(MakeScoreCommand(p.name, p.caption, "", "P&lay", [range = p.range](CommandContext& context) {
            TPlayForm& form = PlayFormOf(context);
            form.SelectExtent(range);
            form.PlayScore();
        }));
    commands.Add(MakeScoreCommand(
        "miPlayagain", "Play &again", "Shift+F2", "P&lay",
        [](CommandContext& context) { PlayFormOf(context).PlayAgain(); }, "Play the same again"));
}
