#pragma once

// White page and print images installed as the drawing targets, the score
// and the colours reset, and helpers to read what was drawn.

#include "model/frame.h"
#include "model/score.h"
#include "render/gui/canvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include <cstring>
#include <set>
#include <utility>

using PixelSet = std::set<std::pair<int, int>>;

class CanvasTest : public testing::Test {
protected:
    static constexpr int PageW = 200;
    static constexpr int PageH = 160;
    static constexpr int OffX = 7;   // print offsets
    static constexpr int OffY = 5;

    void SetUp() override
    {
        ResetScore();
        ResetDrawingColours();
        page_ = QImage(PageW, PageH, QImage::Format_RGB32);
        page_.fill(Qt::white);
        print_ = QImage(3 * PageW + 40, 3 * PageH + 40, QImage::Format_RGB32);
        print_.fill(Qt::white);
        SetDrawTargets(&page_, &print_, nullptr);
        PrintMode = false;
        PrintToBitmap = 0;
        PrintOffsetX = OffX;
        PrintOffsetY = OffY;
        EditMode = emMusic;
    }

    void TearDown() override
    {
        SetDrawTargets(nullptr, nullptr, nullptr);
        PrintMode = false;
        PrintOffsetX = PrintOffsetY = 0;
        EditMode = emNone;
        ResetScore();
        ResetDrawingColours();
    }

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

    // A page that is not plain: stripes of several colours.
    void Stripe(QImage& image)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 13) & 0xFF, ((x + y) * 5) & 0xFF));
    }

    QImage page_;
    QImage print_;
};
