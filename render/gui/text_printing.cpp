/*
 * Writes plain lines of text down the pages of a paint device, and single texts at an angle on a
 * painter that is already open. PrintTextLines opens its own painter, so the device must not be in
 * use by another.
 */
#include "render/gui/text_printing.h"

#include "render/gui/text_metrics.h"

#include <QFont>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>

#include <cmath>

bool PrintTextLines(QPagedPaintDevice& device, const std::string& title, const QFont& font,
                    const QStringList& lines)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    QFont regular(font.family());
    regular.setPointSize(12);
    QFont bold = regular;
    bold.setBold(true);
    // Measured against the device, so that the height is in the same units as the viewport.
    const int lineHeight = QFontMetrics(regular, &device).lineSpacing();
    const int bottom = painter.viewport().height();
    int y = 0;
    auto write = [&](const QString& line, const QFont& face) {
        // The test of y keeps a line taller than the page from leaving an empty page before it.
        if (y + lineHeight > bottom && y > 0) {
            device.newPage();
            y = 0;
        }
        painter.setFont(face);
        painter.drawText(0, y + QFontMetrics(face, &device).ascent(), line);
        y += lineHeight;
    };
    for (const QString& line : QString::fromStdString(title).split('\n'))
        write(line, bold);
    write(QString(), regular);
    for (const QString& line : lines)
        write(line, regular);
    return true;
}

void TextOutRotated(QPainter& canvas, int x, int y, double angle, const QString& text,
                    std::uint8_t style, int size, const std::string& fontName)
{
    const QFont font = QtTextMetrics::ToQFont(TFont{fontName, size, style});
    canvas.setFont(font);
    canvas.setBackgroundMode(Qt::TransparentMode);
    // An angle of 12.34 becomes 123 tenths and turns the text by 12.3 degrees.
    const double tenths = std::round(angle * 10);
    canvas.save();
    // Moving the origin before turning makes (x, y) the pivot.
    canvas.translate(x, y);
    canvas.rotate(-tenths / 10);   // the page's y runs down: anticlockwise is negative
    canvas.drawText(0, QFontMetrics(font, canvas.device()).ascent(), text);
    canvas.restore();
    canvas.setFont(font);
}
