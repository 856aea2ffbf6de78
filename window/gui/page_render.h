#pragma once

// One page of a score file drawn without a screen: the score is loaded the
// way the score window loads it (named staves, pagination, bar numbers) and
// the page drawn as the window draws it, or with `print` into the print
// image as a print run makes it (DrawPrintPage). scvtool render and the golden
// page tests both draw through it, so what the tool shows is what the tests
// compare. The layout dump loads the same way.

#include "model/frame.h"
#include "model/services.h"
#include "render/gui/text_metrics.h"

#include <QImage>

#include <cstdint>

#include <string>
#include <vector>

// What drawing a score without the program needs, for the life of one
// load: the Qt text metrics, the drawers and the chord layout, and no undo
// ring (nothing is edited).
class OffscreenDrawing {
public:
    OffscreenDrawing();
    ~OffscreenDrawing();
    OffscreenDrawing(const OffscreenDrawing&) = delete;
    OffscreenDrawing& operator=(const OffscreenDrawing&) = delete;

private:
    QtTextMetrics metrics_;
    const TextMetrics* previousMetrics_;
    std::int32_t previousUndoDepth_;
};

struct RenderedPage {
    bool ok = false;
    std::string error;   // why nothing was drawn
    QImage image;
    int pageCount = 0;
};

// Needs a QApplication; message boxes go wherever the caller has sent them.
// The score is read into a window of its own and goes with it.
RenderedPage RenderScorePage(FrameSettings& settings, const std::string& fileName, int page, bool print);

struct LayoutDump {
    bool ok = false;
    std::string error;   // why nothing was laid out
    std::vector<std::string> lines;
};

// The score file loaded as the window loads it and every page drawn once
// (which fills the chord layout of the notes), then dumped
// by LayoutDumpLines. Needs a QApplication, as RenderScorePage does.
LayoutDump LayoutDumpOfFile(FrameSettings& settings, const std::string& fileName);
