#pragma once

// One page of a score file drawn without a screen: the score is loaded the
// way the score window loads it (named staves, pagination, bar numbers) and
// the page drawn as the window draws it, or with `print` into the print
// image at three times the page image's size. scvtool render and the golden
// page tests both draw through it, so what the tool shows is what the tests
// compare.

#include <QImage>

#include <string>

struct RenderedPage {
    bool ok = false;
    std::string error;   // why nothing was drawn
    QImage image;
    int pageCount = 0;
};

// Needs a QApplication; message boxes go wherever the caller has sent them.
// The score is reset first and left empty afterwards.
RenderedPage RenderScorePage(const std::string& fileName, int page, bool print);
