#pragma once

// Popup help: the Explain buttons put the program into what's-this mode; the
// next click on a control shows its explanation (its "what's this" text) in
// a balloon beside it, with "More help..." leading to the full topic when
// the control has a help context (the dynamic property "helpContext").
//
// An explanation that begins with "->" stands for the explanation of the
// control of that name in the same window (the tool-bar boxes of one list
// share one). A control without an explanation of its own shows its
// parent's.

#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

// Enters what's-this mode; the next click on a control explains it. The
// mode ends as well when the window of `from` (the Explain button or its
// window) is hidden or destroyed first.
void StartHelpMode(QWidget* from);

// The explanation of a control with its redirections followed; empty when
// it has none (or a redirection leads nowhere or round in a circle).
QString ResolvedHelpText(const QWidget* control);

// Shows the balloon for the control (its rectangle on the screen is the
// anchor); false when the control has no explanation.
bool ShowHelpFor(QWidget* control);
// Shows a text in the balloon at a point of the screen.
void ShowHelpBalloonAt(const QPoint& point, const QString& text, int context = 0);
// The balloon on show, or nullptr.
QWidget* HelpBalloon();

// ---------------------------------------------------------------------------
// Where the balloon goes

struct PopupLook {
    int borderWidth = 0;
    int arrowSize = 10;
    int margins = 5;
    int maxWidth = 300;
    int shadowDepth = 3;
    // The height of "More help..." when it shows, else 0.
    int moreHeight = 0;
};

// The balloon's placement: code 0 to 7 (where it lies against the anchor,
// and so where its arrow points), or -1 when it fits nowhere on the screen;
// then it lies within the screen as far as it can, without an arrow, and
// its text scrolls.
struct PopupLayout {
    int code = -1;
    QRect window;        // on the screen
    QSize text;          // the measured text, with "More help..."
    QRect anchor;        // the anchor that was used
    int arrowOffset = 0;
};

// The word-wrapped extent of the text within a width.
using MeasureHelpText = std::function<QSize(int widthLimit)>;

// Tries the eight positions around the anchor and then around its quarters
// and corner squares; when none fits, the text is narrowed by a tenth at a
// time (down to 10 pixels) and all are tried again. The anchor and the
// result are in screen coordinates, the screen starting at (0, 0).
PopupLayout LayOutPopup(const PopupLook& look, const QRect& anchor, const QSize& screen,
                        const MeasureHelpText& measure);
