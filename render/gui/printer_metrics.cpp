/*
 * Keeps one QPrinter at a time, for a system queue or for PDF output, and turns its page layout
 * into device-pixel measures. The constructor and SelectPrinter both go through MakePrinter, which
 * replaces the printer and its remembered name together. Later calls change or read that same
 * object, so paper and orientation set on it last until it is replaced. Read sets the orientation
 * first and then measures the sheet and margins at the printer's resolution.
 */
#include "render/gui/printer_metrics.h"

#include "platform/system_info.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The sheet in device pixels from the paper's own definition (A4 in
// millimetres), not from its size rounded to whole points or to hundredths
// of an inch.
QSize PrinterSheetPixels(const QPageSize& size, int resolution)
{
    if (!size.isValid())
        return {};
    QSizeF inches;
    // At 600 dpi, A4 is 210 / 25.4 * 600 = 4961 pixels wide; going through its 595 whole points
    // would give 4958.
    switch (size.definitionUnits()) {
    case QPageSize::Millimeter:
        inches = size.definitionSize() / 25.4;
        break;
    case QPageSize::Inch:
        inches = size.definitionSize();
        break;
    default:
        inches = size.size(QPageSize::Point) / 72.0;
        break;
    }
    return {int(std::lround(inches.width() * resolution)), int(std::lround(inches.height() * resolution))};
}

} // namespace

bool PrintersHiddenForTest()
{
    const char* value = std::getenv("SCORVANE_NO_PRINTERS");
    // Only the exact value "1" counts; unset, empty or "0" leaves the printers visible.
    return value && std::strcmp(value, "1") == 0;
}

QtPrinterDriver::QtPrinterDriver()
{
    if (PrintersHiddenForTest())
        return;
    QString queue = QPrinterInfo::defaultPrinterName();
    MakePrinter(queue.isEmpty() ? PdfPrinterName() : queue);
}

QtPrinterDriver::~QtPrinterDriver() = default;

QString QtPrinterDriver::PdfPrinterName()
{
    return QStringLiteral("Print to PDF");
}

QStringList QtPrinterDriver::PrinterNames() const
{
    if (PrintersHiddenForTest())
        return {};
    QStringList names = QPrinterInfo::availablePrinterNames();
    // Removed before it is appended, so that the name is listed once and last even if a system
    // queue bears it too.
    names.removeAll(PdfPrinterName());
    names.append(PdfPrinterName());
    return names;
}

bool QtPrinterDriver::SelectPrinter(const QString& name)
{
    // The virtual printer is always there: the system is asked for its
    // queues (a round trip to the print service) only for a queue's name.
    const bool virtualPrinter = name == PdfPrinterName() && !PrintersHiddenForTest();
    if (!virtualPrinter && !PrinterNames().contains(name))
        return false;
    // Choosing the current printer again keeps its object, and with it the paper and orientation
    // already set.
    if (name != current_)
        MakePrinter(name);
    return true;
}

void QtPrinterDriver::MakePrinter(const QString& name)
{
    // Read before printer_ is replaced, so that the orientation carries over to the new printer;
    // with no printer yet it is portrait. The paper size does not carry over.
    const bool landscape = printer_ && printer_->pageLayout().orientation() == QPageLayout::Landscape;
    if (name == PdfPrinterName()) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setPageSize(QPageSize(platform::IsNorthAmericanLocale() ? QPageSize::Letter : QPageSize::A4));
    } else {
        printer_ = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(name), QPrinter::HighResolution);
    }
    printer_->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    current_ = name;
}

void QtPrinterDriver::SetPageSize(const QPageSize& size)
{
    if (printer_)
        printer_->setPageSize(size);
}

QPageSize QtPrinterDriver::PageSize() const
{
    return printer_ ? printer_->pageLayout().pageSize() : QPageSize();
}

bool QtPrinterDriver::PrinterInstalled() const
{
    return printer_ != nullptr && !PrintersHiddenForTest();
}

void QtPrinterDriver::ResetPrinter()
{
    if (printer_) {
        // Saved before the reset, because MakePrinter starts the new printer on its own default
        // paper. The orientation returns to portrait, as printer_ is already null when MakePrinter
        // looks at it.
        QPageSize size = printer_->pageLayout().pageSize();
        QString name = current_;
        printer_.reset();
        MakePrinter(name);
        printer_->setPageSize(size);
    }
}

void QtPrinterDriver::SetOrientation(bool landscape)
{
    if (printer_)
        printer_->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool QtPrinterDriver::Read(bool landscape, PrinterPageMeasures& out)
{
    if (!printer_)
        return false;
    SetOrientation(landscape);
    const int resolution = printer_->resolution();
    out.dpiX = resolution;
    out.dpiY = resolution;
    const QPageLayout layout = printer_->pageLayout();
    QSize sheet = PrinterSheetPixels(layout.pageSize(), resolution);
    // On this failure the resolution is already in out, so callers must go by the return value.
    if (!sheet.isValid() || sheet.isEmpty())
        return false;
    // The paper's definition is upright: A4 at 600 dpi turns from 4961 x 7016 into 7016 x 4961.
    if (layout.orientation() == QPageLayout::Landscape)
        sheet.transpose();
    // The printer's own unprintable margins, whatever margins a user set.
    QPageLayout unprintable = layout;
    unprintable.setMode(QPageLayout::FullPageMode);
    // Set on a copy of the layout, so the printer keeps its own margins.
    unprintable.setMargins(layout.minimumMargins());
    const QMargins margins = unprintable.marginsPixels(resolution);
    out.paperWidth = sheet.width();
    out.paperHeight = sheet.height();
    out.offsetX = margins.left();
    out.offsetY = margins.top();
    out.rightMargin = margins.right();
    out.bottomMargin = margins.bottom();
    return true;
}
