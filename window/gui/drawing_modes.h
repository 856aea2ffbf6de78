#pragma once

// The drawing modes of the score window: lines (chained while the mode
// lasts), hairpins, curves and symbols are drawn on the current stave with
// the mouse. While the pointer moves the mode shows what would be drawn - a
// rubber line, the two jaws of a hairpin, the curve through its points with
// their anchors, the symbol's ghost - by XOR on the page image; a release
// (or Enter) completes the object as one edit (window/drawn_objects.h).
// Esc or the right button ends the mode.

#include "model/geometry_utils.h"
#include "model/records.h"

#include <cstdint>
#include <functional>
#include <optional>

class DrawSurface;
struct EditSession;
struct TEditState;
class ScoreView;
struct CommandContext;

// The mouse in modes 8 to 12 (button: a Qt::MouseButton value; shift:
// TShiftBits of mouse_editing.h). Points are page-image pixels.
void DrawingMouseDown(const CommandContext& context, int button, unsigned shift, Point p);
void DrawingMouseMove(const CommandContext& context, unsigned shift, Point p);
void DrawingMouseUp(const CommandContext& context, int button, unsigned shift, Point p);
// Keys of symbol and curve mode: Space and Backspace (the symbol's repeat
// count), Enter (places the symbol, adds the curve point at the pointer),
// Esc (ends the symbol tool, stores the curve, abandons a shape).
void DrawingKeyPress(const CommandContext& context, unsigned char key, unsigned shift);

// The rubber line of a line being drawn goes (right button or Esc).
void AbandonLineDrawing(const DrawSurface& surface, TEditState& edit);
// Right button or Esc in line mode.
void endlinemode(const CommandContext& context);
// Esc or the right button in hairpin mode: the jaws go, back to music.
void AbandonHairpin(const CommandContext& context);
// Stores the curve drawn so far (nothing without points) and returns to
// music mode.
void EndCurve(const CommandContext& context);

// The symbol to place and whether the tool stays after each placing.
struct TSymbolChoice {
    std::uint8_t glyph = 0;
    bool repeat = false;
};
// Who chooses the symbol when symbol mode starts: the symbol palette, or a
// test. Nothing chosen (cancelled) leaves the mode. Without a chooser the
// Symbol command stays disabled.
using SymbolChooser = std::function<std::optional<TSymbolChoice>(ScoreView& view)>;
void SetSymbolChooser(SymbolChooser chooser);

// Enters symbol mode's tool (the mode hook): false when nothing was chosen.
bool StartSymbolTool(const CommandContext& context);
// Places the symbol at the point; without repeat the tool then ends.
void PlaceSymbol(const CommandContext& context, Point p);
// Ends the tool (erasing the ghost first with redraw) and returns to music.
void EndSymbolTool(const CommandContext& context, bool redraw);

// The shape to draw next: its code in the shapes window (0 rectangle ..
// 7 solid square) and the record it makes.
struct TShapeChoice {
    std::uint8_t code = 0;
    TDrawobjectData record{};
};
// Who chooses the shape for the Shape command: the shapes window, or a
// test. Without a chooser the Shape command stays disabled.
using ShapeChooser = std::function<std::optional<TShapeChoice>(ScoreView& view)>;
void SetShapeChooser(ShapeChooser chooser);
// The Shape command's choice (the mode hook): false when cancelled.
bool ChooseShapeTool(const CommandContext& context);
// Esc or the right button in shape mode: the outline goes, back to music.
void AbandonShape(const CommandContext& context);

// Page Up and Page Down in the text, symbol and drawing modes: the stave d
// steps away, when it lies on the current page, becomes current with the
// tool still in hand. The strings colour and the attach line move to it.
void MoveCurrentStaveBy(const CommandContext& context, int d);
// A click that places an object of the text, symbol and drawing modes
// against another stave of the page than the current one (the stave nearest
// the point; with side -1 the nearest above it, with 1 below it, as
// NearestStaveToPoint) makes that stave current first, as a click on a
// stave does in music mode: the object belongs to the stave it is drawn
// against.
void TakeStaveAtPoint(const CommandContext& context, Point p, int side = 0);
// The stave becomes current with the tool still in hand (the two above).
void ChangeToolStave(const CommandContext& context, int target);

// What a drawing mode leaves over the page when it ends: a shape's outline
// and the attach line to the pointer.
void ClearDrawingGhosts(const EditSession& session, const DrawSurface& surface, TEditState& edit);
