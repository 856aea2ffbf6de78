#pragma once

// White page and print images installed as the drawing targets, the score
// and the colours reset, and helpers to read what was drawn.

#include "draw_targets_fixture.h"

#include "render/glyph_cells.h"
#include "render/gui/canvas.h"

#include <QImage>
#include <QRect>

#include <cstring>
#include <set>
#include <utility>

using PixelSet = std::set<std::pair<int, int>>;

class CanvasTest : public DrawTargetsTest {
protected:
    static constexpr int PageW = 200;
    static constexpr int PageH = 160;
    static constexpr int OffX = 7;   // print offsets
    static constexpr int OffY = 5;

    void SetUp() override { InstallTargets(PageW, PageH, OffX, OffY); }

    // Pixels that differ from `background`.
    static PixelSet Changed(const QImage& image, Colour background = 0xFFFFFF)
    {
        PixelSet out;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (PixelColour(image, x, y) != background)
                    out.insert({x, y});
        return out;
    }

    // The smallest rectangle holding the set (null for an empty set).
    static QRect Bounds(const PixelSet& pixels)
    {
        QRect r;
        for (const auto& [x, y] : pixels)
            r |= QRect(x, y, 1, 1);
        return r;
    }

    static bool SameBytes(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size() || a.format() != b.format())
            return false;
        for (int y = 0; y < a.height(); ++y)
            if (std::memcmp(a.constScanLine(y), b.constScanLine(y), std::size_t(a.bytesPerLine())) != 0)
                return false;
        return true;
    }

    // The ink of a cell with its top-left corner at (left, top).
    static PixelSet CellInk(const glyphs::GlyphCell& cell, int left = 0, int top = 0)
    {
        PixelSet out;
        for (int y = 0; y < cell.height; ++y)
            for (int x = 0; x < cell.width; ++x)
                if (cell.ink(x, y))
                    out.insert({left + x, top + y});
        return out;
    }

    // A page that is not plain: stripes of several colours.
    void Stripe(QImage& image)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 13) & 0xFF, ((x + y) * 5) & 0xFF));
    }

};
