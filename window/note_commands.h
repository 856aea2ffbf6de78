#pragma once

struct EditSession;
struct Score;

// The note commands of the block and focus selections that reach beams and
// stems: a beam between the two selected notes (on one stave or on two
// neighbouring staves), the stems of a stave set automatically, a stem
// reversed; and the end angle of a curve nudged. Each runs as one edit: undo record of every stave it changes
// first, the score marked modified, the touched staves repainted once.

namespace notecmd {

// "Connected selected notes with a beam": the two selected notes are beamed
// together, or their beam is broken when the earlier already beams on.
// Notes on neighbouring staves are beamed from the left one to the right
// one, and not at all when they lie within 10 pixels of each other. A
// partner that either note leaves is let go of too. False when nothing
// changed.
bool CrossStaveBeamSelected(Score& score, EditSession& session);

// "Optimise note stems": the stems of every note of the stave set
// automatically; notes of two-voice passages keep theirs. Returns the
// number of notes changed.
int OptimiseStaveStems(Score& score, EditSession& session, int stave);

// "Reverse Stem": the focus note's stem turns over (up to down, down to
// up). A note that holds the beam links of a group on one stave takes the
// whole group with it, chords and all, so that the beam keeps to one side
// of its heads; any other note turns alone (over to the other voice).
// False when nothing changed.
bool ReverseFocusStem(Score& score, EditSession& session);
// "Reverse these stems": every note of the focus note's beam group (its
// chords with it) takes the reverse of the focus note's stem. Nothing for a
// note beamed to nothing, a group that reaches another stave or mixes
// stems, or a focus note whose stem is none or automatic (which has no
// reverse). False when nothing changed.
bool ReverseGroupStems(Score& score, EditSession& session);

// '<' on a curve: the focus point's end angle 5 degrees up (down with
// down), wrapping past 90 to -90 and below -90 to 90; a middle point of a
// curve has no angle of its own and keeps it. The score is marked modified
// either way and the frame's status shows the focus point's angle. False
// when the focus object is no curve point or nothing changed.
bool NudgeFocusCurveAngle(Score& score, EditSession& session, bool down);

} // namespace notecmd
