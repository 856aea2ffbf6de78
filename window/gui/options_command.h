#pragma once

// The options command: the options dialog filled from the program's
// settings and the open score, shown, and on OK its values copied back with
// the running program following each change at once (colours, user level,
// scroll bars, cursor, wording, the backup timer, the score's own options,
// bar and page numbering and its page layout). The bagpipe format command
// lives here too: the "Scottish Pipes" choices applied to the whole score.

#include "model/frame_settings.h"

#include <cstdint>

class QWidget;
class ScoreCommands;
class ScoreView;
struct CommandContext;
struct EditSession;
struct Score;
class TOptionForm2;

// What the options ask of the frame window beyond the program's values.
class OptionsFrame {
public:
    virtual ~OptionsFrame() = default;
    // The frame's settings: the dialog shows them, and OK writes its
    // values back into them (the colour scheme, Form/Colour and
    // Randomcolour, among them).
    virtual FrameSettings& Settings() = 0;
    // The user level changed what the menus and hints offer.
    virtual void UpdateMenuItems() {}
    // The first page number changed: the page tabs are captioned again.
    virtual void RecaptionPageTabs() {}
    // The ABC import item follows the ABC option.
    virtual void ShowABCItems(bool /*visible*/) {}
    // The wording changed: the tutorial in the new wording.
    virtual void LoadTutorialText() {}
};

// What an OK changed that the score window acts on.
struct OptionsOutcome {
    bool confirmed = false;
    bool redraw = false;
    std::uint8_t terminologyBefore = 0;
};

// Copies the settings (and the open score's options when the view of the
// score is given) into the dialog; the score page shows only with a view.
void FillOptionsDialog(const Score& score, TOptionForm2& dialog, const FrameSettings& frame, ScoreView* view);
// Copies the dialog's values back after OK and makes the program follow.
OptionsOutcome ApplyOptionsDialog(Score& score, EditSession& session, TOptionForm2& dialog, OptionsFrame& frame, ScoreView* view,
                                  std::uint8_t terminologyBefore);
// The whole command: fill, show modally (on that page; -1 the page it was
// left on), apply on OK.
OptionsOutcome RunOptionsDialog(Score& score, EditSession& session, TOptionForm2& dialog, OptionsFrame& frame, ScoreView* view,
                                int page = -1);

// The score's bagpipe-music switch: the window's flag and every stave's
// bagpipe style (on: a semitone up as well).
void ApplyGHBMusic(Score& score, bool on);

// "Format for bagpipe music": the "Scottish Pipes" dialog; on OK its
// conventions go onto every stave and the score's settings as one undoable
// step, or come off when none is chosen. True when the score changed.
bool FormatForBagpipeMusic(const CommandContext& context);

// The score window's "Options", "Global Options" (the same on the score's
// page) and "Format for bagpipe music".
void InstallOptionsCommands(ScoreCommands& commands);
