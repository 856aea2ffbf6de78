/*
 * Prints text into an in-memory PDF and paints turned text into an image, then judges the output
 * itself. For the PDF it counts page objects and font names in the raw bytes; for the image it
 * takes the bounding box of the ink and compares its shape and position with the corner the text
 * was given.
 */
#include "render/gui/text_printing.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

namespace {

struct PrintedDocument {
    int pages = 0;
    QStringList fonts;
};

// The lines printed into a PDF document: its page count and the names of
// the fonts it holds.
PrintedDocument Print(const std::string& title, const QStringList& lines)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in this inner scope so that it is gone, and the document complete,
        // before the buffer is read.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        EXPECT_TRUE(PrintTextLines(writer, title, QFont("DejaVu Sans", 8), lines));
    }
    // Latin-1 maps each byte to one character, so the binary parts of the PDF can't upset the
    // searches.
    const QString pdf = QString::fromLatin1(buffer.data());
    PrintedDocument printed;
    // The [^s] keeps the page tree's /Type /Pages out of the count.
    printed.pages = int(pdf.count(QRegularExpression("/Type\\s*/Page[^s]")));
    QRegularExpressionMatchIterator names = QRegularExpression("/FontName\\s*/(\\S+)").globalMatch(pdf);
    while (names.hasNext())
        printed.fonts << names.next().captured(1);
    return printed;
}

TEST(TextPrinting, TheTitleIsBoldAndTheLinesRunOnToNewPages)
{
    const std::string title = "Scorvane 6\nFile: a.scv";
    const PrintedDocument one = Print(title, {"Bar 3: too long", "Bar 9: too short"});
    EXPECT_EQ(one.pages, 1);
    ASSERT_EQ(one.fonts.size(), 2) << one.fonts.join(' ').toStdString();
    EXPECT_EQ(one.fonts.filter("Bold").size(), 1) << one.fonts.join(' ').toStdString();

    // At 12 points some sixty lines fill an A4 page, whatever the font's
    // own size.
    QStringList many;
    // With some sixty lines to a page, 150 lines and the title need two full pages and part of a
    // third.
    for (int i = 1; i <= 150; ++i)
        many << QString("Bar %1: too long").arg(i);
    EXPECT_EQ(Print(title, many).pages, 3);
}

// The box of the inked pixels of an image drawn on white.
QRect InkBox(const QImage& image)
{
    // Starts as a null rectangle and stays null on a blank image, which the caller tests before
    // using the sides.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(TextPrinting, TurnedTextRunsFromItsCornerInTheAnglesDirection)
{
    // 89.96 degrees has to behave like a right angle, so an angle slightly off 90 still gives
    // upright text.
    struct Case {
        double angle;
        bool upwards;      // the text's length runs up from the corner, else right
    } cases[] = {{0, false}, {90, true}, {89.96, true}};
    for (const Case& c : cases) {
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter canvas(&image);
        TextOutRotated(canvas, 100, 100, c.angle, "Saturation", 0, 10, "Arial");
        // Copied while the painter is still active, to show which font the call left set on it.
        const QFont kept = canvas.font();
        canvas.end();
        const QRect ink = InkBox(image);
        SCOPED_TRACE(c.angle);
        ASSERT_FALSE(ink.isNull());
        if (c.upwards) {
            // Turned upwards, the tops of the letters face left, so the ink lies above y = 100 and
            // to the right of x = 100.
            EXPECT_GT(ink.height(), 3 * ink.width());
            EXPECT_LE(ink.bottom(), 100);
            EXPECT_GE(ink.left(), 100);
        } else {
            EXPECT_GT(ink.width(), 3 * ink.height());
            EXPECT_GE(ink.top(), 100);
            EXPECT_GE(ink.left(), 100);
        }
        EXPECT_TRUE(kept.family().contains("Arial") || kept.families().contains("Arial"));
    }
}

} // namespace
