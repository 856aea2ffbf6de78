#include "window/edit_state.h"

#include "model/fonts.h"
#include "model/frame.h"
#include "model/score.h"

void ResetEditState(TEditState& state, const FrameSettings& settings)
{
    state = TEditState{};
    // The window's lyric and chord-name fonts: the first favourite font
    // whose use names them, else the default text font.
    const auto favourite = [&settings](const char* word) {
        TFont font = settings.DefaultTextFont;
        FindFavouriteFont(settings, word, font);
        return font;
    };
    state.text.lyricFont = favourite("lyric");
    state.text.chordFont = favourite("chord");
}

bool PlacingNow(const EditSession& session, const TEditState& state) { return session.ObjectPending || state.placing; }

bool ForgetFocus(EditSession& session, TEditState& state)
{
    if (session.FocusObject < 0 && !state.focusSelected)
        return false;
    session.FocusStave = -1;
    session.FocusObject = -1;
    state.focusSelected = false;
    return true;
}
