#pragma once

// Beams and tremolos. A beam group is a chain of notes joined by their beam
// links (possibly crossing to the stave above or below); it is drawn once,
// from its last note, as one straight beam line that every stem reaches,
// with full beams between neighbours and partial beams (hooks) where a note
// has more beams than it shares; the geometry comes from the layout
// (layout/beam_geometry.h) and nothing is stored in the notes. Tremolo
// strokes across a stem and the bars of a two-note tremolo are drawn here
// too, from the layout's strokes (layout/tremolo_geometry.h).

#include "layout/beam_geometry.h"
#include "model/colours.h"
#include "model/records.h"

#include <QPoint>

class DrawSurface;
struct Score;

// Everything here draws on the surface it is given.

// Paints the group of `index` as layout/beam_geometry.h lays it out for the
// surface; with draw false nothing happens.
void DrawBeams(const Score& score, const DrawSurface& surface, int stave, int index, bool draw, bool direct,
               Colour colour);

// The tremolo strokes across the stem of a note with strem set, as
// layout/tremolo_geometry.h lays them out for the surface.
void DrawStemTremolo(const Score& score, const DrawSurface& surface, int stave, int index, Colour colour, bool direct);
// The bars of a two-note tremolo, drawn from its second note (btrem set).
void DrawTremoloBeams(const Score& score, const DrawSurface& surface, int stave, int index, Colour colour,
                      bool direct);

// A thick straight stroke of one-pixel lines centred on p1-p2.
void DrawStroke(const DrawSurface& surface, QPoint p1, QPoint p2, int thickness, bool direct, Colour colour);

// Installs the beam and tremolo drawers as the note renderer's hooks.
void InstallBeamDrawing();
