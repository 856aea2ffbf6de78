/*
 * Works out the ruler scales, paints them into images and shows those on screen. DrawRulerScale
 * paints the ticks once; TRulerView then copies the image at the page origin and draws the
 * tracking line over it, so a scroll or a pointer move needs no new ticks. SetOrigin and
 * SetTracking repaint only when their value changes.
 */
#include "window/gui/rulers.h"

#include "model/frame.h"
#include "model/score.h"
#include "model/utilities.h"
#include "render/gui/canvas.h"

#include <QFont>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <array>

namespace {
namespace ruler_detail {

constexpr std::array<int, 10> TickLengths = {20, 10, 10, 10, 10, 15, 10, 10, 10, 10};
constexpr double CentimetresPerInch = 2.54;
// Colours are 0x00BBGGRR: a mid green.
constexpr Colour TickColour = 0x008000;

} // namespace ruler_detail
} // namespace

double RulerPixelsPerUnit(double staveSize, bool inches)
{
    // Written as a negation so that NaN is refused too; the 0 returned makes DrawRulerScale leave
    // out the ticks.
    if (!(staveSize > 0))
        return 0;
    const double perInch = 4.0 * StaveGapTable[0] / staveSize;
    return inches ? perInch : perInch / ruler_detail::CentimetresPerInch;
}

int RulerTickLength(int tick)
{
    // The double remainder keeps the index in 0 to 9 for negative ticks: -3 gives 7.
    return ruler_detail::TickLengths[std::size_t(((tick % 10) + 10) % 10)];
}

int RulerTickOffset(int tick, double unitPixels)
{
    // Worked out from the tick number rather than by adding steps, so rounding errors do not pile
    // up: at 31.5 pixels a unit, tick 3 stands at 9 and tick 20 at 63.
    return int(RoundHalfEven(tick * unitPixels / 10.0));
}

void DrawRulerScale(QImage& image, bool top, double unitPixels)
{
    if (image.isNull())
        return;
    image.fill(Qt::white);
    // Without a scale there would be no end to the ticks.
    if (!(unitPixels > 0))
        return;
    QPainter painter(&image);
    painter.setPen(QPen(QColor(ToQRgb(ruler_detail::TickColour)), 1));
    QFont font("Arial");
    font.setPointSize(6);
    painter.setFont(font);
    const int length = top ? image.width() : image.height();
    for (int i = 0;; ++i) {
        const int at = RulerTickOffset(i, unitPixels);
        if (at > length)
            break;
        const int tick = RulerTickLength(i);
        if (top)
            painter.drawLine(at, RulerDepth - tick, at, RulerDepth);
        else
            painter.drawLine(RulerDepth - tick, at, RulerDepth, at);
        if (i % 10 != 0)
            continue;
        // Whole units get a number. On the left ruler it ends at x = 17, so longer numbers grow to
        // the left.
        const QString number = QString::number(i / 10);
        if (top)
            painter.drawText(at + 3, 12, number);
        else
            painter.drawText(17 - painter.fontMetrics().horizontalAdvance(number), at + 9, number);
    }
}

// ---------------------------------------------------------------------------

TRulerView::TRulerView(bool top, QWidget* parent) : QWidget(parent), top_(top)
{
    setObjectName(top ? "panRulerT" : "panrulerL");
    if (top)
        setFixedHeight(RulerDepth);
    else
        setFixedWidth(RulerDepth);
    setAutoFillBackground(true);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

void TRulerView::SetOrigin(int origin)
{
    if (origin_ == origin)
        return;
    origin_ = origin;
    update();
}

void TRulerView::SetTracking(int position)
{
    if (tracking_ == position)
        return;
    tracking_ = position;
    update();
}

void TRulerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (top_)
        painter.drawImage(origin_, 0, image_);
    else
        painter.drawImage(0, origin_, image_);
    // The position counts from the page origin: origin 40 and position 100 put the line at 140.
    if (tracking_ > 0) {
        painter.setPen(QPen(Qt::black, 1));
        if (top_)
            painter.drawLine(origin_ + tracking_, 0, origin_ + tracking_, height());
        else
            painter.drawLine(0, origin_ + tracking_, width(), origin_ + tracking_);
    }
}
