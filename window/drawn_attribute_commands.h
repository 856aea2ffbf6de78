#pragma once

// What the dialogs of lines, curves, hairpins and arpeggios show before the
// user changes anything, and what their answers write; the legs and arrows
// of the focus line; the tremolo beam between two notes; hairpins given one
// shape over a stave, a system or the score.
//
// As for the other kinds (window/attribute_commands.h) the answers go into
// every selected object of the kind as one edit transaction, or into the
// object in hand while it is being placed; each answer has a "no change"
// value.

#include "window/attribute_commands.h"

struct EditSession;
struct FrameSettings;
struct Score;

namespace attrcmd {

// ---------------------------------------------------------------------------
// Lines. Thickness 0..5 (127 no change), type 0 solid, 1 dash, 2 wiggly, 3
// with gap (4 no change), segment and gap 0 no change. End codes: bit 1
// (2) the left end, bit 2 (4) the right end. Directions of legs 1 down, 2
// up, 3 left, 4 right; arrow types 1 very sharp, 2 sharp, 3 square, 4
// blunt, 0 the line has legs.

struct TLinePresets {
    int count = 0;               // selected lines
    int arrowType = 0;           // the dialog starts with arrows when not 0
    bool mixedArrows = false;    // lines with legs and lines with arrows
    int thickness = 127;
    int lineType = 4;
    int segment = 0;
    int gap = 0;
    int direction = 0;           // leg direction, or arrow type with arrows
    int endCode = 0;
    int legLength = 0;           // 0 leaves the dialog's length
    bool allowLegChange = false;
};
// The first selected line's values; a value on which a later line differs
// becomes "no change" (ends, direction or leg length then allow the change
// of legs). Nothing selected: every value "no change".
TLinePresets LinePresets(Score& score, const EditSession& session);

struct TLineAnswers {
    int arrowType = 0;
    int thickness = 127;
    int lineType = 4;
    int segment = 0;
    int gap = 0;
    bool allowLegChange = false;
    int direction = 0;
    int endCode = 0;
    int legLength = 0;
};
bool ApplyLineAnswers(Score& score, EditSession& session, const TLineAnswers& answers, TTarget target = TTarget::Selection);

// The leg-length memory a dialog's presets point at, kept in the settings.
enum class TLegKind { Line, TimeBar, Tuplet };
int RememberedLegLength(const FrameSettings& settings, TLegKind kind);
void RememberLegLength(FrameSettings& settings, TLegKind kind, int length);

// The legs or arrows of one line: direction (or arrow type), length, end
// code and arrow type.
struct TLegAnswers {
    int direction = 0;
    int length = 0;
    int endCode = 0;
    int arrowType = 0;
};
// The presets of a line's dialog; a line without legs offers lineLegLength,
// the one remembered.
TLegAnswers LegPresets(const TScoreObject& line, int lineLegLength);
// Writes the answers into the line at (stave, object) as one edit; false
// when it is no line or nothing changed.
bool ApplyLegAnswers(Score& score, EditSession& session, int stave, int object, const TLegAnswers& answers);

// ---------------------------------------------------------------------------
// Curves: thickness (127 no change) and the dotted, editorial and flatter
// bits (0 no, 1 yes, 2 no change). The result is copied along each
// selected point's chain, as a curve's looks are those of all its points.

struct TCurveAnswers {
    int thickness = 127;
    int dotted = 2;
    int editorial = 2;
    int flatter = 2;
};
TCurveAnswers CurvePresets(Score& score, const EditSession& session);
bool ApplyCurveAnswers(Score& score, EditSession& session, const TCurveAnswers& answers, TTarget target = TTarget::Selection);

// ---------------------------------------------------------------------------
// Arpeggios (objects of type Other): bends (0 no change: the selection
// differs and the user left it) and up and down arrows (0 no, 1 yes, 2 no
// change).

struct TArpeggioAnswers {
    int bends = 0;
    int upArrow = 2;
    int downArrow = 2;
};
TArpeggioAnswers ArpeggioPresets(Score& score, const EditSession& session);
bool ApplyArpeggioAnswers(Score& score, EditSession& session, const TArpeggioAnswers& answers, TTarget target = TTarget::Selection);

// ---------------------------------------------------------------------------
// Hairpins: thickness (127 no change) and end volume (-4 ppp .. 3 fff, 127
// the next dynamic, 126 no change).

struct THairpinAnswers {
    int thickness = 127;
    int endVolume = 126;
};
THairpinAnswers HairpinPresets(Score& score, const EditSession& session);
bool ApplyHairpinAnswers(Score& score, EditSession& session, const THairpinAnswers& answers, TTarget target = TTarget::Selection);

// ---------------------------------------------------------------------------
// Tremolo beams between the two selected notes.

// The larger tremolo count of the two notes' chords; -1 unless exactly two
// notes are selected.
int BeamTremoloPreset(Score& score, const EditSession& session);
// Count 1..4 beams the two notes as a tremolo (the later of the two carries
// the count); 0 takes the tremolo away and, for minims and longer, the
// beam. One edit; false unless exactly two notes are selected.
bool ApplyBeamTremolo(Score& score, EditSession& session, int count);

// ---------------------------------------------------------------------------
// Unify hairpins.

enum class THairpinScope { Stave = 0, System = 1, Score = 2 };
// Every hairpin of the current stave, its system or the score opens to
// mouth / 2 and, with sameVertical, lines up with the others on its side
// of its stave; one edit. Answers the number of hairpins.
int UnifyHairpins(Score& score, EditSession& session, THairpinScope scope, int mouth, bool sameVertical);

} // namespace attrcmd
