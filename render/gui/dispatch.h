#pragma once

// The object dispatcher: every score object is drawn by DrawObject, which
// applies the colour rules, the guards and the neighbour redraw and routes
// through the drawer its kind names (TObjectKind::drawer). The drawers
// register themselves (SetObjectDrawer) from their own install function,
// which the program calls once at start-up; a kind without a drawer draws
// nothing.

#include "model/chord_layout.h"
#include "model/colours.h"
#include "model/object_kinds.h"
#include "model/object_queries.h"
#include "model/records.h"

#include <cstdint>

class DrawSurface;
struct EditSession;
struct FrameSettings;
struct Score;

// The set of all object types 0..26, as bits.
inline constexpr std::uint32_t AllObjectTypes = 0x07FFFFFF;

// ScreenInfoFlags (FrameSettings, model/frame.h): bit 3 shows the dynamic marks at hairpin
// ends.

// What a per-type drawer gets: the dispatcher has checked the stave and the
// index and resolved the colour (the colour rules unless direct). small: the
// stave's size code is not 0; scaled: small and the object not Global.
struct ObjectDrawCall {
    const Score& score;           // what it draws
    const EditSession& session;   // the selection and focus it shows
    const DrawSurface& surface;   // what it draws on
    std::uint16_t stave;
    std::uint8_t index;
    const TStave& staveRecord;
    const TScoreObject& object;
    Colour colour;
    bool direct;
    bool small;
    bool scaled;
};

// A per-type drawer. DrawObject passes on the result of the shape drawer (the
// shape's dwhite byte) and answers 0 for every other type.
using ObjectDrawer = std::uint8_t (*)(const ObjectDrawCall& call);

// Installs a drawer; null removes it.
void SetObjectDrawer(TDrawerId id, ObjectDrawer drawer);
ObjectDrawer GetObjectDrawer(TDrawerId id);
// The drawer of an object type's kind; null for a type that draws nothing.
ObjectDrawer GetObjectDrawer(int type);

// DrawChordNotes: the notes of a set, every member other than `index` in
// `colour` (or its selection/focus colour), `index` last in `selectedColour`.
using ChordNotesDrawer = void (*)(const Score& score, const EditSession& session, const DrawSurface& surface,
                                  std::uint16_t stave, const TObjectSet& set, Colour colour, Colour selectedColour,
                                  std::uint8_t index);
void SetChordNotesDrawer(ChordNotesDrawer drawer);

// DrawBarCountNumber: the bar count over a multi-bar rest (a symbol row of
// glyph 137), drawn after the row.
using BarCountDrawer = void (*)(const Score& score, const DrawSurface& surface, std::uint16_t stave,
                                std::uint8_t index, Colour colour, bool small, bool direct);
void SetBarCountDrawer(BarCountDrawer drawer);

// The anchor mark of a curve point (DrawAnchor).
using AnchorDrawer = void (*)(const DrawSurface& surface, int x, int y, Colour colour, bool direct);
void SetAnchorDrawer(AnchorDrawer drawer);

// Each takes the score it draws, the editing session whose selection and
// focus it shows, and the surface it draws on.

// Draws object `index` of `stave` (0 is the page-level stave). direct takes
// the colour as it is and draws by XOR; redraw erases or restores the
// neighbours within 19 pixels in x. Returns DrawShape's result for a shape,
// else 0.
std::uint8_t DrawObject(const Score& score, const EditSession& session, const DrawSurface& surface,
                        std::uint16_t stave, std::uint8_t index, Colour colour, std::uint8_t direct,
                        std::uint8_t redraw);

// Redraws the other objects whose type is in `types` (bits) near object
// `index` in x: nearer than d in `colour`, d..2d-1 in ink; never cascades.
void RedrawNeighbours(const Score& score, const EditSession& session, const DrawSurface& surface,
                      std::uint16_t stave, std::uint8_t index, std::int32_t distance, std::uint32_t types,
                      Colour colour);

// The same around a bare x with d = 10 (the tool ghost).
void RedrawObjectsNearX(const Score& score, const EditSession& session, const DrawSurface& surface,
                        std::uint16_t stave, std::int32_t x, std::uint32_t types, Colour colour);

// Selection feedback: a note with the other notes of its x, a curve point as
// its anchor mark, anything else through DrawObject.
std::uint8_t DrawObjectWithChord(const Score& score, const EditSession& session, const DrawSurface& surface,
                                 std::uint16_t stave, std::uint8_t index, Colour colour, std::uint8_t direct);

// Preview overdraw loops: marked (Indelible) objects in ink, white shapes in
// white.
void RedrawMarkedObjects(const Score& score, const EditSession& session, const DrawSurface& surface,
                         std::uint16_t stave);
void RedrawWhiteShapes(const Score& score, const EditSession& session, const DrawSurface& surface,
                       std::uint16_t stave);

// Print: the page-level objects of stave 0 for a page (numbered as printed)
// on the print surface, with the session's CurStave 0 for the duration. They
// are placed on the whole page, so DrawPageObjects leaves out the surface's
// offset down.
void DrawPageObjects(const Score& score, EditSession& session, const DrawSurface& surface, std::int32_t page);
void DrawPageObject(const Score& score, EditSession& session, const DrawSurface& surface, std::int32_t page,
                    std::uint8_t index);

// The page-level drawing of a page text at a point, which the text drawing
// supplies (DrawPageText); it fills the text's fields with the page's values.
using PageTextDrawer = void (*)(const Score& score, const EditSession& session, const DrawSurface& surface,
                                std::int32_t page, std::uint8_t index, int x, int y);
void SetPageTextDrawer(PageTextDrawer drawer);

// y on a small stave: 5/8 of the way from the stave's y (MulDiv rounding);
// unchanged on a normal stave.
std::int32_t StaveScaleY(const Score& score, std::int32_t y, std::uint16_t stave);
std::int32_t StaveScaleYOf(std::int32_t y, const TStave& stave);

// A note whose two tuplet bytes differ is drawn in the settings'
// ModnoteColour instead of ink.
void AdjustDrawColour(const FrameSettings& settings, const TNoteData& note, Colour& colour);

// The colour rules: the colour an object is drawn in on a surface when
// `colour` is asked (selection, hidden objects, attribute colours).
Colour ObjectDrawColour(const Score& score, const EditSession& session, const DrawSurface& surface,
                        std::uint16_t stave, std::uint8_t index, Colour colour);

// The score window is in print preview (edit mode 19).
bool IsPreviewMode(const EditSession& session);

