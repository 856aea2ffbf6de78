#pragma once

// The colours objects show in. On the editing screen an object's attributes
// show by its colour (global, replicated, immobile, transposable, hidden,
// temporary; a kind may have a colour of its own, a white shape erases),
// and the objects of a multiple selection show in the selecting colour;
// printing and the print preview show plain ink, hidden objects paper. The
// colours are the frame's colour settings (model/frame.h). Drawing asks for
// the colour of every object it draws in ink and paints in the answer.

#include "model/colours.h"
#include "model/score.h"

struct FrameSettings;

// Temporary objects (the reflow's marks) always show in this colour.
constexpr Colour TemporaryColour = 0x3FACBC;

// The colour of an object of the stave (null: none) when `proposed` is
// asked; printedPage for print and preview. Only ink is recoloured: any
// other proposed colour, or an object without a stave, keeps it.
Colour AttributeColour(const FrameSettings& settings, const TStave* stave, const TScoreObject& object, Colour proposed,
                       bool printedPage);

// AttributeColour of object `index` of stave `stave`, except that in the
// multiple-selection mode a selected object shows in the selecting colour
// whatever was asked.
Colour ObjectDrawColour(const Score& score, const EditSession& session, const FrameSettings& settings, int stave, int index,
                        Colour proposed, bool printedPage);
