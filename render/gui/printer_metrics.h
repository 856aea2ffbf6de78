#pragma once

// The printers the program can print on, and the page measures of the
// current one for Tpagedata. Beside the system's print queues there is
// always the virtual printer "Print to PDF", so the program runs on a
// machine without any queue. The environment switch SCORVANE_NO_PRINTERS=1
// hides every printer, the virtual one included (for testing the refusal to
// start without a printer).

#include "model/services.h"

#include <QPageSize>
#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;

class QtPrinterDriver : public PrinterDriver {
public:
    // Starts on the system's default queue, else on the virtual printer.
    QtPrinterDriver();
    ~QtPrinterDriver() override;

    static QString PdfPrinterName();

    // The queues, then the virtual printer; empty with no printer at all.
    QStringList PrinterNames() const;
    // False (and the printer unchanged) for a name that is not listed.
    bool SelectPrinter(const QString& name);
    QString CurrentPrinter() const { return current_; }

    // The paper of the current printer; the virtual printer starts on
    // letter paper in North American locales and on A4 elsewhere.
    void SetPageSize(const QPageSize& size);
    QPageSize PageSize() const;

    // The printer object that printing draws on; null with no printer.
    QPrinter* Printer() const { return printer_.get(); }

    bool Read(bool landscape, PrinterPageMeasures& out) override;
    void SetOrientation(bool landscape) override;
    bool PrinterInstalled() const override;
    void ResetPrinter() override;

private:
    void MakePrinter(const QString& name);

    std::unique_ptr<QPrinter> printer_;
    QString current_;
};

// True while the test switch hides every printer.
bool PrintersHiddenForTest();
