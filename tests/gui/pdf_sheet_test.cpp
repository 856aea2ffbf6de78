// The PDF sheets through a painter, as a print run paints on them: the
// one-bit picture sampled onto the sheet's dots as the banded printer
// samples it, lines and white shapes as paths under the painter's
// translation, a sheet for each page; drawn back by pdftoppm at the sheet's
// own resolution.
#include "render/gui/pdf_sheet.h"
#include "support/command_output.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Sheet {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> grey;
    bool Dark(int x, int y) const { return grey[std::size_t(y) * std::size_t(width) + std::size_t(x)] < 128; }
};

Sheet Rendered(const std::string& pdf, int page, int dpi)
{
    const std::string prefix = pdf + ".page";
    CommandOutput("pdftoppm -gray -aa no -aaVector no -singlefile -r " + std::to_string(dpi) + " -f " +
               std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf + "' '" + prefix + "' 2>&1");
    std::ifstream in(prefix + ".pgm", std::ios::binary);
    std::string magic;
    Sheet sheet;
    int maxValue = 0;
    in >> magic >> sheet.width >> sheet.height >> maxValue;
    in.get();
    if (magic != "P5" || sheet.width <= 0 || sheet.height <= 0)
        return {};
    sheet.grey.resize(std::size_t(sheet.width) * std::size_t(sheet.height));
    in.read(reinterpret_cast<char*>(sheet.grey.data()), std::streamsize(sheet.grey.size()));
    return sheet;
}

TEST(PdfSheetTest, APrintRunsDrawingLandsOnTheSheetsDots)
{
    QTemporaryDir folder;
    const std::string pdf = folder.filePath("sheet.pdf").toStdString();
    // A sheet of 300 x 200 dots at 300 dpi: a point is not a whole dot.
    TPdfSheet sheet(pdf, "VU6:sheet", QSize(300, 200), 300);
    EXPECT_EQ(sheet.width(), 300);
    EXPECT_EQ(sheet.logicalDpiY(), 300);

    // A one-bit picture of three columns, black, white, black, over seven
    // dots: the banded printer's columns 0 0 0 1 1 2 2.
    QImage picture(3, 2, QImage::Format_Mono);
    picture.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    picture.fill(1);
    for (int y = 0; y < 2; ++y) {
        picture.setPixel(0, y, 0);
        picture.setPixel(2, y, 0);
    }
    QPainter painter;
    ASSERT_TRUE(painter.begin(&sheet));
    painter.translate(10, 20);
    painter.setPen(Qt::black);
    painter.drawImage(QRect(0, 0, 7, 4), picture);
    // A thick line with round ends, then a white disc over part of it.
    QPen pen(Qt::black);
    pen.setWidthF(10);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawLine(QPointF(20, 60), QPointF(220, 60));
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRect(100, 40, 40, 40));
    sheet.NewPage();
    painter.setBrush(Qt::black);
    painter.setPen(Qt::NoPen);
    painter.drawRect(QRect(0, 0, 50, 30));
    painter.end();
    EXPECT_FALSE(sheet.Failed()) << sheet.Error();

    const Sheet one = Rendered(pdf, 1, 300);
    ASSERT_EQ(one.width, 300) << "pdftoppm (poppler-utils) is needed";
    // The picture, moved by the translation.
    const bool columns[] = {true, true, true, false, false, true, true};
    for (int x = 0; x < 7; ++x)
        for (int y = 20; y < 24; ++y)
            EXPECT_EQ(one.Dark(10 + x, y), columns[x]) << x << ", " << y;
    // (The reader may round the picture's far edges a dot outwards.)
    EXPECT_FALSE(one.Dark(18, 20));
    EXPECT_FALSE(one.Dark(10, 25));
    // The line from (30, 80) to (230, 80), its round ends, the white disc
    // around (130, 80).
    EXPECT_TRUE(one.Dark(60, 80));
    EXPECT_TRUE(one.Dark(200, 84));
    EXPECT_TRUE(one.Dark(233, 80));
    EXPECT_FALSE(one.Dark(60, 87));
    EXPECT_FALSE(one.Dark(130, 80));
    EXPECT_FALSE(one.Dark(240, 80));

    // The second sheet has the rectangle alone.
    const Sheet two = Rendered(pdf, 2, 300);
    ASSERT_EQ(two.width, 300);
    EXPECT_TRUE(two.Dark(12, 22));
    EXPECT_TRUE(two.Dark(59, 49));
    EXPECT_FALSE(two.Dark(61, 49));
    EXPECT_FALSE(two.Dark(60, 80));
}

TEST(PdfSheetTest, OnlyAPrinterPrintingToAPdfFileGetsTheSheets)
{
    QTemporaryDir folder;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath("out.pdf"));
    printer.setDocName("VU6:score.scv");
    const auto sheet = PdfSheetFor(printer, QSize(9921, 14031));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->Path(), folder.filePath("out.pdf").toStdString());
    EXPECT_EQ(sheet->height(), 14031);
    EXPECT_EQ(sheet->logicalDpiX(), printer.resolution());

    printer.setOutputFileName(QString());
    EXPECT_FALSE(PdfSheetFor(printer, QSize(9921, 14031)));
}

} // namespace
