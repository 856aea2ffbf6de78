#pragma once

// A score in memory with a white page image and a white print image (three
// times the page and a margin) as the drawing targets, in music mode and not
// printing; score, colours and targets are reset again afterwards.

#include "model/frame.h"
#include "model/score.h"
#include "render/gui/canvas.h"
#include "render/gui/surface.h"

#include <gtest/gtest.h>

#include <QImage>

// Page coordinates onto the print image, as the window's print surface maps
// them.
inline int PrintX(int x) { return 3 * x + PrintOffsetX; }
inline int PrintY(int y) { return 3 * y + PrintOffsetY; }

class DrawTargetsTest : public testing::Test {
protected:
    // For each test's SetUp; the print offsets are those the drawing adds.
    void InstallTargets(int pageWidth, int pageHeight, int printOffsetX, int printOffsetY)
    {
        ResetScore();
        ResetDrawingColours();
        page_ = QImage(pageWidth, pageHeight, QImage::Format_RGB32);
        print_ = QImage(3 * pageWidth + 40, 3 * pageHeight + 40, QImage::Format_RGB32);
        ClearTargets();
        SetDrawTargets(&page_, &print_, nullptr);
        PrintMode = false;
        PrintToBitmap = 0;
        PrintOffsetX = printOffsetX;
        PrintOffsetY = printOffsetY;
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

    void ClearTargets()
    {
        page_.fill(Qt::white);
        print_.fill(Qt::white);
    }

    QImage page_;
    QImage print_;
};
