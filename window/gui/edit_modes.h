#pragma once

// The score window's editing modes (EditMode) and what follows from them:
// which actions and menu items are enabled, the commands that enter modes,
// and two small music-mode commands that set tremolo strokes from a note's
// value. The switching itself is TMDIChild::SetMode (score_window_modes.cpp);
// the pointer shape of each mode is window/gui/mode_table.h.

#include "model/records.h"
#include "window/gui/mode_hooks.h"
#include "window/gui/mode_table.h"

#include <array>
#include <cstdint>

struct Score;
struct CommandContext;
struct EditSession;

// The mode commands and the mode each shows checked.
struct ModeCheck {
    const char* name;
    std::uint8_t mode;
};
inline constexpr std::array ModeChecks = {ModeCheck{"actextmode", emText},   ModeCheck{"acLinemode", emLine},
                                          ModeCheck{"acSymbol", emSymbol},   ModeCheck{"acShape", emShape},
                                          ModeCheck{"acBlockMode", emBlock}, ModeCheck{"acHairpin", emHairpin},
                                          ModeCheck{"acCurve", emCurve}};

// The focus object names an object that exists.
bool FocusExists(const Score& score, const EditSession& session);

// Some stave of the score holds a note that is not a rest.
bool ScoreHasSoundingNote(const Score& score);

// The key R in music mode: the focus note (or, without one, the pending
// note) gets as many tremolo strokes as its value has flags.
// Leaves text entry (Esc and the commands that end text mode), asking a
// beginner first when much was typed.
void AbandonTextEntry(const CommandContext& context);
// Esc: by edit mode, drops the pending object, leaves block or selection
// mode, abandons text entry, ends line or hairpin drawing; while the score
// plays, only stops the playing.
void AbandonCurrentAction(const CommandContext& context);
// The user's Undo: only in music mode, after confirmation 719; the last
// step taken back as one edit, paginating again where it needs to.
void UserUndo(const CommandContext& context);
// R: the focus note's (or else the note in hand's) stem tremolo steps on
// to its next count of strokes (NextTremoloBars), one edit for the focus
// note; a rest or a note of a beam tremolo is left alone.
void SetTremoloFromValue(const CommandContext& context);
void SetPendingTremoloFromValue(const CommandContext& context);
