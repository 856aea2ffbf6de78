#pragma once

// One page of a score file drawn without a screen: the score is loaded the
// way the score window loads it (named staves, pagination, bar numbers) and
// the page drawn as the window draws it, or with `print` into the print
// image as a print run makes it (DrawPrintPage). scvtool render and the golden
// page tests both draw through it, so what the tool shows is what the tests
// compare. The layout dump loads the same way.

#include <QImage>

#include <string>
#include <vector>

struct RenderedPage {
    bool ok = false;
    std::string error;   // why nothing was drawn
    QImage image;
    int pageCount = 0;
};

// Needs a QApplication; message boxes go wherever the caller has sent them.
// The score is reset first and left empty afterwards.
RenderedPage RenderScorePage(const std::string& fileName, int page, bool print);

struct LayoutDump {
    bool ok = false;
    std::string error;   // why nothing was laid out
    std::vector<std::string> lines;
};

// The score file loaded as the window loads it and every page drawn once
// (drawing still computes the beam points and curve extents), then dumped
// by LayoutDumpLines. Needs a QApplication, as RenderScorePage does.
LayoutDump LayoutDumpOfFile(const std::string& fileName);
