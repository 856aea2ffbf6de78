#include "render/gui/text_printing.h"

#include <QFont>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>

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
    const int lineHeight = QFontMetrics(regular, &device).lineSpacing();
    const int bottom = painter.viewport().height();
    int y = 0;
    auto write = [&](const QString& line, const QFont& face) {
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
