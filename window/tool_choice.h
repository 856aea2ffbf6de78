#pragma once

// The single choice offered for the object in hand before it is placed:
// the kind of a bar line, the time symbol of the time signature tool, or
// the thickness of a line, hairpin or curve (a curve also its dotted bit,
// which the curve tool then keeps for the next curve). What the choice
// dialog shows and what its OK writes; it never touches the score.

#include "model/colours.h"
#include "model/records.h"

#include <string>
#include <vector>

enum class TToolChoiceMode {
    None,        // no choice for this object
    Barline,     // btyp
    TimeSymbol,  // the time signature tool: the symbol kind, data byte 0
    Timesig,     // a time signature: offered, with nothing to choose
    Thickness,   // ldep of a line, deep of a hairpin
    Curve,       // cdep and the dotted bit of catt
};

TToolChoiceMode ToolChoiceModeOf(const TScoreObject& o);

// What the dialog shows for the object.
struct TToolChoiceLook {
    std::string caption;       // the group's caption
    int columns = 1;
    std::vector<std::string> items;
    Colour pictureColour = 0;
    int helpContext = 0;
};
TToolChoiceLook ToolChoiceLook(const TScoreObject& o);

// The item the object holds now; -1 when none fits.
int ToolChoiceOf(const TScoreObject& o);

// Glyphs of the bar line items, by item.
constexpr std::uint8_t BarlineChoiceGlyphs[6] = {39, 40, 67, 68, 69, 41};

// The curve's "Dotted" box: unticked, ticked, or grey (left alone).
enum class TDottedAnswer { Off = 0, On = 1, Unchanged = 2 };

// OK: the chosen item (-1: none) goes into the object; for a curve the
// dotted answer sets or clears bit 0 of catt (grey leaves it) and the curve
// tool's next-curve flag becomes the tick.
void ApplyToolChoice(TScoreObject& o, int item, TDottedAnswer dotted, bool& nextCurveDotted);
