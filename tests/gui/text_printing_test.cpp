#include "render/gui/text_printing.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFont>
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
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        EXPECT_TRUE(PrintTextLines(writer, title, QFont("DejaVu Sans", 8), lines));
    }
    const QString pdf = QString::fromLatin1(buffer.data());
    PrintedDocument printed;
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
    for (int i = 1; i <= 150; ++i)
        many << QString("Bar %1: too long").arg(i);
    EXPECT_EQ(Print(title, many).pages, 3);
}

} // namespace
