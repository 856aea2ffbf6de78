#pragma once

// A score and editing session of the test's own, with a white page image and
// a white print image (three times the page and a margin), in music mode and
// not printing (`printing`), and the surfaces on them that a test hands to the drawing it
// calls together with the score and session. The surfaces carry the test's
// own frame settings, `settings`, which a test may change; the score is reset
// again afterwards.

#include "model/frame.h"
#include "model/program_settings.h"
#include "model/score.h"
#include "model/score_fixture.h"
#include "render/gui/canvas.h"
#include "render/gui/dispatch.h"
#include "render/gui/surface.h"

#include <gtest/gtest.h>

#include <QImage>

class DrawTargetsTest : public testing::Test {
protected:
    // For each test's SetUp; the print offsets are those the print surface
    // adds.
    void InstallTargets(int pageWidth, int pageHeight, int printOffsetX, int printOffsetY)
    {
        FreshScore();
        page_ = QImage(pageWidth, pageHeight, QImage::Format_RGB32);
        print_ = QImage(3 * pageWidth + 40, 3 * pageHeight + 40, QImage::Format_RGB32);
        ClearTargets();
        printing = false;
        printOffsetX_ = printOffsetX;
        printOffsetY_ = printOffsetY;
        session.EditMode = emMusic;
    }

    void TearDown() override { FreshScore(); }

    void FreshScore() { ::FreshScore(score, session); }

    void ClearTargets()
    {
        page_.fill(Qt::white);
        print_.fill(Qt::white);
    }

    // The page image as the score window has it: the editing view, or the
    // print preview in preview mode; showing a drag in drag mode.
    DrawSurface PageSurface() const
    {
        return DrawSurface::Page(settings, const_cast<QImage*>(&page_), IsPreviewMode(session), session.EditMode == emDragObject);
    }
    // The print image as a print run has it: the offsets added after the
    // factor 3, the rules of the one-bit print image.
    DrawSurface PrintSurface() const
    {
        return DrawSurface::Print(settings, const_cast<QImage*>(&print_), printOffsetX_, printOffsetY_, true);
    }
    // The surface of the mode a test set: the print surface while printing,
    // else the page.
    DrawSurface Surface() const { return printing ? PrintSurface() : PageSurface(); }

    // Page coordinates onto the print image, as the print surface maps them.
    int PrintX(int x) const { return 3 * x + printOffsetX_; }
    int PrintY(int y) const { return 3 * y + printOffsetY_; }

    Score score;
    EditSession session;
    FrameSettings settings;
    // The test draws as a print run does (Surface).
    bool printing = false;
    QImage page_;
    QImage print_;
    int printOffsetX_ = 0;
    int printOffsetY_ = 0;
};
