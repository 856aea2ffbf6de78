#pragma once

// What the block operations, the compress command and the hit tests ask of
// the score window's page image: highlighting objects, the compress guide
// line and cursor, the scroll bars. The window installs its implementation;
// without one (tests, scvtool) every call does nothing.

#include "model/colours.h"

// Cursors the block operations switch to.
enum TBlockCursor : int {
    bcDefault = 0,
    bcCompressLeft = 10,
    bcCompressRight = 11,
};

// Where a centred page image goes in the scroll box, and the scroll ranges.
struct ScrollPlacement {
    int left = 0;
    int top = 0;
    int verticalRange = 0;
    int horizontalRange = 0;
    bool operator==(const ScrollPlacement&) const = default;
};

// The image at top max(20, (frame height - image height) / 2) and left 10,
// or centred across the box when it is narrower; ranges image height + 40
// and image width + 20.
ScrollPlacement CentredScrollPlacement(int frameHeight, int imageHeight, int boxWidth, int imageWidth);

class BlockView {
public:
    virtual ~BlockView() = default;
    // Draws one object of a stave in the colour (the selection colour to
    // highlight it, InkColour to put it back).
    virtual void DrawObject(int /*stave*/, int /*index*/, Colour /*colour*/) {}
    // Draws the object as the one being dragged.
    virtual void DrawMovingObject(int /*stave*/, int /*index*/) {}
    // Draws the stave's lines again (after a highlight crossed them).
    virtual void DrawStaveLines(int /*stave*/) {}
    // A line on the page image; style 2 is dotted.
    virtual void DrawLine(int /*x1*/, int /*y1*/, int /*x2*/, int /*y2*/, Colour /*colour*/, int /*width*/,
                          int /*style*/) {}
    virtual void SetCursor(int /*cursor*/) {}
    // Shows or hides both scroll bars of the score window; with centre and
    // visible the page image is placed by CentredScrollPlacement.
    virtual void ShowScrollBars(bool /*visible*/, bool /*centre*/) {}
};

void SetBlockView(BlockView* view);
BlockView& CurrentBlockView();
