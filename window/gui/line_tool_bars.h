#pragma once

// The tool bars of line, hairpin and curve mode: thickness and style of the
// next line, hairpin or curve (the window's TEditState: lineThickness, lineStyle,
// lineSegment, lineGap, curveThickness, curveStyle), and the buttons that
// end the mode. The line styles also serve the line's own menu: with the
// focus line selected, choosing a style changes that line in one edit.

#include <cstdint>

class ScoreCommands;
struct CommandContext;

// Registers the tool commands: acLine0..acLine5, acSolid, acDash, acWiggly,
// aclineBreak, tbEndLinemode, acCurve0..acCurve5, acSolidCurve, acDotCurve,
// tbvertcurve, tbendcurvemode, tbabort.
void InstallLineToolCommands(ScoreCommands& commands);
// Puts the buttons and the dot-spacing box on the three tool bars (the
// first time one of them is shown or asked for).
void BuildLineToolBars(const CommandContext& context);
// The buttons show the tool state (after the mode set it).
void RefreshLineToolBars(const CommandContext& context);

// The line style of the next line (0 solid, 1 dashed, 2 wavy, 3 with
// break); with a selected focus line, that line takes it too.
void SetLineStyle(const CommandContext& context, int style);
// Dash length and gap of the next line (the dot-spacing box, 3..50).
void SetDotSpacing(const CommandContext& context, int spacing);
