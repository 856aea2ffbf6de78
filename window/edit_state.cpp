#include "window/edit_state.h"

#include "model/fonts.h"
#include "model/frame.h"
#include "model/score.h"

TEditState EditState;

void ResetEditState(const FrameSettings& settings)
{
    EditState = TEditState{};
    // The window's lyric and chord-name fonts: the first favourite font
    // whose use names them, else the default text font.
    const auto favourite = [&settings](const char* word) {
        TFont font = settings.DefaultTextFont;
        FindFavouriteFont(settings, word, font);
        return font;
    };
    EditState.text.lyricFont = favourite("lyric");
    EditState.text.chordFont = favourite("chord");
}

bool PlacingNow(const EditSession& session) { return session.ObjectPending || EditState.placing; }

bool ForgetFocus(EditSession& session)
{
    if (session.FocusObject < 0 && !EditState.focusSelected)
        return false;
    session.FocusStave = -1;
    session.FocusObject = -1;
    EditState.focusSelected = false;
    return true;
}
