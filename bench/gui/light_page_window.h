#pragma once

// A score window holding a dense page drawn once, for the benchmarks that
// edit on it (placing a note, typing a lyric, applying a dialog's answers):
// the drawers installed, a new A4 score at the dense page's stave size, its
// 48 staves filled by the benchmark's own routine and refreshed as the
// editor leaves them, the page image made and drawn.

#include "bench/gui/dense_page.h"
#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "render/gui/text_metrics.h"

#include <QEvent>
#include <QString>

class TMDIChild;

namespace dense_page {

// Bars without accidentals or a closing quaver, a bar line after every
// second one, up to 120 objects on stave n of `score`: lighter than the
// drawing page.
void FillLightStave(Score& score, int n, int role);

struct TLightPageWindow {
    RecordingMessageBoxes boxes;   // the page image is over 16 MB: warned once
    QtTextMetrics metrics;
    FrameSettings settings;   // the window's: the page and stave size and text font of its new score
    TMDIChild* window = nullptr;

    // `textFont`, when given, is the new score's default text font. The
    // page is built into the window's own score.
    explicit TLightPageWindow(void (*fill)(Score& score, int n, int role), const TFont* textFont = nullptr);
};

// A key press or release with no modifiers, sent to the window.
void SendKey(TMDIChild* window, QEvent::Type type, int key, const QString& text);

}  // namespace dense_page
